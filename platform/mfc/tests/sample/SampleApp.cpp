// The sample program: the sample window as the main window of an application, or with
// "-mdi" the sample MDI frame with two children.
#include "SampleFrame.h"
#include "SampleWnd.h"

namespace {

// "-mdi" asks for the sample MDI frame instead of the sample window.
class SampleCommandLine : public CCommandLineInfo
{
public:
    bool mdi = false;
    void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) override
    {
        if (bFlag && lstrcmpiA(pszParam, "mdi") == 0)
            mdi = true;
        else
            CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
    }
};

class SampleApp : public CWinApp
{
public:
    SampleApp() : CWinApp("Kavrel MFC sample") {}

    BOOL InitInstance() override
    {
        AfxOleInit();
        SampleCommandLine info;
        ParseCommandLine(info);
        if (info.mdi)
            return showMdiFrame();
        auto* wnd = new sample::SampleWnd;
        m_pMainWnd = wnd;
        if (!wnd->CreateSample())
            return FALSE;
        wnd->ShowWindow(m_nCmdShow);
        wnd->UpdateWindow();
        return TRUE;
    }

private:
    BOOL showMdiFrame()
    {
        auto* frame = new sample::SampleMainFrame;
        m_pMainWnd = frame;
        if (!frame->CreateSample())
            return FALSE;
        frame->ShowWindow(m_nCmdShow);
        frame->openChild("Registers");
        frame->openChild("Memory");
        return TRUE;
    }
};

SampleApp theApp;

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    CWinApp* app = AfxGetApp();
    if (!app || !app->InitInstance())
        return 1;
    return app->Run();
}
