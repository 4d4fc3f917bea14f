// The MFC layer's sample MDI frame: a status bar, an information bar docked at the top, and
// child frames whose views note their activations.
#pragma once

#include <afxext.h>

#include <string>
#include <vector>

namespace sample {

// What the views saw, in order ("activate Alpha", "deactivate Beta", "update Alpha").
std::vector<std::string>& frameEvents();

// A view that paints its frame's title and notes its activations and initial updates.
class SampleView : public CView
{
    DECLARE_DYNCREATE(SampleView)
public:
    int initialUpdates = 0;

    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;

private:
    std::string frameTitle() const;
};

// A bar of a fixed height that docks on any side.
class InfoBar : public CControlBar
{
public:
    InfoBar();
    BOOL Create(CWnd* pParentWnd, UINT nID);
    // Along the top or bottom wide and low, at a side narrow and tall.
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void DoPaint(CDC* pDC) override;
};

enum FrameIds : UINT
{
    IdInfoBar = 0xE880,
};

class SampleMainFrame : public CMDIFrameWnd
{
public:
    BOOL CreateSample();
    // A child frame with a view of viewClass made from its run-time class, shown and activated.
    CMDIChildWnd* openChild(LPCSTR title, CRuntimeClass* viewClass = RUNTIME_CLASS(SampleView));

    CStatusBar statusBar;
    InfoBar infoBar;

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    DECLARE_MESSAGE_MAP()
};

} // namespace sample
