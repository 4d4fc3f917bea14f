// Tab bars and their tab windows under Xvfb: pages and tabs of the flat and 3-D records, an
// empty bar's paint and cursor, dragging tabs, the 3-D tab sides, the keyboard context menu and
// the focus on a switch. A screenshot of a 3-D tab bar with its tabs on the right is kept under
// build/artifacts.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PumpMessages.h"
#include "Screenshot.h"
#include "Zfw/Mfc/TabControlBar.h"
#include "Zfw/Stingray/TabWindows.h"
#include "ztk/exception.h"

using Zfw::Mfc::BarPage;
using Zfw::Mfc::Tab2DCtrlBar;
using Zfw::Mfc::Tab3DCtrlBar;
using Zfw::Mfc::Tab3DPolicy;
using Zfw::Mfc::TabCtrl;
using Zfw::Stingray::CustomTabControl;
using Zfw::Stingray::Tab3DWnd;
using zfwstingraytest::pointParam;
using zfwstingraytest::pumpMessages;

namespace {

// The fixture points this object's m_pMainWnd at its frame for the length of a test.
CWinApp theApp("ZfwStingrayTabsTest");

// A page showing a list box; made to fail on request.
class ListPage : public BarPage {
public:
    explicit ListPage(const char* name, bool fails = false) : BarPage(name, nullptr), fails(fails) {}
    bool create(CWnd* parent) override
    {
        // Fails before a window is made, so there is nothing to release.
        if (fails)
            return false;
        auto* list = new CListBox;
        if (!list->Create(WS_CHILD | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, CRect(0, 0, 10, 10), parent, 100)) {
            delete list;
            return false;
        }
        list->AddString(getName().c_str());
        // The inherited wnd is set only once the window exists; a list box whose Create failed has
        // been deleted above.
        wnd = list;
        return true;
    }

private:
    bool fails;
};

// Copies of this pointer share the page. The tests rely on it: they copy pages into a braced list,
// add them, and go on comparing the originals.
ztk::auto_ptr<BarPage> page(const char* name, bool fails = false)
{
    return ztk::auto_ptr<BarPage>(new ListPage(name, fails));
}

// The main frame; it closes every popup menu it owns at once and keeps where the menu stood.
class TabsFrame : public SECFrameWnd {
public:
    CRect popupRect;
    int popups = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A menu's modal loop sends WM_ENTERIDLE to the owner when it runs out of messages, with
        // the menu window in lParam. Without the Escape keys posted here the loop would wait for a
        // user and the test would hang. They are posted, not sent, so that the menu's own loop
        // picks them up.
        if (message == WM_ENTERIDLE && wParam == MSGF_MENU) {
            HWND popup = reinterpret_cast<HWND>(lParam);
            if (!popup)
                popup = ::FindWindowA("#32768", nullptr);
            // Counts idle messages, not menus, so one menu may raise it more than once; tests
            // should compare with "at least 1". The rectangle is kept from the first message only.
            if (popups++ == 0)
                ::GetWindowRect(popup, &popupRect);
            ::PostMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 1);
            ::PostMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 1);
        }
        return SECFrameWnd::WindowProc(message, wParam, lParam);
    }
};

// A 3-D tab control that keeps what its tab window told it.
class ProbeTabs : public TabCtrl<Tab3DPolicy> {
public:
    bool allowSwap = true;
    int swapQuestions = 0;
    std::vector<std::pair<unsigned long, unsigned long>> swaps;
    std::vector<unsigned long> selected;

    bool enableTabsSwap(unsigned long, unsigned long) override
    {
        ++swapQuestions;
        return allowSwap;
    }
    void onTabsSwapped(unsigned long target, unsigned long dragged) override { swaps.emplace_back(target, dragged); }
    void onTabSelect(unsigned long index) override { selected.push_back(index); }
};

// Gives each test a fresh visible frame with docking enabled. Records declared in a test body are
// destroyed before TearDown runs, so the frame is still there when their destructors work.
class TabBars : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new TabsFrame;
        ASSERT_TRUE(frame->Create(nullptr, "Tabs", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 420)));
        // Creates the dock bars at the frame's edges; DockControlBar in dock() needs the bottom
        // one to exist.
        frame->EnableDocking(CBRS_ALIGN_ANY);
        theApp.m_pMainWnd = frame;
    }
    void TearDown() override
    {
        // Cleared first because MFC posts WM_QUIT when the thread's main window is destroyed, and
        // that message would stay in the queue for the next test.
        theApp.m_pMainWnd = nullptr;
        // A frame window deletes its C++ object once its window is gone, so there is no delete
        // here and the pointer must not be used afterwards.
        frame->DestroyWindow();
        pumpMessages();
    }

    template <class Record>
    void dock(Record& record)
    {
        // getBar() gives null until initialize has made the bar, so this has to come first.
        // ASSERT_TRUE leaves only this helper, not the calling test.
        ASSERT_TRUE(record.initialize(frame));
        record.getBar()->enableDocking(CBRS_ALIGN_ANY);
        frame->DockControlBar(record.getBar()->getControlBar(), AFX_IDW_DOCKBAR_BOTTOM);
        frame->RecalcLayout();
        pumpMessages();
    }

    std::vector<std::string> captions(SECTabWndBase& tabs)
    {
        std::vector<std::string> all;
        for (int i = 0; i < tabs.GetTabCount(); ++i)
            all.emplace_back(tabs.GetTabPtr(i)->m_csLabel);
        return all;
    }

    TabsFrame* frame = nullptr;
};

TEST_F(TabBars, PagesBecomeTabsAndTheLastAddedIsActive)
{
    Tab2DCtrlBar record(0xE880, "Pages", WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 0);
    dock(record);
    auto first = page("First"), second = page("Second"), third = page("Third");
    for (const auto& each : {first, second, third})
        record.addPage(each);
    EXPECT_EQ(3u, record.getNumberOfPages());
    // The positions are 0, 1 and 2, and each added page takes over as the active one, so the third
    // is active.
    EXPECT_EQ(2u, record.getActiveTabIndex());
    EXPECT_EQ(1u, record.getBarInd(second));
    EXPECT_EQ(second, record.getPage(1));
    EXPECT_FALSE(record.getPage(3));
    // 0xFFFFFFFF is the answer for a page that is not listed.
    EXPECT_EQ(0xFFFFFFFFul, record.getBarInd(page("Other")));

    // A page whose window is not made is not listed, so positions stay the tab indices.
    auto broken = page("Broken", true);
    record.addPage(broken);
    EXPECT_EQ(3u, record.getNumberOfPages());
    EXPECT_EQ(0xFFFFFFFFul, record.getBarInd(broken));
    auto fourth = page("Fourth");
    record.addPage(fourth);
    // Index 3, not 4: the refused page left no gap.
    EXPECT_EQ(3u, record.getBarInd(fourth));
    record.setActive(second);
    EXPECT_EQ(1u, record.getActiveTabIndex());
    record.switchTo(fourth);
    EXPECT_EQ(3u, record.getActiveTabIndex());

    // An unlisted page changes nothing.
    record.setActive(page("Stranger"));
    EXPECT_EQ(3u, record.getActiveTabIndex());
}

TEST_F(TabBars, EmptiedFlatBarHidesAndThreeDBarStays)
{
    Tab2DCtrlBar flat(0xE880, "Flat", WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 0);
    Tab3DCtrlBar raised(0xE881, "Raised", WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 0);
    dock(flat);
    dock(raised);
    auto one = page("One"), two = page("Two");
    flat.addPage(one);
    raised.addPage(two);
    // Both bars must be visible before the removal, or the hidden flat bar below would prove
    // nothing.
    ASSERT_TRUE(flat.isVisible());
    ASSERT_TRUE(raised.isVisible());
    flat.removePage(one);
    raised.removePage(two);
    EXPECT_EQ(0u, flat.getNumberOfPages());
    EXPECT_FALSE(flat.isVisible());
    EXPECT_TRUE(raised.isVisible());
}

TEST_F(TabBars, RecordWithoutBarTouchesNoWindow)
{
    {
        // The inner block ends the record's life inside the test, so its destructor also runs
        // without a bar.
        Tab2DCtrlBar record(0xE882, "Never", WS_CHILD, 0);
        EXPECT_EQ(nullptr, record.getBar());
        EXPECT_THROW(record.getActiveTabIndex(), ztk::memory_exception);
    }
    SUCCEED();
}

TEST_F(TabBars, EmptyFlatBarPaintsButtonFaceAndShowsTheArrow)
{
    Tab2DCtrlBar record(0xE880, "Empty", WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 0);
    dock(record);
    CControlBar* bar = record.getBar()->getControlBar();
    // RDW_UPDATENOW paints before the call returns, so the pixel can be read at once without
    // pumping messages.
    bar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const CRect inside = record.getBar()->getInsideRect();
    CClientDC dc(bar);
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), dc.GetPixel(inside.CenterPoint()));

    ::SetCursor(::LoadCursor(nullptr, IDC_CROSS));
    // The cross was set beforehand, so an arrow afterwards can only come from the bar's handling
    // of this message. System cursors are shared, which makes comparing the handles valid.
    bar->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(bar->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(::LoadCursor(nullptr, IDC_ARROW), ::GetCursor());
}

// Adds a 3-D tab window with three list boxes to the frame. In the tests "tabs." reaches the probe
// itself, while "tabs->" goes through its operator-> to the tab control's interface.
class TabWindow : public TabBars {
protected:
    void SetUp() override
    {
        TabBars::SetUp();
        ASSERT_TRUE(tabs->create(frame, Zfw::Mfc::Tab3DControlBar::kTabStyle));
        window = dynamic_cast<Tab3DWnd*>(tabs->getWnd());
        ASSERT_NE(window, nullptr);
        tabs->moveWindow(10, 10, 500, 300);
        for (const char* name : {"One", "Registers long", "Three"}) {
            auto* list = new CListBox;
            ASSERT_TRUE(list->Create(WS_CHILD | LBS_NOINTEGRALHEIGHT, CRect(0, 0, 10, 10), window, 100));
            // The fixture keeps the list boxes and deletes them itself in TearDown.
            lists.push_back(list);
            ASSERT_TRUE(tabs->addTab(list, name));
        }
        // dragFirstTabTo moves along x at a fixed height, so the tabs have to stand in a
        // horizontal row.
        tabs->setTabTop();
        tabs->activateTab(0ul);
        window->ShowWindow(SW_SHOW);
        pumpMessages();
        strip = dynamic_cast<CustomTabControl<SEC3DTabWnd, SEC3DTabControl>*>(window->m_pTabCtrl);
        ASSERT_NE(strip, nullptr);
    }
    void TearDown() override
    {
        // The window goes first, taking the list boxes' windows with it; only then are their C++
        // objects deleted, so the tab window never holds pointers to deleted lists.
        window->DestroyWindow();
        for (CListBox* list : lists)
            delete list;
        TabBars::TearDown();
    }
    // Presses on tab 0 and moves to each x (strip coordinates) along the tab row.
    void dragFirstTabTo(std::initializer_list<int> xs)
    {
        const CRect first = strip->getTabRect(0);
        const int y = first.CenterPoint().y;
        strip->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(first.CenterPoint().x, y));
        pumpMessages();
        for (int x : xs) {
            strip->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, pointParam(x, y));
            pumpMessages();
            moves.push_back(captions(*window));
        }
        strip->PostMessage(WM_LBUTTONUP, 0, pointParam(*(xs.end() - 1), y));
        pumpMessages();
    }

    ProbeTabs tabs;
    Tab3DWnd* window = nullptr;
    CustomTabControl<SEC3DTabWnd, SEC3DTabControl>* strip = nullptr;
    std::vector<CListBox*> lists;
    std::vector<std::vector<std::string>> moves;
};

const std::vector<std::string> inOrder = {"One", "Registers long", "Three"};
const std::vector<std::string> swapped = {"Registers long", "One", "Three"};

TEST_F(TabWindow, DraggedTabSwapsOncePastTheNeighboursEdgeLessItsWidth)
{
    const CRect over = strip->getTabRect(1);
    // The swap comes one pixel past this x. With a first tab 40 wide and a second from 40 to 140
    // it is 140 - 40 = 100: nothing happens at 100, and at 101 the tabs swap. The dragged tab then
    // spans 100 to 140 and lies under the pointer, so the next move does not swap them back.
    const int threshold = over.right - strip->getTabRect(0).Width();
    // Needs the second tab to be wider than the first, which its longer caption provides;
    // otherwise the threshold would not lie inside the neighbour.
    ASSERT_GT(threshold, over.left);
    dragFirstTabTo({threshold, threshold + 1, threshold + 2});
    ASSERT_EQ(3u, moves.size());
    EXPECT_EQ(inOrder, moves[0]);
    EXPECT_EQ(swapped, moves[1]);
    EXPECT_EQ(swapped, moves[2]);
    // Target 1, dragged 0, reported once for the three moves. The outer parentheses keep the macro
    // from splitting its arguments at the commas.
    EXPECT_EQ((std::vector<std::pair<unsigned long, unsigned long>>{{1, 0}}), tabs.swaps);
    // The dragged tab stays active, its list with it.
    EXPECT_EQ(1u, tabs->getActiveTabIndex());
    EXPECT_EQ(lists[0], tabs->getActiveTab());
    EXPECT_FALSE(strip->isDragging());
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_EQ((std::vector<unsigned long>{0}), tabs.selected);  // the press selected tab 0
}

TEST_F(TabWindow, RefusedSwapLeavesTheTabs)
{
    tabs.allowSwap = false;
    const CRect over = strip->getTabRect(1);
    // Both points lie near the neighbour's right edge, past the threshold of the test above, so
    // the swap is asked for.
    dragFirstTabTo({over.right - 2, over.right - 1});
    EXPECT_EQ(inOrder, moves.back());
    // Shows that the order stayed because the probe refused, not because the drag never got far
    // enough.
    EXPECT_GT(tabs.swapQuestions, 0);
    EXPECT_TRUE(tabs.swaps.empty());
}

TEST_F(TabWindow, SideSettersReplaceTheSideBits)
{
    // The bottom bit is set first so that setTabRight has something to clear; TWS_TABS_ON_SIDES
    // serves as the mask for the side bits.
    tabs->setTabBottom();
    EXPECT_EQ(static_cast<DWORD>(TWS_TABS_ON_BOTTOM), window->GetTabStyle() & TWS_TABS_ON_SIDES);
    tabs->setTabRight();
    EXPECT_EQ(0u, window->GetTabStyle() & TWS_TABS_ON_BOTTOM);
    EXPECT_EQ(static_cast<DWORD>(TWS_TABS_ON_RIGHT), window->GetTabStyle() & TWS_TABS_ON_SIDES);
    EXPECT_EQ(TabCtrl<Tab3DPolicy>::tabRight, tabs->getTabPosition());
    LOGFONTA font{};
    ASSERT_NE(tabs->getActiveTabFont(), nullptr);
    tabs->getActiveTabFont()->GetLogFont(&font);
    // lfEscapement counts tenths of a degree counterclockwise, so -900 turns the text 90 degrees
    // clockwise for tabs on the right.
    EXPECT_EQ(-900, font.lfEscapement);
    EXPECT_EQ(600, font.lfWeight);
    // By position, and the command the context menu sends.
    tabs->setTabPosition(TabCtrl<Tab3DPolicy>::tabLeft);
    EXPECT_EQ(TabCtrl<Tab3DPolicy>::tabLeft, tabs->getTabPosition());
    window->SendMessage(WM_COMMAND, Tab3DWnd::MID_TABPOS_TOP, 0);
    EXPECT_EQ(TabCtrl<Tab3DPolicy>::tabTop, tabs->getTabPosition());
}

TEST_F(TabWindow, KeyboardContextMenuOpensFivePixelsIn)
{
    CRect client;
    window->GetClientRect(&client);
    // GetWindowRect gave the popup's place in screen coordinates, so the client corner is
    // converted before the two are compared.
    window->ClientToScreen(&client);
    // The position (-1, -1) marks a request from the keyboard, which has no mouse point. The menu
    // is closed by TabsFrame::WindowProc.
    window->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window->m_hWnd), MAKELPARAM(-1, -1));
    pumpMessages();
    ASSERT_GE(frame->popups, 1);
    EXPECT_EQ(client.left + 5, frame->popupRect.left);
    EXPECT_EQ(client.top + 5, frame->popupRect.top);
}

TEST_F(TabWindow, ReplacedWindowBecomesTheActiveClient)
{
    CListBox other;
    ASSERT_TRUE(other.Create(WS_CHILD | LBS_NOINTEGRALHEIGHT, CRect(0, 0, 10, 10), window, 101));
    tabs->replaceTabWnd(0, &other);
    EXPECT_EQ(&other, tabs->getTab(0));
    EXPECT_EQ(&other, tabs->getActiveTab());
    // Puts the fixture's list back before the local one is destroyed, so the tab window is not
    // left with a pointer to a dead object. The count of 3 shows that replacing adds no tab.
    tabs->replaceTabWnd(0, lists[0]);
    EXPECT_EQ(3u, tabs->getTabCount());
    EXPECT_FALSE(tabs.setFontSelectedTab(nullptr, false));
    other.DestroyWindow();
}

TEST_F(TabWindow, SwitchToTabKeepsTheFocus)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(520, 10, 600, 30), frame, 200));
    edit.SetFocus();
    ASSERT_EQ(edit.m_hWnd, ::GetFocus());
    EXPECT_TRUE(tabs->switchToTab(2));
    EXPECT_EQ(2u, tabs->getActiveTabIndex());
    EXPECT_EQ(edit.m_hWnd, ::GetFocus());
    // The valid indices are 0 to 2. A refused index leaves the active tab as it was.
    EXPECT_FALSE(tabs->activateTab(7ul));
    EXPECT_EQ(2u, tabs->getActiveTabIndex());
    edit.DestroyWindow();
}

// A flat tab control that keeps its context-menu requests.
class FlatTabs : public TabCtrl<Zfw::Mfc::Tab2DPolicy> {
public:
    std::vector<CPoint> menus;
    bool onContextMenu(CWnd*, CPoint point) override
    {
        menus.push_back(point);
        return false;
    }
};

TEST_F(TabBars, FlatWindowKeepsItsTabsAtTheBottomAndLeavesMenusToTheOwner)
{
    FlatTabs tabs;
    ASSERT_TRUE(tabs->create(frame, 0));
    EXPECT_EQ(static_cast<UINT>(SEC_IDW_TABWND), static_cast<UINT>(tabs->getWnd()->GetDlgCtrlID()));
    EXPECT_EQ(TabCtrl<Zfw::Mfc::Tab2DPolicy>::tabBottom, tabs->getTabPosition());
    tabs->setTabRight();
    tabs->setTabPosition(TabCtrl<Zfw::Mfc::Tab2DPolicy>::tabTop);
    // Neither setter moves the flat control's tabs, unlike the 3-D one in
    // SideSettersReplaceTheSideBits.
    EXPECT_EQ(TabCtrl<Zfw::Mfc::Tab2DPolicy>::tabBottom, tabs->getTabPosition());
    CFont font;
    font.CreateStockObject(DEFAULT_GUI_FONT);
    EXPECT_TRUE(tabs.setFontSelectedTab(&font, false));
    // The same pointer comes back, so the CFont has to outlive its use by the tabs; the window is
    // destroyed below while the font still exists.
    EXPECT_EQ(&font, tabs->getActiveTabFont());
    // With no tabs the active index is the same 0xFFFFFFFF that the records give for an unlisted
    // page, and even index 0 is refused.
    EXPECT_EQ(0xFFFFFFFFul, tabs->getActiveTabIndex());
    EXPECT_FALSE(tabs->activateTab(0ul));

    tabs->getWnd()->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tabs->getWnd()->m_hWnd), MAKELPARAM(-1, -1));
    pumpMessages();
    // The owner's onContextMenu is asked exactly once for the keyboard request.
    EXPECT_EQ(1u, tabs.menus.size());
    EXPECT_EQ(0, frame->popups);  // no menu of its own
    tabs->getWnd()->DestroyWindow();
}

TEST_F(TabBars, ThreeDBarShowsItsTabsOnTheRight)
{
    Tab3DCtrlBar record(0xE883, "Raised", WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 0);
    dock(record);
    for (const char* name : {"Registers", "Memory", "Console"})
        record.addPage(page(name));
    // No setter has been called, so right is where a 3-D bar's tabs start, even though the bar
    // itself is docked at the bottom.
    EXPECT_EQ(Tab3DCtrlBar::TabPos::tabRight, record.getTabPosition());
    frame->RecalcLayout();
    // Paints the frame and its children at once, so the screenshot does not catch windows still
    // waiting for WM_PAINT.
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pumpMessages();
    EXPECT_FALSE(kvtest::takeScreenshot(frame->m_hWnd, "stingray-tabs-3d-right").empty());
}

} // namespace
