/*
 * Compares ids and picks names on plain strings alone, with no state kept between calls.
 */
#include "ConnectionChoices.h"

#include <algorithm>

namespace CKavrel {

bool isSupportedDeviceId(const std::wstring& list, const std::wstring& deviceId)
{
    size_t start = 0;
    for (size_t comma; (comma = list.find(L',', start)) != std::wstring::npos; start = comma + 1)
        if (list.compare(start, comma - start, deviceId) == 0)
            return true;
    // The text after the last comma. When empty it counts as no item, so an empty list does not
    // match even an empty id.
    const std::wstring last = list.substr(start);
    return !last.empty() && last == deviceId;
}

std::wstring newProjectName(size_t existingEntries, const std::vector<std::wstring>& openProjectNames)
{
    // With 2 existing entries and "Project 3" open, the result is "Project 4".
    for (size_t number = existingEntries + 1;; ++number) {
        const std::wstring candidate = L"Project " + std::to_wstring(number);
        if (std::find(openProjectNames.begin(), openProjectNames.end(), candidate) == openProjectNames.end())
            return candidate;
    }
}

} // namespace CKavrel
