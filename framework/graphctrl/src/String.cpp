/*
 * Reads a string as a decimal number, skipping leading blanks and refusing anything else that is
 * not a digit.
 */
#include "zfw/graph/String.h"

namespace Zfw::Graph {

string::~string() = default;

bool string::convertDecimalToUnsignedInt(unsigned long& value) const
{
    unsigned long at = 0;
    while (at < m_length && (m_data[at] == ms_SLASH_T || m_data[at] == ms_SPACE))
        ++at;
    if (at == m_length)
        return false;
    // Empty or blank text leaves value alone, but a bad character further on leaves the digits
    // read so far in it. Too large a number wraps round.
    value = 0;
    for (; at < m_length; ++at) {
        wchar_t unit = m_data[at];
        if (unit < ms_0 || unit > ms_9)
            return false;
        value = value * 10u + static_cast<unsigned long>(unit - ms_0);
    }
    return true;
}

} // namespace Zfw::Graph
