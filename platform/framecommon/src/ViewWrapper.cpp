/*
 * Keeps one owned window stretched over the view. WM_SIZE runs through OnSize to the virtual
 * onSize and on to fitHostedWindow, while commands are tried on the hosted window before the
 * view's own routing.
 */
#include "FrameCommon/ViewWrapper.h"

#include <utility>

namespace KavrelCtrls {

IMPLEMENT_DYNAMIC(ViewWrapper, CView)

BEGIN_MESSAGE_MAP(ViewWrapper, CView)
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

ViewWrapper::ViewWrapper() : m_hosted(nullptr) {}

ViewWrapper::~ViewWrapper() { deleteHostedWindow(); }

void ViewWrapper::setHostedWindow(CWnd* hosted)
{
    // Setting the same object again must not delete it.
    if (hosted == m_hosted)
        return;
    deleteHostedWindow();
    m_hosted = hosted;
}

bool ViewWrapper::isHostedWindowCreated() const { return m_hosted && ::IsWindow(m_hosted->m_hWnd); }

void ViewWrapper::deleteHostedWindow()
{
    // The member is cleared first, so a command or size message arriving during the destruction
    // finds no hosted window.
    CWnd* hosted = std::exchange(m_hosted, nullptr);
    if (!hosted)
        return;
    if (::IsWindow(hosted->m_hWnd))
        hosted->DestroyWindow();
    delete hosted;
}

BOOL ViewWrapper::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (m_hosted && m_hosted->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void ViewWrapper::OnDraw(CDC*) {}

// The hosted window covers the client area; erasing under it would only flicker.
BOOL ViewWrapper::OnEraseBkgnd(CDC* pDC)
{
    if (isHostedWindowCreated())
        return TRUE;
    return CView::OnEraseBkgnd(pDC);
}

void ViewWrapper::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    onSize(nType, cx, cy);
}

void ViewWrapper::onSize(UINT, int, int) { fitHostedWindow(); }

void ViewWrapper::fitHostedWindow()
{
    // A size message can come before the hosted window is made; ViewWrapper_T::create therefore
    // fits it once more afterwards.
    if (!isHostedWindowCreated() || !m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    m_hosted->MoveWindow(&client, TRUE);
}

} // namespace KavrelCtrls
