/*
 * Comparisons all go through same_bytes, by length and then by content; makeString gives a copy
 * that no longer depends on the viewed bytes.
 */
#include "zptk/string_ref.h"

#include <cstring>

namespace ZPtk {

namespace {

bool same_bytes(const char* a, unsigned long a_size, const char* b, std::size_t b_size)
{
    // A size of 0 is settled before memcmp, which must not get a null pointer.
    return a_size == b_size && (a_size == 0 || std::memcmp(a, b, a_size) == 0);
}

} // namespace

bool StringRef::operator==(const StringRef& other) const
{
    return same_bytes(m_buffer, m_size, other.m_buffer, other.m_size);
}

bool StringRef::operator==(const ztk::string& other) const
{
    return same_bytes(m_buffer, m_size, other.data(), other.size());
}

bool StringRef::operator==(const char* text) const
{
    // A view containing a zero byte cannot equal a C string.
    return same_bytes(m_buffer, m_size, text, text ? std::strlen(text) : 0);
}

ztk::string StringRef::makeString() const
{
    return m_size ? ztk::string(m_buffer, static_cast<unsigned int>(m_size)) : ztk::string();
}

// Copies by length: the viewed bytes are never written, so read-only text is fine.
void StringRef::makeString(ztk::string& out) const
{
    out = makeString();
}

} // namespace ZPtk
