// The sample window under Xvfb, driven by sent and posted messages: reflected clicks, a
// selection change, a list row coloured through reflected custom draw, a context menu walked
// with keys, control contents; a screenshot is kept under build/artifacts.
#include "sample/SampleWnd.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Each test gets a newly created, visible window. TearDown destroys it while the C++ object and
// its control members still exist, so messages sent during destruction find live objects.
class SampleWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(wnd.CreateSample());
        wnd.ShowWindow(SW_SHOW);
        wnd.UpdateWindow();
    }
    void TearDown() override { wnd.DestroyWindow(); }

    sample::SampleWnd wnd;
};

TEST_F(SampleWindow, ClicksAndSelectionsReachTheControlAndTheParent)
{
    // One click has to show up twice: in the button's own counter, through reflection, and in the
    // event list of the parent.
    wnd.button.SendMessage(BM_CLICK);
    EXPECT_EQ(wnd.button.reflectedClicks, 1);
    ASSERT_FALSE(wnd.events.empty());
    EXPECT_EQ(wnd.events.back(), "button");

    wnd.combo.SetCurSel(2);
    // SetCurSel from code sends no CBN_SELCHANGE, so the test sends the notification that a user's
    // choice would cause, with the id in the low word and the code in the high word.
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(sample::IdCombo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(wnd.combo.m_hWnd));
    EXPECT_EQ(wnd.events.back(), "combo 2");
    CString text;
    wnd.combo.GetLBText(2, text);
    EXPECT_STREQ(text, "I2C");  // sorted

    wnd.checkList.SetCurSel(1);
    // The key goes through the list's own input handling, which toggles the selected item and
    // tells the parent.
    wnd.checkList.SendMessage(WM_KEYDOWN, VK_SPACE);
    EXPECT_EQ(wnd.checkList.GetCheck(1), 1);
    EXPECT_EQ(wnd.events.back(), "check");
}

TEST_F(SampleWindow, ControlContents)
{
    CString text;
    wnd.list.GetText(0, text);
    EXPECT_STREQ(text, "ADDRESS");
    EXPECT_TRUE(wnd.listView.GetCheck(2));
    EXPECT_FALSE(wnd.listView.GetCheck(1));
    wnd.listView.SetCheck(1, TRUE);
    EXPECT_TRUE(wnd.listView.GetCheck(1));
    wnd.listView.SetItemData(1, 0x5A);
    EXPECT_EQ(wnd.listView.GetItemData(1), 0x5Au);
    EXPECT_STREQ(wnd.listView.GetItemText(1, 1), "0x5A");
    HTREEITEM root = wnd.tree.GetRootItem();
    EXPECT_STREQ(wnd.tree.GetItemText(root), "Chip");
    EXPECT_STREQ(wnd.tree.GetItemText(wnd.tree.GetNextSiblingItem(wnd.tree.GetChildItem(root))), "Memory");
    EXPECT_EQ(wnd.slider.GetPos(), 40);
    EXPECT_EQ(wnd.progress.GetPos(), 60);
    EXPECT_EQ(wnd.spin.GetBuddy(), &wnd.edit);
    EXPECT_EQ(wnd.picture.GetBitmap(), static_cast<HBITMAP>(wnd.pictureBitmap));
    // The end position is exclusive: 0 to 4 selects characters 0 to 3.
    wnd.richEdit.SetSel(0, 4);
    EXPECT_STREQ(wnd.richEdit.GetSelText(), "Rich");
    COMBOBOXEXITEMA item{};
    char buffer[32] = {};
    // The mask limits the query to the text; the caller supplies the buffer and its size.
    item.mask = CBEIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    item.iItem = 0;
    ASSERT_TRUE(wnd.comboEx.GetItem(&item));
    EXPECT_STREQ(buffer, "Board 1");

    EXPECT_EQ(wnd.tips.GetToolCount(), 1);
    wnd.tips.GetText(text, &wnd.button);
    EXPECT_STREQ(text, "Reads the register");
    wnd.tips.UpdateTipText("Reads it again", &wnd.button);
    wnd.tips.GetText(text, &wnd.button);
    EXPECT_STREQ(text, "Reads it again");
}

TEST_F(SampleWindow, ContextMenuWalkedWithKeys)
{
    // The context menu runs its own loop inside SendMessage, so the keys must come from a second
    // thread. The flag ends that thread's search early if the menu call returns first.
    std::atomic<bool> done{false};
    std::thread keys([&] {
        HWND menu = nullptr;
        for (int i = 0; i < 200 && !menu && !done; ++i)
        {
            Sleep(50);
            // "#32768" is the system's window class for popup menus. 200 tries of 50 ms give it
            // about 10 s to appear.
            menu = FindWindowA("#32768", nullptr);
        }
        if (!menu)
            return;
        // The first Down selects the first item, the second moves on one, and Return chooses it.
        for (WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN})
        {
            PostMessageA(menu, WM_KEYDOWN, key, 0);
            Sleep(100);
        }
    });
    CRect rect;
    wnd.GetWindowRect(&rect);
    // The menu position is in screen coordinates, so it is counted from the window's corner on the
    // screen.
    wnd.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(wnd.m_hWnd), MAKELPARAM(rect.left + 50, rect.top + 80));
    done = true;
    keys.join();
    EXPECT_EQ(wnd.chosenCommand, static_cast<UINT>(sample::IdMenuWrite));
    EXPECT_EQ(wnd.events.back(), "menu 2002");
}

TEST_F(SampleWindow, CustomDrawColoursTheSecondRowAndTheScreenshotIsKept)
{
    std::string png = kvtest::takeScreenshot(wnd.m_hWnd, "mfc_sample_window");
    EXPECT_GT(wnd.listView.customDrawRows, 0);
    CRect row;
    ASSERT_TRUE(wnd.listView.GetItemRect(1, &row, LVIR_BOUNDS));
    // GetItemRect gives client coordinates of the list, and this DC uses the same origin, so the
    // row's rectangle can be used for GetPixel directly.
    CClientDC dc(&wnd.listView);
    // A point in the value column of row 1, clear of the text.
    COLORREF colour = dc.GetPixel(row.right - 4, row.top + row.Height() / 2);
    EXPECT_EQ(colour, RGB(255, 0, 0));
    EXPECT_FALSE(png.empty());
}

} // namespace
