#pragma once

#include <afxwin.h>

#include "RegisteredIds.h"
#include "Worksheet.h"

namespace Mdx {

// A kit frame window showing a framework worksheet: the frame's messages and virtual calls
// become calls of the worksheet's hooks (while one is attached), and the window proxy's
// operations act on this frame. FrameT: the kit frame class; ProxyT: the shell's proxy base.
template <class FrameT, class ProxyT = Worksheet>
class WorksheetWindow : public FrameT, public ProxyT {
public:
    WorksheetWindow(Zfw::Mfc::Worksheet* worksheet, bool reinitializing) : ProxyT(worksheet, reinitializing) {}

    // Window proxy ----------------------------------------------------------------------------
    void setTitle(const ztk::string& title) override
    {
        this->SetTitle(title.c_str());
        OnUpdateFrameTitle(TRUE);
    }
    CFrameWnd* getFrame() override { return this; }
    Zfw::Mfc::WindowStyles getStyles() override
    {
        return Zfw::Mfc::WindowStyles(this->GetStyle(), this->GetExStyle(), isCloseEnabled() ? 0 : 1);
    }
    void modifyStyles(const Zfw::Mfc::WindowStyles& remove, const Zfw::Mfc::WindowStyles& add) override
    {
        this->ModifyStyle(remove.style, add.style);
        this->ModifyStyleEx(remove.exStyle, add.exStyle);
        if (remove.closeDisabled)
            enableClose(true);
        if (add.closeDisabled == 1)
            enableClose(false);
    }
    CRect getWindowRect() override
    {
        CRect rect;
        this->GetWindowRect(&rect);
        return rect;
    }
    CRect getClientRect() override
    {
        CRect rect;
        this->GetClientRect(&rect);
        return rect;
    }
    void moveWindow(const CRect& rect) override
    {
        CRect place(rect);
        if (CWnd* parent = this->GetParent())
            parent->ScreenToClient(&place);
        this->MoveWindow(&place, TRUE);
    }
    void onTitleUpdated() override {}
    bool isCloseEnabled() override
    {
        CMenu* menu = this->GetSystemMenu(FALSE);
        if (!menu || !menu->m_hMenu)
            return true;
        const UINT state = ::GetMenuState(menu->m_hMenu, SC_CLOSE, MF_BYCOMMAND);
        return state == UINT(-1) || !(state & MF_GRAYED);
    }
    void initialUpdate(CDocument* document, bool makeVisible) override
    {
        this->InitialUpdateFrame(document, makeVisible ? TRUE : FALSE);
    }
    LRESULT sendWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return this->SendMessage(message, wParam, lParam);
    }
    bool destroyWindow() override { return this->DestroyWindow() != FALSE; }
    void takePlaceOf(Worksheet* other) override
    {
        modifyStyles(Zfw::Mfc::WindowStyles(), other->getStyles());
        moveWindow(other->getWindowRect());
    }

    // Frame virtuals --------------------------------------------------------------------------
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override
    {
        const ztk::auto_ptr<Zfw::Mfc::Worksheet> attached(this->worksheet);
        if (attached && attached->OnCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
        return FrameT::OnCmdMsg(id, code, extra, handlerInfo);
    }
    BOOL PreTranslateMessage(MSG* message) override
    {
        if (this->worksheet && this->worksheet->preTranslateMessage(message))
            return TRUE;
        return FrameT::PreTranslateMessage(message);
    }
    // No window without a worksheet.
    BOOL PreCreateWindow(CREATESTRUCT& createStruct) override
    {
        if (!this->worksheet || !this->worksheet->preCreateWindow(createStruct))
            return FALSE;
        return FrameT::PreCreateWindow(createStruct);
    }
    void ActivateFrame(int showCmd = -1) override
    {
        FrameT::ActivateFrame(showCmd == -1 ? Worksheet::getRememberedShowCmd() : showCmd);
    }
    void OnUpdateFrameTitle(BOOL) override
    {
        this->SetWindowText(this->GetTitle());
        onTitleUpdated();
    }
    // The worksheet learns the outer size after every layout (not after detachWorksheet).
    void RecalcLayout(BOOL notify = TRUE) override
    {
        FrameT::RecalcLayout(notify);
        if (!this->worksheet || !this->m_hWnd)
            return;
        CRect rect;
        this->GetWindowRect(&rect);
        this->worksheet->onSize(0, rect.Width(), rect.Height());
    }

protected:
    BOOL OnCreateClient(LPCREATESTRUCTA createStruct, CCreateContext* context) override
    {
        const BOOL created = FrameT::OnCreateClient(createStruct, context);
        if (!created || !this->worksheet || this->isReinitializing())
            return created;
        return this->worksheet->onCreateClient(createStruct, context) ? TRUE : FALSE;
    }

    afx_msg void OnClose()
    {
        const ztk::auto_ptr<Zfw::Mfc::Worksheet> attached(this->worksheet);
        if (attached && !attached->onClose())
            return;
        FrameT::OnClose();
    }
    afx_msg void OnSize(UINT type, int cx, int cy)
    {
        FrameT::OnSize(type, cx, cy);
        if (this->worksheet)
            this->worksheet->onSize(type, cx, cy);
        if (this->IsWindowVisible() && (type == SIZE_RESTORED || type == SIZE_MAXIMIZED))
            Worksheet::setRememberedShowCmd(type == SIZE_MAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    }
    afx_msg int OnCreate(LPCREATESTRUCTA createStruct)
    {
        const int created = FrameT::OnCreate(createStruct);
        if (created != 0)
            return created;
        return this->worksheet ? this->worksheet->onCreate(createStruct) : 0;
    }
    afx_msg BOOL OnEraseBkgnd(CDC* dc)
    {
        if (this->worksheet && this->worksheet->onEraseBkgnd(dc))
            return TRUE;
        return FrameT::OnEraseBkgnd(dc);
    }
    // Close only while the system menu's Close is enabled.
    afx_msg void OnSysCommand(UINT id, LPARAM lParam)
    {
        if ((id & 0xFFF0) == SC_CLOSE && !isCloseEnabled())
            return;
        FrameT::OnSysCommand(id, lParam);
    }
    afx_msg void OnWindowClose() { this->SendMessage(WM_CLOSE); }
    afx_msg void OnUpdateWindowClose(CCmdUI* cmdUI) { cmdUI->Enable(isCloseEnabled()); }
    afx_msg void OnMove(int x, int y)
    {
        this->Default();
        if (this->worksheet)
            this->worksheet->onMove(x, y);
    }
    // The worksheet decides whether the caption is drawn; without one it is not.
    afx_msg BOOL OnNcActivate(BOOL active)
    {
        if (!this->worksheet || !this->worksheet->onNcActivate(active != FALSE))
            return TRUE;
        return FrameT::OnNcActivate(active);
    }
    afx_msg void OnTimer(UINT_PTR id)
    {
        if (this->worksheet)
            this->worksheet->onTimer(id);
    }

    void enableClose(bool enable)
    {
        if (CMenu* menu = this->GetSystemMenu(FALSE); menu && menu->m_hMenu)
            ::EnableMenuItem(menu->m_hMenu, SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
    }

    static const AFX_MSGMAP* PASCAL GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }
};

template <class FrameT, class ProxyT>
const AFX_MSGMAP* PASCAL WorksheetWindow<FrameT, ProxyT>::GetThisMessageMap()
{
    typedef WorksheetWindow<FrameT, ProxyT> ThisClass;
    typedef FrameT TheBaseClass;
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
        ON_WM_CLOSE()
        ON_WM_SIZE()
        ON_WM_CREATE()
        ON_WM_ERASEBKGND()
        ON_WM_SYSCOMMAND()
        ON_COMMAND(RegisteredIds::MID_WINDOW_CLOSE, OnWindowClose)
        ON_UPDATE_COMMAND_UI(RegisteredIds::MID_WINDOW_CLOSE, OnUpdateWindowClose)
        ON_WM_MOVE()
        ON_WM_NCACTIVATE()
        ON_WM_TIMER()
    END_MESSAGE_MAP()

} // namespace Mdx
