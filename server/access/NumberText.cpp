/*
 * Parses numbers strictly through a wide stream and orders names by length, then by letters
 * without case.
 */
#include "NumberText.h"

#include <boost/lexical_cast.hpp>

#include <cwchar>
#include <ios>
#include <sstream>

namespace CKavrel {
namespace {

bool hasHexPrefix(const wchar_t* text)
{
    return text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
}

template <class Number>
Number parse(const wchar_t* text)
{
    if (!text || !*text)
        throw boost::bad_lexical_cast();
    const bool hexadecimal = hasHexPrefix(text);
    // The stream gets the text behind the prefix: "0x1F" is read as "1F" in base 16 and gives 31.
    std::wistringstream stream(hexadecimal ? text + 2 : text);
    if (hexadecimal)
        stream >> std::hex;
    Number value{};
    stream >> value;
    // The end is reached only when the digits run to the end of the text: "12" passes, "12 " and
    // "12k" stop early and throw.
    if (stream.fail() || !stream.eof())
        throw boost::bad_lexical_cast();
    return value;
}

} // namespace

unsigned long parseUnsigned(const wchar_t* text)
{
    static_assert(sizeof(unsigned long) == 4, "a 32-bit unsigned long");
    return parse<unsigned long>(text);
}

long parseSigned(const wchar_t* text)
{
    static_assert(sizeof(long) == 4, "a 32-bit long");
    return parse<long>(text);
}

bool BstrNoCaseLess::operator()(BSTR a, BSTR b) const
{
    const UINT lengthA = a ? SysStringLen(a) : 0;
    const UINT lengthB = b ? SysStringLen(b) : 0;
    // Length decides before letters, so "Z" sorts ahead of "AA".
    if (lengthA != lengthB)
        return lengthA < lengthB;
    if (lengthA == 0)
        return false;
    return _wcsnicmp(a, b, lengthA) < 0;
}

} // namespace CKavrel
