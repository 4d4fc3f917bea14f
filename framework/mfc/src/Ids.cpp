// The ids of the MFC binding, bound in this order while the library loads (one translation
// unit, so the order of definition is the order of initialisation).
#include "Zfw/Mfc/Ids.h"

#include "Zfw/Mfc/ToolBar.h"
#include "Zfw/Msg.h"

namespace Zfw {
namespace Mfc {

// MFC's own ids for the file commands, kept so that MFC's routing applies to them.
namespace {
constexpr unsigned int kMfcFileClose = 57602;
constexpr unsigned int kMfcFileSave = 57603;
constexpr unsigned int kMfcFileSaveAs = 57604;
} // namespace

const unsigned int Ids::MID_CONTROLBAR_ACTIVATE = Msg::requestWindowMessage("MID_CONTROLBAR_ACTIVATE");
const unsigned int Ids::MID_FILE_SAVE = Msg::reserveWindowsMessage("MID_FILE_SAVE", kMfcFileSave);
const unsigned int Ids::MID_FILE_CLOSE = Msg::reserveWindowsMessage("MID_FILE_CLOSE", kMfcFileClose);
const unsigned int Ids::MID_FILE_SAVE_AS = Msg::reserveWindowsMessage("MID_FILE_SAVE_AS", kMfcFileSaveAs);
const unsigned int Ids::MID_OPEN_BUTTON = Msg::requestWindowMessage("MID_OPEN_BUTTON");
const unsigned int Ids::MID_MENU_FILE_OPEN = Msg::requestWindowMessage("MID_MENU_FILE_OPEN");
const unsigned int Ids::MID_MENU_FILE_OPEN_WITH_FIRST =
    Msg::requestWindowMessageRange("MID_MENU_FILE_OPEN_WITH_FIRST", Ids::kOpenWithCount);
const unsigned int ToolBar::Combo::MID_CBN_ENTER_PRESSED = Msg::requestWindowMessage("MID_CBN_ENTER_PRESSED");
const unsigned int ToolBar::Slider::MID_SLIDER_THUMB_MOVED = Msg::requestWindowMessage("MID_SLIDER_THUMB_MOVED");

} // namespace Mfc
} // namespace Zfw
