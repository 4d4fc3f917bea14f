// A component module binding ids in its static initialisation.
#include "Zfw/Msg.h"

namespace {

const unsigned int g_fileSave = Zfw::Msg::requestWindowMessage("MID_FILE_SAVE");
const unsigned int g_appProp = Zfw::Msg::requestWindowMessage("MID_APP_PROP");
const unsigned int g_openWith = Zfw::Msg::requestWindowMessageRange("MID_MENU_FILE_OPEN_WITH_FIRST", 20);

} // namespace

extern "C" __declspec(dllexport) void probeIds(unsigned int* ids)
{
    ids[0] = g_fileSave;
    ids[1] = g_appProp;
    ids[2] = g_openWith;
}
