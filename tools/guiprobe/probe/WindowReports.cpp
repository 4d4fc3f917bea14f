// The probe's reports on windows that hold no readable text of their own: the task panel, the
// tree-list grids, combo boxes read in the program, the menu bar and the popup menu shown.
#include <afxwin.h>

#include <cwchar>
#include <list>

#include "ProbeLog.h"
#include "grid/RegistersCtrl.h"
#include <stingray.h>
#include "taskpanel.h"
#include "zfw/ctrl/TreeCtrl.h"

namespace guiprobe {
namespace {

constexpr int kPanelId = 1234;

using Zfw::Ctrl::Object;

// EnumChildWindows also visits windows further down, so the panel may sit at any depth below the
// frame. Returning FALSE ends the search at the first match; without one the caller's handle stays
// null.
BOOL CALLBACK findPanel(HWND window, LPARAM found)
{
    if (::GetDlgCtrlID(window) != kPanelId)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Gives the column's id, not its position among the headers, or -1 when the grid has no column of
// that name.
int columnOf(const KavrelCtrls::RegistersCtrl& grid, const char* name)
{
    for (const auto& header : grid.getHeaders())
        if (header->name == name)
            return header->columnId;
    return -1;
}

// The text is asked from the controller, as the tree calls it for a cell. A column of -1 gives an
// empty text, so the line keeps its number of fields.
std::string cellText(Zfw::Ctrl::TreeCtrlController& controller, const Object& row, int column)
{
    if (column < 0)
        return "";
    Zfw::Ctrl::MainSubitemParameters params;
    controller.onGetMainSubitemParameters(row, static_cast<unsigned long>(column), Zfw::Ctrl::SubitemQueryText, params);
    return narrow(params.text.convertToWide());
}

// Goes depth first: a row at depth 0 is followed by its children at depth 1, and theirs at depth
// 2, before the next row at depth 0. The driver can thus rebuild the tree from order and depth
// alone.
void logRows(KavrelCtrls::RegistersCtrl& grid, const std::list<Object>& rows, int depth)
{
    Zfw::Ctrl::TreeCtrl& tree = grid.getTreeCtrl();
    const int name = columnOf(grid, "Name");
    const int value = columnOf(grid, "Value");
    const int saved = columnOf(grid, "SavedValue");
    for (const Object& row : rows) {
        RECT cell{};
        // Without a Name column the place of column 0 is taken, as -1 is no column to ask for.
        tree.getLabelRect(cell, row, name < 0 ? 0 : name);
        const bool selected = tree.isEntrySelected(row) || tree.isEntryPartlySelected(row);
        log("row " + std::to_string(depth) + "|" + cellText(grid, row, name) + "|" + cellText(grid, row, value) + "|" +
            (selected ? "1" : "0") + "|" + placeText(cell) + "|" + cellText(grid, row, saved));
        // The children of a closed row are not reported, since the user does not see them either.
        if (tree.isEntryOpen(row)) {
            std::list<Object> children;
            tree.getChildren(row, children);
            logRows(grid, children, depth + 1);
        }
    }
}

// Only the permanent map gives the program's own C++ object, which the cast needs; FromHandle
// could make a temporary plain CWnd. The map belongs to the thread, so this must run on the GUI
// thread. Null for any other window.
Zfw::Ctrl::TreeCtrl* treeOf(HWND window)
{
    return dynamic_cast<Zfw::Ctrl::TreeCtrl*>(CWnd::FromHandlePermanent(window));
}

BOOL CALLBACK findPopup(HWND window, LPARAM found)
{
    // A longer class name is cut to 15 characters, which cannot make it equal to the six of
    // "#32768".
    char name[16] = {};
    ::GetClassNameA(window, name, sizeof name);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process != ::GetCurrentProcessId() || std::string(name) != "#32768" || !::IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

} // namespace

void logPanel(HWND frame)
{
    HWND window = nullptr;
    ::EnumChildWindows(frame, findPanel, reinterpret_cast<LPARAM>(&window));
    auto* panel = dynamic_cast<CXTPTaskPanel*>(CWnd::FromHandlePermanent(window));
    if (!panel)
        return;
    // Laid out before the item rectangles are read, so that the centres fit the panel's present
    // state.
    panel->Reposition(FALSE);
    CXTPTaskPanelItems* groups = panel->GetGroups();
    for (int g = 0; g < groups->GetCount(); ++g) {
        auto* group = static_cast<CXTPTaskPanelGroup*>(groups->GetAt(g));
        log("group " + std::to_string(group->GetID()) + "|" + static_cast<LPCSTR>(group->GetCaption()));
        CXTPTaskPanelItems* items = group->GetItems();
        for (int i = 0; i < items->GetCount(); ++i) {
            CXTPTaskPanelItem* item = items->GetAt(i);
            // An item from 10,20 to 110,40 gives 60,30, in the client coordinates that a posted
            // click takes.
            const CPoint centre = panel->GetClientItemRect(item).CenterPoint();
            log("item " + std::to_string(item->GetID()) + "|" + static_cast<LPCSTR>(item->GetCaption()) + "|" +
                std::to_string(centre.x) + "," + std::to_string(centre.y));
        }
    }
}

// A window that is no tree-list, or one whose controller is not a register grid, gives no rows.
void logGrid(HWND window)
{
    Zfw::Ctrl::TreeCtrl* tree = treeOf(window);
    auto* grid = tree ? dynamic_cast<KavrelCtrls::RegistersCtrl*>(tree->getController()) : nullptr;
    if (!grid)
        return;
    Zfw::Ctrl::MainEntryParameters top;
    // The empty Object stands for the root, so its children are the rows at depth 0.
    grid->onGetMainEntryParameters(Object(), Zfw::Ctrl::EntryQueryChildren, top);
    logRows(*grid, top.children, 0);
}

// Works with any controller, so columns are taken by number instead of by header name. Only the
// top rows are listed, not their children.
void logList(HWND window)
{
    Zfw::Ctrl::TreeCtrl* tree = treeOf(window);
    Zfw::Ctrl::TreeCtrlController* list = tree ? tree->getController() : nullptr;
    if (!list)
        return;
    Zfw::Ctrl::MainEntryParameters top;
    list->onGetMainEntryParameters(Object(), Zfw::Ctrl::EntryQueryChildren, top);
    for (const Object& row : top.children) {
        RECT cell{};
        tree->getLabelRect(cell, row, 1);
        log("entry " + cellText(*list, row, 0) + "|" + placeText(cell));
    }
}

void logCombo(HWND combo)
{
    if (!::IsWindow(combo))
        return;
    // An error answer is -1, which skips the loop.
    const LRESULT count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT item = 0; item < count; ++item) {
        const LRESULT length = ::SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
        // The length leaves out the terminating null, hence one more: a text of 3 characters gets
        // a buffer of 4 and is cut back to 3 below. The length may also be more than the text
        // needs, so the cut goes by the null found. An error length gives an empty text.
        std::wstring text(length < 0 ? 0 : static_cast<size_t>(length) + 1, L'\0');
        if (length >= 0)
            ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text.data()));
        text.resize(text.empty() ? 0 : std::wcslen(text.c_str()));
        const LRESULT data = ::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(item), 0);
        log("item " + narrow(text) + "|" + std::to_string(static_cast<long long>(data)));
    }
    // CB_GETCURSEL answers -1 when no item is selected, the same value ComboItems starts with.
    log("selected " + std::to_string(static_cast<long long>(::SendMessageW(combo, CB_GETCURSEL, 0, 0))));
}

void logMenuBar(HWND frame)
{
    auto* workbook = dynamic_cast<SECWorkbookWnd*>(CWnd::FromHandlePermanent(frame));
    SECMenuBar* bar = workbook ? workbook->GetMenuBar() : nullptr;
    if (!bar)
        return;
    for (int index = 0; index < bar->GetBtnCount(); ++index) {
        SECStdBtn* button = bar->GetBtn(index);
        std::string kind = "other";
        std::string text;
        // The button's class decides its kind, and only a menu button has its text reported; an
        // icon button shown at index 0 gives "button 0|icon||0".
        if (auto* menu = dynamic_cast<SECMenuBtn*>(button)) {
            kind = "menu";
            text = static_cast<LPCSTR>(menu->m_strText);
        } else if (dynamic_cast<SECCapMenuBtn*>(button)) {
            kind = "icon";
        } else if (dynamic_cast<SECBtnCaption*>(button)) {
            kind = "caption";
        }
        log("button " + std::to_string(index) + "|" + kind + "|" + text + "|" + (button->IsHidden() ? "1" : "0"));
    }
}

void logPopup()
{
    HWND window = nullptr;
    ::EnumWindows(findPopup, reinterpret_cast<LPARAM>(&window));
    const HMENU menu = window ? reinterpret_cast<HMENU>(::SendMessageA(window, MN_GETHMENU, 0, 0)) : nullptr;
    if (!menu)
        return;
    // Items are read by position, as separators have no id to tell them apart. A failed count is
    // -1 and ends the loop at once.
    for (int index = 0; index < ::GetMenuItemCount(menu); ++index) {
        char text[256] = {};
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        // Set anew for each item, because the call overwrites it with the length of the text it
        // copied. Texts are cut at 255 characters.
        info.cch = sizeof text;
        if (!::GetMenuItemInfoA(menu, static_cast<UINT>(index), TRUE, &info))
            continue;
        if (info.fType & MFT_SEPARATOR) {
            log("entry 0|-|0|0");
            continue;
        }
        log("entry " + std::to_string(info.wID) + "|" + text + "|" + ((info.fState & MFS_CHECKED) ? "1" : "0") + "|" +
            ((info.fState & MFS_GRAYED) ? "1" : "0"));
    }
}

} // namespace guiprobe
