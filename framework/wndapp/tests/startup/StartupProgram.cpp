// A program on WinApp for the window tests: "-Scenario <name>" picks the start-up file
// "ZfwAppStartup-<name>.ini" (the modules it loads), "-Log <file>" receives what the fake
// modules report. A refused start ends with exit code 1.
#include <afxwin.h>

#include <cstdio>

#include "../AppTestInterfaces.h"
#include "Zfw/Mfc/App/WinApp.h"

namespace {

// Opens and closes the file for each line, so a reported line can be read from outside while the
// program still runs. Append mode keeps the earlier lines; a file that cannot be opened drops the
// line silently.
class FileLog : public ZfwAppTest::ILog {
public:
    explicit FileLog(const ztk::string& path) : m_path(path) {}
    void append(const std::string& line) override
    {
        if (std::FILE* stream = std::fopen(m_path.c_str(), "a")) {
            std::fprintf(stream, "%s\n", line.c_str());
            std::fclose(stream);
        }
    }

private:
    ztk::string m_path;
};

class LogFactory : public Zcm::ClassFactory {
public:
    explicit LogFactory(const ztk::string& path) : m_path(path) {}
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override
    {
        // Without "-Log" the path is empty and even a request for the log gets nullptr, so no file
        // is made.
        return id == ZfwAppTest::ILog::ID && !m_path.empty() ? new FileLog(m_path) : nullptr;
    }

private:
    ztk::string m_path;
};

class StartupProgram : public Zfw::Mfc::App::WinApp {
public:
    StartupProgram() : WinApp("ZfwApp startup") {}

    BOOL InitInstance() override
    {
        // Set before the base class starts up, so the path is in place for that call. Without
        // "-Scenario" it is "ZfwAppStartup-frame.ini".
        setAppStartupProfilePath("ZfwAppStartup-" + firstParam("Scenario", "frame") + ".ini");
        return WinApp::InitInstance();
    }

    void addAdditionalClassFactories() override
    {
        WinApp::addAdditionalClassFactories();
        getCompMgr()->addFactory(new LogFactory(firstParam("Log", "")));
    }

private:
    ztk::string firstParam(const char* command, const char* fallback)
    {
        const ztk::auto_ptr<Zfw::ICmdLine> commandLine = getCommandLine();
        if (!commandLine->isCommandSet(command))
            return fallback;
        const std::vector<ztk::string> params = commandLine->getCommandParams(command);
        // A command given without a parameter also yields the fallback; front() on an empty vector
        // would be undefined.
        return params.empty() ? ztk::string(fallback) : params.front();
    }
};

// Constructed before WinMain runs: the CWinApp constructor registers the object that AfxGetApp
// returns there.
StartupProgram theApp;

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    CWinApp* app = AfxGetApp();
    if (!app->InitInstance())
        return 1;
    return app->Run();
}
