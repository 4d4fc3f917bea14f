/*
 * Keeps the list of open worksheet windows and runs the command that closes them all. The list
 * holds plain pointers, so a window has to come off it before it is destroyed. The same list
 * decides whether the close-all command is enabled, and closing works through it in the order the
 * windows were added.
 */
#include "Workbook.h"

#include <algorithm>

#include <stingray/MenuBar.h>

#include "RegisteredIds.h"
#include "Worksheet.h"

namespace Mdx {

Workbook::Workbook() = default;

Workbook::~Workbook() = default;

void Workbook::onWorksheetActivation(bool, CWnd*, CWnd*)
{
    InvalidateAllTabs();
}

void Workbook::addWorksheetWindow(Worksheet* window)
{
    worksheetWindows.push_back(window);
}

void Workbook::removeWorksheetWindow(Worksheet* window)
{
    const auto found = std::find(worksheetWindows.begin(), worksheetWindows.end(), window);
    if (found != worksheetWindows.end())
        worksheetWindows.erase(found);
    // The open popup may list the window's entries: it closes before they go.
    if (SECMenuBar* menuBar = GetMenuBar())
        menuBar->CancelMenu();
}

void Workbook::closeAllWorksheetWindows()
{
    const std::vector<Worksheet*> asked(worksheetWindows);  // closing takes windows off the list
    for (Worksheet* window : asked) {
        // A window closed by an earlier one's close sequence is not asked.
        if (std::find(worksheetWindows.begin(), worksheetWindows.end(), window) == worksheetWindows.end())
            continue;
        if (!window->isCloseEnabled())
            continue;
        // A non-zero answer counts as a refusal and ends the loop, so the later windows stay open;
        // a disabled Close above skips just its own window.
        if (window->sendWindowMessage(WM_CLOSE, 0, 0) != 0)
            break;
    }
}

void Workbook::OnUpdateFrameTitle(BOOL)
{
    rebuildTitle();
}

BOOL Workbook::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (SECWorkbookWnd::OnSetCursor(window, hitTest, message))
        return TRUE;
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    // FALSE lets the child window under the pointer still set its own cursor over the arrow; TRUE
    // would end the processing here.
    return FALSE;
}

void Workbook::OnWindowCloseAll()
{
    closeAllWorksheetWindows();
}

void Workbook::OnUpdateWindowCloseAll(CCmdUI* cmdUI)
{
    cmdUI->Enable(!worksheetWindows.empty());
}

BEGIN_MESSAGE_MAP(Workbook, SECWorkbookWnd)
    ON_WM_SETCURSOR()
    ON_COMMAND(RegisteredIds::MID_WINDOW_CLOSE_ALL, OnWindowCloseAll)
    ON_UPDATE_COMMAND_UI(RegisteredIds::MID_WINDOW_CLOSE_ALL, OnUpdateWindowCloseAll)
END_MESSAGE_MAP()

} // namespace Mdx
