// The ids are bound in this order while the module loads (one translation unit, so the order of
// definition is the order of initialisation).
#include "RegisteredIds.h"

#include <windows.h>

#include "Zfw/Msg.h"

namespace Mdx {

namespace {
// These equal MFC's own ID_EDIT_* values (0xE122 for copy up to 0xE12C for redo), so a command
// that MFC or a standard accelerator sends under its usual number matches the id reserved here.
constexpr unsigned int kMfcEditCopy = 57634;
constexpr unsigned int kMfcEditCut = 57635;
constexpr unsigned int kMfcEditPaste = 57637;
constexpr unsigned int kMfcEditUndo = 57643;
constexpr unsigned int kMfcEditRedo = 57644;
} // namespace

using Zfw::Msg;

// The values come from calls made at load time, so they are not compile-time constants: they
// cannot serve as case labels, and a static initialiser of another translation unit that runs
// earlier would read 0.
const unsigned int RegisteredIds::MID_VIEW_WORKBOOK = Msg::requestWindowMessage("MID_VIEW_WORKBOOK");
const unsigned int RegisteredIds::MID_WINDOW_CLOSE = Msg::requestWindowMessage("MID_WINDOW_CLOSE");
const unsigned int RegisteredIds::MID_WINDOW_CLOSE_ALL = Msg::requestWindowMessage("MID_WINDOW_CLOSE_ALL");
const unsigned int RegisteredIds::MID_WINDOW_NEXT = Msg::requestWindowMessage("MID_WINDOW_NEXT");
const unsigned int RegisteredIds::MID_WINDOW_PREV = Msg::requestWindowMessage("MID_WINDOW_PREV");
const unsigned int RegisteredIds::MID_BARS_CUSTOMIZE = Msg::requestWindowMessage("MID_BARS_CUSTOMIZE");
const unsigned int RegisteredIds::EDIT_COPY = Msg::reserveWindowsMessage("ID_EDIT_COPY", kMfcEditCopy);
const unsigned int RegisteredIds::EDIT_CUT = Msg::reserveWindowsMessage("ID_EDIT_CUT", kMfcEditCut);
const unsigned int RegisteredIds::EDIT_PASTE = Msg::reserveWindowsMessage("ID_EDIT_PASTE", kMfcEditPaste);
const unsigned int RegisteredIds::EDIT_UNDO = Msg::reserveWindowsMessage("ID_EDIT_UNDO", kMfcEditUndo);
const unsigned int RegisteredIds::EDIT_REDO = Msg::reserveWindowsMessage("ID_EDIT_REDO", kMfcEditRedo);
// With kRangeSize at 100 the range runs from this id to this id + 99.
const unsigned int RegisteredIds::TOOLBAR_NAMES_MENU_ITEMS =
    Msg::requestWindowMessageRange("TOOLBAR_NAMES_MENU_ITEMS", RegisteredIds::kRangeSize);
const unsigned int RegisteredIds::MID_STATUS_BAR_ITEM_FIRST =
    Msg::requestWindowMessageRange("MID_STATUS_BAR_ITEM_FIRST", RegisteredIds::kRangeSize);
// Windows gives the same number for the same string throughout the session, so the spelling is the
// contract with the other side. The number lies between 0xC000 and 0xFFFF, or is 0 on failure.
const unsigned int RegisteredIds::WM_SECGETMENU = ::RegisterWindowMessageA("WM_SECGETMENU");
const unsigned int RegisteredIds::WM_SET_STATUS_TEXT = ::RegisterWindowMessageA("WM_SET_STATUS_TEXT");
const unsigned int RegisteredIds::WM_BARNOTIFY = ::RegisterWindowMessageA("WM_BARNOTIFY");

} // namespace Mdx
