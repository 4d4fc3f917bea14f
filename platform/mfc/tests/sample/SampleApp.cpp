// The sample program: the sample window as the main window of an application.
#include "SampleWnd.h"

namespace {

class SampleApp : public CWinApp
{
public:
    SampleApp() : CWinApp("Kavrel MFC sample") {}

    BOOL InitInstance() override
    {
        AfxOleInit();
        CCommandLineInfo info;
        ParseCommandLine(info);
        auto* wnd = new sample::SampleWnd;
        m_pMainWnd = wnd;
        if (!wnd->CreateSample())
            return FALSE;
        wnd->ShowWindow(m_nCmdShow);
        wnd->UpdateWindow();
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
