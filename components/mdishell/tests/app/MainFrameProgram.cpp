// The shell's main-frame program: an application on WinApp whose start-up file
// "MdiShellApp-<scenario>.ini" ("-Scenario", default "full") loads MdiShell.zcm and the two test
// modules; "-Log <file>" receives what the modules report. Its application logo names it
// "Shell Bench".
#include <afxwin.h>

#include <cstdio>

#include "ShellTestInterfaces.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Mfc/App/WinApp.h"

namespace {

// Constructing the global application object registers it with MFC, and WinMain then fetches it to
// run start-up and the message loop. Start-up picks its profile from the command line. The class
// factory added on top of the base ones answers two interface ids, one with a line logger and one
// with the application logo.
class FileLog : public MdiShellTest::ILog {
public:
    explicit FileLog(const ztk::string& path) : path(path) {}
    void append(const std::string& line) override
    {
        // Opening in append mode and closing for each line lets another process read it while this
        // one still runs. If the open fails, the line is dropped.
        if (std::FILE* stream = std::fopen(path.c_str(), "a")) {
            std::fprintf(stream, "%s\n", line.c_str());
            std::fclose(stream);
        }
    }

private:
    ztk::string path;
};

class Logo : public Zfw::IAppLogo {
public:
    ztk::string getAppName() override { return "Shell Bench"; }
    ztk::string getCompanyName() override { return "Orvane"; }
    HICON getIcon() override { return ::LoadIcon(nullptr, IDI_APPLICATION); }
    HBITMAP getLogo() override { return nullptr; }
    ztk::string getWebLink() override { return ""; }
    Zcm::Version getVersion() override { return Zcm::Version(1, 0, 0, 0); }
};

class ProgramFactory : public Zcm::ClassFactory {
public:
    explicit ProgramFactory(const ztk::string& logPath) : logPath(logPath) {}
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override
    {
        // An empty path means no log was asked for, so the request ends in nullptr.
        if (id == MdiShellTest::ILog::ID && !logPath.empty())
            return new FileLog(logPath);
        if (id == Zfw::IAppLogo::ID)
            return new Logo;
        return nullptr;
    }

private:
    ztk::string logPath;
};

class MainFrameProgram : public Zfw::Mfc::App::WinApp {
public:
    MainFrameProgram() : WinApp("MdiShell main frame test") {}

    BOOL InitInstance() override
    {
        // The path is set before the base start-up runs; "-Scenario noprint" gives
        // "MdiShellApp-noprint.ini".
        setAppStartupProfilePath("MdiShellApp-" + firstParam("Scenario", "full") + ".ini");
        return WinApp::InitInstance();
    }

    void addAdditionalClassFactories() override
    {
        WinApp::addAdditionalClassFactories();
        getCompMgr()->addFactory(new ProgramFactory(firstParam("Log", "")));
    }

private:
    ztk::string firstParam(const char* command, const char* fallback)
    {
        const ztk::auto_ptr<Zfw::ICmdLine> commandLine = getCommandLine();
        if (!commandLine->isCommandSet(command))
            return fallback;
        const std::vector<ztk::string> params = commandLine->getCommandParams(command);
        // The fallback also covers a switch given without a value; of several values only the
        // first counts.
        return params.empty() ? ztk::string(fallback) : params.front();
    }
};

MainFrameProgram theApp;

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    CWinApp* app = AfxGetApp();
    // A failed start-up ends the process with code 1 before the message loop.
    if (!app->InitInstance())
        return 1;
    return app->Run();
}
