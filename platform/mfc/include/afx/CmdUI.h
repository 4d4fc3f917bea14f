#pragma once

#include <afx/CmdTarget.h>

// The user-interface item of one command asked for its state: a menu item, a toolbar button,
// a status-bar pane (m_pOther is the bar, m_nIndex the pane), or a dialog control. The
// window and menu layers derive the item kinds; the base keeps what its handlers asked.
class AFX_API CCmdUI
{
public:
    CCmdUI();
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);  // 0 unchecked, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCSTR lpszText);

    // From an update handler: let the next command target decide as well.
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks the target for the item's state; when no update handler set the enabled state and
    // bDisableIfNoHndler is set, the item is enabled exactly when a command handler exists.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    UINT m_nID;
    UINT m_nIndex;
    CMenu* m_pMenu;
    CMenu* m_pSubMenu;
    CMenu* m_pParentMenu;
    CWnd* m_pOther;
    BOOL m_bEnableChanged;
    BOOL m_bContinueRouting;
    UINT m_nIndexMax;
};
