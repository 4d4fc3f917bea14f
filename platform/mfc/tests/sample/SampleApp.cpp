// The sample program: the sample window as the main window of an application. "-settings"
// or "-sheet" shows the settings dialog or the two-page sheet over it first.
#include "SampleDialogs.h"
#include "SampleWnd.h"

namespace {

class SampleCommandLine : public CCommandLineInfo
{
public:
    bool settings = false;
    bool sheet = false;

    void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) override
    {
        if (bFlag && lstrcmpiA(pszParam, "settings") == 0)
            settings = true;
        else if (bFlag && lstrcmpiA(pszParam, "sheet") == 0)
            sheet = true;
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
        auto* wnd = new sample::SampleWnd;
        m_pMainWnd = wnd;
        if (!wnd->CreateSample())
            return FALSE;
        wnd->ShowWindow(m_nCmdShow);
        wnd->UpdateWindow();
        if (info.settings)
            sample::SettingsDialog(wnd).DoModal();
        if (info.sheet)
        {
            CPropertySheet sheet("Sample sheet", wnd);
            sample::PortPage port;
            sample::DelaysPage delays;
            sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
            sheet.AddPage(&port);
            sheet.AddPage(&delays);
            sheet.DoModal();
        }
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
