#pragma once

#include <taskpanel.h>

#include "FrameCommon/FrameCommonExport.h"

namespace KavrelCtrls {

// What a task panel tells its owner (the workspace bar).
class TaskPanelNotify
{
public:
    // A click on an item or a group caption (code 1, XTP_TPN_CLICK); true when handled.
    virtual bool onItemNotify(UINT code, CXTPTaskPanelItem* item) = 0;
    // Offered every message before the panel handles it; true keeps the panel from handling
    // it, and the window answers *result (0 unless the sink sets it).
    virtual bool isMessageHandled(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;

protected:
    ~TaskPanelNotify() = default;
};

// The kit's panel reporting to a notify sink in place of its owner window.
class FRAMECOMMON_API TaskPanel : public CXTPTaskPanel
{
    DECLARE_DYNAMIC(TaskPanel)
public:
    // The sink must outlive the panel's window; null: clicks go to the owner window.
    explicit TaskPanel(TaskPanelNotify* notify);
    ~TaskPanel() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL NotifyOwner(UINT nCode, CXTPTaskPanelItem* pItem) override;

private:
    TaskPanelNotify* m_notify;
};

} // namespace KavrelCtrls
