#pragma once

// Where and how this module registers file types with the shell: the user's classes key, the
// Explorer's per-user extension choices, the ProgID and the open command.
#include "ztk/string.h"

namespace DocKeeper {
namespace ShellClasses {

// Under HKEY_CURRENT_USER: written by this module, read before HKEY_CLASSES_ROOT.
constexpr const char* kUserClasses = "Software\\Classes";
constexpr const char* kExplorerFileExts = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";

// The value name of the class key at keyPath: from the user's classes, else from
// HKEY_CLASSES_ROOT; registry_error when neither has it.
ztk::string readValue(const ztk::string& keyPath, const ztk::string& name);

// The application's name from its logo interface; "" without one.
ztk::string applicationName();
// The letters and digits of the application's name followed by the extension.
ztk::string progId(const ztk::string& applicationName, const ztk::string& extension);
// The full file name of the running program; "" when the system refuses it.
ztk::string applicationPath();
// "\"<path>\" <modifier> <suffix> " (the blanks are compared byte for byte).
ztk::string openCommand(const ztk::string& applicationPath, const ztk::string& modifier, const ztk::string& suffix);

} // namespace ShellClasses
} // namespace DocKeeper
