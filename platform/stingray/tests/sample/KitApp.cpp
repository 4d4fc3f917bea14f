// The docking kit's sample program: the workbook main frame (menu bar, toolbar, status bar,
// three worksheets in workbook mode) as the main window; "-tools" shows the toolbar frame.
#include "ToolFrame.h"
#include "WorkbookFrame.h"

#include <cstring>

namespace {

class KitApp : public CWinApp
{
public:
    KitApp() : CWinApp("Kavrel docking kit sample") {}

    BOOL InitInstance() override
    {
        if (m_lpCmdLine && std::strstr(m_lpCmdLine, "-tools"))
            return showToolFrame();
        auto* frame = new kitsample::WorkbookFrame;
        m_pMainWnd = frame;
        if (!frame->CreateSample())
            return FALSE;
        frame->SetWorkbookMode(TRUE);
        const LPCSTR icons[] = {IDI_APPLICATION, IDI_INFORMATION, IDI_WARNING};
        const char* titles[] = {"Registers", "Memory", "Console"};
        for (int i = 0; i < 3; ++i)
            frame->AddWorksheet(titles[i], ::LoadIconA(nullptr, icons[i]));
        frame->MDITile();
        frame->ShowWindow(m_nCmdShow);
        frame->UpdateWindow();
        return TRUE;
    }

private:
    BOOL showToolFrame()
    {
        auto* frame = new kitsample::ToolFrame;
        m_pMainWnd = frame;
        if (!frame->CreateSample())
            return FALSE;
        frame->InitialUpdateFrame(nullptr, TRUE);
        return TRUE;
    }
};

KitApp theApp;

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    CWinApp* app = AfxGetApp();
    if (!app || !app->InitInstance())
        return 1;
    return app->Run();
}
