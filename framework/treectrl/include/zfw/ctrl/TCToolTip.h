#pragma once

#include "zfw/ctrl/TreeCtrlApi.h"

#include <afxcmn.h>

namespace Zfw::Ctrl {

// The tracked tooltip window over a tree-list cell. It has a scroll bar of its own and hands
// wheel, scroll-bar and focus input back to the tree window so that the tree keeps scrolling
// while the tip is up.
class ZFW_TREECTRL_API TCToolTip : public CToolTipCtrl {
public:
    TCToolTip() = default;
    ~TCToolTip() override;

    CWnd* owner = nullptr; // the tree window input goes back to
    bool hidden = true;    // parked off screen

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA create);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    afx_msg void OnSetFocus(CWnd* previous);
    DECLARE_MESSAGE_MAP()

private:
    void wheelToOwner(UINT flags, short delta, CPoint point);
};

} // namespace Zfw::Ctrl
