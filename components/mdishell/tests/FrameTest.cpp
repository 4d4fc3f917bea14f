// The shell's frames under Xvfb over the test modules, driven by posted and sent messages: a
// worksheet window bound to a framework worksheet, with toolbars of its own; a workbook frame
// whose toolbar layout follows the active worksheet and is saved after a user's change (and
// read again by a second run of this program); full screen and hidable toolbars on both.
// Screenshots under build/artifacts/mdishell.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FrameSettings.h"
#include "HidableToolbarsWindow.h"
#include "MDIChildWorksheet.h"
#include "NullDocManager.h"
#include "Pump.h"
#include "RegisteredIds.h"
#include "Screenshot.h"
#include "ShellModule.h"
#include "ShellTestInterfaces.h"
#include "TestComponents.h"
#include "ToolBarManContainer.h"
#include "ToolBarManager.h"
#include "Workbook.h"
#include "WorksheetWindow.h"
#include "ZMsg/Recipient.h"
#include "Zfw/Msg.h"
#include "Zfw/Stingray/CustomMenuBar.h"
#include "Zfw/Stingray/PostOfice.h"
#include "Zfw/Document.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Mfc/ProjectTemplate.h"
#include "ztk/ini_file.h"

using namespace MdiShellTest;
using Mdx::RegisteredIds;
using Zfw::Stingray::CustomToolBar;
using Lines = std::vector<std::string>;

namespace {

// MFC expects one application object per program. Tests that need a main window set m_pMainWnd on
// it, and the fixture clears it again.
CWinApp theApp("MdiShellFrameTest");

// The test modules' commands under names, as a module requests its commands: a stored toolbar
// keeps its buttons by command name.
const bool commandNamesReserved = [] {
    // This runs during static initialisation, before any test builds a toolbar, so the names are
    // known when the first layout is stored or read.
    const unsigned int commands[] = {CmdOpen,    CmdOptions, CmdReset, CmdShared, CmdDeep,   CmdSecondTool, CmdArrange,
                                     CmdUndo,    CmdRow,     CmdMore,  CmdCombo,  CmdSlider, CmdOtherCombo};
    for (unsigned int command : commands) {
        char name[32];
        // The hexadecimal id keeps the names apart. Prefix (18), at most 8 digits and the
        // terminator make 27 characters, within the 32 of the buffer.
        std::snprintf(name, sizeof name, "MDISHELL_TEST_CMD_%X", command);
        Zfw::Msg::reserveWindowsMessage(name, command);
    }
    // The value has no use of its own; initialising a constant is what makes the block above run.
    return true;
}();

// The environment variable that makes this program the second run of the layout test.
const char* const kSecondRunVariable = "MDISHELL_SECOND_RUN_LAYOUT";
constexpr UINT kHideOtherCommand = 0x7F01;  // the test frame's stand-in for a user's dock action
constexpr UINT_PTR kSaveTimer = 459;

std::string tempPath(const std::string& name)
{
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}

// The file is deleted first, so a layout stored by an earlier run cannot be read in place of the
// defaults.
ztk::auto_ptr<ztk::iprofile> freshProfile(const std::string& name)
{
    const std::string path = tempPath(name);
    ::DeleteFileA(path.c_str());
    return new ztk::ini_file(path.c_str());
}

// Counts the post office's bar actions.
class BarActions : public ZMsg::Recipient {
public:
    // Listens to the bars' id at the post office for as long as the object lives. A count of 0
    // after a call shows that the call touched no bar.
    BarActions() : ZMsg::Recipient(Zfw::Stingray::PostOfice::getSender()) { addID(Zfw::Stingray::PostOfice::getBarsUID()); }
    bool receive(const ztk::auto_ptr<ZMsg::Message>&, ZMsg::ResultRecipient*) override
    {
        ++count;
        return true;
    }
    int count = 0;
};

// A framework worksheet that wants the layout named layout (the toolbars listed, the default
// ones only when defaults) and records the hooks that reach it.
class TestSheet : public Zfw::Mfc::Worksheet {
public:
    TestSheet(std::string layout, Lines toolbars, bool defaults)
        : layout(std::move(layout)), toolbars(std::move(toolbars)), defaults(defaults)
    {
    }

    void getDockState(Zfw::Mfc::DockState& state) override
    {
        // The toolbars and the choice about the default ones are given before load, so the state
        // already has them when the layout stored under this name is looked up.
        for (const std::string& name : toolbars)
            state.addToolbar(ztk::string(name.c_str()));
        if (!defaults)
            state.disableDefaultToolbars();
        state.load(layout.c_str());
    }
    void setDockState(Zfw::Mfc::DockState& state) override
    {
        // Counts how often a layout was handed back for storing; the tests use it to tell a first
        // use from a later one.
        ++stored;
        state.save(layout.c_str());
    }
    int onCreate(CREATESTRUCT*) override
    {
        hooks.push_back("create");
        return 0;
    }
    bool onCreateClient(CREATESTRUCT*, CCreateContext*) override
    {
        hooks.push_back("client");
        return true;
    }
    bool onClose() override
    {
        hooks.push_back("close");
        // False makes the window stay open; the hook is logged in either case.
        return closes;
    }
    bool onNcActivate(bool active) override
    {
        hooks.push_back(active ? "ncactivate on" : "ncactivate off");
        return paintsCaption;
    }
    void onSize(UINT, int cx, int cy) override { lastSize = CSize(cx, cy); }
    void onTimer(UINT_PTR id) override { timers.push_back(id); }
    HICON onGetIcon() override { return icon; }

    std::string layout;
    Lines toolbars;
    bool defaults;
    Lines hooks;
    int stored = 0;
    bool closes = true;
    bool paintsCaption = true;
    CSize lastSize;
    std::vector<UINT_PTR> timers;
    HICON icon = nullptr;
};

// The hooks without the caption's activation, which the window manager's turns bring.
Lines withoutActivation(const Lines& hooks)
{
    Lines kept;
    // rfind from position 0 is a test for the prefix and so covers both the "on" and the "off"
    // line.
    for (const std::string& hook : hooks)
        if (hook.rfind("ncactivate", 0) != 0)
            kept.push_back(hook);
    return kept;
}

// Visible framework toolbars of a frame, by window text.
Lines visibleToolbars(CFrameWnd& frame)
{
    Lines names;
    // GetNext moves the position on, which is why the loop has no step of its own.
    for (POSITION position = frame.m_listControlBars.GetHeadPosition(); position;) {
        // The frame's list holds other control bars too, such as dock bars; the cast yields null
        // for them and they are skipped.
        auto* bar = dynamic_cast<CustomToolBar*>(static_cast<CControlBar*>(frame.m_listControlBars.GetNext(position)));
        if (bar && bar->isVisible()) {
            CString text;
            bar->GetWindowText(text);
            names.push_back(static_cast<const char*>(text));
        }
    }
    // Sorted, so the expected lists do not depend on the order in which bars were created or
    // docked.
    std::sort(names.begin(), names.end());
    return names;
}

typedef Mdx::HidableToolbarsWindow<Mdx::WorksheetWindow<SECFrameWnd>> SheetBase;

// A top-level worksheet window with toolbars of its own (the standalone kind).
class SheetWindow : public SheetBase, public Mdx::ToolBarManager::FrameInterface {
public:
    // The manager is made together with the window and given to it before any window handle
    // exists, because OnCreate already works with it. The destructor hands it back to the
    // container.
    SheetWindow(Zfw::Mfc::Worksheet* worksheet, bool reinitializing, const ztk::auto_ptr<ztk::iprofile>& profile)
        : SheetBase(worksheet, reinitializing), manager(Mdx::ToolBarManContainer::get().create(this, profile))
    {
        SetControlBarManager(manager);
    }
    ~SheetWindow() override { Mdx::ToolBarManContainer::get().remove(manager); }

    bool create(const CreateArgs& args) override
    {
        // The fixed place of 500 by 340 at (60, 60) lets a later move be told from the place at
        // creation.
        return Create(nullptr, "Sheet", args.style, CRect(60, 60, 560, 400), args.parent, nullptr, 0, args.context) != FALSE;
    }
    void setFullScreen(bool on) override
    {
        if (on)
            enterFullScreen();
        else
            leaveFullScreen();
    }
    void setToolbarsHidable(bool on) override { SheetBase::setToolbarsHidable(on); }
    // Refusing here, at the hook, lets a test check that a turned-down request leaves the window
    // as it was.
    bool onEnterFullScreen() override { return refusesFullScreen ? false : SheetBase::onEnterFullScreen(); }
    void scheduleArrange() override {}
    void scheduleSave() override {}

    Mdx::ToolBarManager* manager;
    bool refusesFullScreen = false;

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA createStruct)
    {
        // Anything but 0 from the base means that creation failed, and -1 passes that on so the
        // window is not made.
        if (SheetBase::OnCreate(createStruct) != 0)
            return -1;
        // Docking is enabled before the layout is applied, since toolbars can be docked only in a
        // frame that allows it.
        EnableDocking(CBRS_ALIGN_ANY);
        manager->registerCommandImages();
        manager->SetDefaultDockState();
        // Applied after the default state and for this window itself, so its worksheet's layout
        // decides which toolbars end up visible.
        manager->applyLayoutFor(this);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SheetWindow, SheetBase)
    ON_WM_CREATE()
END_MESSAGE_MAP()

typedef Mdx::HidableToolbarsWindow<Mdx::Workbook> BookBase;

// The workbook frame every layout test uses: the menu bar and toolbars of its manager, the
// layout of the worksheet activated last, saved on the save timer.
class BookFrame : public BookBase, public Mdx::ToolBarManager::FrameInterface {
public:
    // Manager and menu bar are in place before make() is called, because OnCreate uses both.
    explicit BookFrame(const ztk::auto_ptr<ztk::iprofile>& profile)
        : manager(Mdx::ToolBarManContainer::get().create(this, profile))
    {
        SetControlBarManager(manager);
        SetMenuBar(&menuBar);
        EnableBmpMenus(TRUE, TRUE);
    }
    ~BookFrame() override { Mdx::ToolBarManContainer::get().remove(manager); }

    BOOL make() { return Create(nullptr, "Workbook test frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 820, 560)); }

    void rebuildTitle() override { SetWindowText("Workbook test frame"); }
    void onWorksheetActivation(bool activate, CWnd* activated, CWnd* deactivated) override
    {
        // The base class handles the change first; then the call is recorded and the layout
        // switched.
        BookBase::onWorksheetActivation(activate, activated, deactivated);
        activations.push_back({activate, activated, deactivated});
        // Remembered for the save timer, which stores the layout for the worksheet activated last.
        active = activated;
        // The window losing activation reports too, already naming the new one as activated. The
        // layout therefore switches on the first of the two calls, and the second finds it in
        // place.
        manager->applyLayoutFor(activated);
    }
    void scheduleArrange() override { ++arranges; }
    void scheduleSave() override
    {
        ++saveRequests;
        // Setting a timer that is already running starts it afresh, so a burst of requests less
        // than 10 ms apart ends in one save.
        SetTimer(kSaveTimer, 10, nullptr);
    }

    Mdx::ToolBarManager* manager;
    Zfw::Stingray::CustomMenuBar menuBar;
    CWnd* active = nullptr;
    struct Activation {
        bool activate;
        CWnd* activated;
        CWnd* deactivated;
        // Lets a whole list of activations be compared with EXPECT_EQ.
        bool operator==(const Activation& other) const
        {
            return activate == other.activate && activated == other.activated && deactivated == other.deactivated;
        }
    };
    std::vector<Activation> activations;
    int arranges = 0;
    int saveRequests = 0;
    // Counted after the layout is stored, so a test can wait for it before it looks at the result.
    int saves = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA createStruct)
    {
        if (BookBase::OnCreate(createStruct) == -1)
            return -1;
        // Comes before the menu bar and toolbars are laid out, as they can be docked only once the
        // frame allows it.
        EnableDocking(CBRS_ALIGN_ANY);
        manager->registerCommandImages();
        manager->layOutMenuBar();
        manager->SetDefaultDockState();
        // No worksheet is active yet; null stands for the frame's own layout.
        manager->applyLayoutFor(nullptr);
        manager->checkPopups();
        return 0;
    }
    afx_msg void OnTimer(UINT_PTR id)
    {
        // Timers of the base classes arrive here as well and must be passed on; the hiding of
        // toolbars in full screen depends on one.
        if (id != kSaveTimer) {
            BookBase::OnTimer(id);
            return;
        }
        // A window timer repeats until it is stopped; without this the layout would be stored
        // every 10 ms.
        KillTimer(id);
        manager->saveLayoutFor(active);
        ++saves;
    }
    // The last argument asks for no delay, so the bar is hidden when the command returns.
    afx_msg void OnHideOther() { ShowControlBar(manager->toolBarByName("Other"), FALSE, FALSE); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BookFrame, BookBase)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_COMMAND(kHideOtherCommand, OnHideOther)
END_MESSAGE_MAP()

class Frames : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Mdx::ShellModule::createComponentInstance(TestComponents::get().managerRef()); }

    void TearDown() override
    {
        // Handles, not objects, are kept: a frame deletes itself with its window, so a pointer
        // could not be asked whether a test has already closed it.
        for (HWND window : windows)
            if (::IsWindow(window))
                ::DestroyWindow(window);
        // Lets messages left over from the destroyed windows run out before the main window and
        // the document manager are taken away.
        pump();
        theApp.m_pMainWnd = nullptr;
        TestComponents::get().documentManager.reset();
    }

    BookFrame* makeBook(const ztk::auto_ptr<ztk::iprofile>& profile)
    {
        auto* book = new BookFrame(profile);
        if (!book->make())
            return nullptr;
        windows.push_back(book->m_hWnd);
        book->UpdateWindow();
        // Handles the messages of creation first, so a test starts from a settled frame.
        pump();
        return book;
    }
    SheetWindow* makeSheet(const ztk::auto_ptr<TestSheet>& worksheet, const ztk::auto_ptr<ztk::iprofile>& profile,
                           bool reinitializing = false)
    {
        auto* window = new SheetWindow(worksheet.get(), reinitializing, profile);
        // Worksheet and window are joined before the window is created, since creation already
        // calls the worksheet's hooks.
        worksheet->init(window);
        if (!window->create({0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, nullptr})) {
            delete window;
            return nullptr;
        }
        windows.push_back(window->m_hWnd);
        window->initialUpdate(nullptr, true);
        pump();
        return window;
    }

    std::vector<HWND> windows;  // a frame's object goes with its window
};

// Asks the window's command routing whether the command is enabled.
class EnableProbe : public CCmdUI {
public:
    // Stores the answer in place of the base class's change to a menu item or button, so no user
    // interface element is needed.
    void Enable(BOOL on) override
    {
        asked = true;
        enabled = on != FALSE;
    }
    // Tells a command nobody handles from one that was disabled; enabled is false for both.
    bool asked = false;
    bool enabled = false;
};

bool commandEnabled(CCmdTarget& target, UINT id)
{
    EnableProbe probe;
    probe.m_nID = id;
    // Sends the same update request a menu or toolbar would, so it passes through the window's
    // real command routing. A command without a handler counts as not enabled.
    target.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    return probe.asked && probe.enabled;
}

TEST_F(Frames, WorksheetWindowCallsItsWorksheetsHooksAndHasToolbarsOfItsOwn)
{
    // One toolbar is named and the default ones are kept, hence "Second" and "Standard" below.
    ztk::auto_ptr<TestSheet> worksheet(new TestSheet("Sheet", {"Second"}, true));
    SheetWindow* window = makeSheet(worksheet, freshProfile("mdishell_sheet.ini"));
    ASSERT_NE(window, nullptr);
    // The client first: the standard creation makes it before the worksheet's own creation.
    EXPECT_EQ((Lines{"client", "create"}), withoutActivation(worksheet->hooks));
    EXPECT_EQ(worksheet.get(), window->getWorksheet());
    EXPECT_EQ(window, window->getFrame());
    // Its own toolbars, as its worksheet's layout names them; the layout was stored at once.
    EXPECT_EQ((Lines{"Second", "Standard"}), visibleToolbars(*window));
    EXPECT_EQ(1, worksheet->stored);
    EXPECT_FALSE(kvtest::takeScreenshot(window->m_hWnd, "mdishell/worksheet-window").empty());

    // The caption follows the worksheet's answer; a title set through the worksheet shows.
    worksheet->hooks.clear();
    window->SendMessage(WM_NCACTIVATE, FALSE);
    worksheet->paintsCaption = false;
    // The message still answers TRUE although the worksheet's hook now says false.
    EXPECT_EQ(TRUE, window->SendMessage(WM_NCACTIVATE, TRUE));
    EXPECT_EQ((Lines{"ncactivate off", "ncactivate on"}), worksheet->hooks);
    worksheet->setTitle("Registers");
    CString text;
    window->GetWindowText(text);
    EXPECT_STREQ("Registers", text);

    // The outer size after every layout; timers reach the worksheet.
    window->RecalcLayout();
    CRect outer = window->getWindowRect();
    // The size reported is that of the whole window with its border and caption, not of the client
    // area.
    EXPECT_EQ(outer.Size(), worksheet->lastSize);
    window->SendMessage(WM_TIMER, 77);
    EXPECT_EQ((std::vector<UINT_PTR>{77}), worksheet->timers);

    // A worksheet that refuses keeps the window.
    worksheet->closes = false;
    // The worksheet is asked and refuses, which leaves the first "close" in the hooks.
    window->SendMessage(WM_CLOSE);
    EXPECT_TRUE(::IsWindow(window->m_hWnd));

    // Close greyed: the third style word says so, and neither the system command nor the
    // shell's close command closes it.
    worksheet->closes = true;
    EXPECT_TRUE(window->isCloseEnabled());
    EXPECT_EQ(0ul, window->getStyles().closeDisabled);
    EXPECT_TRUE(commandEnabled(*window, RegisteredIds::MID_WINDOW_CLOSE));
    // The first argument is what to take away, the second what to add; here only the third word
    // changes, from 0 to 1.
    window->modifyStyles(Zfw::Mfc::WindowStyles(), Zfw::Mfc::WindowStyles(0, 0, 1));
    EXPECT_FALSE(window->isCloseEnabled());
    EXPECT_EQ(1ul, window->getStyles().closeDisabled);
    EXPECT_FALSE(commandEnabled(*window, RegisteredIds::MID_WINDOW_CLOSE));
    window->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_TRUE(::IsWindow(window->m_hWnd));
    // Enabled again, the shell's close command closes it.
    window->modifyStyles(Zfw::Mfc::WindowStyles(0, 0, 1), Zfw::Mfc::WindowStyles());
    EXPECT_TRUE(window->isCloseEnabled());
    // Copied first, because the frame object is gone once its window has closed.
    const HWND handle = window->m_hWnd;
    window->SendMessage(WM_COMMAND, RegisteredIds::MID_WINDOW_CLOSE);
    EXPECT_FALSE(::IsWindow(handle));
    // Two in all: the refused WM_CLOSE and the final command. The system command sent while close
    // was greyed did not get as far as the worksheet.
    EXPECT_EQ(2, std::count(worksheet->hooks.begin(), worksheet->hooks.end(), "close"));
}

TEST_F(Frames, AReplacementWindowTakesThePlaceOfTheOldOneWithoutCreatingTheClientAgain)
{
    ztk::auto_ptr<TestSheet> worksheet(new TestSheet("Moved", {}, true));
    const ztk::auto_ptr<ztk::iprofile> profile = freshProfile("mdishell_moved.ini");
    SheetWindow* old = makeSheet(worksheet, profile);
    ASSERT_NE(old, nullptr);
    // A place unlike the one at creation, so equal rectangles later mean that the replacement took
    // it over.
    old->MoveWindow(100, 120, 420, 300);
    old->modifyStyles(Zfw::Mfc::WindowStyles(), Zfw::Mfc::WindowStyles(0, 0, 1));
    worksheet->hooks.clear();

    auto* replacement = new SheetWindow(worksheet.get(), true, profile);
    // The worksheet now belongs to the replacement and gives back its former window, which the
    // caller still has to get rid of.
    EXPECT_EQ(old, worksheet->reInitialize(replacement));
    ASSERT_TRUE(replacement->create({0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, nullptr}));
    windows.push_back(replacement->m_hWnd);
    // The second constructor argument marks a window made for a worksheet already in use: its
    // "create" hook runs again, "client" does not.
    EXPECT_EQ((Lines{"create"}), withoutActivation(worksheet->hooks));
    // Carries over the greyed close along with the place, as the two checks below show.
    replacement->takePlaceOf(old);
    EXPECT_EQ(old->getWindowRect(), replacement->getWindowRect());
    EXPECT_FALSE(replacement->isCloseEnabled());
    // Detached before it is destroyed, so the end of the old window does not reach the worksheet
    // that lives on in the new one.
    old->detachWorksheet();
    EXPECT_TRUE(old->destroyWindow());

    // Detached, the window lays out without its worksheet.
    replacement->detachWorksheet();
    EXPECT_EQ(nullptr, replacement->getWorksheet());
    EXPECT_NO_THROW(replacement->RecalcLayout());
    // No worksheet, no window.
    SheetWindow empty(nullptr, false, profile);
    // Creation fails and no window comes into being, so this one can live on the stack where other
    // frames delete themselves.
    EXPECT_FALSE(empty.create({0, WS_OVERLAPPEDWINDOW, nullptr, nullptr}));
}

TEST_F(Frames, ActivateFrameShowsAsTheUserLastSizedAWorksheetWindow)
{
    ztk::auto_ptr<TestSheet> worksheet(new TestSheet("Shown", {}, true));
    SheetWindow* window = makeSheet(worksheet, freshProfile("mdishell_shown.ini"));
    ASSERT_NE(window, nullptr);
    window->ShowWindow(SW_MAXIMIZE);
    EXPECT_EQ(SW_SHOWMAXIMIZED, Mdx::Worksheet::getRememberedShowCmd());
    window->ShowWindow(SW_MINIMIZE);
    // Minimising does not count as the user's choice of size; the maximised state stays
    // remembered.
    EXPECT_EQ(SW_SHOWMAXIMIZED, Mdx::Worksheet::getRememberedShowCmd());
    window->ShowWindow(SW_RESTORE);
    window->ShowWindow(SW_HIDE);
    // Set by hand, because the restore just before may have changed the remembered value.
    Mdx::Worksheet::setRememberedShowCmd(SW_SHOWMAXIMIZED);
    // -1 leaves the choice to the frame, which then uses the remembered command: the hidden window
    // comes back maximised.
    window->ActivateFrame(-1);
    EXPECT_TRUE(window->IsZoomed());
    // Restoring is remembered as well, which also leaves the value, shared by all worksheet
    // windows, at normal for later tests.
    window->ShowWindow(SW_RESTORE);
    EXPECT_EQ(SW_SHOWNORMAL, Mdx::Worksheet::getRememberedShowCmd());
}

TEST_F(Frames, TheBarsFollowTheActiveWorksheetsLayoutAndEqualLayoutsChangeNothing)
{
    const ztk::auto_ptr<ztk::iprofile> profile = freshProfile("mdishell_book.ini");
    BookFrame* book = makeBook(profile);
    ASSERT_NE(book, nullptr);
    theApp.m_pMainWnd = book;
    // The frame's own layout: the default toolbars.
    EXPECT_EQ((Lines{"Standard"}), visibleToolbars(*book));
    EXPECT_EQ(1, book->arranges);
    EXPECT_NE(nullptr, book->menuBar.m_hWnd);
    // One toolbar per catalogue entry, ids in catalogue order.
    const Mdx::ToolBarManager::BarInfoContainer& catalogue = Mdx::ToolBarManager::BarInfoContainer::get();
    // Counts up with the catalogue: the first entry must have this id, the second the next and the
    // third the one after.
    UINT id = Mdx::ToolBarManager::kFirstToolBarId;
    ASSERT_EQ(3, catalogue.toolBarsEnd() - catalogue.toolBarsBegin());
    for (auto entry = catalogue.toolBarsBegin(); entry != catalogue.toolBarsEnd(); ++entry, ++id)
        EXPECT_EQ(id, book->manager->getBarIds().at((*entry)->getName()));
    EXPECT_FALSE(kvtest::takeScreenshot(book->m_hWnd, "mdishell/workbook-toolbars").empty());

    ztk::auto_ptr<TestSheet> first(new TestSheet("First", {"Other"}, false));
    ztk::auto_ptr<TestSheet> second(new TestSheet("Second", {"Second"}, true));
    ztk::auto_ptr<ztk::iprofile> sheetProfile = freshProfile("mdishell_book_sheets.ini");
    // Separate top-level windows, not children of the workbook. The test passes them to the
    // activation call itself, so no window manager takes part in the order.
    SheetWindow* a = makeSheet(first, sheetProfile);
    SheetWindow* b = makeSheet(second, sheetProfile);
    ASSERT_TRUE(a && b);
    first->stored = second->stored = 0;  // their own windows stored their first layouts

    // Building and applying layouts schedule no save, for all their bar actions.
    pump();
    // Taken after the pump, so requests caused by creating the windows are already in the number.
    const int requests = book->saveRequests;
    BarActions actions;
    book->onWorksheetActivation(true, a, nullptr);
    // "Other" alone, as this worksheet turned the default toolbars off.
    EXPECT_EQ((Lines{"Other"}), visibleToolbars(*book));
    book->onWorksheetActivation(true, b, a);
    EXPECT_EQ((Lines{"Second", "Standard"}), visibleToolbars(*book));
    // The frame found no layout of its own for this worksheet, built one and stored it once. The
    // check after the return to it still says 1, as the stored one is then used.
    EXPECT_EQ(1, first->stored);
    EXPECT_EQ(1, second->stored);
    // Back to the first: its stored layout now, applied.
    book->onWorksheetActivation(true, a, b);
    EXPECT_EQ((Lines{"Other"}), visibleToolbars(*book));
    EXPECT_EQ(1, first->stored);
    // Bars did change during the three switches, so the unchanged number of save requests below
    // means something.
    EXPECT_GT(actions.count, 0);
    EXPECT_EQ(requests, book->saveRequests);

    // The same layout again: no bar is touched.
    const Zfw::Mfc::DockState* current = book->manager->getCurrentDockState().get();
    actions.count = 0;
    book->onWorksheetActivation(true, a, a);
    EXPECT_EQ(0, actions.count);
    EXPECT_EQ(current, book->manager->getCurrentDockState().get());
}

// A project kind that names its toolbar in every layout about to load, and counts the saves.
class ToolsTemplate : public Zfw::Mfc::ProjectTemplate {
public:
    ToolsTemplate() : ProjectTemplate(::GetModuleHandleA(nullptr), false) {}
    // Called before a layout is read, so the toolbar it adds belongs to the state from the
    // beginning.
    void prepareDockStateLoad(Zfw::Mfc::DockState& state) override { state.addToolbar("Second"); }
    void prepareDockStateSave(Zfw::Mfc::DockState&) override { ++saves; }
    int saves = 0;

protected:
    // No project is made through the template; the test creates its project directly.
    ztk::auto_ptr<Zfw::Project> createProjectInstance() override { return nullptr; }
};

// The least a project must answer: every step succeeds, and it neither holds nor accepts files.
class ToolsProject : public Zfw::Project {
public:
    using Zfw::Project::Project;
    ActionResult onCreate(const char*, const char*, bool) override { return success; }
    ActionResult onLoad() override { return success; }
    ActionResult onSave() override { return success; }
    bool containsFile(const char*) override { return false; }
    bool addFile(const char*) override { return false; }
};

// A document manager with one open project; nothing else.
class OneProjectManager : public NullDocManager {
public:
    explicit OneProjectManager(const ztk::auto_ptr<Zfw::Project>& project) : project(project) {}
    ztk::auto_ptr<Zfw::Project> getProject() override { return project; }

private:
    ztk::auto_ptr<Zfw::Project> project;
};

TEST_F(Frames, TheOpenProjectsTemplateSeesEveryLayoutFirst)
{
    BookFrame* book = makeBook(freshProfile("mdishell_project.ini"));
    ASSERT_NE(book, nullptr);
    ztk::auto_ptr<ToolsTemplate> kind(new ToolsTemplate);
    TestComponents::get().documentManager = new OneProjectManager(new ToolsProject(*kind));
    // Names no toolbar and turns the default ones off, so the "Second" seen below can have come
    // only from the project's template.
    ztk::auto_ptr<TestSheet> worksheet(new TestSheet("Project", {}, false));
    SheetWindow* sheet = makeSheet(worksheet, freshProfile("mdishell_project_sheet.ini"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ((Lines{"Second"}), visibleToolbars(*sheet));
    book->onWorksheetActivation(true, sheet, nullptr);
    EXPECT_EQ((Lines{"Second"}), visibleToolbars(*book));
    const int saves = kind->saves;  // the frame's save timer may have run meanwhile
    book->manager->saveLayoutFor(sheet);
    // Storing a layout passes the template exactly once.
    EXPECT_EQ(saves + 1, kind->saves);
    TestComponents::get().documentManager.reset();  // before the template goes
}

bool sameIcon(HICON icon, HICON expected)
{
    return icon == expected;
}

TEST_F(Frames, MdiChildWorksheetsReportTheirActivationShowTheirIconAndCloseTogether)
{
    BookFrame* book = makeBook(freshProfile("mdishell_children.ini"));
    ASSERT_NE(book, nullptr);
    theApp.m_pMainWnd = book;
    book->SetWorkbookMode(TRUE);
    // Nothing is open yet, so there is nothing to close; the same question is answered with yes
    // once two children exist.
    EXPECT_FALSE(commandEnabled(*book, RegisteredIds::MID_WINDOW_CLOSE_ALL));
    HICON shared = ::LoadIcon(nullptr, IDI_INFORMATION);
    HICON other = ::LoadIcon(nullptr, IDI_WARNING);
    ztk::auto_ptr<TestSheet> first(new TestSheet("ChildA", {}, true));
    ztk::auto_ptr<TestSheet> second(new TestSheet("ChildB", {}, true));
    first->icon = second->icon = shared;
    // Marks the icon as not the worksheet's to destroy. Both worksheets use the same handle, and
    // LoadIcon with a null instance returns system icons that must not be destroyed anyway.
    first->setIconShared();
    second->setIconShared();
    auto open = [&](const ztk::auto_ptr<TestSheet>& worksheet) -> Mdx::MDIChildWorksheet* {
        auto* child = new Mdx::MDIChildWorksheet(worksheet.get(), false);
        // Joined before creation here too, as the hooks are called while the child is being made.
        worksheet->init(child);
        if (!child->create({0, 0x00CF8000, book, nullptr})) {
            delete child;
            return nullptr;
        }
        child->initialUpdate(nullptr, true);
        pump();
        return child;
    };
    Mdx::MDIChildWorksheet* a = open(first);
    ASSERT_NE(a, nullptr);
    Mdx::MDIChildWorksheet* b = open(second);
    ASSERT_NE(b, nullptr);
    // The children entered themselves during creation, in the order in which they were opened.
    EXPECT_EQ((std::vector<Mdx::Worksheet*>{a, b}), book->getWorksheetWindows());
    EXPECT_EQ(2, book->GetTabs().GetTabCount());
    EXPECT_TRUE(a->isIconShared());
    EXPECT_EQ(shared, a->GetSheetIcon());
    EXPECT_TRUE(commandEnabled(*book, RegisteredIds::MID_WINDOW_CLOSE_ALL));

    // From b to a: b hears first, then a.
    book->activations.clear();
    // b was opened last and is active, so this is a real change from b to a.
    a->MDIActivate();
    pump();
    using Activation = BookFrame::Activation;
    // Both calls name the same pair, a coming and b going; the flag tells which of the two is
    // reporting.
    EXPECT_EQ((std::vector<Activation>{{false, a, b}, {true, a, b}}), book->activations);

    // A new icon shows after the next title update only.
    first->icon = other;
    // The child keeps the icon it fetched earlier. Setting a title is what makes it ask the
    // worksheet again.
    EXPECT_EQ(shared, a->GetSheetIcon());
    first->setTitle("Registers");
    EXPECT_EQ(other, a->GetSheetIcon());
    EXPECT_TRUE(sameIcon(reinterpret_cast<HICON>(a->SendMessage(WM_GETICON, ICON_SMALL)), other));
    EXPECT_FALSE(kvtest::takeScreenshot(book->m_hWnd, "mdishell/workbook-tabs").empty());

    // Full screen through the child: the frame covers the screen, the child maximised; back,
    // the frame's place and the child's restored size.
    const CRect framePlace = CRect([&] { CRect r; book->GetWindowRect(&r); return r; }());
    // The request travels from the worksheet to its child window and from there to the workbook
    // frame around it.
    first->setFullScreen(true);
    EXPECT_TRUE(book->isFullScreen());
    EXPECT_TRUE(a->IsZoomed());
    first->setFullScreen(false);
    EXPECT_FALSE(book->isFullScreen());
    EXPECT_FALSE(a->IsZoomed());
    CRect after;
    book->GetWindowRect(&after);
    EXPECT_EQ(framePlace, after);

    // Close-all closes both; the shared icon stays usable.
    book->SendMessage(WM_COMMAND, RegisteredIds::MID_WINDOW_CLOSE_ALL);
    pump();
    // The children took themselves off the list as they closed, and their tabs went with them.
    EXPECT_TRUE(book->getWorksheetWindows().empty());
    EXPECT_EQ(0, book->GetTabs().GetTabCount());
    ICONINFO info = {};
    // Works only on an icon that still exists. The two bitmaps are copies that belong to the
    // caller, hence the deletes.
    ASSERT_TRUE(::GetIconInfo(shared, &info));
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
}

TEST_F(Frames, AUsersDockActionIsSavedAndTheNextRunReadsItBack)
{
    const std::string path = tempPath("mdishell_layout_runs.ini");
    ::DeleteFileA(path.c_str());
    {
        ztk::auto_ptr<ztk::iprofile> profile(new ztk::ini_file(path.c_str()));
        BookFrame* book = makeBook(profile);
        ASSERT_NE(book, nullptr);
        ASSERT_TRUE(book->manager->toolBarByName("Other"));
        // A visible change outside of any layout switch, so it counts as a user's action and
        // schedules a save.
        book->ShowControlBar(book->manager->toolBarByName("Other"), TRUE, FALSE);
        ASSERT_TRUE(pumpUntil([&] { return book->saves > 0; }));
        EXPECT_EQ((Lines{"Other", "Standard"}), visibleToolbars(*book));
        // The user hides "Other": saved on the save timer.
        book->saves = 0;
        // Posted rather than sent, so it arrives through the message loop as a user's command
        // would.
        book->PostMessage(WM_COMMAND, kHideOtherCommand);
        ASSERT_TRUE(pumpUntil([&] { return book->saves > 0; }));
        EXPECT_EQ((Lines{"Standard"}), visibleToolbars(*book));
        // Command id 0 at index 0 is a separator; it leaves a mark in the bar's button list that
        // the second run can look for.
        book->manager->toolBarByName("Standard")->AddButton(0, 0, TRUE, FALSE);  // a separator first
        // One save has been counted since the reset, so a second one is needed to know that the
        // separator is stored too.
        ASSERT_TRUE(pumpUntil([&] { return book->saves > 1; }));
        // The frame ends, and the block drops its profile, before the other process opens the same
        // file.
        book->DestroyWindow();
        pump();
    }

    // The second run of this program opens its frame on the saved layout.
    ::SetEnvironmentVariableA(kSecondRunVariable, path.c_str());
    char exe[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
    // The quotes keep a program path with spaces in one piece, and the filter limits the child to
    // the one test that reads the layout back.
    std::string command = std::string("\"") + exe + "\" --gtest_filter=Frames.SecondRunReadsTheSavedLayout";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // The command line parameter is not const, hence data() on a non-const string. With no
    // environment block given, the child inherits the variable set above.
    ASSERT_TRUE(::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    ::SetEnvironmentVariableA(kSecondRunVariable, nullptr);
    // Waits a minute at most; a child that hangs fails here and not in the exit code.
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(process.hProcess, 60000));
    DWORD code = 1;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // The test program answers 0 when no test failed, so a failed check in the second run shows up
    // here.
    EXPECT_EQ(0u, code);
    ::DeleteFileA(path.c_str());
}

TEST_F(Frames, SecondRunReadsTheSavedLayout)
{
    const char* path = std::getenv(kSecondRunVariable);
    // In an ordinary run the variable is missing, and there is no saved layout to look at.
    if (!path)
        GTEST_SKIP() << "run by the layout test";
    ztk::auto_ptr<ztk::iprofile> profile(new ztk::ini_file(path));
    BookFrame* book = makeBook(profile);
    ASSERT_NE(book, nullptr);
    // "Other" was shown and then hidden in the first run; it must not come back.
    EXPECT_EQ((Lines{"Standard"}), visibleToolbars(*book));
    CustomToolBar* standard = book->manager->toolBarByName("Standard");
    ASSERT_NE(standard, nullptr);
    // More than the separator alone: the buttons stored by command name have been found again.
    ASSERT_GT(standard->GetBtnCount(), 1);
    EXPECT_EQ(0u, standard->GetItemID(0));
}

// Reads the rectangle anew on each call, which makes it fit for polling while the window is still
// on its way.
bool rectIs(CWnd& window, const CRect& expected)
{
    CRect rect;
    window.GetWindowRect(&rect);
    return rect == expected;
}

TEST_F(Frames, FullScreenCoversTheScreenAndLeavingRestoresAMaximisedPlacement)
{
    BookFrame* book = makeBook(freshProfile("mdishell_full.ini"));
    ASSERT_NE(book, nullptr);
    book->ShowWindow(SW_MAXIMIZE);
    // The length member has to be filled in before the call, or GetWindowPlacement fails.
    WINDOWPLACEMENT before = {sizeof(WINDOWPLACEMENT)};
    book->GetWindowPlacement(&before);
    const DWORD style = book->GetStyle();

    ASSERT_TRUE(book->enterFullScreen());
    // Already in full screen: the second call answers false and must not overwrite the placement
    // kept for the way back.
    EXPECT_FALSE(book->enterFullScreen());
    const CRect screen(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    CRect client;
    book->GetClientRect(&client);
    book->ClientToScreen(&client);
    // The new size may take effect only after some messages, so the test waits for it and measures
    // the client area after that.
    ASSERT_TRUE(pumpUntil([&] { return rectIs(*book, book->getFullScreenRect()); }));
    book->GetClientRect(&client);
    book->ClientToScreen(&client);
    // It is the client area that covers the screen exactly; the window's own rectangle is whatever
    // getFullScreenRect says is needed for that.
    EXPECT_EQ(screen, client);
    EXPECT_EQ(0u, book->GetStyle() & (WS_CAPTION | WS_THICKFRAME));
    MINMAXINFO limits = {};
    book->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // Windows holds a window to these limits, so they have to admit the full-screen size.
    EXPECT_EQ(CRect(book->getFullScreenRect()).Width(), limits.ptMaxTrackSize.x);
    EXPECT_EQ(CRect(book->getFullScreenRect()).Height(), limits.ptMaxSize.y);
    EXPECT_FALSE(kvtest::takeScreenshot(book->m_hWnd, "mdishell/workbook-fullscreen").empty());

    ASSERT_TRUE(book->leaveFullScreen());
    EXPECT_FALSE(book->leaveFullScreen());
    EXPECT_TRUE(book->IsZoomed());
    // The whole style word is compared, so every bit taken away for full screen must be back, the
    // maximised one included.
    EXPECT_EQ(style, book->GetStyle());
    WINDOWPLACEMENT after = {sizeof(WINDOWPLACEMENT)};
    book->GetWindowPlacement(&after);
    // The rectangle a maximised window would restore to survives as well, not just the maximised
    // state.
    EXPECT_EQ(CRect(before.rcNormalPosition), CRect(after.rcNormalPosition));
    EXPECT_EQ(UINT(SW_SHOWMAXIMIZED), after.showCmd);

    // A window that refuses full screen keeps its style and place.
    ztk::auto_ptr<TestSheet> worksheet(new TestSheet("Refusing", {}, true));
    SheetWindow* sheet = makeSheet(worksheet, freshProfile("mdishell_refusing.ini"));
    ASSERT_NE(sheet, nullptr);
    sheet->refusesFullScreen = true;
    const CRect place = sheet->getWindowRect();
    const DWORD sheetStyle = sheet->GetStyle();
    // Goes through the worksheet, as a caller would, and is turned down by the hook before style
    // or place is touched.
    worksheet->setFullScreen(true);
    EXPECT_FALSE(sheet->isFullScreen());
    EXPECT_EQ(place, sheet->getWindowRect());
    EXPECT_EQ(sheetStyle, sheet->GetStyle());
}

// The frame's visible framework toolbars, as windows.
std::vector<CustomToolBar*> shownToolbars(CFrameWnd& frame)
{
    // Kept in the frame's own order and not sorted, so the styles noted by the test can be matched
    // with the bars by index.
    std::vector<CustomToolBar*> bars;
    for (POSITION position = frame.m_listControlBars.GetHeadPosition(); position;)
        if (auto* bar = dynamic_cast<CustomToolBar*>(static_cast<CControlBar*>(frame.m_listControlBars.GetNext(position))))
            if (bar->isVisible())
                bars.push_back(bar);
    return bars;
}

TEST_F(Frames, HidableToolbarsHideAwayFromTheTopEdgeAndShowWithinItsMargin)
{
    BookFrame* book = makeBook(freshProfile("mdishell_hidable.ini"));
    ASSERT_NE(book, nullptr);
    book->ShowControlBar(book->manager->toolBarByName("Other"), TRUE, FALSE);
    const std::vector<CustomToolBar*> bars = shownToolbars(*book);
    ASSERT_EQ(2u, bars.size());
    std::vector<DWORD> styles;
    for (CustomToolBar* bar : bars)
        styles.push_back(bar->GetExBarStyle());
    // The bit has to be set to begin with, or the later check that showing the bars clears it
    // would prove nothing.
    EXPECT_NE(0u, styles[0] & 0x200);

    // Hidable outside full screen: nothing hides.
    const int middleX = ::GetSystemMetrics(SM_CXSCREEN) / 2;
    const int middleY = ::GetSystemMetrics(SM_CYSCREEN) / 2;
    ::SetCursorPos(middleX, middleY);
    book->setToolbarsHidable(true);
    // Outside full screen the setting is merely noted; it takes effect when the frame covers the
    // screen.
    EXPECT_FALSE(book->areToolbarsHidden());
    EXPECT_EQ(2u, shownToolbars(*book).size());

    // Full screen with the cursor in the middle: the first ticks hide them.
    ASSERT_TRUE(book->enterFullScreen());
    // Taken before any bar is hidden, to compare with the number after several rounds of hiding
    // and showing.
    const int savesBefore = book->saveRequests;
    // The change comes from a timer that looks at the cursor, so the test has to poll for it.
    ASSERT_TRUE(pumpUntil([&] { return book->areToolbarsHidden(); }));
    EXPECT_TRUE(shownToolbars(*book).empty());
    EXPECT_FALSE(kvtest::takeScreenshot(book->m_hWnd, "mdishell/workbook-toolbars-hidden").empty());

    // Within the top margin they show, unmovable and without their gripper.
    ::SetCursorPos(middleX, 3);
    // Three pixels from the top edge is within the margin that brings the bars back.
    ASSERT_TRUE(pumpUntil([&] { return !book->areToolbarsHidden(); }));
    ASSERT_EQ(2u, shownToolbars(*book).size());
    // Just the bit 0x200 may be missing while the bars are shown this way: a style of 0x2F0
    // becomes 0x0F0.
    for (size_t i = 0; i < bars.size(); ++i)
        EXPECT_EQ(styles[i] & ~0x200u, bars[i]->GetExBarStyle());
    // Below the bars they hide again, with the styles they had.
    ::SetCursorPos(middleX, middleY);
    ASSERT_TRUE(pumpUntil([&] { return book->areToolbarsHidden(); }));
    for (size_t i = 0; i < bars.size(); ++i)
        EXPECT_EQ(styles[i], bars[i]->GetExBarStyle());

    // A cursor above the window counts as far below: shown bars hide.
    book->SetWindowPos(nullptr, 0, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Two pixels below the top of the client area, converted to screen coordinates: the margin
    // belongs to the window and not to the screen.
    CPoint top(middleX, 2);
    book->ClientToScreen(&top);
    ::SetCursorPos(top.x, top.y);
    ASSERT_TRUE(pumpUntil([&] { return !book->areToolbarsHidden(); }));
    ::SetCursorPos(middleX, 100);
    // The cursor at 100 is 100 pixels above the window's top edge. Its negative distance must not
    // pass for "near the top".
    ASSERT_TRUE(pumpUntil([&] { return book->areToolbarsHidden(); }));
    // Hiding and showing scheduled no layout save.
    pump();
    // The bars were hidden and shown several times, but none of that was a user's change to the
    // layout.
    EXPECT_EQ(savesBefore, book->saveRequests);

    // Not hidable: shown again; leaving stops the timer.
    book->setToolbarsHidable(false);
    // The bars are back at once, without waiting for a tick and while the frame is still in full
    // screen.
    EXPECT_EQ(2u, shownToolbars(*book).size());
    ASSERT_TRUE(book->leaveFullScreen());
}

} // namespace
