/*
 * Copies of a Token share its interned block and raise the count, through WeakRefStr; copies of a
 * TokenRef point at the same outside bytes.
 */
#include "zptk/token.h"

namespace ZPtk {

Token::Token() : Token(0) {}

Token::Token(long id) : m_id(id), m_line(0), m_position(0), m_position_from_begin(0) {}

Token::Token(const Token& other) = default;

Token& Token::operator=(const Token& other) = default;

Token::~Token() = default;

void Token::setText(const char* text, unsigned long length)
{
    // The characters are interned here, so the caller may reuse its buffer afterwards.
    m_text.assign(text, static_cast<unsigned int>(length));
}

void Token::preInitToken(unsigned long line, unsigned long position, unsigned long position_from_begin)
{
    m_line = line;
    m_position = position;
    m_position_from_begin = position_from_begin;
}

TokenRef::TokenRef(long id) : TokenRef(id, 0, 0) {}

TokenRef::TokenRef(long id, long line, long position) : m_line(line), m_position(position), m_id(id) {}

TokenRef::TokenRef(const TokenRef& other) = default;

TokenRef& TokenRef::operator=(const TokenRef& other) = default;

TokenRef::~TokenRef() = default;

void TokenRef::setText(const char* text, unsigned long length)
{
    // Stores only pointer and length; the bytes must outlive the token.
    m_text = StringRef(text, length);
}

} // namespace ZPtk
