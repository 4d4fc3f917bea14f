// The FrameCommon sample program: the view-wrapper frame as the main window.
#include "WrapperSample.h"

namespace {

class SampleApp : public CWinApp
{
public:
    SampleApp() : CWinApp("FrameCommon sample") {}

    BOOL InitInstance() override
    {
        auto* frame = new fcsample::SampleFrame;
        m_pMainWnd = frame;
        return frame->CreateSample();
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
