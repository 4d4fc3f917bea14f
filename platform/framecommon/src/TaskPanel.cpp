/*
 * Puts a notify sink in front of the kit's panel, for window messages as well as for item notices.
 */
#include "FrameCommon/TaskPanel.h"

namespace KavrelCtrls {

IMPLEMENT_DYNAMIC(TaskPanel, CXTPTaskPanel)

TaskPanel::TaskPanel(TaskPanelNotify* notify) : m_notify(notify) {}

// The window goes while this class still routes its messages.
TaskPanel::~TaskPanel()
{
    if (::IsWindow(m_hWnd))
        DestroyWindow();
}

LRESULT TaskPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (m_notify && m_notify->isMessageHandled(message, wParam, lParam, &result))
        return result;
    return CXTPTaskPanel::WindowProc(message, wParam, lParam);
}

BOOL TaskPanel::NotifyOwner(UINT nCode, CXTPTaskPanelItem* pItem)
{
    if (!m_notify)
        return CXTPTaskPanel::NotifyOwner(nCode, pItem);
    // With a sink the owner window is not told, even when the sink declines; FALSE lets the kit go
    // on, for example closing a clicked group.
    return m_notify->onItemNotify(nCode, pItem) ? TRUE : FALSE;
}

} // namespace KavrelCtrls
