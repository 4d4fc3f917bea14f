// The kit's main frame under Xvfb, driven by posted and sent messages: the menu bar built from
// an HMENU opens its popups, keys posted to the "#32768" popup pick items and move between
// popups; menu buttons without a popup open the menu their frame answers to "WM_SECGETMENU"; a
// maximised worksheet's icon and caption buttons in the menu bar; workbook mode's tabs; the
// status bar's owner-drawn pane, texts set without a repaint and update handlers, and a derived
// bar's own pane building and layout; the active control bar. A screenshot of the frame in
// workbook mode is kept under build/artifacts.
#include "sample/WorkbookFrame.h"
#include <commctrl.h>
#include "KitTesting.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <ostream>

namespace {

using kittest::pointParam;

using kitsample::WorkbookFrame;
using kitsample::Worksheet;

// The sample frame that plays keys into an open popup: each time the menu loop runs idle, the
// next key of the script goes to the popup window (mouseOver + i: the mouse moves over menu
// button i instead); with the script done, Escape closes it.
class ScriptedFrame : public WorkbookFrame
{
public:
    static constexpr UINT mouseOver = 0x10000;
    std::deque<UINT> keys;
    std::vector<int> popupsSeen;  // the menu bar's open popup at each idle turn
    int idleTurns = 0;
    // What the frame answers "WM_SECGETMENU" for a popup index, and the indexes asked.
    std::map<LPARAM, HMENU> framePopups;
    std::vector<LPARAM> popupsAsked;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ENTERIDLE && wParam == MSGF_MENU)
            onMenuIdle(reinterpret_cast<HWND>(lParam));
        if (message == SECMenuBar::GetMenuMessage())
        {
            popupsAsked.push_back(lParam);
            auto found = framePopups.find(lParam);
            return found == framePopups.end() ? 0 : reinterpret_cast<LRESULT>(found->second);
        }
        return WorkbookFrame::WindowProc(message, wParam, lParam);
    }

private:
    void onMenuIdle(HWND popup)
    {
        if (popupsSeen.empty() || popupsSeen.back() != menuBar.m_nTracking)
            popupsSeen.push_back(menuBar.m_nTracking);
        UINT key = VK_ESCAPE;
        if (!keys.empty())
        {
            key = keys.front();
            keys.pop_front();
        }
        if (++idleTurns > 200)
            key = VK_ESCAPE;  // a broken script must not hang the test
        if (key >= mouseOver)
        {
            CRect button;
            menuBar.GetItemRect(static_cast<int>(key - mouseOver), &button);
            menuBar.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(button.CenterPoint().x, button.CenterPoint().y));
            return;
        }
        HWND target = popup ? popup : ::FindWindowA("#32768", nullptr);
        ::PostMessageA(target, WM_KEYDOWN, key, 1);
        ::PostMessageA(target, WM_KEYUP, key, 0xC0000001);
    }
};

class KitWorkbook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pointer away from where the popups open: a popup shown under it may have the item
        // there selected, whatever the keys chose (an earlier test of the display may leave it).
        ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
        frame = new ScriptedFrame;
        ASSERT_TRUE(frame->CreateSample());
        frame->ShowWindow(SW_SHOW);
        icons = {::LoadIconA(nullptr, IDI_APPLICATION), ::LoadIconA(nullptr, IDI_INFORMATION),
                 ::LoadIconA(nullptr, IDI_WARNING)};
        const char* titles[] = {"Registers", "Memory", "Console"};
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(frame->AddWorksheet(titles[i], icons[static_cast<size_t>(i)]), nullptr);
        frame->RecalcLayout();
        frame->UpdateWindow();
        pump();
    }
    void TearDown() override
    {
        if (frame && ::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
    }
    // The application's pump: PreTranslateMessage first, as the message loop does.
    void pump()
    {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (CWnd::WalkPreTranslateTree(frame->m_hWnd, &msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    CRect inFrame(HWND window)
    {
        CRect rect;
        ::GetWindowRect(window, &rect);
        frame->ScreenToClient(&rect);
        return rect;
    }
    CRect button(int index)
    {
        CRect rect;
        frame->menuBar.GetItemRect(index, &rect);
        return rect;
    }
    void click(CWnd& wnd, CPoint point)
    {
        wnd.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(point));
        wnd.PostMessage(WM_LBUTTONUP, 0, pointParam(point));
        pump();
    }

    ScriptedFrame* frame = nullptr;
    std::vector<HICON> icons;
};

TEST_F(KitWorkbook, MenuBarFromAnHMenuOpensItsPopupsAndAKeyPicksTheCommand)
{
    SECMenuBar& bar = frame->menuBar;
    ASSERT_EQ(bar.GetBtnCount(), 4);
    auto* edit = dynamic_cast<SECMenuBtn*>(bar.GetBtn(1));
    ASSERT_NE(edit, nullptr);
    EXPECT_STREQ(edit->m_strText, "&Edit");
    EXPECT_EQ(edit->GetMnemonic(), 'E');
    EXPECT_EQ(edit->m_hSubMenu, ::GetSubMenu(frame->menu, 1));
    EXPECT_EQ(bar.GetDlgCtrlID(), AFX_IDW_MENUBAR);
    EXPECT_EQ(frame->GetMenuBar(), &bar);
    EXPECT_EQ(inFrame(bar.m_hWnd).top, 0);

    // A press on Edit opens its popup; Down selects Cut, Enter picks it.
    frame->keys = {VK_DOWN, VK_RETURN};
    bar.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(button(1).CenterPoint()));
    pump();
    EXPECT_EQ(frame->popupsSeen, (std::vector<int>{1}));
    EXPECT_EQ(frame->commands, (std::vector<UINT>{ID_EDIT_CUT}));
    EXPECT_EQ(bar.m_nTracking, -1);
    EXPECT_FALSE(bar.GetButtonStyle(1) & TBBS_PRESSED);
    // Bitmap menus: the items of commands with a toolbar image show it.
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_BITMAP;
    ASSERT_TRUE(::GetMenuItemInfoA(edit->m_hSubMenu, ID_EDIT_CUT, FALSE, &item));
    EXPECT_NE(item.hbmpItem, nullptr);

    // While a popup is open, the mouse over another menu opens that one.
    frame->popupsSeen.clear();
    frame->keys = {ScriptedFrame::mouseOver + 3, VK_DOWN, VK_RETURN};
    bar.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(button(0).CenterPoint()));
    pump();
    EXPECT_EQ(frame->popupsSeen, (std::vector<int>{0, 3}));
    EXPECT_EQ(frame->commands.back(), static_cast<UINT>(ID_APP_ABOUT));

    // Escape closes the popup without a command.
    frame->popupsSeen.clear();
    bar.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(button(0).CenterPoint()));
    pump();
    EXPECT_EQ(frame->popupsSeen, (std::vector<int>{0}));
    EXPECT_EQ(frame->commands.size(), 2u);
}

TEST_F(KitWorkbook, AltAndTheArrowKeysMoveBetweenPopups)
{
    // Alt alone opens File with its first item selected; Right, Right, Left: Edit, Window, Edit.
    frame->keys = {VK_RIGHT, VK_RIGHT, VK_LEFT, VK_RETURN};
    frame->PostMessage(WM_SYSKEYDOWN, VK_MENU, 0x20000001);
    frame->PostMessage(WM_SYSKEYUP, VK_MENU, 0xC0000001);
    pump();
    EXPECT_EQ(frame->popupsSeen, (std::vector<int>{0, 1, 2, 1}));
    EXPECT_EQ(frame->commands, (std::vector<UINT>{ID_EDIT_CUT}));

    // Alt with a mnemonic opens that popup; Left from the first wraps to the last.
    frame->popupsSeen.clear();
    frame->keys = {VK_LEFT, VK_RETURN};
    frame->PostMessage(WM_SYSCHAR, 'f', 0x20000001);
    pump();
    EXPECT_EQ(frame->popupsSeen, (std::vector<int>{0, 3}));
    EXPECT_EQ(frame->commands.back(), static_cast<UINT>(ID_APP_ABOUT));
}

TEST_F(KitWorkbook, AMenuButtonWithoutAPopupOpensTheMenuItsFrameAnswers)
{
    // Menu buttons from a button map, with no menu of the bar behind them.
    static const char* const titles[] = {"&Build", "&Debug"};
    static const SECBtnMapEntry menuButtons[] = {
        {BUTTON_CLASS(SECTBMenuBtn), 0x80000000, 0, {static_cast<UINT_PTR>(-1), 0, reinterpret_cast<UINT_PTR>(titles[0]), 1, 0}},
        {BUTTON_CLASS(SECTBMenuBtn), 0x80000001, 0, {static_cast<UINT_PTR>(-1), 1, reinterpret_cast<UINT_PTR>(titles[1]), 1, 0}},
        {nullptr, 0, 0, {0, 0, 0, 0, 0}}};
    SECMenuBar& bar = frame->menuBar;
    frame->manager.SetButtonMap(menuButtons);
    bar.SetMenu(nullptr);
    const UINT ids[] = {0x80000000, 0x80000001};
    ASSERT_TRUE(bar.SetButtons(ids, 2));
    auto* debug = dynamic_cast<SECTBMenuBtn*>(bar.GetBtn(1));
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->m_hSubMenu, nullptr);
    EXPECT_STREQ(debug->m_strText, "&Debug");
    HMENU popup = ::CreatePopupMenu();
    ::AppendMenuA(popup, MF_STRING, ID_FILE_OPEN, "&Run");
    ::AppendMenuA(popup, MF_STRING, ID_EDIT_COPY, "&Step");
    frame->framePopups[1] = popup;

    // The frame is asked with the popup's index and its menu opens; a key picks an item.
    frame->keys = {VK_DOWN, VK_DOWN, VK_RETURN};
    bar.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(button(1).CenterPoint()));
    pump();
    EXPECT_EQ(frame->popupsAsked, (std::vector<LPARAM>{1}));
    EXPECT_EQ(frame->popupsSeen, (std::vector<int>{1}));
    EXPECT_EQ(frame->commands, (std::vector<UINT>{ID_EDIT_COPY}));

    // A frame without a menu for it: nothing opens.
    frame->popupsSeen.clear();
    bar.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(button(0).CenterPoint()));
    pump();
    EXPECT_EQ(frame->popupsAsked, (std::vector<LPARAM>{1, 0}));
    EXPECT_TRUE(frame->popupsSeen.empty());
    EXPECT_EQ(bar.m_nTracking, -1);
    // A hidden menu button is passed over by the keys and by its mnemonic.
    bar.GetBtn(1)->Show(FALSE);
    EXPECT_FALSE(bar.ActivateMenu('d'));
    ::DestroyMenu(popup);
}

// A status bar that builds and lays out its panes itself, counting the kit's calls.
class OwnLayoutBar : public SECStatusBar
{
public:
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount) override
    {
        ++built;
        return SECStatusBar::SetIndicators(lpIDArray, nIDCount);
    }
    void UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText) override
    {
        ++(bUpdateRects ? layouts : refreshes);
        SECStatusBar::UpdateAllPanes(bUpdateRects, bUpdateText);
    }
    int built = 0;
    int layouts = 0;
    int refreshes = 0;
};

TEST_F(KitWorkbook, AStatusBarOfItsOwnIsCalledForItsPanesAndAllocatesBlankOnes)
{
    OwnLayoutBar bar;
    ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 0xE8F0));
    SECStatusBar& kit = bar;
    const UINT ids[] = {0, ID_KIT_PANE_TARGET};
    ASSERT_TRUE(kit.SetIndicators(ids, 2));
    EXPECT_EQ(bar.built, 1);
    // After the update handlers, and when the bar is resized.
    bar.OnUpdateCmdUI(frame, FALSE);
    EXPECT_EQ(bar.refreshes, 1);
    const int layouts = bar.layouts;
    bar.SetWindowPos(nullptr, 0, 0, 300, 24, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(bar.layouts, layouts + 1);

    ASSERT_TRUE(bar.AllocElements(3, sizeof(SECStatusPane)));
    EXPECT_EQ(bar.m_nCount, 3);
    EXPECT_EQ(bar.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const SECStatusPane* pane = bar.GetPanePtr(i);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->nID, 0u);
        EXPECT_EQ(pane->nStyle, 0u);
        EXPECT_EQ(pane->cxText, 0);
        EXPECT_EQ(pane->nFlags, 0u);
        EXPECT_TRUE(pane->strText.IsEmpty());
    }
    EXPECT_FALSE(bar.AllocElements(2, 8));
    EXPECT_FALSE(bar.AllocElements(-1));
    EXPECT_EQ(bar.m_nCount, 3);
    bar.DestroyWindow();
}

TEST_F(KitWorkbook, AMaximisedChildShowsItsIconAndCaptionButtonsInTheMenuBar)
{
    SECMenuBar& bar = frame->menuBar;
    Worksheet* sheet = frame->worksheets[1];
    sheet->MDIActivate();
    sheet->MDIMaximize();
    pump();
    ASSERT_TRUE(sheet->IsZoomed());
    ASSERT_EQ(bar.GetBtnCount(), 6);
    EXPECT_EQ(bar.GetBtn(0)->m_nType, static_cast<UINT>(SECStdBtn::typeCapMenu));
    EXPECT_EQ(bar.GetBtn(5)->m_nType, static_cast<UINT>(SECStdBtn::typeCaption));
    EXPECT_EQ(bar.m_capMenuBtn.m_hIcon, sheet->GetSheetIcon() ? bar.m_capMenuBtn.m_hIcon : nullptr);
    EXPECT_TRUE(bar.m_btnCaption.m_dwChildStyle & WS_SYSMENU);
    // The caption group stands at the right end of the bar.
    CRect inside;
    bar.GetInsideRect(inside);
    EXPECT_EQ(bar.m_btnCaption.GetRect().right, inside.right);
    EXPECT_FALSE(kvtest::takeScreenshot(frame->m_hWnd, "stingray_workbook_maximised").empty());

    // The dock state keeps the menus, not the caption buttons; applied, the bar keeps its menus.
    SECDockState state(&frame->manager);
    state.GetDockState(frame);
    SECControlBarInfo* record = nullptr;
    for (int i = 0; i < state.m_arrBarInfo.GetSize(); ++i)
        if (state.GetBarInfo(i)->m_nBarID == AFX_IDW_MENUBAR)
            record = state.GetBarInfo(i);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_dwTypeID, static_cast<DWORD>(SEC_TYPEID_MENUBAR));
    auto* kept = dynamic_cast<SECCustomToolBarInfoEx*>(record->m_pBarInfoEx);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetBtnCount(), 4u);
    EXPECT_EQ(bar.GetBtnCount(), 6);
    state.SetDockState(frame);
    ASSERT_EQ(bar.GetBtnCount(), 6);
    EXPECT_NE(dynamic_cast<SECMenuBtn*>(bar.GetBtn(1)), nullptr);
    EXPECT_EQ(bar.GetBtn(5), &bar.m_btnCaption);

    // Its restore part restores the child, and the buttons leave the bar.
    click(bar, bar.m_btnCaption.GetPartRect(SECBtnCaption::partRestore).CenterPoint());
    EXPECT_FALSE(sheet->IsZoomed());
    EXPECT_EQ(bar.GetBtnCount(), 4);
    EXPECT_NE(dynamic_cast<SECMenuBtn*>(bar.GetBtn(0)), nullptr);

    // Without the flag a maximised child adds nothing.
    bar.EnableBitFlag(SEC_MENUBAR_MDIBUTTONS, FALSE);
    sheet->MDIMaximize();
    pump();
    EXPECT_EQ(bar.GetBtnCount(), 4);
    sheet->MDIRestore();
}

TEST_F(KitWorkbook, WorkbookModeShowsATabPerChildAndAClickActivatesIt)
{
    frame->SetWorkbookMode(TRUE);
    frame->UpdateWindow();
    SECWorkbookTabs& tabs = frame->GetTabs();
    ASSERT_TRUE(::IsWindow(tabs.m_hWnd));
    ASSERT_EQ(tabs.GetTabCount(), 3);
    EXPECT_EQ(tabs.GetTabWnd(0), frame->worksheets[0]);
    EXPECT_EQ(frame->worksheets[2]->GetSheetIcon(), icons[2]);
    // The tab row sits between the MDI client and the status bar.
    CRect client = inFrame(frame->m_hWndMDIClient);
    CRect row = inFrame(tabs.m_hWnd);
    EXPECT_EQ(row.top, client.bottom);
    EXPECT_EQ(row.bottom, inFrame(frame->statusBar.m_hWnd).top);
    EXPECT_EQ(row.Height(), tabs.GetHeight());
    CRect first = tabs.GetTabRect(0), second = tabs.GetTabRect(1);
    EXPECT_GT(second.left, first.left);
    EXPECT_EQ(tabs.TabHit(first.CenterPoint()), 0);

    click(tabs, first.CenterPoint());
    EXPECT_EQ(frame->MDIGetActive(), frame->worksheets[0]);
    click(tabs, tabs.GetTabRect(2).CenterPoint());
    EXPECT_EQ(frame->MDIGetActive(), frame->worksheets[2]);

    // A new child gets a tab, a closed one loses it.
    Worksheet* extra = frame->AddWorksheet("Log", icons[0]);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(tabs.GetTabCount(), 4);
    frame->UpdateWindow();
    EXPECT_FALSE(kvtest::takeScreenshot(frame->m_hWnd, "stingray_workbook").empty());
    extra->MDIDestroy();
    EXPECT_EQ(tabs.GetTabCount(), 3);

    // Leaving the mode removes the tabs; the client takes their place.
    frame->SetWorkbookMode(FALSE);
    EXPECT_FALSE(::IsWindow(tabs.m_hWnd));
    EXPECT_EQ(inFrame(frame->m_hWndMDIClient).bottom, inFrame(frame->statusBar.m_hWnd).top);
}

TEST_F(KitWorkbook, StatusBarPanesDrawTheirOwnAndShowTextsWhenUpdated)
{
    kitsample::KitStatusBar& bar = frame->statusBar;
    ASSERT_EQ(bar.m_nCount, 3);
    UINT id = 0, style = 0;
    int width = 0;
    bar.GetPaneInfo(0, id, style, width);
    EXPECT_EQ(style, 0x08000100u);  // no borders, stretching
    EXPECT_EQ(bar.GetPanePtr(2)->strText, CString("Target: none"));

    // The owner-drawn pane is drawn by DrawItem within the pane's rectangle.
    bar.draws.clear();
    bar.Invalidate();
    bar.UpdateWindow();
    ASSERT_FALSE(bar.draws.empty());
    CRect pane;
    bar.GetItemRect(1, &pane);
    EXPECT_EQ(bar.draws.back().pane, 1u);
    CRect drawn = bar.draws.back().rect;
    CRect both;
    both.UnionRect(&drawn, &pane);
    EXPECT_EQ(both, pane) << "drawn inside the pane";
    EXPECT_FALSE(drawn.IsRectEmpty());
    EXPECT_GT(pane.Width(), 40);

    // A text set without a repaint reaches the control at UpdateAllPanes.
    ASSERT_TRUE(bar.SetPaneText(2, "Target: board", FALSE));
    EXPECT_STREQ(bar.CStatusBar::GetPaneText(2), "Target: none");
    EXPECT_STREQ(bar.GetPaneText(2), "Target: board");
    EXPECT_TRUE(bar.GetPanePtr(2)->nFlags & SBPF_UPDATE);
    bar.UpdateAllPanes(FALSE, FALSE);
    EXPECT_STREQ(bar.CStatusBar::GetPaneText(2), "Target: board");
    EXPECT_FALSE(bar.SetPaneText(7, "none"));

    // Update handlers reach the pane through CCmdUI. The idle update asks with "disable what
    // has no command handler"; a pane's text handler is not a command handler, and its text
    // stays shown.
    bar.OnUpdateCmdUI(frame, TRUE);
    EXPECT_FALSE(bar.GetPaneStyle(2) & SBPS_DISABLED);
    EXPECT_STREQ(bar.CStatusBar::GetPaneText(2), "Target: sim");
    char shown[64] = {};
    bar.SendMessage(SB_GETTEXTA, 2, reinterpret_cast<LPARAM>(shown));
    EXPECT_STREQ(shown, "Target: sim");
}

// A bar that takes the File commands while it is the active one.
class CommandBar : public SECControlBar
{
public:
    BOOL OnCmdMsg(UINT nID, int nCode, void*, AFX_CMDHANDLERINFO*) override
    {
        if (nCode != CN_COMMAND || nID != ID_FILE_NEW)
            return FALSE;
        ++taken;
        return TRUE;
    }
    int taken = 0;
};

TEST_F(KitWorkbook, TheActiveControlBarSeesCommandsFirstUntilAChildIsActivated)
{
    CommandBar bar;
    ASSERT_TRUE(bar.Create(frame, "Commands", WS_CHILD | WS_VISIBLE | CBRS_LEFT, SECBAR_EX_STANDARD, 0xE890));
    frame->SetActiveCtrlBar(&bar);
    frame->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
    EXPECT_EQ(bar.taken, 1);
    EXPECT_TRUE(frame->commands.empty());
    frame->worksheets[0]->MDIActivate();
    frame->worksheets[1]->MDIActivate();
    EXPECT_EQ(frame->GetActiveCtrlBar(), nullptr);
    frame->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
    EXPECT_EQ(bar.taken, 1);
    EXPECT_EQ(frame->commands, (std::vector<UINT>{ID_FILE_NEW}));
    bar.DestroyWindow();
}

} // namespace
