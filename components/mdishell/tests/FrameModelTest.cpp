// The workbook's list of worksheet windows and its close-all walk, and the show command kept in
// the settings, with proxies that stand in for worksheet windows.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string>
#include <vector>

#include "ControlBarManager.h"
#include "FrameSettings.h"
#include "Workbook.h"
#include "Worksheet.h"
#include "ztk/ini_file.h"

namespace {

using Lines = std::vector<std::string>;

// A workbook without a window, so rebuilding its title has nothing to do.
class Book : public Mdx::Workbook {
public:
    void rebuildTitle() override {}
};

// A worksheet window without a window: WM_CLOSE takes it off the workbook (as its WM_DESTROY
// would) unless it refuses, and may close another window with it.
class FakeWindow : public Mdx::Worksheet {
public:
    // The book and the log are held by reference and must outlive the window; the worksheet is
    // null, since the close-all walk needs just the window side.
    FakeWindow(std::string name, Book& book, Lines& asked) : Worksheet(nullptr, false), name(std::move(name)), book(book), asked(asked) {}

    LRESULT sendWindowMessage(UINT message, WPARAM, LPARAM) override
    {
        if (message != WM_CLOSE)
            return 0;
        // Logged before the refusal is looked at, so the log names the windows that were asked,
        // not those that closed.
        asked.push_back(name);
        // A non-zero answer means the window stays; it also remains on the workbook's list.
        if (refuses)
            return 1;
        book.removeWorksheetWindow(this);
        if (closesToo)
            book.removeWorksheetWindow(closesToo);
        return 0;
    }
    bool isCloseEnabled() override { return closeEnabled; }

    void setTitle(const ztk::string&) override {}
    CFrameWnd* getFrame() override { return nullptr; }
    Zfw::Mfc::WindowStyles getStyles() override { return {}; }
    void modifyStyles(const Zfw::Mfc::WindowStyles&, const Zfw::Mfc::WindowStyles&) override {}
    void setFullScreen(bool) override {}
    CRect getWindowRect() override { return {}; }
    CRect getClientRect() override { return {}; }
    void moveWindow(const CRect&) override {}
    void onTitleUpdated() override {}
    bool create(const CreateArgs&) override { return true; }
    void initialUpdate(CDocument*, bool) override {}
    bool destroyWindow() override { return true; }
    void takePlaceOf(Worksheet*) override {}

    bool closeEnabled = true;
    bool refuses = false;
    // Another window that goes when this one closes, or null. It leaves the list in the middle of
    // the workbook's walk.
    FakeWindow* closesToo = nullptr;

private:
    std::string name;
    Book& book;
    Lines& asked;
};

class CloseAll : public ::testing::Test {
protected:
    FakeWindow& add(const char* name)
    {
        windows.emplace_back(new FakeWindow(name, book, asked));
        // The workbook lists plain pointers; the windows vector is what keeps the objects alive.
        book.addWorksheetWindow(windows.back().get());
        return *windows.back();
    }
    Book book;
    Lines asked;
    // Declared last and so destroyed first, while book and asked, which the windows refer to,
    // still exist.
    std::vector<ztk::auto_ptr<FakeWindow>> windows;
};

TEST_F(CloseAll, AsksEachWindowOnceInOrderAndSkipsOneWhoseCloseIsGreyed)
{
    add("a");
    FakeWindow& greyed = add("b");
    greyed.closeEnabled = false;
    add("c");
    add("d");
    book.closeAllWorksheetWindows();
    // b is passed over without a WM_CLOSE and does not end the walk: c and d are still asked, and
    // b alone remains.
    EXPECT_EQ((Lines{"a", "c", "d"}), asked);
    ASSERT_EQ(1u, book.getWorksheetWindows().size());
    EXPECT_EQ(&greyed, book.getWorksheetWindows().front());
}

TEST_F(CloseAll, StopsAtTheFirstRefusalAndNeverAsksAWindowClosedMeanwhile)
{
    FakeWindow& first = add("a");
    FakeWindow& second = add("b");
    first.closesToo = &second;  // gone with the first: not asked
    add("c").refuses = true;
    add("d");
    book.closeAllWorksheetWindows();
    // Closing a also removes b, so the walk must notice that b has left the list. c refuses and
    // ends it before d, which leaves c and d.
    EXPECT_EQ((Lines{"a", "c"}), asked);
    EXPECT_EQ(2u, book.getWorksheetWindows().size());
}

TEST_F(CloseAll, RemoveTakesTheFirstEqualEntryAndKeepsTheOrder)
{
    FakeWindow& a = add("a");
    FakeWindow& b = add("b");
    book.addWorksheetWindow(&a);
    book.removeWorksheetWindow(&a);
    // The list was a, b, a. Taking the first a leaves b, a; taking the last would have left a, b.
    EXPECT_EQ((std::vector<Mdx::Worksheet*>{&b, &a}), book.getWorksheetWindows());
}

// Any file left by an earlier run is deleted, so a profile opened on the path starts with nothing
// stored.
std::string tempIni(const char* name)
{
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + name;
    ::DeleteFileA(path.c_str());
    return path;
}

TEST(ShowCommand, LoadedValueIsRememberedAndOnlyAChangeIsWritten)
{
    const std::string path = tempIni("mdishell_showcmd.ini");
    ztk::auto_ptr<ztk::iprofile> profile(new ztk::ini_file(path.c_str()));
    // The remembered command is static; a known value is set here and put back at the end, for the
    // sake of other tests.
    Mdx::Worksheet::setRememberedShowCmd(SW_SHOWNORMAL);

    // Nothing stored: the remembered value stays, and is the saved one.
    Mdx::FrameSettings::loadShowCommand(profile);
    EXPECT_EQ(SW_SHOWNORMAL, Mdx::Worksheet::getRememberedShowCmd());
    Mdx::FrameSettings::saveShowCommand(profile);
    // The default of -1 comes back, so the key is still missing: loading counted the remembered
    // value as already saved, and saving found no change.
    EXPECT_EQ(-1, profile->read_int("MDI-Settings", "ShowCmd", -1));

    // The user maximised a worksheet window: 3 is written.
    Mdx::Worksheet::setRememberedShowCmd(SW_SHOWMAXIMIZED);
    Mdx::FrameSettings::saveShowCommand(profile);
    EXPECT_EQ(SW_SHOWMAXIMIZED, profile->read_int("MDI-Settings", "ShowCmd", -1));
    // No change since: nothing is written (the value put there behind its back stays).
    profile->write_int("MDI-Settings", "ShowCmd", 7);
    Mdx::FrameSettings::saveShowCommand(profile);
    // The remembered value is still 3, the one saved last. Had the save written again, 3 would
    // have replaced the 7.
    EXPECT_EQ(7, profile->read_int("MDI-Settings", "ShowCmd", -1));

    Mdx::FrameSettings::loadShowCommand(profile);
    // A stored value wins over the remembered one on loading: 7 replaces 3.
    EXPECT_EQ(7, Mdx::Worksheet::getRememberedShowCmd());
    Mdx::Worksheet::setRememberedShowCmd(SW_SHOWNORMAL);
    ::DeleteFileA(path.c_str());
}

} // namespace

namespace {

// A bar without a window that logs what the registry does to it.
class LoggedBar : public Zfw::Mfc::ControlBar {
public:
    // The log is shared by reference with the fixture. Ids are logged as signed numbers, so
    // 0xFFFFFFFF appears as -1.
    LoggedBar(UINT id, bool visible, Lines& log) : ControlBar(id, "bar", 0, 0), visible(visible), log(log) {}
    bool initialize(CFrameWnd*) override
    {
        log.push_back("init " + std::to_string(static_cast<int>(getID())));
        return true;
    }
    bool isVisible() override { return visible; }
    void setVisible(bool on) override
    {
        visible = on;
        log.push_back((on ? "show " : "hide ") + std::to_string(static_cast<int>(getID())));
    }
    Zfw::Mfc::BaseControlBar* getBar() override { return nullptr; }

    bool visible;
    Lines& log;
};

class ControlBars : public ::testing::Test {
protected:
    // The manager is one shared instance. Releasing it here keeps bars out of the next test and
    // happens before the fixture's log, which the bars refer to, is destroyed.
    void TearDown() override { Mdx::ControlBarManager::release(); }
    ztk::auto_ptr<Zfw::Mfc::ControlBar> bar(UINT id, bool visible = true) { return new LoggedBar(id, visible, log); }
    Lines log;
    CFrameWnd frame;  // no window: nothing is docked
};

TEST_F(ControlBars, HideAllAndShowAgainGoInSignedIdOrderAndLeaveHiddenBarsHidden)
{
    ztk::auto_ptr<Mdx::ControlBarManager> bars = Mdx::ControlBarManager::get();
    ASSERT_TRUE(bars->addBar(frame, bar(7), 0.5f, 100));
    ASSERT_TRUE(bars->addBar(frame, bar(3), 1.0f, 80));
    // As an unsigned number this id would be the last in the order, so it tells signed from
    // unsigned sorting.
    ASSERT_TRUE(bars->addBar(frame, bar(0xFFFFFFFF), 1.0f, 80));  // -1: first
    ASSERT_TRUE(bars->addBar(frame, bar(5, false), 1.0f, 80));
    // Drops the lines logged while the bars were added, so that just hiding and showing are
    // compared.
    log.clear();
    bars->hideAll();
    bars->showAgain();
    // Bar 5 was hidden from the start: it gets no hide, and no show afterwards either, which a
    // plain "show all" would have given it.
    EXPECT_EQ((Lines{"hide -1", "hide 3", "hide 7", "show -1", "show 3", "show 7"}), log);
    EXPECT_FALSE(bars->getBar(5)->isVisible());
}

TEST_F(ControlBars, ADuplicateIdIsRefusedBeforeTheBarIsMadeAndUnknownIdsAnswerNothing)
{
    ztk::auto_ptr<Mdx::ControlBarManager> bars = Mdx::ControlBarManager::get();
    // Kept in a variable so that the bar found later can be compared with this very object.
    const ztk::auto_ptr<Zfw::Mfc::ControlBar> first = bar(7);
    ASSERT_TRUE(bars->addBar(frame, first, 1.0f, 100));
    EXPECT_FALSE(bars->addBar(frame, bar(7), 1.0f, 100));
    // One "init" line for two attempts: the second bar with id 7 was turned away before its
    // initialize was called.
    EXPECT_EQ((Lines{"init 7"}), log);
    EXPECT_EQ(first.get(), bars->getBar(7).get());

    EXPECT_FALSE(bars->getBar(4));
    EXPECT_FALSE(bars->removeBar(4, &frame));
    EXPECT_TRUE(bars->removeBar(7, &frame));
    EXPECT_FALSE(bars->getBar(7));

    // Released at the close: the next use starts empty.
    ASSERT_TRUE(bars->addBar(frame, bar(9), 1.0f, 100));
    Mdx::ControlBarManager::release();
    // Asks get() anew, because bars still refers to the manager that was released.
    EXPECT_FALSE(Mdx::ControlBarManager::get()->getBar(9));
}

TEST(ControlBarSides, DefaultDockAndDockableFlagsMapToTheFramesSides)
{
    EXPECT_EQ(UINT(AFX_IDW_DOCKBAR_LEFT), Mdx::ControlBarManager::dockBarFor(1));
    EXPECT_EQ(UINT(AFX_IDW_DOCKBAR_TOP), Mdx::ControlBarManager::dockBarFor(2));
    EXPECT_EQ(UINT(AFX_IDW_DOCKBAR_RIGHT), Mdx::ControlBarManager::dockBarFor(4));
    EXPECT_EQ(UINT(AFX_IDW_DOCKBAR_BOTTOM), Mdx::ControlBarManager::dockBarFor(8));
    // 3 combines left (1) and top (2), and the top is what comes out.
    EXPECT_EQ(UINT(AFX_IDW_DOCKBAR_TOP), Mdx::ControlBarManager::dockBarFor(3));
    // Dockable sides are a set of the same bits: 1 | 8 gives left and bottom, and 15, all four,
    // gives CBRS_ALIGN_ANY.
    EXPECT_EQ(DWORD(CBRS_ALIGN_LEFT | CBRS_ALIGN_BOTTOM), Mdx::ControlBarManager::alignmentFor(1 | 8));
    EXPECT_EQ(DWORD(CBRS_ALIGN_ANY), Mdx::ControlBarManager::alignmentFor(15));
}

} // namespace
