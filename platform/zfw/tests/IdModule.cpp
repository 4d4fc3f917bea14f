// A module taking ids at load, as a component module does in its static initialisation.
// Module A reserves "MID_FILE_SAVE" and requests "MID_FILE_CLOSE"; module B does the opposite,
// so loading B then A covers both orders of a request and a reservation.
#include "Zfw/Msg.h"

namespace {

#ifdef MODULE_A
const unsigned int g_fileSave = Zfw::Msg::reserveWindowsMessage("MID_FILE_SAVE", 57603);
const unsigned int g_fileClose = Zfw::Msg::requestWindowMessage("MID_FILE_CLOSE");
#else
const unsigned int g_fileSave = Zfw::Msg::requestWindowMessage("MID_FILE_SAVE");
const unsigned int g_fileClose = Zfw::Msg::reserveWindowsMessage("MID_FILE_CLOSE", 57602);
#endif
const unsigned int g_appProp = Zfw::Msg::requestWindowMessage("MID_APP_PROP");
const unsigned int g_openWith = Zfw::Msg::requestWindowMessageRange("MID_MENU_FILE_OPEN_WITH_FIRST", 20);

} // namespace

extern "C" __declspec(dllexport) void moduleIds(unsigned int* ids)
{
    ids[0] = g_fileSave;
    ids[1] = g_fileClose;
    ids[2] = g_appProp;
    ids[3] = g_openWith;
}
