/*
 * Runs a frame window from creation to deletion: layout around the control bars, view activation,
 * title, docking and status text. OnCreate builds the client view from the creation context and
 * then lays out; InitialUpdateFrame later activates that view and shows the frame. Layout and
 * title work can be put off through bits in m_nIdleFlags, which the idle message handles. The bars
 * are found through m_listControlBars, and m_pViewActive decides who gets focus and the first try
 * at a command. Status texts all pass through WM_SETMESSAGESTRING to pane 0 of the status bar.
 */
#include <afxwin.h>
#include <utility>

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_MESSAGE(WM_MENUSELECT, OnMenuSelect)
    ON_MESSAGE(WM_EXITMENULOOP, OnExitMenuLoop)
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
END_MESSAGE_MAP()

namespace {

// The dock bars in the order they share the frame: top and bottom span its width, left
// and right sit between them.
struct DockSide
{
    DWORD style;
    UINT id;
};
// DockControlBar walks this table too, so a bar that allows several sides goes to the first side
// listed here that has a dock bar.
constexpr DockSide dockSides[] = {
    {CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP},
    {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM},
    {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT},
    {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT},
};

} // namespace

CFrameWnd::CFrameWnd()
    : m_nIdleFlags(0), m_pDockBarClass(RUNTIME_CLASS(CDockBar)), m_pFloatingFrameClass(RUNTIME_CLASS(CMiniDockFrameWnd)),
      m_hAccelTable(nullptr), m_nIDHelp(0), m_hMenuDefault(nullptr), m_bInRecalcLayout(FALSE), m_pViewActive(nullptr)
{
}

CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    HMENU menu = nullptr;
    if (lpszMenuName)
    {
        menu = ::LoadMenuA(AfxFindResourceHandle(lpszMenuName, reinterpret_cast<LPCSTR>(RT_MENU)), lpszMenuName);
        if (!menu)
            return FALSE;
    }
    // Title and menu are stored before CreateEx, because handlers such as OnCreate already run
    // inside that call.
    m_strTitle = lpszWindowName;
    m_hMenuDefault = menu;
    // CW_USEDEFAULT on the left edge stands for all four values. With rectDefault, right minus
    // left would be 0 minus CW_USEDEFAULT, which is no usable width, so the subtraction is
    // skipped.
    bool useDefault = rect.left == CW_USEDEFAULT;
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, useDefault ? CW_USEDEFAULT : rect.top,
                  useDefault ? CW_USEDEFAULT : rect.right - rect.left, useDefault ? CW_USEDEFAULT : rect.bottom - rect.top,
                  pParentWnd->GetSafeHwnd(), menu, pContext))
    {
        if (menu)
            ::DestroyMenu(menu);
        m_hMenuDefault = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA& cs)
{
    // A class is registered only when the caller named none. System colours used as a class brush
    // are passed as the index plus one.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), ::LoadIcon(nullptr, IDI_APPLICATION));
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCTA lpcs)
{
    // An MDI child gets its creation parameter wrapped: lpCreateParams points to an
    // MDICREATESTRUCT and the context sits in its lParam. Reading it directly would treat that
    // structure as a context.
    auto* context = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    if (lpcs->dwExStyle & WS_EX_MDICHILD)
        context = lpcs->lpCreateParams
                      ? reinterpret_cast<CCreateContext*>(static_cast<MDICREATESTRUCTA*>(lpcs->lpCreateParams)->lParam)
                      : nullptr;
    if (Default() == -1)
        return -1;
    if (!OnCreateClient(lpcs, context))
        return -1;
    // Layout comes last, when the pane made by OnCreateClient exists and can be given its place.
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCTA, CCreateContext* pContext)
{
    // A frame without a context or view class is still valid; it succeeds with an empty client
    // area.
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) { return AfxCreateView(pContext, this, nID); }

void CFrameWnd::OnDestroy()
{
    // WM_DESTROY reaches the parent before its children go, so the pointer is dropped while the
    // view still exists and nothing later reaches a dead view through it.
    m_pViewActive = nullptr;
    Default();
}

BOOL CFrameWnd::CanCloseFrame() { return TRUE; }

void CFrameWnd::OnClose()
{
    if (!CanCloseFrame())
        return;
    // The main window's destruction ends the application's loop.
    DestroyWindow();
}

void CFrameWnd::OnSize(UINT nType, int, int)
{
    Default();
    // A minimized frame has no useful client area to share out. Restoring it sends another
    // WM_SIZE, which does the layout.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd*)
{
    // The frame passes the focus on, so that keys go to the view after the frame is activated.
    if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
    else
        Default();
}

BOOL CFrameWnd::OnEraseBkgnd(CDC*)
{
    // TRUE tells Windows that the background is done, which avoids a flash of the class brush
    // before the view paints.
    if (m_pViewActive)
        return TRUE;  // the view covers the client
    return static_cast<BOOL>(Default());
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // RecalcLayout clears the layout bits itself, so only the title bit is cleared in this
    // handler. Any number of delayed requests since the last idle end in one layout.
    if (m_nIdleFlags & idleLayout)
        RecalcLayout((m_nIdleFlags & idleNotify) != 0);
    if (m_nIdleFlags & idleTitle)
    {
        m_nIdleFlags &= ~idleTitle;
        OnUpdateFrameTitle(TRUE);
    }
    return 0;
}

// Title, activation, layout ---------------------------------------------------------------------

void CFrameWnd::setWindowTextIfChanged(LPCSTR text)
{
    // Setting a caption repaints it, so an equal text is not set again.
    CString current;
    GetWindowText(current);
    if (current != text)
        SetWindowText(text);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL)
{
    if ((GetStyle() & FWS_ADDTOTITLE) && !m_strTitle.IsEmpty())
        setWindowTextIfChanged(m_strTitle);
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    // -1 asks the frame to choose. The main window uses the application's start-up show command
    // once and exchanges it for -1, so a second call goes by the window's state: hidden gives
    // SW_SHOWNORMAL, iconic SW_RESTORE, otherwise SW_SHOW.
    if (nCmdShow == -1)
    {
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd == this && app->m_nCmdShow != -1)
            nCmdShow = std::exchange(app->m_nCmdShow, -1);
        else if (!IsWindowVisible())
            nCmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            nCmdShow = SW_RESTORE;
        else
            nCmdShow = SW_SHOW;
    }
    ShowWindow(nCmdShow);
    // A frame that was just hidden or minimized must not be brought to the front.
    if (nCmdShow != SW_HIDE && nCmdShow != SW_MINIMIZE && nCmdShow != SW_SHOWMINNOACTIVE)
        BringWindowToTop();
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL bMakeVisible)
{
    // Stays null when a view is already active, so the activation call further down concerns only
    // a view picked here.
    CView* view = nullptr;
    if (!GetActiveView())
    {
        view = dynamic_cast<CView*>(FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST)));
        // Picked without notice: the view is told of its activation only after WM_INITIALUPDATE
        // has reached it and the frame is shown.
        if (view)
            SetActiveView(view, FALSE);
    }
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    if (bMakeVisible)
    {
        ActivateFrame();
        if (view)
            view->OnActivateView(TRUE, view, view);
    }
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::RecalcLayout(BOOL)
{
    // Moving the bars can lead back here through size messages; the flag stops that recursion.
    if (m_bInRecalcLayout)
        return;
    m_bInRecalcLayout = TRUE;
    // Cleared before the bars move, so that a DelayRecalcLayout made during the layout survives
    // until the next idle.
    m_nIdleFlags &= ~(idleLayout | idleNotify);
    // The range 0 to 0xFFFF takes in every child ID. The bars take their share first and the pane
    // AFX_IDW_PANE_FIRST gets what remains, adjusted by m_rectBorder.
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder);
    m_bInRecalcLayout = FALSE;
}

void CFrameWnd::DelayRecalcLayout(BOOL bNotify) { m_nIdleFlags |= idleLayout | (bNotify ? idleNotify : 0); }

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* old = m_pViewActive;
    if (pViewNew == old)
        return;
    // While the old view is told, the frame has no active view, so code called from there does not
    // see the outgoing one as active. The new view is stored before it is told, so it finds itself
    // active.
    m_pViewActive = nullptr;
    if (bNotify && old)
        old->OnActivateView(FALSE, pViewNew, old);
    m_pViewActive = pViewNew;
    if (bNotify && pViewNew)
        pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CFrameWnd* CFrameWnd::GetActiveFrame() { return this; }

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

// Commands and keys ---------------------------------------------------------------------------

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Commands go to the active view, then the frame, then the application; the first to handle
    // one ends the search.
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    return pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable &&
           ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg);
}

// Control bars -----------------------------------------------------------------------------------

void CFrameWnd::AddControlBar(CControlBar* pBar)
{
    // A bar is listed at most once, so the single RemoveAt in RemoveControlBar is enough.
    if (!m_listControlBars.Find(pBar))
        m_listControlBars.AddTail(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar)
{
    if (POSITION pos = m_listControlBars.Find(pBar))
        m_listControlBars.RemoveAt(pos);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID)
{
    // Zero is also what GetDlgCtrlID returns on failure, so it is never searched for.
    if (nID == 0)
        return nullptr;
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;)
    {
        auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        if (bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == nID)
            return bar;
    }
    return nullptr;
}

CDockBar* CFrameWnd::GetDockBar(UINT nDockBarID)
{
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;)
    {
        auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        auto* dock = bar->IsDockBar() ? static_cast<CDockBar*>(bar) : nullptr;
        // The dock bar inside a floating mini frame is passed over, because it is not a side of
        // this frame.
        if (dock && !dock->m_bFloating && dock->m_hWnd && static_cast<UINT>(dock->GetDlgCtrlID()) == nDockBarID)
            return dock;
    }
    return nullptr;
}

void CFrameWnd::EnableDocking(DWORD dwDockStyle)
{
    for (const DockSide& side : dockSides)
    {
        // Sides that already have a dock bar are skipped, so a later call with more styles adds
        // only the missing ones.
        if (!(dwDockStyle & side.style) || GetDockBar(side.id))
            continue;
        auto* dock = dynamic_cast<CDockBar*>(m_pDockBarClass->CreateObject());
        if (!dock)
            continue;
        dock->m_bAutoDelete = TRUE;
        if (!dock->Create(this, WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CHILD | WS_VISIBLE | side.style, side.id))
            delete dock;
    }
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect)
{
    CDockBar* dock = nDockBarID ? GetDockBar(nDockBarID) : nullptr;
    // Reached without a dock bar when the ID is 0 or not found. The first allowed side then wins:
    // a bar allowing left and top goes to the top if that dock bar exists.
    for (const DockSide& side : dockSides)
        if (!dock && (pBar->m_dwDockStyle & side.style))
            dock = GetDockBar(side.id);
    DockControlBar(pBar, dock, lpRect);
}

void CFrameWnd::DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect)
{
    // With no dock bar to go to, the bar stays where it is.
    if (!pDockBar)
        return;
    pBar->m_pDockSite = this;
    pDockBar->DockControlBar(pBar, lpRect);
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle)
{
    CFrameWnd* current = pBar->GetDockingFrame();
    // A bar that already floats keeps its mini frame and is only moved; otherwise a new mini frame
    // is made for it.
    auto* mini = pBar->IsFloating() ? dynamic_cast<CMiniDockFrameWnd*>(current) : nullptr;
    if (!mini)
    {
        mini = dynamic_cast<CMiniDockFrameWnd*>(m_pFloatingFrameClass->CreateObject());
        if (!mini || !mini->Create(this, dwStyle))
            return;
        pBar->m_pDockSite = this;
        mini->m_wndDockBar.DockControlBar(pBar);
    }
    mini->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    mini->RecalcLayout(TRUE);
    if (pBar->IsVisible())
        mini->ShowWindow(SW_SHOWNA);
    // The bar may have left one of this frame's sides, whose space must be shared out again.
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay)
{
    CFrameWnd* frame = pBar->GetDockingFrame();
    if (bDelay)
    {
        // The wish is only noted on the bar and the layout left for idle, so several bars can
        // change at the cost of one layout.
        pBar->DelayShow(bShow);
        if (frame)
            frame->DelayRecalcLayout();
        return;
    }
    // An earlier delayed request is dropped, or it would undo this immediate one later.
    pBar->m_nStateFlags &= ~(CControlBar::delayHide | CControlBar::delayShow);
    pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                       SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    if (pBar->IsFloating() && frame)
    {
        auto* mini = static_cast<CMiniDockFrameWnd*>(frame);
        // The mini frame is shown only while it holds a visible bar, so hiding its last one leaves
        // no empty window behind.
        mini->ShowWindow(mini->m_wndDockBar.GetDockedVisibleCount() ? SW_SHOWNA : SW_HIDE);
        mini->RecalcLayout();
    }
    else if (frame)
        frame->RecalcLayout();
}

// The object ends with its window. Frames must therefore be allocated with new, and pointers to
// them are invalid after the window is destroyed.
void CFrameWnd::PostNcDestroy() { delete this; }

// Status texts --------------------------------------------------------------------------------

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const
{
    CString text;
    if (text.LoadString(nID))
    {
        // A resource string can hold a prompt and a tip split by a newline. Only the prompt is
        // wanted: "Open a file\nOpen" gives "Open a file".
        const int end = text.Find('\n');
        rMessage = end >= 0 ? text.Left(end) : text;
        return;
    }
    rMessage = nID == AFX_IDS_IDLEMESSAGE ? "Ready" : "";
}

LRESULT CFrameWnd::OnMenuSelect(WPARAM wParam, LPARAM lParam)
{
    const UINT item = LOWORD(wParam);
    const UINT flags = HIWORD(wParam);
    UINT shown = AFX_IDS_IDLEMESSAGE;
    if (flags == 0xFFFF && lParam == 0)
        shown = AFX_IDS_IDLEMESSAGE;  // the menu closed
    else if (item == 0 || (flags & (MF_SEPARATOR | MF_POPUP)))
        shown = 0;
    else
        shown = item;
    // Separators, popups and item 0 send 0, and with no text in lParam that empties the pane.
    SendMessage(WM_SETMESSAGESTRING, shown);
    return Default();
}

LRESULT CFrameWnd::OnExitMenuLoop(WPARAM, LPARAM)
{
    SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    return Default();
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    auto* statusBar = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR));
    if (!statusBar || !statusBar->m_hWnd)
        return 0;
    CString text;
    // An ID in wParam takes precedence over a text pointer in lParam. When both are 0, the text
    // stays empty and clears the pane.
    if (wParam != 0)
        GetMessageString(static_cast<UINT>(wParam), text);
    else if (lParam != 0)
        text = reinterpret_cast<LPCSTR>(lParam);
    statusBar->SetPaneText(0, text);
    // Painted at once, so the text shows even if the caller goes on working without returning to
    // the message loop.
    statusBar->UpdateWindow();
    return 0;
}
