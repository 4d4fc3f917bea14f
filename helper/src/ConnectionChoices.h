// Rules of the connection settings data that need no object model: whether a chip's
// "SupportedDeviceIDs" list names a device id, and the name of a new project.
#pragma once

#include <string>
#include <vector>

namespace CKavrel {

// The list split at every ","; items compared exactly as written (no trimming, case-sensitive).
bool isSupportedDeviceId(const std::wstring& list, const std::wstring& deviceId);

// "Project " and the first number from existingEntries + 1 on that no open project is named.
std::wstring newProjectName(size_t existingEntries, const std::vector<std::wstring>& openProjectNames);

} // namespace CKavrel
