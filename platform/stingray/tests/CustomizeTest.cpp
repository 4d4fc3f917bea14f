// The toolbar customisation sheet under Xvfb, over the sample frame with two toolbars and a
// menu bar, driven from a second thread by sent and posted messages: the toolbars page enables
// Delete for user toolbars only, New gives a user id, Reset and Reset All restore the defined
// buttons, a cleared check hides a toolbar; on the commands page a pressed group button sends "WM_BARNOTIFY" code 4 and shows
// its description, and dragging it onto a frame's toolbar adds the button there. A screenshot
// of the sheet is kept under build/artifacts.
#include "sample/ToolFrame.h"
#include "KitTesting.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>

namespace {

using kittest::buttonIds;
using kittest::pointParam;
using kittest::pumpMessages;

constexpr UINT ID_KIT_UNDESCRIBED = 0x8150;  // a command without a string

// The sample frame, keeping the "WM_BARNOTIFY" codes that reach it.
class SheetFrame : public kitsample::ToolFrame
{
public:
    // The code is recorded before the base class handles the message, which still gets every
    // message unchanged.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == SECToolBarManager::BarNotifyMessage())
            barCodes.push_back(static_cast<UINT>(wParam));
        return ToolFrame::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> barCodes;
};

// Polls for up to 400 times 50 ms, about 20 seconds, and returns null after that. The dialog must
// be visible and have a current page, because its window can be found before its pages can be
// used.
HWND waitForSheet(const char* title)
{
    for (int i = 0; i < 400; ++i)
    {
        HWND hWnd = ::FindWindowA("#32770", title);
        if (hWnd && ::IsWindowVisible(hWnd) && ::SendMessageA(hWnd, PSM_GETCURRENTPAGEHWND, 0, 0))
            return hWnd;
        ::Sleep(50);
    }
    return nullptr;
}

// Waits up to about 20 seconds on the driver thread while the sheet's own thread goes on handling
// messages. The condition is evaluated once more at the end, so the result is its latest state.
template <typename Condition>
bool waitFor(Condition condition)
{
    for (int i = 0; i < 400 && !condition(); ++i)
        ::Sleep(50);
    return condition();
}

HWND currentPage(HWND sheet) { return reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }

// A sent message returns only when the page has handled it, so the driver can read the outcome on
// the next line.
void command(HWND page, int id, int code)
{
    ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(page, id)));
}

void selectItem(HWND page, int index)
{
    ::SendDlgItemMessageA(page, IDC_SEC_TOOLBAR_LIST, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    command(page, IDC_SEC_TOOLBAR_LIST, LBN_SELCHANGE);
}

// Starting at -1 searches from the top. The whole title must match, and without a match the result
// is LB_ERR, which is -1.
int findItem(HWND page, const char* text)
{
    return static_cast<int>(
        ::SendDlgItemMessageA(page, IDC_SEC_TOOLBAR_LIST, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(text)));
}

bool enabled(HWND page, int id) { return ::IsWindowEnabled(::GetDlgItem(page, id)) != 0; }

std::string itemText(HWND hWnd, int id)
{
    char text[256] = {};
    ::GetDlgItemTextA(hWnd, id, text, sizeof text);
    return text;
}

class KitCustomize : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Not deleted by the fixture: TearDown only destroys the window.
        frame = new SheetFrame;
        ASSERT_TRUE(frame->CreateSample());
        menu = ::LoadMenuA(AfxFindResourceHandle(MAKEINTRESOURCEA(IDR_KIT_MENU), RT_MENU),
                           MAKEINTRESOURCEA(IDR_KIT_MENU));
        ASSERT_NE(menu, nullptr);
        menuBar = new SECMenuBar;
        // The menu bar frees itself with its window, so nothing here deletes it.
        menuBar->m_bAutoDelete = TRUE;
        menuBar->SetManager(&frame->manager);
        ASSERT_TRUE(menuBar->CreateEx(CBRS_EX_COOL, frame, WS_CHILD | WS_VISIBLE | CBRS_TOP));
        menuBar->SetMenu(menu);
        menuBar->EnableDocking(CBRS_ALIGN_ANY);
        frame->DockControlBar(menuBar, AFX_IDW_DOCKBAR_TOP);
        frame->InitialUpdateFrame(nullptr, TRUE);
        frame->RecalcLayout();
        frame->UpdateWindow();
        frame->manager.AddNotify(frame);
        standard = frame->standardBar();
        target = frame->targetBar();
        ASSERT_NE(standard, nullptr);
        ASSERT_NE(target, nullptr);
        sheet.AddPage(&toolBarsPage);
        sheet.AddPage(&commandPage);
        // The managers must be set before DoModal, which collects them from the pages to switch
        // config mode.
        toolBarsPage.SetManager(&frame->manager);
        commandPage.SetManager(&frame->manager);
        const UINT file[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE};
        // The command without a string stands second, so it is button 1 of the Help group and
        // About is button 0.
        const UINT help[] = {ID_APP_ABOUT, ID_KIT_UNDESCRIBED};
        commandPage.DefineBtnGroup("File", 3, file);
        commandPage.DefineBtnGroup("Help", 2, help);
    }
    // GoogleTest calls this even when an assertion in SetUp failed, hence the checks. The menu
    // goes after the frame, whose menu bar refers to it until then.
    void TearDown() override
    {
        if (frame && ::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        if (menu)
            ::DestroyMenu(menu);
    }

    SheetFrame* frame = nullptr;
    SECMenuBar* menuBar = nullptr;
    HMENU menu = nullptr;
    SECCustomToolBar* standard = nullptr;
    SECCustomToolBar* target = nullptr;
    SECToolBarSheet sheet;
    SECToolBarsPage toolBarsPage;
    SECToolBarCmdPage commandPage;
};

TEST_F(KitCustomize, ToolBarsPageDeletesOnlyUserToolBarsAndResetsTheDefinedOnes)
{
    // Both toolbars lose a button beforehand, so that Reset and Reset All have something to
    // restore.
    standard->RemoveButton(0);
    target->RemoveButton(2);
    // Filled by the driver and read after the join. The starting values are the opposite of what
    // is expected, so a driver that gives up early makes the checks fail instead of passing by
    // chance.
    struct Seen
    {
        int items = 0;
        bool menuBarDelete = true, menuBarReset = false, menuBarName = true;
        bool userDelete = false, userReset = true, userName = false;
        int itemsAfterDelete = -1;
        bool configModeWhileOpen = false;
        std::string screenshot;
    } seen;
    std::vector<UINT> userIds;
    // DoModal blocks this thread until the sheet closes, so the clicks have to come from another
    // one.
    std::thread driver([&] {
        HWND hWnd = waitForSheet("Customize");
        if (!hWnd)
            return;
        HWND page = currentPage(hWnd);
        seen.configModeWhileOpen = frame->manager.InConfigMode() != 0;
        seen.items = static_cast<int>(::SendDlgItemMessageA(page, IDC_SEC_TOOLBAR_LIST, LB_GETCOUNT, 0, 0));
        // The menu bar is listed like a toolbar but has no user ID, so it can be reset, though
        // neither deleted nor renamed.
        selectItem(page, findItem(page, "Menu bar"));
        seen.menuBarDelete = enabled(page, IDC_SEC_DELETE);
        seen.menuBarReset = enabled(page, IDC_SEC_RESET);
        seen.menuBarName = ::IsWindowVisible(::GetDlgItem(page, IDC_SEC_NAME)) != 0;

        // Two new toolbars; the page selects the newest.
        command(page, IDC_SEC_NEW, BN_CLICKED);
        command(page, IDC_SEC_NEW, BN_CLICKED);
        seen.userDelete = enabled(page, IDC_SEC_DELETE);
        seen.userReset = enabled(page, IDC_SEC_RESET);
        seen.userName = ::IsWindowVisible(::GetDlgItem(page, IDC_SEC_NAME)) && enabled(page, IDC_SEC_NAME);
        ::SendMessageA(hWnd, WM_NULL, 0, 0);
        // Collected before Delete, so that the IDs of both new toolbars can be compared.
        for (int i = 0; i < frame->manager.GetToolBarCount(); ++i)
            if (SECToolBarManager::IsUserToolBarID(frame->manager.GetToolBarAt(i)->GetDlgCtrlID()))
                userIds.push_back(static_cast<UINT>(frame->manager.GetToolBarAt(i)->GetDlgCtrlID()));
        seen.screenshot = kvtest::takeScreenshot(hWnd, "stingray_customize_sheet");
        // Deletes the newest toolbar, which New left selected: 3 + 2 - 1 = 4 items remain.
        command(page, IDC_SEC_DELETE, BN_CLICKED);
        seen.itemsAfterDelete = static_cast<int>(::SendDlgItemMessageA(page, IDC_SEC_TOOLBAR_LIST, LB_GETCOUNT, 0, 0));

        // Reset on the standard toolbar, Reset All for the rest; the menu bar's Reset is off.
        selectItem(page, findItem(page, "Standard"));
        // Restores the standard toolbar only; the target gets its missing button back from Reset
        // All.
        command(page, IDC_SEC_RESET, BN_CLICKED);
        command(page, IDC_SEC_RESET_ALL, BN_CLICKED);
        // The space bar clears the target toolbar's check: the toolbar is hidden.
        selectItem(page, findItem(page, "Target"));
        ::SendDlgItemMessageA(page, IDC_SEC_TOOLBAR_LIST, WM_KEYDOWN, VK_SPACE, 0);
        ::PostMessageA(hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    // Returns once the driver has posted IDCANCEL.
    sheet.DoModal();
    driver.join();

    EXPECT_EQ(seen.items, 3);  // standard, target, menu bar
    EXPECT_FALSE(seen.menuBarDelete);
    EXPECT_TRUE(seen.menuBarReset);
    EXPECT_FALSE(seen.menuBarName);
    EXPECT_TRUE(seen.userDelete);
    EXPECT_FALSE(seen.userReset);
    EXPECT_TRUE(seen.userName);
    // An assertion that stops the test, because both entries are indexed below.
    ASSERT_EQ(userIds.size(), 2u);
    for (UINT id : userIds)
    {
        EXPECT_GT(id, 59423u);
        EXPECT_NE(id, 59647u);
    }
    EXPECT_NE(userIds[0], userIds[1]);
    EXPECT_EQ(seen.itemsAfterDelete, 4);
    EXPECT_EQ(frame->manager.GetToolBarCount(), 4);
    EXPECT_TRUE(seen.configModeWhileOpen);
    // Config mode ends with DoModal, whose local ConfigMode object switches it off when the
    // function is left.
    EXPECT_FALSE(frame->manager.InConfigMode());
    // The defaults stand in the order of their definition: entry 0 is the standard toolbar, entry
    // 1 the target.
    EXPECT_EQ(buttonIds(*standard), frame->manager.GetDefaultToolBars()[0].m_btnIDs);
    EXPECT_EQ(buttonIds(*target), frame->manager.GetDefaultToolBars()[1].m_btnIDs);
    // The check was cleared after Reset All, so the target stays hidden, although its buttons are
    // back.
    EXPECT_FALSE(target->IsWindowVisible());
    EXPECT_TRUE(standard->IsWindowVisible());
    EXPECT_FALSE(seen.screenshot.empty());
}

// A group toolbar the manager lists (as a subclass's group may register it) is no frame toolbar
// of the toolbars page, also when the page fills its list again.
TEST_F(KitCustomize, ToolBarsPageLeavesOutGroupToolBarsTheManagerLists)
{
    SECBtnGroup group("File", {ID_FILE_NEW});
    ASSERT_TRUE(group.CreateToolBar(frame, 0xE700, &frame->manager));
    // Added by hand, so the manager now counts four toolbars while the page may list only three.
    frame->manager.AddToolBar(group.GetToolBar());
    int items = -1, itemsAfterNew = -1;
    std::thread driver([&] {
        HWND hWnd = waitForSheet("Customize");
        if (!hWnd)
            return;
        HWND page = currentPage(hWnd);
        items = static_cast<int>(::SendDlgItemMessageA(page, IDC_SEC_TOOLBAR_LIST, LB_GETCOUNT, 0, 0));
        // New makes the page fill its list again, which puts the filter to a second test: 3 + 1 =
        // 4 items, still without the group's toolbar.
        command(page, IDC_SEC_NEW, BN_CLICKED);
        itemsAfterNew = static_cast<int>(::SendDlgItemMessageA(page, IDC_SEC_TOOLBAR_LIST, LB_GETCOUNT, 0, 0));
        ::PostMessageA(hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    sheet.DoModal();
    driver.join();
    EXPECT_EQ(items, 3);  // standard, target, menu bar
    EXPECT_EQ(itemsAfterNew, 4);
}

// Tries both sides of each limit: 59423 and 59647 are just outside the user IDs, 59424 and 59646
// just inside. AFX_IDW_TOOLBAR is the framework's own toolbar ID and lies below them.
TEST(KitCustomizeIds, UserToolBarIdsLieAboveTheDefaultsAndSkipTheMenuBar)
{
    const struct
    {
        UINT id;
        BOOL user;
    } cases[] = {{59423, FALSE}, {59424, TRUE}, {59646, TRUE}, {59647, FALSE}, {AFX_IDW_TOOLBAR, FALSE}};
    for (const auto& c : cases)
        EXPECT_EQ(SECToolBarManager::IsUserToolBarID(c.id), c.user) << c.id;
}

TEST_F(KitCustomize, CommandPageDescribesThePressedButtonAndItsDragAddsItToAToolBar)
{
    // Page 1 is the commands page, since SetUp added it second. Chosen before DoModal, it is the
    // page the sheet opens with.
    sheet.SetActivePage(1);
    // Taken before the drag, to show afterwards that exactly one button was added.
    const size_t targetCount = static_cast<size_t>(target->GetBtnCount());
    std::string description, screenshot;
    bool undescribedCleared = false;
    bool groupShown = false;
    int stdHeight = 0;
    std::thread driver([&] {
        HWND hWnd = waitForSheet("Customize");
        if (!hWnd)
            return;
        HWND page = currentPage(hWnd);
        // The Help group: About has a description, the other command none.
        ::SendDlgItemMessageA(page, IDC_SEC_TOOLBAR_LIST, LB_SETCURSEL, 1, 0);
        command(page, IDC_SEC_TOOLBAR_LIST, LBN_SELCHANGE);
        SECCustomToolBar* help = commandPage.GetBtnGroup(1)->GetToolBar();
        // Both halves matter: the selected group's toolbar must be visible and that of the other
        // group hidden.
        groupShown = help && ::IsWindowVisible(help->m_hWnd) &&
                     !::IsWindowVisible(commandPage.GetBtnGroup(0)->GetToolBar()->m_hWnd);
        // Without the group's toolbar there are no buttons to press, so the sheet is cancelled to
        // let DoModal return, and the assertion after the join reports it.
        if (!groupShown)
        {
            ::PostMessageA(hWnd, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        // The qualified call bypasses the virtual override, so the difference is just the height
        // that a group toolbar adds to the standard one.
        stdHeight = help->GetStdBtnHeight() - static_cast<SECCustomToolBar*>(help)->SECCustomToolBar::GetStdBtnHeight();
        CRect undescribedRect, aboutRect, targetLast;
        help->GetItemRect(0, &aboutRect);
        help->GetItemRect(1, &undescribedRect);
        // A press opens a drag; Escape ends it without a drop.
        auto pressAndEscape = [&](const CRect& rect) {
            ::PostMessageA(help->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, pointParam(rect.CenterPoint()));
            ::PostMessageA(help->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
        };
        // The press is posted, not sent: a sent one would not return until the drag ended, and the
        // Escape that ends it would never be posted.
        pressAndEscape(aboutRect);
        // Posted messages are handled at some later moment, so the text is awaited before it is
        // read.
        waitFor([&] { return !itemText(page, IDC_SEC_DESCRIPTION).empty(); });
        description = itemText(page, IDC_SEC_DESCRIPTION);
        // Pressed second on purpose: the field now holds the text for About, so an empty field
        // proves that it was cleared.
        pressAndEscape(undescribedRect);
        undescribedCleared = waitFor([&] { return itemText(page, IDC_SEC_DESCRIPTION).empty(); });

        // The drop point lies 6 pixels to the right of the target's last button. It goes from the
        // target's client coordinates to the screen and on to those of the group toolbar, because
        // that window receives the mouse messages.
        target->GetItemRect(target->GetBtnCount() - 1, &targetLast);
        CPoint drop(targetLast.right + 6, targetLast.CenterPoint().y);
        target->ClientToScreen(&drop);
        help->ScreenToClient(&drop);
        ::PostMessageA(help->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, pointParam(aboutRect.CenterPoint()));
        ::PostMessageA(help->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, pointParam(drop));
        ::PostMessageA(help->m_hWnd, WM_LBUTTONUP, 0, pointParam(drop));
        // The description was empty after the second press, so text in it shows that the third
        // press has arrived.
        waitFor([&] { return !itemText(page, IDC_SEC_DESCRIPTION).empty(); });
        screenshot = kvtest::takeScreenshot(hWnd, "stingray_customize_commands");
        ::PostMessageA(hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    sheet.DoModal();
    driver.join();
    // Handles what is still queued after the sheet has closed, before the toolbars are examined.
    pumpMessages();

    ASSERT_TRUE(groupShown);
    // Measured on the driver thread while the group toolbar still existed.
    EXPECT_EQ(stdHeight, SECCustomizeToolBar::extraBtnHeight);
    EXPECT_TRUE(undescribedCleared);
    EXPECT_EQ(description, "Show the program's version");
    // Other codes may arrive too, so this one is searched for and the list is not compared as a
    // whole.
    EXPECT_NE(std::find(frame->barCodes.begin(), frame->barCodes.end(), SECToolBarManager::notifyCurBtn),
              frame->barCodes.end());
    // Copied, not moved: the group keeps it (the page is gone), the target toolbar has it last.
    ASSERT_EQ(static_cast<size_t>(target->GetBtnCount()), targetCount + 1);
    EXPECT_EQ(target->GetItemID(target->GetBtnCount() - 1), static_cast<UINT>(ID_APP_ABOUT));
    EXPECT_EQ(frame->manager.GetToolBarCount(), 3);  // group toolbars are not the frame's
    EXPECT_FALSE(screenshot.empty());
}

TEST_F(KitCustomize, MenuButtonTakesItsFourDataWordsAndTheAcceleratorFromTheTitle)
{
    SECTBMenuBtn btn;
    const char* title = "&Edit";
    // The title travels as a pointer in the third word. The second and the fourth word are both 1,
    // and the submenu expected below is the one at index 1. The fifth word is not one of the four
    // that belong to the button.
    const UINT_PTR data[5] = {static_cast<UINT_PTR>(-1), 1, reinterpret_cast<UINT_PTR>(title), 1, 0};
    btn.Init(menuBar, data);
    // The accelerator is the letter after the ampersand, while the text keeps the ampersand.
    EXPECT_EQ(btn.m_cAccel, 'E');
    EXPECT_EQ(btn.m_strText, "&Edit");
    EXPECT_EQ(btn.m_menuData[0], static_cast<UINT_PTR>(-1));
    EXPECT_EQ(btn.m_menuData[1], 1u);
    EXPECT_EQ(btn.m_menuData[3], 1u);
    EXPECT_EQ(btn.m_hSubMenu, ::GetSubMenu(menu, 1));
    // The width depends on the font, so it is only checked to be positive.
    EXPECT_GT(btn.m_cx, 0);
    // CreateButton returns a plain pointer, which the test has to free. The class reported by the
    // object shows that a menu button was made and not its base class.
    std::unique_ptr<SECStdBtn> made(SECTBMenuBtn::CreateButton());
    EXPECT_EQ(made->GetButtonClass(), BUTTON_CLASS(SECTBMenuBtn));
}

} // namespace
