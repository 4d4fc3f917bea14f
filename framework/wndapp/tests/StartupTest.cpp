// The application's start-up over fake component modules, without windows on the screen: each
// test makes its own application over a scratch "program folder" holding copies of the fake
// module; message boxes are recorded instead of shown.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AppTestInterfaces.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Mfc/App/Ids.h"
#include "Zfw/Mfc/App/RegistryProfile.h"
#include "Zfw/Mfc/App/WinApp.h"

using Zfw::Mfc::App::RegistryProfile;
using Zfw::Mfc::App::WinApp;
using Lines = std::vector<std::string>;

namespace {

// The folder of the test program, without a closing backslash. The fake module that gets copied is
// expected there.
std::string binFolder()
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string folder(exe);
    return folder.substr(0, folder.find_last_of('\\'));
}

// A fresh folder; loaded module copies stay mapped until the process ends, so it stays too.
class Folder {
public:
    explicit Folder(const std::string& path) : m_path(path) { CreateDirectoryA(path.c_str(), nullptr); }
    // The process id and a counter keep the names apart, both between runs and within one.
    // GetTempPathA ends its result with a backslash, so the format adds none.
    Folder()
    {
        static unsigned int counter = 0;
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        char name[MAX_PATH];
        std::snprintf(name, sizeof name, "%szfwapp-test-%lu-%u", base, GetCurrentProcessId(), ++counter);
        m_path = name;
        CreateDirectoryA(name, nullptr);
    }

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "\\" + name; }

    // Copies of the fake module under the given file names (in sub folders when named so).
    void modules(const std::vector<const char*>& names) const
    {
        for (const char* name : names) {
            const std::string target = *this / name;
            // For "sub\nc.zcm" this makes "sub"; for a plain name it is the folder itself, which
            // already exists, so the result is not checked. It makes one level only.
            CreateDirectoryA(target.substr(0, target.find_last_of('\\')).c_str(), nullptr);
            EXPECT_TRUE(CopyFileA((binFolder() + "\\zfwapptest_fake.zcm").c_str(), target.c_str(), FALSE)) << name;
        }
    }
    void write(const std::string& name, const std::string& text) const
    {
        // Binary mode keeps each "\n" as a single byte, so the file holds exactly the text given.
        std::FILE* stream = std::fopen((*this / name).c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), stream);
        std::fclose(stream);
    }

private:
    std::string m_path;
};

// Keeps a reference to the application's lines, not a copy, so all Log objects of one application
// write to the same list.
class Log : public ZfwAppTest::ILog {
public:
    explicit Log(Lines& lines) : m_lines(lines) {}
    void append(const std::string& line) override { m_lines.push_back(line); }

private:
    Lines& m_lines;
};

// The program's own factory: the log only (no interface 3: nothing to initialise).
class LogFactory : public Zcm::ClassFactory {
public:
    explicit LogFactory(Lines& lines) : m_lines(lines) {}
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override
    {
        // A new object for every request is fine, because the lines live outside it.
        return id == ZfwAppTest::ILog::ID ? new Log(m_lines) : nullptr;
    }

private:
    Lines& m_lines;
};

// Stands in for the real application: boxes and log lines are collected in members, and the flags
// choose how far the start goes. A test sets the flags first, then calls InitInstance, then
// compares the collected lines.
class StartupApp : public WinApp {
public:
    explicit StartupApp(const Folder& folder, const char* startupFile = nullptr)
        : WinApp("ZfwStartupTest"), helpPath(folder / "ZfwStartupTest.HLP"), startupFile(startupFile ? startupFile : "")
    {
        // This path is how the scratch folder reaches the application; a start-up file is given by
        // its name alone.
        m_pszHelpFilePath = helpPath.c_str();
        // Keeps the frame off the screen. SW_HIDE is 0, which is why the full start logs
        // "showMainFrame 0".
        m_nCmdShow = SW_HIDE;
    }
    ~StartupApp() override
    {
        // The frame is destroyed while the application object still exists. Doing so posts a quit
        // message.
        if (m_pMainWnd && m_pMainWnd->m_hWnd)
            m_pMainWnd->DestroyWindow();
        // Empties the thread's queue, including that quit message. Left there, it would end the
        // message loop of the next test's application at once.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    BOOL InitInstance() override
    {
        // The path has to be set before the base class starts, as that is where the components get
        // loaded.
        if (!startupFile.empty())
            setAppStartupProfilePath(startupFile.c_str());
        return WinApp::InitInstance();
    }
    int DoMessageBox(LPCSTR prompt, UINT type, UINT) override
    {
        boxes.push_back(prompt);
        // Whatever the text, a box has to carry the error icon.
        EXPECT_EQ(type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR)) << prompt;
        return IDOK;
    }
    void addAdditionalClassFactories() override
    {
        // Without the base class's factories the application has no component of its own, which
        // leaves a notification with nobody to take it.
        if (withOwnComponent)
            WinApp::addAdditionalClassFactories();
        // Added in either case, and before the modules load, since they log from their very first
        // call.
        getCompMgr()->addFactory(new LogFactory(lines));
    }
    // With false, InitInstance shuts the components down again and returns FALSE before a main
    // frame is made. Most tests need no more than that.
    bool executeNoFrameTask() override { return withFrame; }
    int ExitInstance() override
    {
        // The base class finishes its own exit work first, so the exception tests how Run reports
        // it and not a half-done exit.
        const int code = WinApp::ExitInstance();
        if (throwOnExit)
            throw std::runtime_error("thrown on the way out");
        return code;
    }

    // Lines of the log that start with prefix.
    Lines logged(const std::string& prefix) const
    {
        Lines found;
        for (const std::string& line : lines)
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }
    std::string basePath(const ztk::auto_ptr<ztk::iprofile>& profile) const
    {
        // A null profile, or one of another type, gives "(none)" and so a readable failure in the
        // comparison.
        auto* registry = dynamic_cast<RegistryProfile*>(profile.get());
        return registry ? registry->getBasePath() : "(none)";
    }

    using WinApp::getAppName;
    using WinApp::openDocsFromCmdLine;
    using WinApp::shutdownComponents;

    std::string helpPath;
    std::string startupFile;
    bool withFrame = false;
    bool withOwnComponent = true;
    bool throwOnExit = false;
    Lines lines;
    Lines boxes;
};

} // namespace

TEST(WinAppStartup, ProgramFolderAndStartupFileDecideWhatLoads)
{
    // Lies next to the scratch folders in the temp folder, so "..\" and its name would reach it
    // from each of them.
    Folder outside(Folder().path() + "-outside");
    outside.modules({"outside.zcm"});
    const std::string outsideName = outside.path().substr(outside.path().find_last_of('\\') + 1);
    struct Case {
        const char* what;
        std::vector<const char*> modules;
        const char* ini; // null: no start-up file
        Lines loaded;
    } cases[] = {
        {"no start-up file: every *.zcm of the program folder, by name",
         {"nb.zcm", "na.zcm", "sub\\nc.zcm", "nd.txt"}, nullptr, {"load na", "load nb"}},
        {"PathNumber 0: nothing", {"za.zcm"}, "[Components]\nPathNumber=0\n", {}},
        {"sections in index order, named components in key order, LoadAll by name; an empty path "
         "is skipped even with LoadAll",
         {"sa.zcm", "m\\sz.zcm", "m\\sy.zcm", "m\\sx.zcm", "all\\sq.zcm", "all\\sp.zcm"},
         "[Components]\nPathNumber=3\n"
         "[path0]\npath=\nLoadAll=true\n"
         "[path1]\npath=m\nNumberOfComponents=2\nComponent0=sz.zcm\nComponent1=sx.zcm\n"
         "[path2]\npath=all\nLoadAll=true\n",
         {"load sz", "load sx", "load sp", "load sq"}},
    };
    // In the first case "na" loads before "nb" although it was copied later; the module in "sub"
    // and the .txt file are left out. In the last case "sy" stays out because path1 names its
    // components and has no LoadAll.
    for (const Case& c : cases) {
        Folder folder;
        folder.modules(c.modules);
        if (c.ini)
            folder.write("AppKavrel.ini", c.ini);
        StartupApp app(folder, "AppKavrel.ini");
        EXPECT_FALSE(app.InitInstance()) << c.what; // stops before the main frame
        EXPECT_EQ(app.logged("load "), c.loaded) << c.what;
        // The start-up profile exists exactly when the folder has a start-up file.
        EXPECT_EQ(app.getAppStartupProfile().empty(), c.ini == nullptr) << c.what;
        EXPECT_EQ(app.boxes, Lines{}) << c.what;
    }

    // Folders and names that leave the program's folder tree are refused.
    Folder folder;
    folder.modules({"in\\inside.zcm"});
    // One way out per section: up one level, an absolute path, down and up twice, a path from the
    // drive's root (substr(3) drops "C:\"), a component name with "..\", and ".. " with a space.
    // In path4 the second name is good and must still load after the first was refused.
    folder.write("AppKavrel.ini", "[Components]\nPathNumber=6\n"
                                  "[path0]\npath=..\\" + outsideName + "\nLoadAll=true\n"
                                  "[path1]\npath=" + outside.path() + "\nLoadAll=true\n"
                                  "[path2]\npath=in\\..\\..\\" + outsideName + "\nLoadAll=true\n"
                                  "[path3]\npath=\\" + outside.path().substr(3) + "\nLoadAll=true\n"
                                  "[path4]\npath=in\nNumberOfComponents=2\nComponent0=..\\..\\" + outsideName +
                                  "\\outside.zcm\nComponent1=inside.zcm\n"
                                  "[path5]\npath=in\\.. \\..\\" + outsideName + "\nLoadAll=true\n");
    StartupApp app(folder, "AppKavrel.ini");
    app.InitInstance();
    EXPECT_EQ(app.logged("load "), Lines{"load inside"});
}

TEST(WinAppStartup, ComponentsInitialiseInLoadOrderAndTheFirstRefusalEndsTheStart)
{
    Folder folder;
    // The names sort in the order ia, ib, ic, id, which fixes the load order. The refusal is
    // third, so "id" must never be asked.
    folder.modules({"ia.zcm", "ib.zcm", "ic_badinit.zcm", "id.zcm"});
    StartupApp app(folder);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.logged("initialize "), (Lines{"initialize ia", "initialize ib", "initialize ic_badinit"}));
    EXPECT_EQ(app.boxes, Lines{"Application Error: Cannot initialize component 'ic_badinit'"});
    // The components that did initialise, ia and ib, are not shut down after the refusal.
    EXPECT_EQ(app.logged("shutdown "), Lines{});
}

TEST(WinAppStartup, ShutdownRunsInReverseOrderUntilOneRefuses)
{
    Folder folder;
    folder.modules({"ua.zcm", "ub_badshutdown.zcm", "uc.zcm"});
    StartupApp app(folder);
    // executeNoFrameTask says false: the components are shut down and the start ends silently.
    EXPECT_FALSE(app.InitInstance());
    // Load order is ua, ub, uc, so uc is asked first; ub refuses, and ua is not asked at all.
    EXPECT_EQ(app.logged("shutdown "), (Lines{"shutdown uc", "shutdown ub_badshutdown"}));
    EXPECT_EQ(app.boxes, Lines{});
}

TEST(WinAppStartup, TheApplicationRefusesShutdownBeforeAnyModuleWhileAThreadRuns)
{
    Folder folder;
    folder.modules({"ua.zcm", "ub.zcm"});
    StartupApp app(folder);
    EXPECT_FALSE(app.InitInstance());
    // InitInstance has already shut the components down once. Clearing the log leaves just the
    // lines of the explicit calls below.
    app.lines.clear();
    // The object's name is what the box shows: "Export is unfinished. Please wait."
    ztk::auto_ptr<ztk::kernel_obj> worker(new ztk::kernel_obj("Export"));
    app.getThreadContainer()->addThread(worker);
    app.shutdownComponents();
    EXPECT_EQ(app.logged("shutdown "), Lines{});
    EXPECT_EQ(app.boxes, Lines{"Export is unfinished. Please wait."});
    // Once the container is empty, the same call gets through to the modules, again last loaded
    // first.
    app.getThreadContainer()->removeThread(worker.get());
    app.shutdownComponents();
    EXPECT_EQ(app.logged("shutdown "), (Lines{"shutdown ub", "shutdown ua"}));
}

TEST(WinAppStartup, RegistryKeysComeFromTheApplicationLogo)
{
    struct Case {
        std::vector<const char*> modules;
        std::string name, versioned;
    } cases[] = {
        {{"ka.zcm"}, "ZFramework", "ZFramework"},
        {{"kb.zcm", "kc_logo.zcm"}, "Orvane\\Kavrel 7.4", "Orvane\\Kavrel 7.4\\7.4.0.0"},
    };
    for (const Case& c : cases) {
        Folder folder;
        folder.modules(c.modules);
        StartupApp app(folder);
        app.InitInstance();
        EXPECT_EQ(app.getAppName(false), c.name);
        EXPECT_EQ(app.getAppName(true), c.versioned);
        EXPECT_STREQ(app.m_pszRegistryKey, c.name.c_str());
        EXPECT_EQ(app.basePath(app.getAppProfile()), "Software\\" + c.name);
        EXPECT_EQ(app.basePath(app.getVersionDependentProfile()), "Software\\" + c.versioned);
        EXPECT_EQ(app.getAppUID().size(), 38u);
    }
}

TEST(WinAppStartup, TheProvisionalProfileStaysBelowTheFrameworkKey)
{
    Folder folder;
    folder.modules({"pa.zcm"});
    ztk::auto_ptr<ztk::iprofile> provisional;
    // Taken by the first factory while the modules load, before the profile is replaced.
    struct Peek : Zcm::ClassFactory {
        StartupApp* app;
        ztk::auto_ptr<ztk::iprofile>* seen;
        ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long) override
        {
            // The factory is asked many times during a start; keeping the first answer catches the
            // profile that was in use earliest.
            if (seen->empty())
                *seen = app->getAppProfile();
            return nullptr;
        }
    };
    struct PeekingApp : StartupApp {
        using StartupApp::StartupApp;
        ztk::auto_ptr<ztk::iprofile>* seen = nullptr;
        void addAdditionalClassFactories() override
        {
            auto* peek = new Peek;
            peek->app = this;
            peek->seen = seen;
            // Added ahead of the other factories, so it is asked before they are.
            getCompMgr()->addFactory(peek);
            StartupApp::addAdditionalClassFactories();
        }
    } peeking(folder);
    // Has to be set before InitInstance, which hands the pointer on to the factory.
    peeking.seen = &provisional;
    peeking.InitInstance();
    EXPECT_EQ(peeking.basePath(provisional), "Software\\ZFramework");
}

TEST(WinAppStartup, AFullStartShowsTheFrameAndTellsTheComponents)
{
    Folder folder;
    folder.modules({"fa.zcm", "fb_frame.zcm"});
    StartupApp app(folder);
    app.withFrame = true;
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.m_pMainWnd, nullptr);
    EXPECT_TRUE(IsWindow(app.m_pMainWnd->m_hWnd));
    EXPECT_EQ(app.logged("createMainFrame"), Lines{"createMainFrame with manager"});
    EXPECT_EQ(app.logged("showMainFrame"), Lines{"showMainFrame 0"});
    // The first code is sent by the fake main window when it is shown. The second is not sent by
    // the fake module at all; it follows from the application's start.
    EXPECT_EQ(app.logged("notify fa"), (Lines{"notify fa 7B264957", "notify fa 0FD92545"}));
    EXPECT_EQ(app.boxes, Lines{});
}

TEST(WinAppStartup, WithoutAMainFrameTheStartEndsWithABox)
{
    // Two ways to end up without a frame: "wa" serves no main window interface, while "wb_noframe"
    // serves one whose createMainFrame returns null. Both must look the same to the user.
    for (const char* module : {"wa.zcm", "wb_noframe.zcm"}) {
        Folder folder;
        folder.modules({module});
        StartupApp app(folder);
        app.withFrame = true;
        EXPECT_FALSE(app.InitInstance()) << module;
        EXPECT_EQ(app.boxes, Lines{"Cannot Initialize FrameWork!"}) << module;
        EXPECT_EQ(app.logged("showMainFrame"), Lines{}) << module;
    }
}

// A section skipped for its empty path is named with the start-up file and its line when the
// start ends without a main frame (its module would have made it).
TEST(WinAppStartup, AnEmptyPathIsNamedWhenTheFrameworkCannotStart)
{
    Folder folder;
    folder.modules({"frame\\ea.zcm"});
    folder.write("AppKavrel.ini", "[Components]\nPathNumber=2\n"
                                  "[path0]\nLoadAll=true\npath=\n"
                                  "[path1]\nLoadAll=true\n");
    StartupApp app(folder, "AppKavrel.ini");
    app.withFrame = true;
    EXPECT_FALSE(app.InitInstance());
    const std::string ini = folder / "AppKavrel.ini";
    EXPECT_EQ(app.boxes, Lines{"Cannot Initialize FrameWork!\n" + ini +
                               ", line 5: [path0] path= is empty, its components were not loaded\n" + ini +
                               ", line 6: [path1] path= is empty, its components were not loaded"});
}

TEST(WinAppStartup, TheCommandLineOpensTheProjectOverTheDocuments)
{
    struct Case {
        std::vector<std::pair<const char*, std::vector<ztk::string>>> commands;
        Lines opened;
    } cases[] = {
        {{{"Document", {"a.txt", "b.txt"}}, {"Project", {"p.prj"}}}, {"notify oa 6AD51E14 p.prj"}},
        {{{"document", {"a.txt", "b.txt"}}}, {"notify oa CBFFFC41 a.txt", "notify oa CBFFFC41 b.txt"}},
        {{{"Project", {}}}, {}},
        {{}, {}},
    };
    Folder folder;
    folder.modules({"oa.zcm"});
    // A project wins over documents given with it, so "a.txt" and "b.txt" are not opened in the
    // first case. The lower-case "document" is found as well, and a command without parameters
    // opens nothing.
    for (const Case& c : cases) {
        StartupApp app(folder);
        app.InitInstance();
        for (const auto& [name, params] : c.commands) {
            app.getCommandLine()->setCommand(name);
            app.getCommandLine()->setCommandParams(name, params);
        }
        // Drops the notifications of the start itself, so that those sent for the command line
        // remain.
        app.lines.clear();
        EXPECT_TRUE(app.openDocsFromCmdLine());
        EXPECT_EQ(app.logged("notify"), c.opened);
        EXPECT_EQ(app.boxes, Lines{});
    }

    // Nobody takes the notification (not even the application's own component, which answers
    // every one with false): the document manager is missing.
    Folder empty;
    // An empty folder loads no modules, and with the application's own component off nothing is
    // left to answer.
    StartupApp app(empty);
    app.withOwnComponent = false;
    app.InitInstance();
    app.getCommandLine()->setCommand("Document");
    app.getCommandLine()->setCommandParams("Document", {"a.txt"});
    EXPECT_TRUE(app.openDocsFromCmdLine());
    EXPECT_EQ(app.boxes, Lines{"Document manager component not found"});
}

namespace {

// Unlike the fake module's Frame it does not delete itself, so it can live on the test's stack.
class ThrowingWnd : public CWnd {
public:
    void OnZtk() { throw ztk::exception("ztk thrown"); }
    void OnStd() { throw std::runtime_error("std thrown"); }
    void OnMfc() { AfxThrowMemoryException(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ThrowingWnd, CWnd)
    ON_COMMAND(ZfwAppTest::ThrowZtk, OnZtk)
    ON_COMMAND(ZfwAppTest::ThrowStd, OnStd)
    ON_COMMAND(ZfwAppTest::ThrowMfc, OnMfc)
END_MESSAGE_MAP()

} // namespace

TEST(WinAppRun, AHandlerExceptionIsShownAndTheLoopGoesOn)
{
    Folder folder;
    StartupApp app(folder);
    ThrowingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "throwing", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // Posted, not sent: the handlers have to run inside Run's loop for their exceptions to reach
    // it. Three boxes in the expected order show that the loop went on after each of them.
    for (unsigned int command : {ZfwAppTest::ThrowZtk, ZfwAppTest::ThrowStd, ZfwAppTest::ThrowMfc})
        wnd.PostMessage(WM_COMMAND, command, 0);
    // Windows delivers the quit message after the posted ones, so the three commands are handled
    // before the loop ends.
    PostQuitMessage(0);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.boxes, (Lines{"(ztk) Application Error : ztk thrown", "(STD) Application Error : std thrown",
                                "(MFC) Application Error : Out of memory."}));

    // On the way out there is no loop to go back to.
    app.boxes.clear();
    // ExitInstance now throws after the loop has ended. Run still shows the box, and returns -1
    // instead of letting the exception out.
    app.throwOnExit = true;
    PostQuitMessage(0);
    EXPECT_EQ(app.Run(), -1);
    EXPECT_EQ(app.boxes, Lines{"(STD) Application Error : thrown on the way out"});
    wnd.DestroyWindow();
}

TEST(WinAppCommands, PrintSetupIsMfcsOwnCommand)
{
    Folder folder;
    StartupApp app(folder);
    EXPECT_EQ(Zfw::Mfc::App::Ids::MID_FILE_PRINT_SETUP, 57606u);
    // Given a handler info, OnCmdMsg just looks the handler up and fills in its target without
    // calling it, so no print dialog opens. The target shows that the application object itself
    // handles the command.
    AFX_CMDHANDLERINFO info{};
    EXPECT_TRUE(app.OnCmdMsg(Zfw::Mfc::App::Ids::MID_FILE_PRINT_SETUP, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &app);
}
