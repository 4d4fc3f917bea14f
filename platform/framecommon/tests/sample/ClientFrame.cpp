/*
 * Keeps the one child stretched over the client area after each layout, skipping a child without a
 * window.
 */
#include "ClientFrame.h"

namespace fcsample {

void ClientFrame::RecalcLayout(BOOL bNotify)
{
    CFrameWnd::RecalcLayout(bNotify);
    CWnd* child = clientWindow();
    if (child && ::IsWindow(child->m_hWnd))
    {
        CRect client;
        GetClientRect(&client);
        child->MoveWindow(&client);
    }
}

} // namespace fcsample
