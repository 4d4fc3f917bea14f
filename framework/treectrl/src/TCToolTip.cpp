/*
 * A tool tip window that stays out of the user's way: wheel steps, line scrolls and focus that
 * reach it are passed on to the owner window.
 */
#include "zfw/ctrl/TCToolTip.h"

#include "zfw/ctrl/TreeCtrl.h"

namespace Zfw::Ctrl {

BEGIN_MESSAGE_MAP(TCToolTip, CToolTipCtrl)
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEWHEEL()
    ON_WM_VSCROLL()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

TCToolTip::~TCToolTip()
{
    // The window goes while this object is still a TCToolTip, before the base destructor runs.
    if (GetSafeHwnd())
        DestroyWindow();
}

int TCToolTip::OnCreate(LPCREATESTRUCTA create) { return CToolTipCtrl::OnCreate(create) == -1 ? -1 : 0; }

BOOL TCToolTip::OnEraseBkgnd(CDC*) { return TRUE; }

void TCToolTip::wheelToOwner(UINT flags, short delta, CPoint point)
{
    // An owner that is not a TreeCtrl gets no wheel step.
    if (auto* tree = dynamic_cast<TreeCtrl*>(owner))
        tree->onWheelStep(flags, delta, point.x, point.y);
}

BOOL TCToolTip::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    if (owner) {
        ::SetActiveWindow(owner->GetSafeHwnd());
        owner->SetFocus();
        wheelToOwner(flags, delta, point);
    }
    return TRUE;
}

void TCToolTip::OnVScroll(UINT code, UINT position, CScrollBar* bar)
{
    // One line of scrolling counts as one wheel notch, +120 up and -120 down.
    if (code == SB_LINEUP)
        wheelToOwner(0, 120, CPoint(0, 0));
    else if (code == SB_LINEDOWN)
        wheelToOwner(0, -120, CPoint(0, 0));
    CToolTipCtrl::OnVScroll(code, position, bar);
}

void TCToolTip::OnSetFocus(CWnd* previous)
{
    CToolTipCtrl::OnSetFocus(previous);
    if (!owner)
        return;
    ::SetActiveWindow(owner->GetSafeHwnd());
    if (!hidden)
        owner->SetCapture();
    owner->SetFocus();
}

} // namespace Zfw::Ctrl
