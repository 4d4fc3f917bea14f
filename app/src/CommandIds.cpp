/*
 * Binds each shell command name to an id in the framework's table while static initialisation
 * runs. Twelve names take the id the table hands out, the two file commands ask for a given
 * number. No static initialiser in another source file may rely on these values, because the order
 * between files is not fixed.
 */
#include "CommandIds.h"

#include "Zfw/Msg.h"

namespace ShellIds {

const unsigned int MID_HELP_ABOUT = Zfw::Msg::requestWindowMessage("MID_HELP_ABOUT");
const unsigned int MID_HELP_CONTENTS = Zfw::Msg::requestWindowMessage("MID_HELP_CONTENTS");
const unsigned int MID_HELP_BUG = Zfw::Msg::requestWindowMessage("MID_HELP_BUG");
const unsigned int MID_HELP_NEWS = Zfw::Msg::requestWindowMessage("MID_HELP_NEWS");
const unsigned int MID_VIEW_APP_WORKSPACE = Zfw::Msg::requestWindowMessage("MID_VIEW_APP_WORKSPACE");
const unsigned int MID_KV_CONNECTION_SETTINGS = Zfw::Msg::requestWindowMessage("MID_KV_CONNECTION_SETTINGS");
const unsigned int MID_KV_PROJECT_CONNECT = Zfw::Msg::requestWindowMessage("MID_KV_PROJECT_CONNECT");
const unsigned int MID_KV_PROJECT_DISCONNECT = Zfw::Msg::requestWindowMessage("MID_KV_PROJECT_DISCONNECT");
const unsigned int MID_KV_PROJECT_SAVE_SETTINGS = Zfw::Msg::requestWindowMessage("MID_KV_PROJECT_SAVE_SETTINGS");
const unsigned int MID_KV_PROJECT_SAVE_SETTINGS_AS = Zfw::Msg::requestWindowMessage("MID_KV_PROJECT_SAVE_SETTINGS_AS");
const unsigned int MID_KV_PROJECT_LOAD_SETTINGS = Zfw::Msg::requestWindowMessage("MID_KV_PROJECT_LOAD_SETTINGS");
const unsigned int MID_CANCEL = Zfw::Msg::requestWindowMessage("MID_CANCEL");
// The two numbers equal MFC's ID_FILE_NEW and ID_FILE_OPEN, so MFC's standard file commands and
// these names share their ids.
const unsigned int MID_FILE_NEW = Zfw::Msg::reserveWindowsMessage("MID_FILE_NEW", 57600);
const unsigned int MID_FILE_OPEN = Zfw::Msg::reserveWindowsMessage("MID_FILE_OPEN", 57601);

} // namespace ShellIds
