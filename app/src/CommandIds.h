// The shell's command ids: bound by name in the framework's table while the program starts (the
// same name gives the same id in every module of the process), two of them to fixed ids.
#pragma once

namespace ShellIds {

extern const unsigned int MID_HELP_ABOUT;
extern const unsigned int MID_HELP_CONTENTS;
extern const unsigned int MID_HELP_BUG;
extern const unsigned int MID_HELP_NEWS;
extern const unsigned int MID_VIEW_APP_WORKSPACE;
extern const unsigned int MID_KV_CONNECTION_SETTINGS;
extern const unsigned int MID_KV_PROJECT_CONNECT;
extern const unsigned int MID_KV_PROJECT_DISCONNECT;
extern const unsigned int MID_KV_PROJECT_SAVE_SETTINGS;
extern const unsigned int MID_KV_PROJECT_SAVE_SETTINGS_AS;
extern const unsigned int MID_KV_PROJECT_LOAD_SETTINGS;
extern const unsigned int MID_CANCEL;
// Fixed ids 57600 and 57601 (the document manager's commands).
extern const unsigned int MID_FILE_NEW;
extern const unsigned int MID_FILE_OPEN;

} // namespace ShellIds
