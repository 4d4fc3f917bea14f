#include "NumberText.h"

#include <boost/lexical_cast.hpp>

#include <cstdint>
#include <ios>
#include <sstream>

namespace CKavrel {

long parseSigned(const wchar_t* text)
{
    const wchar_t* digits = text ? text : L"";
    const bool hexadecimal = digits[0] == L'0' && (digits[1] == L'x' || digits[1] == L'X');
    std::wistringstream stream(hexadecimal ? digits + 2 : digits);
    if (hexadecimal)
        stream >> std::hex;
    std::int32_t value = 0;
    stream >> value;
    if (stream.fail() || !stream.eof())
        throw boost::bad_lexical_cast();
    return static_cast<long>(value);
}

} // namespace CKavrel
