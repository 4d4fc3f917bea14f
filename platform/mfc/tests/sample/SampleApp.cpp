// The sample program: the sample window as the main window of an application, or with
// "-mdi" the sample MDI frame with two children. "-settings" or "-sheet" shows the settings
// dialog or the two-page sheet over the sample window first. "-preview" opens the MDI frame
// with a printable child and its print preview, "-help <page>" with a help view on a local page.
#include "SampleDialogs.h"
#include "SampleFrame.h"
#include "SampleHelpView.h"
#include "SamplePrintView.h"
#include "SampleWnd.h"

namespace {

// "-mdi" asks for the sample MDI frame instead of the sample window.
class SampleCommandLine : public CCommandLineInfo
{
public:
    bool mdi = false;
    bool settings = false;
    bool sheet = false;
    bool preview = false;
    bool help = false;
    CString helpPage = "about:blank";

    void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) override
    {
        if (!bFlag && help)
            helpPage = pszParam;
        else if (bFlag && lstrcmpiA(pszParam, "preview") == 0)
            mdi = preview = true;
        else if (bFlag && lstrcmpiA(pszParam, "help") == 0)
            mdi = help = true;
        else if (bFlag && lstrcmpiA(pszParam, "mdi") == 0)
            mdi = true;
        else if (bFlag && lstrcmpiA(pszParam, "settings") == 0)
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
        if (info.mdi)
            return showMdiFrame(info);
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

private:
    BOOL showMdiFrame(const SampleCommandLine& info)
    {
        auto* frame = new sample::SampleMainFrame;
        m_pMainWnd = frame;
        if (!frame->CreateSample())
            return FALSE;
        frame->ShowWindow(m_nCmdShow);
        frame->openChild("Registers");
        frame->openChild("Memory");
        if (info.preview)
            if (CMDIChildWnd* child = frame->openChild("Script", RUNTIME_CLASS(sample::SamplePrintView)))
                child->GetActiveView()->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
        if (info.help)
            if (CMDIChildWnd* child = frame->openChild("Help", RUNTIME_CLASS(sample::SampleHelpView)))
                static_cast<sample::SampleHelpView*>(child->GetActiveView())->showOwnPage(info.helpPage);
        return TRUE;
    }
};

SampleApp theApp;

} // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
