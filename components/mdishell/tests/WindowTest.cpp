// The shell's windows under Xvfb over the test modules, driven by posted and sent messages: a
// workbook frame with the merged menu bar (popups opened by a click build their drop-down
// through "WM_SECGETMENU", a key posted to the "#32768" popup picks an item, which reaches its
// module), the status bar with the modules' self-drawn item panes, and toolbars on two frames
// whose combo box and slider follow one model. Screenshots under build/artifacts/mdishell.
#include <afxwin.h>

#include <afxcmn.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "MenuBarManager.h"
#include "Pump.h"
#include "RegisteredIds.h"
#include "Screenshot.h"
#include "ShellModule.h"
#include "ShellTestInterfaces.h"
#include "StatusBar.h"
#include "TBMenuBtn.h"
#include "ToolBarCustomization.h"
#include "TestComponents.h"
#include "ToolBarManContainer.h"
#include "ToolBarManager.h"
#include "Zfw/Stingray/CustomMenuBar.h"
#include "Zfw/Stingray/ToolbarControls.h"

using namespace MdiShellTest;
using Mdx::RegisteredIds;
using Zfw::Mfc::StatusBarItem;
using Zfw::Stingray::CustomComboBtn;
using Zfw::Stingray::CustomSliderBtn;
using Zfw::Stingray::CustomToolBar;
using Lines = std::vector<std::string>;

namespace {

CWinApp theApp("MdiShellWindowTest");

LPARAM pointParam(CPoint point)
{
    return MAKELPARAM(point.x, point.y);
}

// A menu's items as lines: "-" a separator, "caption>" a submenu, else the caption.
Lines describe(HMENU menu)
{
    Lines lines;
    for (int i = 0, n = menu ? ::GetMenuItemCount(menu) : 0; i < n; ++i) {
        char text[128] = {};
        ::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        if (::GetSubMenu(menu, i))
            lines.push_back(std::string(text) + ">");
        else if (::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)
            lines.push_back("-");
        else
            lines.push_back(text);
    }
    return lines;
}

// The frame every window test uses: a workbook with a framework menu bar laid out by its
// toolbar manager, the shell's status bar and the menu handlers of all components, which it
// asks for commands after its own routing. Each time the menu loop runs idle, the next key of
// the script goes to the popup; a popup opened with a screenshot name is taken first.
class ShellFrame : public SECWorkbookWnd {
public:
    ShellFrame() : manager(Mdx::ToolBarManContainer::get().create(this, ztk::auto_ptr<ztk::iprofile>()))
    {
        SetControlBarManager(manager);
        EnableBmpMenus(TRUE, TRUE);
    }
    ~ShellFrame() override { Mdx::ToolBarManContainer::get().remove(manager); }

    BOOL make(const CRect& rect = CRect(20, 20, 820, 520))
    {
        return Create(nullptr, "Shell test frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, rect);
    }

    // The status bar's items from all components.
    void refreshStatusBarItems()
    {
        StatusBarItem::ItemSet items;
        for (const auto& handler : handlers)
            handler->getStatusBarItemList(items);
        statusBar.setItems(items);
    }

    Mdx::ToolBarManager* manager;
    Zfw::Stingray::CustomMenuBar menuBar;
    Mdx::StatusBar statusBar;
    Mdx::MenuHandlerList handlers;
    std::vector<LPARAM> menuRequests;  // the lParam of each "WM_SECGETMENU"
    std::deque<UINT> keys;
    std::vector<int> idles;  // the menu bar's open popup at each idle turn of the menu loop
    std::vector<Lines> shown;  // the drop-down open, at its first idle turn
    HMENU lastDropDown = nullptr;
    std::string screenshot;  // taken at the popup's first idle turn, then cleared
    std::string screenshotPath;

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override
    {
        if (SECWorkbookWnd::OnCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
        if (statusBar.m_hWnd && statusBar.OnCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
        for (const auto& handler : handlers)
            if (handler->onCmdMsg(id, code, extra, handlerInfo))
                return TRUE;
        return FALSE;
    }

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA lpcs)
    {
        if (SECWorkbookWnd::OnCreate(lpcs) == -1)
            return -1;
        if (!statusBar.Create(this, 0x50008200, AFX_IDW_STATUS_BAR))
            return -1;
        EnableDocking(CBRS_ALIGN_ANY);
        menuBar.SetManager(manager);
        if (!menuBar.CreateEx(CBRS_EX_COOL, this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_FLYBY, AFX_IDW_MENUBAR, "Menu bar"))
            return -1;
        manager->layOutMenuBar();
        menuBar.EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&menuBar, AFX_IDW_DOCKBAR_TOP);
        manager->checkPopups();
        handlers = Mdx::ShellModule::menuHandlers();
        RecalcLayout();
        return 0;
    }
    afx_msg LRESULT OnSecGetMenu(WPARAM, LPARAM lParam)
    {
        menuRequests.push_back(lParam);
        lastDropDown = manager->dropDownMenu(static_cast<int>(lParam));
        return reinterpret_cast<LRESULT>(lastDropDown);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ENTERIDLE && wParam == MSGF_MENU)
            onMenuIdle(reinterpret_cast<HWND>(lParam));
        return SECWorkbookWnd::WindowProc(message, wParam, lParam);
    }
    DECLARE_MESSAGE_MAP()

private:
    static void postKey(HWND popup, UINT key)
    {
        HWND target = popup ? popup : ::FindWindowA("#32768", nullptr);
        ::PostMessageA(target, WM_KEYDOWN, key, 1);
        ::PostMessageA(target, WM_KEYUP, key, 0xC0000001);
    }

    struct ShotJob {
        std::string name;
        HWND popup;
        UINT key;
        std::string* path;
    };
    // The menu loop waits while the picture is taken; the job's key wakes it afterwards.
    static DWORD WINAPI takeShot(void* parameter)
    {
        auto* job = static_cast<ShotJob*>(parameter);
        *job->path = kvtest::takeScreenshot(nullptr, job->name);
        postKey(job->popup, job->key);
        delete job;
        return 0;
    }

    void onMenuIdle(HWND popup)
    {
        if (idles.empty() || idles.back() != menuBar.m_nTracking)
            shown.push_back(describe(lastDropDown));
        idles.push_back(menuBar.m_nTracking);
        UINT key = VK_ESCAPE;
        if (!keys.empty() && idles.size() < 100) {
            key = keys.front();
            keys.pop_front();
        }
        if (!screenshot.empty()) {
            HANDLE thread = ::CreateThread(nullptr, 0, takeShot, new ShotJob{screenshot, popup, key, &screenshotPath}, 0, nullptr);
            screenshot.clear();
            if (thread) {
                ::CloseHandle(thread);
                return;
            }
        }
        postKey(popup, key);
    }
};

BEGIN_MESSAGE_MAP(ShellFrame, SECWorkbookWnd)
    ON_WM_CREATE()
    ON_REGISTERED_MESSAGE(RegisteredIds::WM_SECGETMENU, OnSecGetMenu)
END_MESSAGE_MAP()

// A top-level kit frame with toolbars of its own (a standalone worksheet's kind of frame).
class ToolFrame : public SECFrameWnd {
public:
    ToolFrame() : manager(Mdx::ToolBarManContainer::get().create(this, ztk::auto_ptr<ztk::iprofile>()))
    {
        SetControlBarManager(manager);
    }
    ~ToolFrame() override { Mdx::ToolBarManContainer::get().remove(manager); }

    Mdx::ToolBarManager* manager;
};

class ShellWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Mdx::ShellModule::createComponentInstance(TestComponents::get().managerRef()); }

    void SetUp() override
    {
        frame = new ShellFrame;
        ASSERT_TRUE(frame->make());
        theApp.m_pMainWnd = frame;
        frame->UpdateWindow();
        pump();
        TestComponents::get().lines.clear();
    }
    void TearDown() override
    {
        theApp.m_pMainWnd = nullptr;
        for (CFrameWnd* window : {static_cast<CFrameWnd*>(frame), static_cast<CFrameWnd*>(toolFrame)})
            if (window && ::IsWindow(window->m_hWnd))
                window->DestroyWindow();
        pump();
    }

    SECMenuBar& menuBar() { return frame->menuBar; }
    int menuIndex(const char* caption)
    {
        for (int i = 0; i < menuBar().GetBtnCount(); ++i)
            if (auto* button = dynamic_cast<SECMenuBtn*>(menuBar().GetBtn(i)); button && button->m_strText == caption)
                return i;
        return -1;
    }
    // A click on a menu button; the menu loop runs inside until the script ends it.
    void clickMenu(const char* caption)
    {
        CRect rect;
        menuBar().GetItemRect(menuIndex(caption), &rect);
        menuBar().PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(rect.CenterPoint()));
        menuBar().PostMessage(WM_LBUTTONUP, 0, pointParam(rect.CenterPoint()));
        pump();
    }

    ShellFrame* frame = nullptr;
    ToolFrame* toolFrame = nullptr;
};

TEST_F(ShellWindows, MenuBarShowsTheMergedPopupsAndHidesThoseWithoutEntries)
{
    Lines captions;
    for (int i = 0; i < menuBar().GetBtnCount(); ++i)
        if (auto* button = dynamic_cast<SECMenuBtn*>(menuBar().GetBtn(i)))
            captions.push_back(std::string(button->m_strText) + (button->IsHidden() ? " hidden" : ""));
    // The shell's own skeleton with the modules' popups; nobody has an entry for "&Help".
    EXPECT_EQ((Lines{"&File", "&Edit", "&View", "&Tools", "&Window", "&Help hidden"}), captions);
    const SECStdBtn* tools = menuBar().GetBtn(menuIndex("&Tools"));
    EXPECT_EQ(3u | 0x80000000u, tools->m_nID);
    EXPECT_EQ(0x30000000u, tools->m_nStyle & 0x30000000u);
    EXPECT_NE(nullptr, dynamic_cast<const TBMenuBtn*>(tools));
    EXPECT_EQ(nullptr, dynamic_cast<const SECMenuBtn*>(tools)->m_hSubMenu);  // built on demand
}

TEST_F(ShellWindows, AClickOpensTheDropDownBuiltOnRequestAndAKeyPicksItsModulesCommand)
{
    frame->screenshot = "mdishell/menubar-tools";
    frame->keys = {VK_DOWN, VK_RETURN};
    clickMenu("&Tools");
    EXPECT_EQ((std::vector<LPARAM>{3}), frame->menuRequests);
    ASSERT_FALSE(frame->idles.empty());
    // The bar's button index, one more than the popup's: the caption buttons' place comes first.
    EXPECT_EQ(menuIndex("&Tools"), frame->idles.front());
    EXPECT_EQ((std::vector<Lines>{{"&Options", "S&econd tool", "-", "Re&set", "S&hared", "S&hared", "&Advanced>"}}),
              frame->shown);
    // The first item went to the module that offered it.
    EXPECT_EQ((Lines{"a command " + std::to_string(CmdOptions)}), TestComponents::get().linesStarting("a command"));
    EXPECT_FALSE(frame->screenshotPath.empty());
    EXPECT_EQ(-1, menuBar().m_nTracking);
}

TEST_F(ShellWindows, TheWindowDropDownListsTheOpenChildrenBelowTheMergedEntries)
{
    auto* sheet = new SECWorksheetWnd;
    ASSERT_TRUE(sheet->Create(nullptr, "Registers", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), frame));
    pump();
    frame->keys = {VK_ESCAPE};
    clickMenu("&Window");
    ASSERT_EQ(1u, frame->shown.size());
    const Lines& items = frame->shown.front();
    // b's entry and the shell's by their orders, then the children.
    ASSERT_GE(items.size(), 8u);
    EXPECT_EQ((Lines{"&Arrange", "&Cascade", "&Tile", "-", "Cl&ose", "Close A&ll", "-"}), Lines(items.begin(), items.begin() + 7));
    EXPECT_NE(std::string::npos, items[7].find("Registers")) << items[7];
    EXPECT_TRUE(TestComponents::get().linesStarting("b command").empty());
}

TEST_F(ShellWindows, KeysMoveBetweenThePopupsAndSkipTheHiddenOne)
{
    // Right from "&Window" goes round past the hidden "&Help" to "&File".
    frame->keys = {VK_RIGHT, VK_ESCAPE};
    clickMenu("&Window");
    std::vector<int> tracked;
    for (int idle : frame->idles)
        if (tracked.empty() || tracked.back() != idle)
            tracked.push_back(idle);
    EXPECT_EQ((std::vector<int>{menuIndex("&Window"), menuIndex("&File")}), tracked);
    EXPECT_EQ((std::vector<LPARAM>{4, 0}), frame->menuRequests);
}

// Items of the program: a fixed width, a count of their updates.
class WidthItem : public StatusBarItem {
public:
    WidthItem(unsigned long id, unsigned long width) : StatusBarItem(id, false, nullptr), width(width) {}
    unsigned long getWidth(CDC*) override { return width; }
    void onUpdateStatusBarItem(CCmdUI*) override { ++updates; }
    unsigned long width;
    int updates = 0;
};

std::vector<int> parts(Mdx::StatusBar& bar)
{
    std::vector<int> rights(static_cast<size_t>(bar.SendMessage(SB_GETPARTS, 0, 0)));
    bar.SendMessage(SB_GETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
    return rights;
}

TEST_F(ShellWindows, StatusBarPanesOfTheModulesItemsDrawThemselvesAndTakeClicks)
{
    frame->refreshStatusBarItems();
    Mdx::StatusBar& bar = frame->statusBar;
    ASSERT_EQ(kDrawnItems, bar.getItemCount());
    ASSERT_EQ(kDrawnItems + 1, bar.m_nCount);
    for (int pane = 1; pane <= kDrawnItems; ++pane) {
        EXPECT_EQ(RegisteredIds::MID_STATUS_BAR_ITEM_FIRST + pane - 1, bar.GetPanePtr(pane)->nID);
        EXPECT_TRUE(HIWORD(bar.SendMessage(SB_GETTEXTLENGTHA, pane)) & SBT_OWNERDRAW) << pane;
    }
    bar.Invalidate();
    bar.UpdateWindow();
    for (int pane = 1; pane <= kDrawnItems; ++pane) {
        const std::string drawn = "a draw " + std::to_string(pane) + " pane " + std::to_string(pane);
        EXPECT_FALSE(TestComponents::get().linesStarting(drawn).empty()) << drawn;
    }
    EXPECT_FALSE(kvtest::takeScreenshot(frame->m_hWnd, "mdishell/statusbar").empty());

    // A click in pane 2 reaches item 2; a right click in pane 3 item 3, once, and the whole bar
    // is drawn again.
    TestComponents::get().lines.clear();
    CRect pane;
    bar.GetItemRect(2, &pane);
    bar.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(pane.CenterPoint()));
    bar.PostMessage(WM_LBUTTONUP, 0, pointParam(pane.CenterPoint()));
    bar.GetItemRect(3, &pane);
    bar.PostMessage(WM_RBUTTONDOWN, MK_RBUTTON, pointParam(pane.CenterPoint()));
    bar.PostMessage(WM_RBUTTONUP, 0, pointParam(pane.CenterPoint()));
    ASSERT_TRUE(pumpUntil([] { return !TestComponents::get().linesStarting("a draw 1").empty(); }));
    EXPECT_EQ((Lines{"a left 2"}), TestComponents::get().linesStarting("a left"));
    EXPECT_EQ((Lines{"a right 3"}), TestComponents::get().linesStarting("a right"));
    // The message pane is no item's.
    TestComponents::get().lines.clear();
    bar.GetItemRect(0, &pane);
    bar.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(pane.CenterPoint()));
    pump();
    EXPECT_TRUE(TestComponents::get().linesStarting("a left").empty());
}

TEST_F(ShellWindows, StatusBarPaneWidthsWithNoneOneAndAHundredItems)
{
    Mdx::StatusBar& bar = frame->statusBar;
    const int quarter = ::GetSystemMetrics(SM_CXSCREEN) / 4;
    int borders[3] = {};
    bar.SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    CRect inside;
    bar.GetClientRect(&inside);
    bar.CalcInsideRect(inside, TRUE);

    // None: the message pane alone, stretching over the bar.
    ASSERT_EQ(0, bar.setItems({}));
    EXPECT_EQ(1, bar.m_nCount);
    EXPECT_EQ(Mdx::StatusBar::kMessagePaneStyle, bar.GetPanePtr(0)->nStyle);
    EXPECT_EQ((std::vector<int>{borders[0] + inside.Width()}), parts(bar));
    // A message set without a repaint shows after the update handlers.
    bar.SetPaneText(0, "Ready", FALSE);
    bar.OnUpdateCmdUI(frame, FALSE);
    char message[16] = {};
    bar.SendMessage(SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(message));
    EXPECT_STREQ("Ready", message);

    // One item: its width plus the pane border; the message pane takes the rest.
    StatusBarItem::ItemSet one{new WidthItem(1, 90)};
    ASSERT_EQ(0, bar.setItems(one));
    const std::vector<int> two = parts(bar);
    ASSERT_EQ(2u, two.size());
    EXPECT_EQ(90 + Mdx::StatusBar::kPaneBorder, two[1] - two[0] - borders[2]);
    EXPECT_EQ(borders[0] + inside.Width(), two[1]);
    // Its update handler is reached through the frame's routing, and the panes are laid out
    // again with the width the item gives then.
    auto* item = dynamic_cast<WidthItem*>(bar.getItem(0));
    item->width = 120;
    bar.OnUpdateCmdUI(frame, FALSE);
    EXPECT_EQ(1, item->updates);
    EXPECT_EQ(120 + Mdx::StatusBar::kPaneBorder, parts(bar)[1] - parts(bar)[0] - borders[2]);

    // A hundred and one items: a hundred panes of them, the last item left out.
    StatusBarItem::ItemSet many;
    for (unsigned long id = 1; id <= 101; ++id)
        many.insert(new WidthItem(id, 10));
    ASSERT_EQ(0, bar.setItems(many));
    EXPECT_EQ(100, bar.getItemCount());
    EXPECT_EQ(101, bar.m_nCount);
    EXPECT_EQ(RegisteredIds::statusBarItemLast(), bar.GetPanePtr(100)->nID);
    const std::vector<int> hundred = parts(bar);
    ASSERT_EQ(101u, hundred.size());
    EXPECT_EQ(10 + Mdx::StatusBar::kPaneBorder, hundred[100] - hundred[99] - borders[2]);
    // The message pane keeps a quarter of the screen when the items take the rest.
    EXPECT_EQ(borders[0] + quarter + Mdx::StatusBar::kPaneBorder, hundred[0]);

    // A text item with an empty text shows one blank.
    StatusBarItem::ItemSet text{new StatusBarItem::TextItem(1, "")};
    ASSERT_EQ(0, bar.setItems(text));
    EXPECT_EQ(CString(" "), bar.GetPanePtr(1)->strText);
    char shown[8] = {};
    bar.SendMessage(SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(shown));
    EXPECT_STREQ(" ", shown);
}

// A framework toolbar with the command's combo box and slider, made through the frame's manager.
CustomToolBar* addControlsBar(CFrameWnd& owner, Mdx::ToolBarManager& manager, UINT id)
{
    auto* bar = new CustomToolBar;
    bar->SetManager(&manager);
    if (!bar->CreateEx(CBRS_EX_COOL, &owner, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS, id, "Controls")) {
        delete bar;
        return nullptr;
    }
    bar->m_bAutoDelete = TRUE;
    const UINT buttons[] = {CmdCombo, CmdSlider};
    bar->SetButtons(buttons, 2);
    bar->EnableDocking(CBRS_ALIGN_ANY);
    owner.DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
    owner.RecalcLayout();
    return bar;
}

template <class T>
T* findButton(SECCustomToolBar& bar)
{
    for (int i = 0; i < bar.GetBtnCount(); ++i)
        if (auto* button = dynamic_cast<T*>(bar.GetBtn(i)))
            return button;
    return nullptr;
}

Zfw::Mfc::ToolBar::Item& catalogueItem(unsigned long command)
{
    Mdx::ToolBarManager::BarInfoContainer& catalogue = Mdx::ToolBarManager::BarInfoContainer::get();
    const auto standard = catalogue.findByName("Standard");
    for (auto item = (*standard)->getItemsBegin(); item != (*standard)->getItemsEnd(); ++item)
        if ((*item)->getMessageID() == command)
            return **item;
    throw std::runtime_error("no item");
}

TEST_F(ShellWindows, ToolBarComboAndSliderOnTwoFramesFollowOneModel)
{
    toolFrame = new ToolFrame;
    ASSERT_TRUE(toolFrame->Create(nullptr, "Tool frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(840, 20, 1240, 220)));
    toolFrame->EnableDocking(CBRS_ALIGN_ANY);
    CustomToolBar* first = addControlsBar(*frame, *frame->manager, 0xE805);
    CustomToolBar* second = addControlsBar(*toolFrame, *toolFrame->manager, 0xE805);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    pump();
    CustomComboBtn* combos[] = {findButton<CustomComboBtn>(*first), findButton<CustomComboBtn>(*second)};
    CustomSliderBtn* sliders[] = {findButton<CustomSliderBtn>(*first), findButton<CustomSliderBtn>(*second)};
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(combos[i], nullptr);
        ASSERT_NE(sliders[i], nullptr);
        ASSERT_NE(combos[i]->getCombo()->m_hWnd, nullptr);
        EXPECT_EQ("Zoom", combos[i]->getLabel());
    }

    // The module changes its items: every window shows the change.
    auto& combo = dynamic_cast<Zfw::Mfc::ToolBar::Combo&>(catalogueItem(CmdCombo));
    auto& slider = dynamic_cast<Zfw::Mfc::ToolBar::Slider&>(catalogueItem(CmdSlider));
    combo.addString("one");
    combo.addString("two");
    combo.insertString(0, "zero");
    combo.setCurSel(2);
    slider.setRange(0, 50);
    slider.setPos(20);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        CComboBoxEx& box = *combos[i]->getCombo();
        EXPECT_EQ(3, box.SendMessage(CB_GETCOUNT));
        EXPECT_EQ(2, box.SendMessage(CB_GETCURSEL));
        EXPECT_EQ(50, sliders[i]->SendMessage(TBM_GETRANGEMAX));
        EXPECT_EQ(20, sliders[i]->SendMessage(TBM_GETPOS));
    }
    EXPECT_EQ(std::make_pair(0l, 50l), slider.getRange());
    EXPECT_EQ(20, slider.getPos());

    // A selection made in one window reaches the model and the other window.
    CComboBoxEx& box = *combos[0]->getCombo();
    box.SendMessage(CB_SETCURSEL, 0);
    combos[0]->SendMessage(WM_COMMAND, MAKEWPARAM(kComboControl, CBN_SELENDOK), reinterpret_cast<LPARAM>(box.m_hWnd));
    EXPECT_EQ(0u, combo.getCurSel());
    EXPECT_EQ(0, combos[1]->getCombo()->SendMessage(CB_GETCURSEL));

    // Text entered in one window shows in the other.
    HWND edit = reinterpret_cast<HWND>(box.SendMessage(CBEM_GETEDITCONTROL));
    ASSERT_NE(edit, nullptr);
    ::SetWindowTextA(edit, "42");
    ::SetFocus(edit);
    ::PostMessageA(edit, WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_TRUE(pumpUntil([&] { return combos[1]->getCombo()->getText() == "42"; }));
    EXPECT_EQ("42", combo.getEditText());

    // A slider moved by the user moves the other one.
    sliders[1]->SendMessage(TBM_SETPOS, TRUE, 35);
    ztk::auto_ptr<Zfw::Stingray::PostOfice::SliderData> moved(new Zfw::Stingray::PostOfice::SliderData(CmdSlider));
    moved->position = 35;
    Zfw::Stingray::PostOfice::sendControlData(Zfw::Stingray::PostOfice::getSliderSynchroUID(), moved);
    EXPECT_EQ(35, sliders[0]->SendMessage(TBM_GETPOS));

    // A window made later takes the model's items and selection.
    CustomToolBar* third = addControlsBar(*toolFrame, *toolFrame->manager, 0xE806);
    ASSERT_NE(third, nullptr);
    pump();
    CustomComboBtn* late = findButton<CustomComboBtn>(*third);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(3, late->getCombo()->SendMessage(CB_GETCOUNT));
    EXPECT_EQ(0, late->getCombo()->SendMessage(CB_GETCURSEL));
    EXPECT_EQ(35, findButton<CustomSliderBtn>(*third)->SendMessage(TBM_GETPOS));
    EXPECT_FALSE(kvtest::takeScreenshot(toolFrame->m_hWnd, "mdishell/toolbars").empty());
}

// The customisation pages' rules: a selected command button's description is its recorded
// status text (none: empty); a toolbar is user-made above the catalogue's ids, the menu bar aside.
TEST_F(ShellWindows, CustomisationDescribesButtonsByStatusTextAndTellsUserToolbars)
{
    Mdx::ToolBarCmdPage commands(*frame->manager);
    frame->manager->setStatusText(0x7F77, "Reads the block");
    CString text("stale");
    EXPECT_TRUE(commands.GetBtnDescription(0x7F77, text));
    EXPECT_STREQ("Reads the block", text);
    EXPECT_FALSE(commands.GetBtnDescription(0x7F78, text));
    EXPECT_TRUE(text.IsEmpty());

    const struct {
        UINT id;
        bool userMade;
    } ids[] = {{0xE805, false}, {59423, false}, {59424, true}, {59646, true}, {59647, false}, {59648, true}};
    for (const auto& each : ids)
        EXPECT_EQ(each.userMade, Mdx::ToolBarsPage::isUserMade(each.id)) << each.id;
}

// A commands-page group toolbar is one of the manager's toolbars while it lives: the manager's
// operations on its list (locking, the toolbars page's styles) reach it, and it leaves the list
// with its group.
TEST_F(ShellWindows, CommandPageGroupToolbarsAreListedByTheManagerWhileTheyLive)
{
    Mdx::ToolBarManager& manager = *frame->manager;
    const int before = manager.GetToolBarCount();
    constexpr UINT groupBarId = 0xE700;
    {
        Mdx::ToolBarCmdPage::CustomBtnGroup group("Memory", {0x7F77, 0x7F78});
        ASSERT_TRUE(group.CreateToolBar(frame, groupBarId, &manager));
        SECCustomToolBar* bar = group.GetToolBar();
        EXPECT_EQ(bar, manager.GetToolBar(groupBarId));
        EXPECT_EQ(before + 1, manager.GetToolBarCount());
        manager.SECToolBarManager::LockToolBar(TRUE);
        EXPECT_TRUE(bar->IsLocked());
        manager.SECToolBarManager::LockToolBar(FALSE);
        EXPECT_FALSE(bar->IsLocked());
    }
    EXPECT_EQ(before, manager.GetToolBarCount());
    EXPECT_EQ(nullptr, manager.GetToolBar(groupBarId));
}

} // namespace
