/*
 * Implements the frame of a multiple-document window and the child frames inside it. Between the
 * two sits the system's MDICLIENT window, which keeps the list of children, so a child's frame is
 * its grandparent. Commands go to the active child first and then to the frame. When activation
 * moves, the child being activated puts its menu and title on the frame; when no child is left,
 * the frame's own come back. Default processing must go through the MDI variants of the window
 * procedure, as the system does its child handling there.
 */
#include <afxwin.h>

#include "ChildSizeMove.h"

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
    ON_WM_SIZE()
    ON_COMMAND_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
    ON_UPDATE_COMMAND_UI_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
END_MESSAGE_MAP()

CMDIFrameWnd::CMDIFrameWnd() : m_hWndMDIClient(nullptr) {}

BOOL CMDIFrameWnd::PreCreateWindow(CREATESTRUCTA& cs)
{
    cs.style |= WS_CLIPCHILDREN;
    // Bars and the MDI client cover the whole client area: a resize need not repaint all of it.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), ::LoadIcon(nullptr, IDI_APPLICATION));
    return CFrameWnd::PreCreateWindow(cs);
}

// Finds the popup that lists the open children by looking for one of the standard window commands
// in it. The search runs from the right because the Window menu usually stands near that end; null
// means the bar has none.
HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU hMenuBar)
{
    if (!hMenuBar)
        return nullptr;
    for (int i = ::GetMenuItemCount(hMenuBar) - 1; i >= 0; --i)
    {
        HMENU popup = ::GetSubMenu(hMenuBar, i);
        if (!popup)
            continue;
        for (UINT id : {ID_WINDOW_NEW, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_ARRANGE})
            if (::GetMenuState(popup, id, MF_BYCOMMAND) != static_cast<UINT>(-1))
                return popup;
    }
    return nullptr;
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCTA lpcs, CCreateContext*)
{
    return CreateClient(lpcs, CMenu::FromHandle(GetWindowMenuPopup(m_hMenuDefault)));
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCTA, CMenu* pWindowMenu)
{
    // The client adds an entry per child to the window menu, numbering them upwards from
    // AFX_IDM_FIRST_MDICHILD. OnCommand relies on that same start value.
    CLIENTCREATESTRUCT ccs{pWindowMenu ? pWindowMenu->m_hMenu : nullptr, AFX_IDM_FIRST_MDICHILD};
    // The client starts with no size; the frame's layout gives it the space that the bars leave.
    m_hWndMDIClient = ::CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                                        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VSCROLL |
                                            WS_HSCROLL | MDIS_ALLCHILDSTYLES,
                                        0, 0, 0, 0, m_hWnd, reinterpret_cast<HMENU>(AFX_IDW_PANE_FIRST),
                                        AfxGetInstanceHandle(), &ccs);
    return m_hWndMDIClient != nullptr;
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefFrameProcA(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

void CMDIFrameWnd::OnSize(UINT nType, int, int)
{
    // DefFrameProc would stretch the client over the bars.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const
{
    BOOL maximized = FALSE;
    HWND active = m_hWndMDIClient ? reinterpret_cast<HWND>(::SendMessageA(m_hWndMDIClient, WM_MDIGETACTIVE, 0,
                                                                          reinterpret_cast<LPARAM>(&maximized)))
                                  : nullptr;
    // An active window without a permanent CMDIChildWnd object counts as no child, and the
    // maximised flag is then FALSE too.
    auto* child = dynamic_cast<CMDIChildWnd*>(FromHandlePermanent(active));
    if (pbMaximized)
        *pbMaximized = child && maximized;
    return child;
}

CMenu* CMDIFrameWnd::MDISetMenu(CMenu* pFrameMenu, CMenu* pWindowMenu)
{
    auto old = reinterpret_cast<HMENU>(::SendMessageA(m_hWndMDIClient, WM_MDISETMENU,
                                                      reinterpret_cast<WPARAM>(pFrameMenu ? pFrameMenu->m_hMenu : nullptr),
                                                      reinterpret_cast<LPARAM>(pWindowMenu ? pWindowMenu->m_hMenu : nullptr)));
    ::DrawMenuBar(m_hWnd);
    // The previous menu is handed back as a wrapper; it has not been destroyed.
    return CMenu::FromHandle(old);
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    CMDIChildWnd* child = MDIGetActive();
    // With no child active the frame stands for itself, so the result is never null.
    return child ? static_cast<CFrameWnd*>(child) : this;
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    CString text = m_strTitle;
    if (CMDIChildWnd* child = MDIGetActive(); bAddToTitle && child)
    {
        CString childText;
        child->GetWindowText(childText);
        // For a frame titled App and a child titled Doc, FWS_PREFIXTITLE gives "Doc - App" and its
        // absence "App - Doc".
        if (!childText.IsEmpty())
            text = (GetStyle() & FWS_PREFIXTITLE) ? childText + " - " + m_strTitle : m_strTitle + " - " + childText;
    }
    setWindowTextIfChanged(text);
}

BOOL CMDIFrameWnd::CanCloseFrame()
{
    // Asks the children in front-to-back order and stops at the first refusal. Windows in the
    // client that are not child frames are passed over.
    for (HWND child = ::GetTopWindow(m_hWndMDIClient); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(FromHandlePermanent(child)); frame && !frame->CanCloseFrame())
            return FALSE;
    return TRUE;
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // The system's MDI keys, such as Ctrl+F4 and Ctrl+F6, are tried before the frame's own
    // accelerators and only while a child is active.
    if (MDIGetActive() && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST &&
        ::TranslateMDISysAccel(m_hWndMDIClient, pMsg))
        return TRUE;
    return CFrameWnd::PreTranslateMessage(pMsg);
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The frame sees a command only when the active child has not handled it, so a child can
    // override a frame command.
    if (CMDIChildWnd* child = MDIGetActive(); child && child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The window menu's child entries and a maximised child's system commands are the client's.
    UINT id = LOWORD(wParam);
    // A zero lParam means a menu or accelerator, not a control. System command numbers start at
    // 0xF000; they arrive here as WM_COMMAND because a maximised child's system menu sits in the
    // frame's menu bar.
    if (!lParam && (id >= AFX_IDM_FIRST_MDICHILD || (id >= 0xF000 && MDIGetActive())))
    {
        DefWindowProc(WM_COMMAND, wParam, lParam);
        return TRUE;
    }
    return CFrameWnd::OnCommand(wParam, lParam);
}

void CMDIFrameWnd::OnMDIWindowCmd(UINT nID)
{
    switch (nID)
    {
    case ID_WINDOW_ARRANGE: MDIIconArrange(); break;
    case ID_WINDOW_CASCADE: MDICascade(); break;
    case ID_WINDOW_TILE_HORZ: MDITile(MDITILE_HORIZONTAL); break;
    case ID_WINDOW_TILE_VERT: MDITile(MDITILE_VERTICAL); break;
    default: break;
    }
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI) { pCmdUI->Enable(MDIGetActive() != nullptr); }

// Child frames ---------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
    ON_MESSAGE(WM_MDIACTIVATE, OnMDIActivateMessage)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CMDIChildWnd::CMDIChildWnd() : m_hMenuShared(nullptr) {}

// Without a parent the application's main window is used, and creation fails if that is no MDI
// frame or has no client yet. The window is created as a child of the client, not of the frame.
BOOL CMDIChildWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext)
{
    if (!pParentWnd)
        pParentWnd = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!pParentWnd || !pParentWnd->m_hWndMDIClient)
        return FALSE;
    m_strTitle = lpszWindowName;
    // CW_USEDEFAULT in left lets the system choose place and size, so the other values are not
    // computed from the rectangle. Otherwise left 10 and right 310 become a width of 300.
    bool useDefault = rect.left == CW_USEDEFAULT;
    if (!CreateEx(WS_EX_MDICHILD, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left,
                  useDefault ? CW_USEDEFAULT : rect.top, useDefault ? CW_USEDEFAULT : rect.right - rect.left,
                  useDefault ? CW_USEDEFAULT : rect.bottom - rect.top, pParentWnd->m_hWndMDIClient, nullptr, pContext))
        return FALSE;
    return TRUE;
}

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCTA& cs)
{
    cs.style |= WS_CHILD;
    return CFrameWnd::PreCreateWindow(cs);
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    // The first parent is the MDI client, the second the frame. The result is null when that
    // window has no permanent CMDIFrameWnd object, so callers check it.
    return dynamic_cast<CMDIFrameWnd*>(FromHandlePermanent(::GetParent(::GetParent(m_hWnd))));
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Under Wine a move or size clips nothing (ChildSizeMove.h).
    if (message == WM_SYSCOMMAND && afxsizemove::takes(m_hWnd, wParam))
    {
        afxsizemove::run(m_hWnd, wParam, lParam);
        return 0;
    }
    return ::DefMDIChildProcA(m_hWnd, message, wParam, lParam);
}

BOOL CMDIChildWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // The client has to remove the child itself, so that its window menu and the activation of the
    // next child stay right.
    MDIDestroy();
    return TRUE;
}

void CMDIChildWnd::MDIActivate()
{
    ::SendMessageA(::GetParent(m_hWnd), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

// With -1 a visible child keeps its present state, so one that is maximised is not restored merely
// by being activated.
void CMDIChildWnd::ActivateFrame(int nCmdShow)
{
    if (!IsWindowVisible())
        ShowWindow(nCmdShow == -1 ? SW_SHOWNORMAL : nCmdShow);
    else if (nCmdShow != -1)
        ShowWindow(nCmdShow);
    MDIActivate();
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // The child's own text is set first, because the frame reads it back to build the combined
    // title.
    if (!m_strTitle.IsEmpty())
        setWindowTextIfChanged(m_strTitle);
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->OnUpdateFrameTitle(bAddToTitle);
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg)
{
    CMDIFrameWnd* frame = GetMDIFrame();
    // Accelerators are sent to the frame's window, whose command routing brings them back to the
    // active child.
    return frame && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable &&
           ::TranslateAcceleratorA(frame->m_hWnd, m_hAccelTable, pMsg);
}

LRESULT CMDIChildWnd::OnMDIActivateMessage(WPARAM wParam, LPARAM lParam)
{
    HWND deactivated = reinterpret_cast<HWND>(wParam);
    HWND activated = reinterpret_cast<HWND>(lParam);
    // The system's own handling runs first, so the client's activation is up to date before menus
    // and titles are changed.
    Default();
    OnMDIActivate(activated == m_hWnd, FromHandle(activated), FromHandle(deactivated));
    return 0;
}

void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd*)
{
    CMDIFrameWnd* frame = GetMDIFrame();
    // The active child's menu, or the frame's own while no child has one of its own.
    HMENU menu = nullptr;
    // When child A gives way to child B, A finds another window being activated and leaves the
    // menu alone; B then sets it. When the last child goes, there is no activated window and the
    // frame's default menu returns.
    if (frame && bActivate)
        menu = m_hMenuShared ? m_hMenuShared : frame->m_hMenuDefault;
    else if (frame && !pActivateWnd)
        menu = frame->m_hMenuDefault;
    // An unchanged menu is not set again, which saves a redraw of the menu bar. The client also
    // gets the new menu's window popup, so the list of children moves there.
    if (menu && ::GetMenu(frame->m_hWnd) != menu)
        frame->MDISetMenu(CMenu::FromHandle(menu), CMenu::FromHandle(frame->GetWindowMenuPopup(menu)));
    if (CView* view = GetActiveView())
        view->OnActivateView(bActivate, view, view);
    if (frame && (bActivate || !pActivateWnd))
        frame->OnUpdateFrameTitle(TRUE);
}

void CMDIChildWnd::OnDestroy()
{
    // The title update is delayed because this child still exists here and would still be counted
    // in the title.
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->DelayUpdateFrameTitle();
    CFrameWnd::OnDestroy();
}
