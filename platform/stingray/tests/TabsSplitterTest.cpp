// The kit's tab windows and splitter under Xvfb, driven by posted and sent messages: three tabs
// activated by a click, renamed, given an icon and moved to another side; a two-pane splitter
// dragged past its limit and laid out at set positions. Screenshots under build/artifacts.
#include "Screenshot.h"

#include <stingray.h>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Drives tab windows and a splitter with real window messages inside one shared top-level window,
// then compares rectangles, visibility and recorded notifications. The fixture gives each tab test
// a fresh tab window with three edit clients, while the flat strip and the splitter build their
// own. Recording subclasses keep what the kit reports, so a test can count it as well as see the
// result. Posted input does nothing until pump() runs, so it must stand between posting and
// checking.
inline void PrintTo(const CRect& rect, std::ostream* os)
{
    *os << "(" << rect.left << "," << rect.top << ")-(" << rect.right << "," << rect.bottom << ")";
}

namespace {

// Drains the queue three times, waiting up to 5 ms after each drain, so that messages caused by
// the first ones are handled too. What arrives during the last wait stays queued for the next
// call.
void pump()
{
    for (int round = 0; round < 3; ++round) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// Created on the first call and shared by the tests that follow. It is never deleted, so tests
// must destroy the controls they put in it.
CWnd& host()
{
    static CWnd* window = [] {
        auto* made = new CWnd;
        made->CreateEx(0, nullptr, "kit tabs", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, 420, 300,
                       nullptr, nullptr);
        return made;
    }();
    return *window;
}

// Goes through screen coordinates, so the result does not depend on where the host window stands.
// The rectangle includes the child's borders.
CRect rectIn(CWnd& parent, CWnd& child)
{
    CRect rect;
    child.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return rect;
}

// Packs x into the low word and y into the high word, as mouse messages carry them: (120, 100)
// becomes 0x00640078.
LPARAM at(CPoint point) { return MAKELPARAM(point.x, point.y); }

// Records the tab-selected messages before the kit handles them.
class RecordingTabWnd : public SEC3DTabWnd {
public:
    // Tab indices in order of arrival; a click on the second tab adds 1.
    std::vector<WPARAM> selected;

protected:
    afx_msg LRESULT OnSelected(WPARAM wParam, LPARAM lParam)
    {
        selected.push_back(wParam);
        return OnTabSelect(wParam, lParam);
    }
    DECLARE_MESSAGE_MAP()
};

// The derived map is searched before the base class's, so OnSelected gets the message first;
// entries not found here fall through to SEC3DTabWnd.
BEGIN_MESSAGE_MAP(RecordingTabWnd, SEC3DTabWnd)
    ON_MESSAGE(TCM_TABSEL, OnSelected)
END_MESSAGE_MAP()

class KitTabs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tabs.Create(&host(), WS_CHILD | WS_VISIBLE | TWS_TABS_ON_BOTTOM));
        tabs.MoveWindow(0, 0, 400, 260);
        const char* names[] = {"First", "Second", "Third"};
        for (int i = 0; i < 3; ++i) {
            // The clients start without WS_VISIBLE and only 10x10 in size, so a client seen
            // visible or filling the window later got there through the tab window.
            ASSERT_TRUE(clients[i].CreateEx(WS_EX_CLIENTEDGE, "EDIT", names[i], WS_CHILD | ES_MULTILINE,
                                            CRect(0, 0, 10, 10), &tabs, 100 + i));
            ASSERT_NE(tabs.AddTab(&clients[i], names[i]), nullptr);
        }
        pump();
    }
    void TearDown() override
    {
        tabs.DestroyWindow();
        pump();
    }
    // Tests the window's own style bit; IsWindowVisible would also depend on its parents.
    bool shown(CWnd& window) { return (window.GetStyle() & WS_VISIBLE) != 0; }
    // The point is in the strip control's client coordinates, so messages using it must be posted
    // to m_pTabCtrl, not to the tab window.
    CPoint middleOfTab(int index)
    {
        return static_cast<SEC3DTabControl*>(tabs.m_pTabCtrl)->GetTabRect(index).CenterPoint();
    }

    RecordingTabWnd tabs;
    CWnd clients[3];
};

TEST_F(KitTabs, AClickOnTheSecondTabSelectsItAndShowsOnlyItsClient)
{
    // Create was given no id, so this is the kit's default.
    EXPECT_EQ(tabs.GetDlgCtrlID(), 0xE900);
    EXPECT_EQ(tabs.GetTabCount(), 3);
    int active = -1;
    EXPECT_TRUE(tabs.GetActiveTab(active));
    EXPECT_EQ(active, 0);
    EXPECT_TRUE(shown(clients[0]));
    EXPECT_FALSE(shown(clients[1]));

    // Asking each index shows that exactly one tab claims the point.
    CPoint second = middleOfTab(1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tabs.TabHit(i, second), i == 1);
    tabs.m_pTabCtrl->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(second));
    tabs.m_pTabCtrl->PostMessage(WM_LBUTTONUP, 0, at(second));
    pump();
    // Fatal on failure, because the next line reads element 0. A press and a release together
    // report one selection.
    ASSERT_EQ(tabs.selected.size(), 1u);
    EXPECT_EQ(tabs.selected[0], 1u);
    EXPECT_TRUE(tabs.GetActiveTab(active));
    EXPECT_EQ(active, 1);
    EXPECT_FALSE(shown(clients[0]));
    EXPECT_TRUE(shown(clients[1]));
    EXPECT_FALSE(shown(clients[2]));
    CWnd* client = nullptr;
    EXPECT_TRUE(tabs.GetActiveTab(client));
    EXPECT_EQ(client, &clients[1]);

    tabs.EnableTab(2, FALSE);  // a disabled tab cannot be chosen
    tabs.m_pTabCtrl->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(middleOfTab(2)));
    pump();
    EXPECT_EQ(tabs.selected.size(), 1u);
    EXPECT_TRUE(shown(clients[1]));
}

TEST_F(KitTabs, TabInfoRenameIconAndRemoval)
{
    LPCSTR label = nullptr;
    BOOL selected = FALSE;
    CWnd* client = nullptr;
    HMENU menu = nullptr;
    void* extra = nullptr;
    EXPECT_TRUE(tabs.GetTabInfo(1, label, selected, client, menu, extra));
    EXPECT_STREQ(label, "Second");
    EXPECT_FALSE(selected);
    EXPECT_EQ(client, &clients[1]);
    EXPECT_FALSE(tabs.GetTabInfo(3, label, selected, client, menu, extra));

    CRect before = static_cast<SEC3DTabControl*>(tabs.m_pTabCtrl)->GetTabRect(1);
    // Paints what is already pending, so that the update rectangle found below can come only from
    // the rename. The same is done before the icon is set.
    tabs.m_pTabCtrl->UpdateWindow();
    tabs.RenameTab(1, "A much longer second");
    CRect update;
    EXPECT_TRUE(::GetUpdateRect(tabs.m_pTabCtrl->m_hWnd, &update, FALSE));  // that tab repaints
    CRect after = static_cast<SEC3DTabControl*>(tabs.m_pTabCtrl)->GetTabRect(1);
    EXPECT_EQ(after.left, before.left);
    EXPECT_GT(after.Width(), before.Width());
    tabs.m_pTabCtrl->UpdateWindow();
    // A null instance loads a shared system icon: repeated calls give the same handle, which the
    // check below relies on, and it must not be destroyed.
    tabs.SetTabIcon(1, ::LoadIcon(nullptr, IDI_INFORMATION));
    EXPECT_TRUE(::GetUpdateRect(tabs.m_pTabCtrl->m_hWnd, &update, FALSE));
    EXPECT_EQ(tabs.GetTabPtr(1)->m_hIcon, ::LoadIcon(nullptr, IDI_INFORMATION));
    EXPECT_GT(static_cast<SEC3DTabControl*>(tabs.m_pTabCtrl)->GetTabRect(1).Width(), after.Width());

    tabs.RemoveTab(&clients[0]);  // the active one: its neighbour takes over
    EXPECT_EQ(tabs.GetTabCount(), 2);
    EXPECT_FALSE(shown(clients[0]));
    EXPECT_TRUE(shown(clients[1]));
    // With the first tab gone, the third client moves from index 2 to 1.
    EXPECT_EQ(tabs.FindTab(&clients[2]), 1);
    // Inserting in front of the active tab does not activate the new one; its client stays hidden
    // until ActivateTab.
    tabs.InsertTab(&clients[0], 0, "Back");
    EXPECT_EQ(tabs.FindTab(&clients[0]), 0);
    EXPECT_FALSE(shown(clients[0]));
    EXPECT_TRUE(tabs.ActivateTab(0));
    EXPECT_TRUE(shown(clients[0]));
    EXPECT_FALSE(tabs.ActivateTab(&clients[1], 0));  // not that tab's client
}

TEST_F(KitTabs, ASideBitMovesTheStrip)
{
    // The strip takes its thickness off one side and the client gets the rest. The thickness is
    // read again after each change of style and font, not assumed.
    int thickness = tabs.m_pTabCtrl->GetStripThickness();
    EXPECT_EQ(rectIn(tabs, *tabs.m_pTabCtrl), CRect(0, 260 - thickness, 400, 260));
    EXPECT_EQ(rectIn(tabs, clients[0]), CRect(0, 0, 400, 260 - thickness));

    CFont vertical;
    LOGFONTA description = {};
    description.lfHeight = 15;
    // Escapement is in tenths of a degree, so 900 turns the text by 90 degrees to read upwards.
    description.lfEscapement = 900;
    lstrcpyA(description.lfFaceName, "Arial");
    vertical.CreateFontIndirect(&description);
    // The old side bits are cleared first; otherwise the new side would be combined with the
    // bottom one.
    tabs.SetTabStyle((tabs.GetTabStyle() & ~TWS_TABS_ON_SIDES) | TWS_TABS_ON_LEFT);
    tabs.SetFontActiveTab(&vertical, FALSE);
    tabs.SetFontInactiveTab(&vertical, FALSE);
    EXPECT_EQ(tabs.GetFontActiveTab(), &vertical);
    thickness = tabs.m_pTabCtrl->GetStripThickness();
    EXPECT_EQ(rectIn(tabs, *tabs.m_pTabCtrl), CRect(0, 0, thickness, 260));
    EXPECT_EQ(rectIn(tabs, clients[0]), CRect(thickness, 0, 400, 260));
    CRect first = static_cast<SEC3DTabControl*>(tabs.m_pTabCtrl)->GetTabRect(0);
    CRect second = static_cast<SEC3DTabControl*>(tabs.m_pTabCtrl)->GetTabRect(1);
    EXPECT_EQ(second.top, first.bottom);  // along the side
    EXPECT_TRUE(tabs.TabHit(1, second.CenterPoint()));
    tabs.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    kvtest::takeScreenshot(host().m_hWnd, "stingray_tabs_left");

    tabs.SetTabStyle((tabs.GetTabStyle() & ~TWS_TABS_ON_SIDES) | TWS_TABS_ON_TOP);
    // The tab window holds pointers to the font, and vertical goes out of scope before TearDown
    // destroys the window, so both are reset here.
    tabs.SetFontActiveTab(nullptr, FALSE);
    tabs.SetFontInactiveTab(nullptr, FALSE);
    thickness = tabs.m_pTabCtrl->GetStripThickness();
    EXPECT_EQ(rectIn(tabs, *tabs.m_pTabCtrl), CRect(0, 0, 400, thickness));
    tabs.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    kvtest::takeScreenshot(host().m_hWnd, "stingray_tabs_top");
}

TEST(KitFlatTabs, TheFlatStripStaysAtTheBottom)
{
    SECTabWnd tabs;
    // The style includes 0x00300000, the bits of WS_HSCROLL and WS_VSCROLL; the check below
    // expects the window to have dropped them.
    ASSERT_TRUE(tabs.Create(&host(), 0x50300012));
    tabs.MoveWindow(0, 0, 300, 200);
    CWnd page;
    ASSERT_TRUE(page.CreateEx(0, "STATIC", "page", WS_CHILD, CRect(0, 0, 10, 10), &tabs, 1));
    tabs.AddTab(&page, "Page");
    EXPECT_FALSE(tabs.GetStyle() & (WS_HSCROLL | WS_VSCROLL));
    // Asking for the top has no effect here: the strip is still expected at 200 minus its
    // thickness.
    tabs.SetTabStyle(TWS_TABS_ON_TOP);
    int thickness = tabs.m_pTabCtrl->GetStripThickness();
    EXPECT_EQ(rectIn(tabs, *tabs.m_pTabCtrl), CRect(0, 200 - thickness, 300, 200));
    CRect button = static_cast<SECTabControl*>(tabs.m_pTabCtrl)->GetButtonRect(0);
    EXPECT_TRUE(tabs.TabHit(0, button.CenterPoint()));
    tabs.DestroyWindow();
}

// Records what the splitter reports.
class RecordingSplitter : public SECSplitterWnd {
public:
    std::vector<CPoint> moves;
    // The base class runs first, so a move is recorded after the kit has dealt with it.
    void OnSplitterMoved(int x, int y) override
    {
        SECSplitterWnd::OnSplitterMoved(x, y);
        moves.emplace_back(x, y);
    }
};

TEST(KitSplitter, ADraggedBarStopsAtThePaneLimitAndReportsOnce)
{
    RecordingSplitter splitter;
    ASSERT_TRUE(splitter.Create(&host(), CRect(0, 0, 400, 260)));
    EXPECT_EQ(splitter.GetDlgCtrlID(), 0xEDEF);
    CWnd left, right;
    ASSERT_TRUE(left.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "left", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &host(), 1));
    ASSERT_TRUE(right.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "right", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &host(), 2));
    EXPECT_TRUE(splitter.AddPane(0, 0, &left));
    EXPECT_TRUE(splitter.AddPane(0, 1, &right));
    // Refused because the cell already holds a pane; the next call is refused because row 2 is out
    // of range.
    EXPECT_FALSE(splitter.AddPane(0, 1, &right));
    EXPECT_FALSE(splitter.AddPane(2, 0, &right));
    EXPECT_EQ(splitter.GetPane(0, 1), &right);
    EXPECT_EQ(splitter.GetSplitterWidth(), 6);
    CPoint start = splitter.GetSplitterPositions();
    // (400 - 6) / 2 is 197: the left pane covers 0 to 197, the bar 197 to 203 and the right pane
    // 203 to 400.
    EXPECT_EQ(start.x, (400 - 6) / 2);
    EXPECT_EQ(rectIn(splitter, left), CRect(0, 0, start.x, 260));
    EXPECT_EQ(rectIn(splitter, right), CRect(start.x + 6, 0, 400, 260));

    // Three pixels into the six-pixel bar, so the press lands on its middle, at x 200.
    CPoint grab(start.x + 3, 100);
    splitter.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(grab));
    splitter.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, at(CPoint(120, 100)));
    splitter.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, at(CPoint(2, 100)));  // beyond the left pane's limit
    splitter.PostMessage(WM_LBUTTONUP, 0, at(CPoint(2, 100)));
    pump();
    // Two mouse moves and a release give one report, with the position already held at the minimum
    // of 10.
    ASSERT_EQ(splitter.moves.size(), 1u);
    EXPECT_EQ(splitter.moves[0].x, splitter.GetMinPaneSize());
    EXPECT_EQ(rectIn(splitter, left), CRect(0, 0, 10, 260));

    // Setting positions is followed by RecalcLayout before the panes are checked. With one row,
    // only x matters: the right pane starts at 150 + 6 = 156.
    splitter.SetSplitterPositions(150, -1);
    splitter.RecalcLayout();
    EXPECT_EQ(rectIn(splitter, left), CRect(0, 0, 150, 260));
    EXPECT_EQ(rectIn(splitter, right), CRect(156, 0, 400, 260));
    CRect row, col;
    // Computes both bars from the given positions, even though no second row exists: the row bar
    // spans 40 to 46 over the full width.
    splitter.RecalcSplitterRects(row, col, 150, 40);
    EXPECT_EQ(col, CRect(150, 0, 156, 260));
    EXPECT_EQ(row, CRect(0, 40, 400, 46));
    kvtest::takeScreenshot(host().m_hWnd, "stingray_splitter");
    // An emptied cell cannot be removed twice, and the remaining pane takes the whole area without
    // a call to RecalcLayout.
    EXPECT_TRUE(splitter.RemovePane(0, 1));
    EXPECT_FALSE(splitter.RemovePane(0, 1));
    EXPECT_EQ(rectIn(splitter, left), CRect(0, 0, 400, 260));
    splitter.DestroyWindow();
}

} // namespace
