// The task-panel sample: a frame holding a task panel with a special "Connection" group (links
// with icons and a two-line text) and a "Recent Documents" group; the frame is the panel's
// notify sink and logs what reaches it.
#pragma once

#include "ClientFrame.h"
#include "FrameCommon/TaskPanel.h"

#include <string>
#include <vector>

namespace fcsample {

enum PanelIds : UINT
{
    IdPanel = 1234,
    IdConnectionGroup = 1,
    IdSettingsLink = 2,
    IdConnectLink = 3,
    IdSaveLink = 5,
    IdConnectionText = 7,
    IdDocumentsGroup = 8,
    IdFirstDocument = 30000,
};

// A panel that counts its paint passes.
class CountingTaskPanel : public KavrelCtrls::TaskPanel
{
public:
    explicit CountingTaskPanel(KavrelCtrls::TaskPanelNotify* notify) : TaskPanel(notify) {}
    int draws = 0;

protected:
    void OnDraw(CDC* pDC) override
    {
        ++draws;
        TaskPanel::OnDraw(pDC);
    }
};

class PanelFrame : public ClientFrame, public KavrelCtrls::TaskPanelNotify
{
public:
    PanelFrame();
    ~PanelFrame() override;

    BOOL CreateSample();
    // Two groups of links and text items with icons, added while the panel is locked.
    void fillPanel();

    bool onItemNotify(UINT code, CXTPTaskPanelItem* item) override;
    bool isMessageHandled(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    CountingTaskPanel* panel;
    bool takeContextMenu = true;
    // "notify <code> <id>", "offered WM_CONTEXTMENU", "frame WM_CONTEXTMENU"
    std::vector<std::string> log;

protected:
    CWnd* clientWindow() const override { return panel; }
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    DECLARE_MESSAGE_MAP()
};

} // namespace fcsample
