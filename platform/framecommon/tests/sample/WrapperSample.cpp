/*
 * Builds a frame with a wrapper pane and a painted window inside it. CreateSample makes the outer
 * windows, and the createView methods supply the inner one. Command handlers on both sides write
 * to one shared log, which shows who answered.
 */
#include "WrapperSample.h"

namespace fcsample {

std::vector<std::string>& commandLog()
{
    static std::vector<std::string> log;
    return log;
}

namespace {

// The id is written in decimal, so 0x8101 from the hosted window becomes "hosted 33025".
void logCommand(const char* who, UINT id) { commandLog().push_back(std::string(who) + " " + std::to_string(id)); }

} // namespace

int HostedWindow::deleted = 0;

BEGIN_MESSAGE_MAP(HostedWindow, CWnd)
    ON_WM_PAINT()
    ON_COMMAND(IdCommandShared, OnShared)
END_MESSAGE_MAP()

bool HostedWindow::createView(CWnd* parent)
{
    return Create(nullptr, "hosted", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), parent, IdHosted) != FALSE;
}

void HostedWindow::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(40, 120, 200));
}

void HostedWindow::OnShared() { logCommand("hosted", IdCommandShared); }

BEGIN_MESSAGE_MAP(SampleWrapper, KavrelCtrls::ViewWrapper_T<HostedWindow>)
    ON_COMMAND(IdCommandShared, OnShared)
    ON_COMMAND(IdCommandWrapper, OnWrapperOnly)
END_MESSAGE_MAP()

void SampleWrapper::onSize(UINT nType, int cx, int cy)
{
    ++sizeHookCalls;
    // The base call must stay, as this override only adds the counting.
    ViewWrapper_T::onSize(nType, cx, cy);
}

void SampleWrapper::OnShared() { logCommand("wrapper", IdCommandShared); }

void SampleWrapper::OnWrapperOnly() { logCommand("wrapper", IdCommandWrapper); }

bool EditWrapper::createView(CEdit& edit)
{
    return edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 10, 10), this, IdEdit) != FALSE;
}

BOOL SampleFrame::CreateSample()
{
    if (!Create(nullptr, "FrameCommon view wrapper", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 440, 340)))
        return FALSE;
    CRect client;
    GetClientRect(&client);
    // Until this assignment clientWindow returns null, so a layout during the frame's creation
    // moves nothing.
    wrapper = new SampleWrapper;
    return wrapper->create(this, client, IdWrapper);
}

} // namespace fcsample
