#pragma once

#include <windows.h>

#include "ztk/string.h"

namespace ztk {

// A 16-byte unique identifier laid out as a Windows GUID.
class ZTK_API uid {
public:
    uid() : m_guid() {}
    uid(const GUID& guid) : m_guid(guid) {}

    // Replaces the value with a new identifier from the system.
    void create();

    const GUID& get_guid() const { return m_guid; }
    operator const GUID&() const { return m_guid; }

    bool operator==(const uid& other) const;
    bool operator!=(const uid& other) const { return !(*this == other); }
    // The first differing byte in memory order decides, taken as unsigned.
    bool operator<(const uid& other) const;

    // The third group is in lower case.
    string to_string() const;

private:
    GUID m_guid;
};

} // namespace ztk
