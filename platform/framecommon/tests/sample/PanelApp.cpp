// The task-panel sample program: the panel frame as the main window.
#include "PanelSample.h"

namespace {

class PanelApp : public CWinApp
{
public:
    PanelApp() : CWinApp("Task panel sample") {}

    BOOL InitInstance() override
    {
        auto* frame = new fcsample::PanelFrame;
        m_pMainWnd = frame;
        return frame->CreateSample();
    }
};

PanelApp theApp;

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    CWinApp* app = AfxGetApp();
    if (!app || !app->InitInstance())
        return 1;
    return app->Run();
}
