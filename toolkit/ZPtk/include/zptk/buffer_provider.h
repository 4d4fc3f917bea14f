#pragma once

#include "zptk/zptk_export.h"

namespace ZPtk {

// Hands out the characters of a memory block one at a time; the block is not copied. Nothing is
// bound-checked: callers ask hasMoreSymbols first.
class ZPTK_API BufferStringProvider {
public:
    BufferStringProvider(const BufferStringProvider& other);
    BufferStringProvider& operator=(const BufferStringProvider& other);
    virtual ~BufferStringProvider();

    void setBuffer(const char* text, unsigned long size);
    bool hasMoreSymbols() const { return static_cast<unsigned long>(m_position) < m_size; }
    char nextSymbol() { return m_buffer[m_position++]; }
    char currentSymbol() const { return m_buffer[m_position]; }
    void reset() { m_position = 0; }
    long currentPosition() const { return m_position; }
    const char* getBuffer() const { return m_buffer; }

protected:
    BufferStringProvider();

private:
    long m_position;
    const char* m_buffer;
    unsigned long m_size;
};

// A memory block with line and column counting. Lines count from 0; the column of the first
// character is 0, and a line feed makes it 0 again, so the character after it has column 1.
class ZPTK_API BufferStringProvider2 {
public:
    BufferStringProvider2(const BufferStringProvider2& other);
    BufferStringProvider2& operator=(const BufferStringProvider2& other);
    virtual ~BufferStringProvider2();

    // Points at a new block; line and column go on counting.
    void setBuffer(const char* text, unsigned long size);
    char nextSymbol();
    bool hasMoreSymbols() const { return m_current < m_end; }
    char currentSymbol() const { return *m_current; }
    unsigned long size() const { return static_cast<unsigned long>(m_end - m_start); }
    unsigned long getLine() const { return m_line; }
    unsigned long getPos() const { return m_column; }
    unsigned long getPosFromBegin() const { return m_position_from_begin; }
    const char* getBuffer() const { return m_start; }
    void reset();

protected:
    BufferStringProvider2();

private:
    const char* m_start;
    const char* m_current;
    const char* m_end;
    unsigned long m_line;
    unsigned long m_column;
    unsigned long m_position_from_begin;
};

// A BufferStringProvider2 over a caller's block.
class ZPTK_API SimpleStringProvider : public BufferStringProvider2 {
public:
    SimpleStringProvider(const char* text, unsigned long size);
    SimpleStringProvider(const SimpleStringProvider& other);
    SimpleStringProvider& operator=(const SimpleStringProvider& other);
    ~SimpleStringProvider() override;
};

} // namespace ZPtk
