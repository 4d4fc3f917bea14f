/*
 * Two kinds of token carry an id, a place in the text and the text itself. Token interns its text
 * through WeakRefStr, so it does not depend on the scanned buffer once setText has run. TokenRef
 * only points into that buffer, which must therefore outlive it and stay unchanged.
 */
#pragma once

#include "zptk/interned_string.h"
#include "zptk/string_ref.h"
#include "zptk/zptk_export.h"

namespace ZPtk {

// A token with its own interned text; the text is released lazily.
class ZPTK_API Token {
public:
    // The id is 0 here, while a TokenRef made without arguments gets -1.
    Token();
    explicit Token(long id);
    Token(const Token& other);
    Token& operator=(const Token& other);
    virtual ~Token();

    long getId() const { return m_id; }
    void setId(long id) { m_id = id; }
    unsigned long getLine() const { return m_line; }
    void setLine(unsigned long line) { m_line = line; }
    unsigned long getPos() const { return m_position; }
    void setPos(unsigned long position) { m_position = position; }
    unsigned long getPosFromBegin() const { return m_position_from_begin; }
    void setPosFromBegin(unsigned long position) { m_position_from_begin = position; }
    const WeakRefStr& getText() const { return m_text; }
    // Interns the text; the block held before stays cached until clearCache, even when no one else
    // uses it.
    void setText(const char* text, unsigned long length);
    // Sets the three place fields together; id and text keep their values.
    void preInitToken(unsigned long line, unsigned long position, unsigned long position_from_begin);

private:
    long m_id;
    WeakRefStr m_text;
    unsigned long m_line;
    unsigned long m_position;
    unsigned long m_position_from_begin;
};

// A token whose text is a view into the scanned text; nothing is copied.
class ZPTK_API TokenRef {
public:
    explicit TokenRef(long id = -1);
    TokenRef(long id, long line, long position);
    TokenRef(const TokenRef& other);
    TokenRef& operator=(const TokenRef& other);
    virtual ~TokenRef();

    // The writable reference lets a caller move or resize the view in place.
    StringRef& getText() { return m_text; }
    const StringRef& getText() const { return m_text; }
    void setText(const char* text, unsigned long length);
    long getId() const { return m_id; }
    void setId(long id) { m_id = id; }
    long getLine() const { return m_line; }
    void setLine(long line) { m_line = line; }
    long getPos() const { return m_position; }
    void setPos(long position) { m_position = position; }

private:
    StringRef m_text;
    long m_line;
    long m_position;
    long m_id;
};

} // namespace ZPtk
