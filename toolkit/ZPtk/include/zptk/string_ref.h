#pragma once

#include "ztk/string.h"
#include "zptk/zptk_export.h"

namespace ZPtk {

// A view of bytes owned by someone else, typically the scanned text.
class ZPTK_API StringRef {
public:
    StringRef() : m_size(0), m_buffer(nullptr) {}
    StringRef(const char* text, unsigned long size) : m_size(size), m_buffer(text) {}

    unsigned long getSize() const { return m_size; }
    unsigned long size() const { return m_size; }
    void setSize(unsigned long size) { m_size = size; }
    const char* getBuffer() const { return m_buffer; }
    void setBuffer(const char* text) { m_buffer = text; }

    // Equal sizes and bytes; a C string counts up to its terminator (null: the empty text).
    bool operator==(const StringRef& other) const;
    bool operator==(const ztk::string& other) const;
    bool operator==(const char* text) const;
    bool operator!=(const StringRef& other) const { return !(*this == other); }
    bool operator!=(const ztk::string& other) const { return !(*this == other); }

    ztk::string makeString() const;
    void makeString(ztk::string& out) const;

private:
    unsigned long m_size;
    const char* m_buffer;
};

} // namespace ZPtk
