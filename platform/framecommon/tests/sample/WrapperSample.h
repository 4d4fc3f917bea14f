// The view-wrapper sample: a frame whose pane is a wrapper hosting a painted child window.
// Hosted objects count their deletions and both sides log the commands they handle.
#pragma once

#include "ClientFrame.h"
#include "FrameCommon/ViewWrapper.h"

#include <string>
#include <vector>

namespace fcsample {

enum SampleIds : UINT
{
    IdHosted = 1923,
    IdEdit = 6008,
    IdWrapper = 999,
    IdCommandShared = 0x8101,  // handled by the hosted window and by the wrapper
    IdCommandWrapper = 0x8102, // handled by the wrapper only
};

// Who handled which command, in order ("hosted 33025").
std::vector<std::string>& commandLog();

// A child window that paints itself and is made by the wrapper through createView.
class HostedWindow : public CWnd
{
public:
    static int deleted;
    ~HostedWindow() override { ++deleted; }

    // The creation hook the wrapper calls.
    bool createView(CWnd* parent);

protected:
    afx_msg void OnPaint();
    afx_msg void OnShared();
    DECLARE_MESSAGE_MAP()
};

class SampleWrapper : public KavrelCtrls::ViewWrapper_T<HostedWindow>
{
public:
    SampleWrapper() : ViewWrapper_T(new HostedWindow) {}

    int sizeHookCalls = 0;
    void onSize(UINT nType, int cx, int cy) override;

protected:
    afx_msg void OnShared();
    afx_msg void OnWrapperOnly();
    DECLARE_MESSAGE_MAP()
};

// A module whose view has no hook of its own: the derived wrapper supplies the creation.
class EditWrapper : public KavrelCtrls::ViewWrapper_T<CEdit>
{
public:
    EditWrapper() : ViewWrapper_T(new CEdit) {}

protected:
    bool createView(CEdit& edit) override;
};

// The sample's top-level frame with the wrapper as its pane.
class SampleFrame : public ClientFrame
{
public:
    BOOL CreateSample();
    SampleWrapper* wrapper = nullptr;

protected:
    CWnd* clientWindow() const override { return wrapper; }
};

} // namespace fcsample
