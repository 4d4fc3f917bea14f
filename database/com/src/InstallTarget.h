// Where an installed chip database file lands: the repository folder, under the source's own
// file name (the part after the last separator). Client-given paths choose the name, so a name
// that would not name a plain file directly inside the folder is refused.
#pragma once

#include <string>

namespace dbo {

// The target path; throws "invalid input database file name." for an empty name, "." or "..",
// a name with a drive or stream colon, a character that file names cannot hold, a trailing dot
// or blank (which the system drops), or a device name such as "NUL" or "COM1.xml".
std::string installTarget(const std::string& folder, const std::string& sourcePath);

} // namespace dbo
