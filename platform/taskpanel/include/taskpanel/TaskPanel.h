#pragma once

#include <afxwin.h>

#include <taskpanel/ImageManager.h>
#include <taskpanel/TaskPanelExport.h>
#include <taskpanel/TaskPanelItems.h>

// The code a click on a link or a group caption is reported with.
#define XTP_TPN_CLICK 1
// Sent to the panel's owner by the default NotifyOwner: wParam the code, lParam the item
// (CXTPTaskPanelItem*); a non-zero answer means handled.
#define XTPWM_TASKPANEL_NOTIFY (WM_APP + 0x2D1)

// The task panel: groups top to bottom, each a caption over its items (an icon and a text per
// row), a vertical scroll bar when the content is taller than the window. The model (groups,
// items, layout and hit test) works without a window too.
class KV_XTP_API CXTPTaskPanel : public CWnd
{
    DECLARE_DYNAMIC(CXTPTaskPanel)
public:
    CXTPTaskPanel();
    ~CXTPTaskPanel() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // While locked the panel neither lays out nor paints; unlocking lays out and repaints once.
    void SetLockRedraw(BOOL bLockRedraw);
    BOOL IsLockRedraw() const { return m_bLockRedraw; }
    // Lays the groups and items out for the window's width (without a window: 200 pixels);
    // there is no animation.
    void Reposition(BOOL bAnimate = TRUE);
    // Repaints now (nothing while locked).
    void Redraw(LPCRECT lpRect = nullptr, BOOL bAnimate = FALSE);

    CXTPImageManager* GetImageManager() const { return m_pImageManager; }
    CXTPTaskPanelItems* GetGroups() const { return m_pGroups; }
    // By id; items share one id space across all groups.
    CXTPTaskPanelGroup* FindGroup(UINT nID) const;
    CXTPTaskPanelGroupItem* FindItem(UINT nID) const;

    // The group caption or item under a point of the client area, or null.
    CXTPTaskPanelItem* HitTest(CPoint point) const;
    // Height of the laid-out content; the vertical scroll position.
    int GetContentHeight() const { return m_nContentHeight; }
    int GetScrollOffset() const { return m_nScrollOffset; }
    // An item's rectangle in client coordinates (scrolled), empty while not shown.
    CRect GetClientItemRect(const CXTPTaskPanelItem* pItem) const;

    // The item lists call this when the content changed: the panel lays out again and
    // repaints later (nothing while locked).
    virtual void OnItemsChanged();
    // The lists call this before they delete an item.
    void OnItemRemoving(CXTPTaskPanelItem* pItem);

protected:
    // Reports a click to the owner (XTPWM_TASKPANEL_NOTIFY); TRUE when the owner handled it.
    virtual BOOL NotifyOwner(UINT nCode, CXTPTaskPanelItem* pItem);
    // Paints the whole client area.
    virtual void OnDraw(CDC* pDC);

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void layout(int width);
    void updateScrollBar();
    void scrollTo(int offset);
    void click(CXTPTaskPanelItem* pItem);
    void setHot(CXTPTaskPanelItem* pItem);
    void createFonts();
    void createTooltip();
    void updateTooltip();
    void drawGroup(CDC& dc, CXTPTaskPanelGroup& group);
    void drawItem(CDC& dc, CXTPTaskPanelGroupItem& item);

    CXTPTaskPanelItems* m_pGroups;
    CXTPImageManager* m_pImageManager;
    BOOL m_bLockRedraw;
    BOOL m_bLayoutDirty;
    int m_nContentHeight;
    int m_nScrollOffset;
    CXTPTaskPanelItem* m_pPressed;
    CXTPTaskPanelItem* m_pHot;
    CFont m_fontItem;
    CFont m_fontCaption;
    CFont m_fontLink;
    HWND m_hWndTip;
};
