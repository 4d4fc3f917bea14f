/*
 * Creates GUIDs through COM, compares them as raw bytes and formats them as text.
 */
#include "ztk/uid.h"

#include <objbase.h>

#include <cstring>

#include "ztk/exception.h"

namespace ztk {

void uid::create()
{
    if (FAILED(CoCreateGuid(&m_guid)))
        throw exception(string("ztk::uid::create"));
}

bool uid::operator==(const uid& other) const
{
    return std::memcmp(&m_guid, &other.m_guid, sizeof(GUID)) == 0;
}

// Orders by bytes in memory, which suits sorted containers; on little-endian machines it differs
// from the order of the texts.
bool uid::operator<(const uid& other) const
{
    return std::memcmp(&m_guid, &other.m_guid, sizeof(GUID)) < 0;
}

string uid::to_string() const
{
    // The first two bytes form the fourth group, the other six the last.
    const unsigned char* b = m_guid.Data4;
    string text;
    text.format("{%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}", m_guid.Data1, m_guid.Data2, m_guid.Data3, b[0],
                b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
    return text;
}

} // namespace ztk
