/*
 * Binds command names to numeric window message ids through Zfw::Msg when the module's statics are
 * initialised. The accelerator table and the command target's message map read these constants, so
 * both follow whatever numbers were given out.
 */
#include "CommandIds.h"

#include "Zfw/Msg.h"

namespace DocKeeper {

using Zfw::Msg;

// These five pass fixed numbers, 57600 to 57604, which are MFC's ID_FILE_NEW to ID_FILE_SAVE_AS.
const unsigned int CommandIds::MID_FILE_NEW = Msg::reserveWindowsMessage("MID_FILE_NEW", 57600);
const unsigned int CommandIds::MID_FILE_OPEN = Msg::reserveWindowsMessage("MID_FILE_OPEN", 57601);
const unsigned int CommandIds::MID_FILE_CLOSE = Msg::reserveWindowsMessage("MID_FILE_CLOSE", 57602);
const unsigned int CommandIds::MID_FILE_SAVE = Msg::reserveWindowsMessage("MID_FILE_SAVE", 57603);
const unsigned int CommandIds::MID_FILE_SAVE_AS = Msg::reserveWindowsMessage("MID_FILE_SAVE_AS", 57604);
// From here on no number is passed, so other code must use the constant and not a literal.
const unsigned int CommandIds::MID_FILE_SAVE_ALL = Msg::requestWindowMessage("MID_FILE_SAVE_ALL");
const unsigned int CommandIds::MID_PROJECT_OPEN = Msg::requestWindowMessage("MID_PROJECT_OPEN");
const unsigned int CommandIds::MID_PROJECT_SAVE = Msg::requestWindowMessage("MID_PROJECT_SAVE");
const unsigned int CommandIds::MID_PROJECT_CLOSE = Msg::requestWindowMessage("MID_PROJECT_CLOSE");
const unsigned int CommandIds::MID_ADD_TO_PROJECT_NEW = Msg::requestWindowMessage("MID_ADD_TO_PROJECT_NEW");
const unsigned int CommandIds::MID_ADD_TO_PROJECT_FILES = Msg::requestWindowMessage("MID_ADD_TO_PROJECT_FILES");
const unsigned int CommandIds::MID_VIEW_PROPERTIES = Msg::requestWindowMessage("MID_VIEW_PROPERTIES");
// Reserves kRecentRange (10) ids for the recent files; a handler gets the list index back by
// subtracting this first id, so first id plus 3 is index 3.
const unsigned int CommandIds::MID_FIRST_FILE_MRUMESSAGE =
    Msg::requestWindowMessageRange("MID_FIRST_FILE_MRUMESSAGE", CommandIds::kRecentRange);
const unsigned int CommandIds::MID_FIRST_PROJECT_MRUMESSAGE =
    Msg::requestWindowMessageRange("MID_FIRST_PROJECT_MRUMESSAGE", CommandIds::kRecentRange);
const unsigned int CommandIds::MID_EXTENSION_LIST = Msg::requestWindowMessage("MID_EXTENSION_LIST");
const unsigned int CommandIds::MID_APP_PROP = Msg::requestWindowMessage("MID_APP_PROP");

} // namespace DocKeeper
