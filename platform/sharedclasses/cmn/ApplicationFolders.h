// The per-user folder where every deliverable keeps its data (repository, logs, settings).
#pragma once

#include <string>

namespace cmn {

// Environment variable that moves the folder elsewhere, so tests run in a temp folder.
inline constexpr const char* kApplicationDataFolderVariable = "KAVREL_APPDATA_FOLDER";

// The folder as 8-bit text in the ANSI code page, without a trailing separator. It exists when
// this returns: the whole chain is created if need be. The folder is the value of
// KAVREL_APPDATA_FOLDER when that is set, else "<CSIDL_APPDATA>\Kavrel".
// Throws cmn::SystemError when it cannot be found or created.
std::string getKavrelApplicationDataFolderPath();

} // namespace cmn
