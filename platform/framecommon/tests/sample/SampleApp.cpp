// The FrameCommon sample program: the view-wrapper frame as the main window, or with
// "-taskpanel" the task-panel frame.
#include "PanelSample.h"
#include "WrapperSample.h"

namespace {

class SampleCommandLine : public CCommandLineInfo
{
public:
    bool taskPanel = false;

    void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) override
    {
        // The name matches in any letter case but only as a switch: a plain "taskpanel" without
        // the dash goes to the base class like other parameters.
        if (bFlag && lstrcmpiA(pszParam, "taskpanel") == 0)
            taskPanel = true;
        else
            CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
    }
};

class SampleApp : public CWinApp
{
public:
    SampleApp() : CWinApp("FrameCommon sample") {}

    BOOL InitInstance() override
    {
        SampleCommandLine commandLine;
        ParseCommandLine(commandLine);
        if (commandLine.taskPanel)
        {
            auto* frame = new fcsample::PanelFrame;
            m_pMainWnd = frame;
            return frame->CreateSample();
        }
        auto* frame = new fcsample::SampleFrame;
        m_pMainWnd = frame;
        return frame->CreateSample();
    }
};

// Must be a global: its constructor runs before WinMain, which finds the object through AfxGetApp.
SampleApp theApp;

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    CWinApp* app = AfxGetApp();
    // A window that could not be created makes InitInstance return FALSE, so the program exits
    // with 1 and never enters the message loop.
    if (!app || !app->InitInstance())
        return 1;
    return app->Run();
}
