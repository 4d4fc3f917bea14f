/*
 * Builds the flat and the 3-D tab window from shared template layers over the kit's classes. A
 * mouse drag enters at the strip's WindowProc, which asks its tab window for permission, has it
 * exchange the two tabs and then reports the swap. The tab window passes both the question and the
 * report to the framework control that owns it, and tells that control of selections too. Requests
 * from the control travel the other way, through the Proxy methods, which mostly forward to the
 * kit.
 */
#pragma once

#include <stingray.h>

#include <type_traits>

#include "Zfw/Mfc/TabCtrl.h"
#include "Zfw/Stingray/ZfwStingrayExport.h"

namespace Zfw {
namespace Stingray {

// Declared ahead because the strip and its window refer to each other; the strip's bodies need the
// full class only when they are instantiated.
template <class W, class C>
class BaseTabWnd;

// A tab strip whose tabs the user reorders by dragging: a tab dragged past a neighbour by its
// own width changes places with it when the tab window allows.
template <class W, class C>
class CustomTabControl : public C {
public:
    explicit CustomTabControl(BaseTabWnd<W, C>* owner) : owner(owner) {}

    virtual CRect getTabRect(int index) const
    {
        // The two kit strips name this query differently. The test depends on C, so the branch not
        // taken is never instantiated and may name a method that C lacks.
        if constexpr (std::is_same_v<C, SEC3DTabControl>)
            return this->GetTabRect(index);
        else
            return this->GetButtonRect(index);
    }

    bool isDragging() const { return dragging; }
    int getDragIndex() const { return dragIndex; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The casts to short keep the sign: while the mouse is captured it can be left of or above
        // the strip, so a low word of 0xFFF6 must read as -10, not 65526. The value means
        // something only for the mouse messages below.
        const CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        switch (message) {
        case WM_LBUTTONDOWN:
            // Capture keeps the moves and the button release coming here after the mouse leaves
            // the strip.
            this->SetCapture();
            dragging = true;
            // A press beside the tabs stores -1, and dragOver then refuses each move until the
            // button is released.
            dragIndex = tabAt(point);
            break;
        case WM_MOUSEMOVE:
            // A refused move is swallowed, so the kit's strip sees moves during a drag only when
            // dragOver returns true.
            if (dragging && !dragOver(point))
                return 0;
            break;
        case WM_LBUTTONUP:
            if (dragging) {
                dragging = false;
                // Capture is given up only if this strip still holds it, so that another window's
                // capture is not cancelled.
                if (::GetCapture() == this->m_hWnd)
                    ::ReleaseCapture();
            }
            break;
        default:
            break;
        }
        return C::WindowProc(message, wParam, lParam);
    }

private:
    int tabAt(CPoint point) const
    {
        for (int i = 0; i < this->GetTabCount(); ++i)
            if (this->TabHit(i, point))
                return i;
        return -1;
    }

    // False: the move stops here (no tab under the mouse, or not far enough yet).
    bool dragOver(CPoint point)
    {
        const int target = tabAt(point);
        if (target == dragIndex || target < 0 || dragIndex < 0)
            return false;
        // The distance test stops two tabs of unequal width from flipping back and forth. With the
        // dragged tab at 0..100 and the target at 100..300, the swap waits for x > 200; the
        // dragged tab then lies at 200..300, under the mouse, and the next move finds target ==
        // dragIndex.
        const CRect over = getTabRect(target);
        const CRect dragged = getTabRect(dragIndex);
        const bool farEnough = dragIndex < target ? point.x > over.right - dragged.Width()
                                                  : point.x < over.left + dragged.Width();
        if (!farEnough)
            return false;
        // Mind the argument order: the permission and report calls take the target first, swapTabs
        // takes the dragged tab first. dragIndex changes last, so the report still carries the
        // positions from before the swap. A refusal by the owner also ends in true.
        if (owner->enableTabsSwap(static_cast<unsigned long>(target), static_cast<unsigned long>(dragIndex))) {
            owner->swapTabs(dragIndex, target);
            owner->onTabsSwapped(static_cast<unsigned long>(target), static_cast<unsigned long>(dragIndex));
            dragIndex = target;
        }
        return true;
    }

    bool dragging = false;
    // Position of the dragged tab, which follows it through each swap; it keeps its last value
    // after the drag, so read it together with isDragging.
    int dragIndex = 0;
    BaseTabWnd<W, C>* owner;
};

// A kit tab window whose strip is a CustomTabControl and whose activation also activates a
// view's frame.
template <class W, class C>
class BaseTabWnd : public W {
public:
    BOOL CreateTabCtrl(DWORD, UINT id) override
    {
        // The style argument is ignored: the strip takes the window's m_dwTabStyle, which
        // therefore has to be set before this runs.
        auto* strip = new CustomTabControl<W, C>(this);
        this->m_pTabCtrl = strip;
        strip->Create(this->m_dwTabStyle | WS_VISIBLE, CRect(0, 0, 0, 0), this, id);
        return this->m_pTabCtrl != nullptr;
    }

    SECTab* getTabPtr(int index) const { return this->GetTabPtr(index); }

    virtual bool enableTabsSwap(unsigned long target, unsigned long dragged) = 0;
    virtual void onTabsSwapped(unsigned long target, unsigned long dragged) = 0;

    // Makes wnd the shown page. FALSE, with nothing changed, for a null window or one that has no
    // tab; that index really belongs to wnd is left to the caller.
    BOOL ActivateTab(CWnd* wnd, int index) override
    {
        if (!wnd || this->FindTab(wnd) < 0)
            return FALSE;
        CWnd* old = this->m_pActiveWnd;
        this->m_pActiveWnd = wnd;
        // The strip is told only when it shows another tab as active, which spares a redundant
        // activation.
        if (this->m_pTabCtrl->GetActiveTab() != index)
            this->m_pTabCtrl->ActivateTab(index);
        if (old && old != wnd && old->m_hWnd)
            old->ShowWindow(SW_HIDE);
        if (wnd->m_hWnd)
            wnd->ShowWindow(SW_SHOW);
        // A view is activated through its frame, so that MFC's idea of the active view, and with
        // it command routing, follows the tab.
        if (auto* view = dynamic_cast<CView*>(wnd)) {
            if (CFrameWnd* frame = view->GetParentFrame())
                frame->SetActiveView(view, TRUE);
            // A null insert-after window means the top of the Z order, so this raises the
            // top-level window without moving or resizing it.
            if (CWnd* top = view->GetTopLevelParent())
                top->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        } else if (wnd->m_hWnd) {
            ::SetActiveWindow(wnd->m_hWnd);
        }
        this->RecalcLayout();
        this->Invalidate(TRUE);
        return TRUE;
    }
    using W::ActivateTab;

    // The dragged tab a and the target b change places; b is then active.
    void swapTabs(int a, int b)
    {
        SECTabControlBase* strip = this->m_pTabCtrl;
        TabData dragged, target;
        // Both tabs are read before the strip is touched, so a missing tab leaves it unchanged.
        if (!strip || !read(a, dragged) || !read(b, target))
            return;
        // Each insertion is followed by deleting the tab it pushed one place right, so other
        // positions hold. For A B C with a = 0 and b = 1: A A B C, A A C, B A A C, B A C.
        insert(*strip, b, dragged);
        strip->DeleteTab(b + 1);
        insert(*strip, a, target);
        strip->DeleteTab(a + 1);
        // The tab is looked up afresh because the insertions replaced the earlier SECTab objects.
        if (SECTab* now = getTabPtr(b))
            ActivateTab(now->m_pClient, b);
    }

private:
    struct TabData {
        // A copy of the text, since the tab it was read from is deleted during the swap.
        CString label;
        CWnd* client = nullptr;
        HMENU menu = nullptr;
        void* extra = nullptr;
        HICON icon = nullptr;
        BOOL enabled = TRUE;
    };

    bool read(int index, TabData& data) const
    {
        LPCSTR label = nullptr;
        BOOL selected = FALSE;
        SECTab* tab = getTabPtr(index);
        if (!tab || !this->GetTabInfo(index, label, selected, data.client, data.menu, data.extra))
            return false;
        data.label = label;
        // Icon and enabled state are not among the values GetTabInfo fills or InsertTab takes, so
        // they are carried over by hand.
        data.icon = tab->m_hIcon;
        data.enabled = tab->m_bEnabled;
        return true;
    }
    static void insert(SECTabControlBase& strip, int index, const TabData& data)
    {
        if (SECTab* made = strip.InsertTab(index, data.label, data.client, data.menu, data.extra)) {
            made->m_hIcon = data.icon;
            made->m_bEnabled = data.enabled;
        }
    }
};

// What both tab windows do alike for their owner.
template <class W, class C, class Policy>
class TabWndProxy : public BaseTabWnd<W, C>, public Mfc::TabCtrl<Policy>::Proxy {
public:
    using Owner = Mfc::TabCtrl<Policy>;
    using TabPos = typename Owner::TabPos;

    // The owner is kept as a plain pointer and called without a test, so it must be non-null and
    // outlive the window's use of it.
    explicit TabWndProxy(Owner* owner) : owner(owner) {}

    bool addTab(CWnd* page, const ztk::string& caption) override { return this->AddTab(page, caption.c_str()) != nullptr; }
    bool activateTab(CWnd* page) override
    {
        // The kit's activation needs the position as well as the page, so the page is searched for
        // first; false when no tab holds it.
        for (unsigned long i = 0; i < getTabCount(); ++i)
            if (getTab(i) == page)
                return this->ActivateTab(page, static_cast<int>(i)) != FALSE;
        return false;
    }
    bool activateTab(unsigned long index) override
    {
        SECTab* tab = this->getTabPtr(static_cast<int>(index));
        return tab && this->ActivateTab(tab->m_pClient, static_cast<int>(index)) != FALSE;
    }
    void scrollToTab(unsigned long index) override { this->ScrollToTab(static_cast<int>(index)); }
    CWnd* getWnd() override { return this; }
    void moveWindow(int left, int top, int width, int height) override { this->MoveWindow(left, top, width, height, TRUE); }
    void setTabIcon(unsigned long index, HICON icon) override { this->SetTabIcon(static_cast<int>(index), icon); }
    void renameTab(unsigned long index, const ztk::string& caption) override
    {
        this->RenameTab(static_cast<int>(index), caption.c_str());
    }
    void replaceTabWnd(unsigned long index, CWnd* page) override
    {
        SECTab* tab = this->getTabPtr(static_cast<int>(index));
        if (!tab)
            return;
        // The active window pointer has to follow the exchange, or getActiveTab would go on
        // returning the old page. The old page is neither hidden nor destroyed here, and the new
        // one is not shown.
        if (tab->m_pClient == this->m_pActiveWnd)
            this->m_pActiveWnd = page;
        tab->m_pClient = page;
        this->m_pTabCtrl->InvalidateTab(static_cast<int>(index));
    }
    CWnd* getActiveTab() override { return this->m_pActiveWnd; }
    CWnd* getTab(unsigned long index) override
    {
        SECTab* tab = this->getTabPtr(static_cast<int>(index));
        return tab ? tab->m_pClient : nullptr;
    }
    unsigned long getActiveTabIndex() override
    {
        int index = -1;
        // Without an active tab the result is 0xFFFFFFFF, which callers must check before using it
        // as an index.
        return this->GetActiveTab(index) ? static_cast<unsigned long>(index) : 0xFFFFFFFFul;
    }
    unsigned long getTabCount() override { return static_cast<unsigned long>(this->GetTabCount()); }
    void setActiveTabFont(CFont* font) override { this->SetFontActiveTab(font, FALSE); }
    void setInactiveTabFont(CFont* font) override { this->SetFontInactiveTab(font, FALSE); }
    bool onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override
    {
        return this->OnCmdMsg(id, code, extra, handlerInfo) != FALSE;
    }

    bool enableTabsSwap(unsigned long target, unsigned long dragged) override { return owner->enableTabsSwap(target, dragged); }
    void onTabsSwapped(unsigned long target, unsigned long dragged) override { owner->onTabsSwapped(target, dragged); }

protected:
    // The kit's selection first, then the owner hears of it.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const LRESULT result = BaseTabWnd<W, C>::WindowProc(message, wParam, lParam);
        if (message == TCM_TABSEL)
            owner->onTabSelect(static_cast<unsigned long>(wParam));
        return result;
    }

    // The framework control, unlike the strip's member of the same name, which points to the tab
    // window.
    Owner* owner;
};

// The flat tab window behind a framework 2-D tab control.
class ZFWSTINGRAY_API Tab2DWnd : public TabWndProxy<SECTabWnd, SECTabControl, Mfc::Tab2DPolicy> {
public:
    explicit Tab2DWnd(Owner* owner) : TabWndProxy(owner) {}

    void removeTab(CWnd* page) override;
    bool switchToTab(unsigned long index) override { return activateTab(index); }
    bool create(CWnd* parent, DWORD style) override;
    CFont* getActiveTabFont() override { return GetFontSelectedTab(); }
    CFont* getInactiveTabFont() override { return GetFontUnselectedTab(); }
    // The flat window reports its tabs at the bottom and accepts no other side: this call and the
    // side setters below do nothing, without telling the caller.
    void enableTab(unsigned long, bool) override {}
    void setTabBottom() override {}
    void setTabTop() override {}
    void setTabRight() override {}
    void setTabLeft() override {}
    TabPos getTabPosition() override { return Owner::tabBottom; }
    void setTabPosition(TabPos) override {}
    bool setFontSelectedTab(CFont* font, bool redraw) override;
    bool setFontUnselectedTab(CFont* font, bool redraw) override;

protected:
    afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
    DECLARE_MESSAGE_MAP()
};

// The 3-D tab window behind a framework 3-D tab control: tabs on any side with fonts of its
// own, and a context menu for the side.
class ZFWSTINGRAY_API Tab3DWnd : public TabWndProxy<SEC3DTabWnd, SEC3DTabControl, Mfc::Tab3DPolicy> {
public:
    // Declared without values here, so other source files cannot use them as case labels.
    static const UINT MID_TABPOS_LEFT;
    static const UINT MID_TABPOS_RIGHT;
    static const UINT MID_TABPOS_TOP;
    static const UINT MID_TABPOS_BOTTOM;

    explicit Tab3DWnd(Owner* owner) : TabWndProxy(owner) {}
    ~Tab3DWnd() override;

    void removeTab(CWnd* page) override { RemoveTab(page); }
    // The keyboard focus stays where it was.
    bool switchToTab(unsigned long index) override;
    bool create(CWnd* parent, DWORD style) override;
    CFont* getActiveTabFont() override { return GetFontActiveTab(); }
    CFont* getInactiveTabFont() override { return GetFontInactiveTab(); }
    void enableTab(unsigned long index, bool enable) override { EnableTab(static_cast<int>(index), enable); }
    void setTabBottom() override;
    void setTabTop() override;
    void setTabRight() override;
    void setTabLeft() override;
    TabPos getTabPosition() override;
    void setTabPosition(TabPos position) override;
    // The 3-D window refuses this pair of font setters; its fonts are set through setActiveTabFont
    // and setInactiveTabFont.
    bool setFontSelectedTab(CFont*, bool) override { return false; }
    bool setFontUnselectedTab(CFont*, bool) override { return false; }

    // The active tab's window first, then the window's own commands.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

protected:
    afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnTabLeft();
    afx_msg void OnTabRight();
    afx_msg void OnTabTop();
    afx_msg void OnTabBottom();
    afx_msg void OnUpdateTabLeft(CCmdUI* cmdUI);
    afx_msg void OnUpdateTabRight(CCmdUI* cmdUI);
    afx_msg void OnUpdateTabTop(CCmdUI* cmdUI);
    afx_msg void OnUpdateTabBottom(CCmdUI* cmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void setSide(DWORD side, LONG height, LONG escapement, const char* face);

    // A CFont deletes its GDI font when destroyed, so these are members in order to last as long
    // as the window object.
    CFont inactiveFont;
    CFont activeFont;
};

} // namespace Stingray
} // namespace Zfw
