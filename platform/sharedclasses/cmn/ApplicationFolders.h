// The per-user folders of the deliverables: the data folder (repository, logs, settings) and the
// GUI program's temporary folder.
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

// Environment variable that moves the temporary folder elsewhere.
inline constexpr const char* kApplicationTempFolderVariable = "KAVREL_APPTEMP_FOLDER";

// The GUI program's temporary folder, as the data folder: the value of KAVREL_APPTEMP_FOLDER
// when that is set, else "<user's temporary folder>\KavrelApp"; created when missing. Throws
// cmn::SystemError when it cannot be found or created.
std::string getKavrelApplicationTempFolderPath();

// Removes everything inside the temporary folder and keeps the folder. A linked folder
// (junction, symbolic link) is removed as a link, never entered. What cannot be removed (a file
// in use) stays; nothing is reported and nothing is thrown.
void clearKavrelApplicationTempFolder();

} // namespace cmn
