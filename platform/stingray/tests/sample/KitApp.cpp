// The docking kit's sample program: the sample frame with its toolbars as the main window.
#include "ToolFrame.h"

namespace {

class KitApp : public CWinApp
{
public:
    KitApp() : CWinApp("Kavrel docking kit sample") {}

    BOOL InitInstance() override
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
