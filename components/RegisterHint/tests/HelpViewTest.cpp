// The help view in a window of the test's, its navigations seen by a recording navigator: one
// navigation per quiet period, the default page under "DontShowNews", links sent to a separate
// browser window, failed pages ending on "about:blank", foreign timers, and reports from
// another thread.
#include <afxwin.h>

#include "HelpGenerator.h"
#include "HelpView.h"
#include "HintFixture.h"
#include "HintTesting.h"
#include "ModuleState.h"

#include <gtest/gtest.h>

#include <thread>

using namespace RegisterHint;

namespace {

// Drives a real HelpView in a window on the test's thread and judges it by two things: the log of
// what it asked its navigator to load, and its own address, title and text afterwards. A report
// given to showHelp shows no page at once, so each test pumps messages until the log has an entry
// and only then reads it. The fixture puts the component manager in place before the view is
// created, and the recorder after it. The log vectors belong to the fixture and are only
// referenced by the recorder, so the window has to go before they do.
struct Navigation {
    std::string url;
    DWORD flags;
    DWORD at;
};

class RecordingNavigator : public CHtmlNavigator {
public:
    RecordingNavigator(std::vector<Navigation>& navigations, std::vector<std::string>& shellOpens)
        : m_navigations(navigations), m_shellOpens(shellOpens)
    {
    }
    void Navigate(CHtmlView& view, LPCSTR url, DWORD flags, LPCSTR targetFrame, LPCSTR headers, const void* postData,
                  DWORD postDataLength) override
    {
        // Logged before the load starts, so an address that then fails to load is in the list too,
        // and its time is that of the request.
        m_navigations.push_back({url, flags, GetTickCount()});
        CHtmlNavigator::Navigate(view, url, flags, targetFrame, headers, postData, postDataLength);
    }
    BOOL OpenInNewWindow(LPCSTR url) override
    {
        // Reports success without starting a browser, so a test can follow a link and leave
        // nothing open on the desktop.
        m_shellOpens.push_back(url);
        return TRUE;
    }

private:
    std::vector<Navigation>& m_navigations;
    std::vector<std::string>& m_shellOpens;
};

// Wraps a fixture object the way showHelp takes it. An unknown uid already counts as a test
// failure inside databaseObject, which then returns null.
kcl::GIT_Ptr<IUnknown> reported(const wchar_t* uid)
{
    const IKV_DatabaseObjectPtr object = hinttest::databaseObject(uid);
    return kcl::GIT_Ptr<IUnknown>(static_cast<IUnknown*>(object.GetInterfacePtr()));
}

class HelpViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        shell = new hinttest::ShellFactory;
        const ztk::auto_ptr<Zcm::CompMgrImp> manager(new Zcm::CompMgrImp);
        // The manager serves the same factory object that the fixture keeps, so a test can change
        // shell->settings between two pages.
        manager->addFactory(ztk::auto_ptr<Zcm::ClassFactory>(shell.get()));
        setComponentManager(manager);

        // "STATIC" is a window class of the system, so the parent needs no registration of its
        // own.
        parent = CreateWindowExA(0, "STATIC", "help view test", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_TRUE(parent);
        view = new HelpView;
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300),
                                 CWnd::FromHandle(parent), 0xE900, nullptr));
        // Installed only once the view exists: a navigation made during Create would not be in the
        // log.
        view->SetNavigator(std::make_unique<RecordingNavigator>(navigations, shellOpens));
    }
    void TearDown() override
    {
        DestroyWindow(parent); // the view deletes itself
        releaseModuleState();
    }

    // Shows the default page and waits for its navigations to settle.
    std::string defaultPageShown()
    {
        // Emptied first, so that front() below is the first request of this page and not one of an
        // earlier call.
        navigations.clear();
        view->showHelp({});
        hinttest::pumpUntil([&] { return !navigations.empty(); });
        // Leaves time for a failed load to end on the blank page. The result is still the first
        // address asked for, and an empty text if none came within the wait.
        hinttest::pumpFor(50);
        return navigations.empty() ? std::string() : navigations.front().url;
    }

    ztk::auto_ptr<hinttest::ShellFactory> shell;
    HWND parent = nullptr;
    HelpView* view = nullptr;
    std::vector<Navigation> navigations;
    std::vector<std::string> shellOpens;
};

} // namespace

// The reports come 100 ms apart. Were the period counted from the first one, the navigation would
// come 100 ms sooner after the second.
TEST_F(HelpViewTest, TwoReportsInAQuietPeriodGiveOneNavigationForTheSecond)
{
    view->showHelp(reported(L"r-default"));
    hinttest::pumpFor(100);
    view->showHelp(reported(L"ctrl"));
    const DWORD second = GetTickCount();
    ASSERT_TRUE(hinttest::pumpUntil([&] { return !navigations.empty(); }));
    // Waits on after the first navigation, so that a separate, late one for "r-default" would be
    // counted as well.
    hinttest::pumpFor(400);
    ASSERT_EQ(1u, navigations.size());
    // Generated pages share one path, so the address cannot tell the two reports apart; the title
    // can, as "r-default" is named "R" and "ctrl" is named "CTRL".
    EXPECT_EQ(HelpGenerator::pagePath(), navigations[0].url);
    EXPECT_GE(navigations[0].at - second, 180u);
    EXPECT_EQ(CString("CTRL"), view->GetLocationName());
}

TEST_F(HelpViewTest, TheDefaultPageFollowsDontShowNewsExactly)
{
    const std::string news = std::string(kDefaultNewsServer) + "/rss_news.html";
    EXPECT_EQ(news, defaultPageShown());
    // The news server cannot be reached: the view ends on the blank page.
    EXPECT_EQ(CString(kBlankPage), view->GetLocationURL());

    // Only the lower-case "true" turns the news off; "True" counts like a missing setting.
    shell->settings["DontShowNews"] = "True";
    EXPECT_EQ(news, defaultPageShown());
    shell->settings["DontShowNews"] = "true";
    EXPECT_EQ(kBlankPage, defaultPageShown());

    shell->settings.erase("DontShowNews");
    // The address ends in a slash and the page name must follow without a second one. Names under
    // ".invalid" are reserved and never resolve, so no real server is asked.
    shell->settings[kNewsServerSetting] = "https://intranet.invalid/news/";
    EXPECT_EQ("https://intranet.invalid/news/rss_news.html", defaultPageShown());
}

TEST_F(HelpViewTest, LinksFollowedInAPageOpenInASeparateWindow)
{
    view->showHelp(reported(L"ctrl"));
    ASSERT_TRUE(hinttest::pumpUntil([&] { return !navigations.empty(); }));
    const CString page = view->GetLocationURL();

    view->Navigate2("https://example.invalid/datasheet.html"); // as a clicked link
    // Checked without pumping: the link has to be handed over before Navigate2 returns. Fatal on
    // failure, because the next line reads element 0.
    ASSERT_EQ(1u, shellOpens.size());
    EXPECT_EQ("https://example.invalid/datasheet.html", shellOpens[0]);
    EXPECT_EQ(page, view->GetLocationURL());

    view->Navigate2(kBlankPage); // never redirected
    EXPECT_EQ(1u, shellOpens.size());
    EXPECT_EQ(CString(kBlankPage), view->GetLocationURL());
}

TEST_F(HelpViewTest, AnObjectWithoutPageAndForeignTimersShowNothingNew)
{
    // The first template of its component that targets "Register" has the method "Script". The
    // page file is still navigated to, but holds no text.
    view->showHelp(reported(L"r-custom")); // its template says no page: an empty one
    ASSERT_TRUE(hinttest::pumpUntil([&] { return !navigations.empty(); }));
    EXPECT_EQ(HelpGenerator::pagePath(), navigations[0].url);
    EXPECT_TRUE(view->GetPageText().lines.empty());

    navigations.clear();
    // This bit field has neither a "Register" nor a "ParentElectronicComponent" reference.
    view->showHelp(reported(L"orphan")); // a failing page: an empty address, then the blank page
    ASSERT_TRUE(hinttest::pumpUntil([&] { return !navigations.empty(); }));
    EXPECT_EQ("", navigations[0].url);
    hinttest::pumpFor(50);
    EXPECT_EQ(CString(kBlankPage), view->GetLocationURL());

    navigations.clear();
    // SendMessage runs the handler before it returns, so the empty log can be checked right after
    // both timers without pumping.
    view->SendMessage(WM_TIMER, 77);
    view->SendMessage(WM_TIMER, HelpView::kTimerId); // no quiet period runs
    EXPECT_TRUE(navigations.empty());
}

TEST_F(HelpViewTest, AReportFromAnotherThreadIsShownByTheViewsThread)
{
    kcl::GIT_Ptr<IUnknown> object = reported(L"ctrl");
    // The view's thread waits in join() and delivers no messages meanwhile, so showHelp must
    // return without an answer from that thread; a call that waited for it would hang the test.
    std::thread([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        view->showHelp(object);
        CoUninitialize();
    }).join();
    // The page can appear only from here on, when the view's thread delivers messages again.
    ASSERT_TRUE(hinttest::pumpUntil([&] { return !navigations.empty(); }));
    EXPECT_EQ(HelpGenerator::pagePath(), navigations[0].url);
    EXPECT_EQ(CString("CTRL"), view->GetLocationName());
}
