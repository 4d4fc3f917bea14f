/*
 * Runs a thread's message loop and holds its per-thread state. Run alternates between idle work
 * and pumpMessage, which CWnd::RunModalLoop also uses: it fetches a message, offers it to
 * PreTranslateMessage before normal dispatch, and rethrows an exception that a window procedure
 * had to hold back. Idle work first refreshes the command user interface, then drops the temporary
 * wrapper objects.
 */
#include "ThreadState.h"
#include "MessagePump.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

namespace mfc_internal {

ThreadState& threadState()
{
    // Made on a thread's first call and destroyed when that thread ends, so no locking is needed.
    thread_local ThreadState state;
    return state;
}

void deleteTempObjects()
{
    // Pointers obtained earlier from CWnd::FromHandle for windows without a permanent object are
    // invalid after this call.
    ThreadState& state = threadState();
    // Moved out first: a destructor may look at the maps.
    auto windows = std::move(state.tempWindows);
    // The wrappers merely borrow their handles. Clearing them first keeps the destructors, which
    // run when the local maps go, away from the real objects.
    for (auto& [hWnd, wnd] : windows)
        wnd->m_hWnd = nullptr;
    auto gdiObjects = std::move(state.tempGdiObjects);
    for (auto& [handle, object] : gdiObjects)
        object->m_hObject = nullptr;
    auto dcs = std::move(state.tempDCs);
    for (auto& [hdc, dc] : dcs)
        dc->m_hDC = dc->m_hAttribDC = nullptr;
    auto menus = std::move(state.tempMenus);
    for (auto& [hMenu, menu] : menus)
        menu->m_hMenu = nullptr;
}

void keepPendingException()
{
    auto& pending = threadState().pendingException;
    // The first exception wins. Call this inside a catch block, since std::current_exception is
    // null elsewhere.
    if (!pending)
        pending = std::current_exception();
}

BOOL pumpMessage(MSG& msg, CWinThread* pThread)
{
    // Zero means WM_QUIT; msg then holds the exit code in wParam, which RunModalLoop posts again.
    if (!GetMessageA(&msg, nullptr, 0, 0))
        return FALSE;
    // A timer with a callback in lParam may have no window either, but DispatchMessageA has to
    // call it, so it goes on.
    if (!msg.hwnd && !(msg.message == WM_TIMER && msg.lParam))
    {
        if (pThread)
            pThread->DispatchThreadMessage(&msg);
        return TRUE;  // no window: nobody else could take it
    }
    BOOL taken = pThread ? pThread->PreTranslateMessage(&msg) : CWnd::WalkPreTranslateTree(nullptr, &msg);
    if (!taken)
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // The dispatch has returned, so the exception no longer has to cross the system's frames.
    AfxRethrowPendingException();
    return TRUE;
}

} // namespace mfc_internal

void AFXAPI AfxRethrowPendingException()
{
    auto& pending = mfc_internal::threadState().pendingException;
    // Cleared before the throw, so one exception is raised once.
    if (pending)
        std::rethrow_exception(std::exchange(pending, nullptr));
}

CWinThread* AFXAPI AfxGetThread()
{
    CWinApp* app = AfxGetApp();
    return app && app->m_nThreadID == GetCurrentThreadId() ? app : nullptr;
}

CWinThread::CWinThread()
    : m_pMainWnd(nullptr), m_pActiveWnd(nullptr), m_bAutoDelete(TRUE), m_hThread(nullptr), m_nThreadID(0),
      m_msgCur{}, m_ptCursorLast(-1, -1), m_nMsgLast(0)
{
}

CWinThread::~CWinThread() = default;

BOOL CWinThread::InitInstance() { return FALSE; }
int CWinThread::ExitInstance() { return 0; }

// m_pActiveWnd takes precedence while set, so idle updates and message pre-translation follow it.
CWnd* CWinThread::GetMainWnd() { return m_pActiveWnd ? m_pActiveWnd : m_pMainWnd; }

int CWinThread::Run()
{
    BOOL idle = TRUE;
    LONG idleCount = 0;
    for (;;)
    {
        // Peeks without removing, so PumpMessage still gets the message. On an empty queue
        // OnIdle(0) asks for another round, OnIdle(1) ends idling, and the pump then blocks.
        while (idle && !PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE))
        {
            CWnd* mainWnd = GetMainWnd();
            if (!mainWnd || !mainWnd->m_hWnd || !OnIdle(idleCount++))
                idle = FALSE;
        }
        do
        {
            if (!PumpMessage())
                return ExitInstance();
            // m_msgCur still holds the message just handled.
            if (IsIdleMessage(&m_msgCur))
            {
                idle = TRUE;
                idleCount = 0;
            }
        } while (PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PumpMessage() { return mfc_internal::pumpMessage(m_msgCur, this); }

BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount <= 0)
    {
        CWnd* mainWnd = GetMainWnd();
        if (mainWnd && mainWnd->m_hWnd && mainWnd->IsWindowVisible())
        {
            mainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
            // Reaches all levels of child windows, but just those with a permanent object.
            mainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
        return TRUE;
    }
    // Comes a round after the updates, whose handlers may have created wrappers.
    if (lCount == 1)
        mfc_internal::deleteTempObjects();
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE)
    {
        // A mouse move to where the cursor already was starts no new idle round.
        CPoint point(pMsg->pt);
        if (m_ptCursorLast == point && pMsg->message == m_nMsgLast)
            return FALSE;
        m_ptCursorLast = point;
        m_nMsgLast = pMsg->message;
        return TRUE;
    }
    // Left out because these arrive without user action; a blinking caret would otherwise start an
    // idle round each time.
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118 /* WM_SYSTIMER: caret blink */ &&
           pMsg->message != WM_NULL;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    // The message climbs from its own window up to the main window, and the first object that
    // returns TRUE stops it.
    CWnd* mainWnd = GetMainWnd();
    HWND stop = mainWnd ? mainWnd->m_hWnd : nullptr;
    if (CWnd::WalkPreTranslateTree(stop, pMsg))
        return TRUE;
    // A window outside the main window's tree (a popup of its own) still offers it to the main window.
    if (stop && pMsg->hwnd != stop && !IsChild(stop, pMsg->hwnd))
        return mainWnd->PreTranslateMessage(pMsg);
    return FALSE;
}

BOOL CWinThread::DispatchThreadMessage(MSG* pMsg)
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        if (const AFX_MSGMAP_ENTRY* entry = AfxFindMessageEntry(map->lpEntries, pMsg->message, 0, 0))
        {
            // This signature is the one that can be called here; with another the search moves on
            // to the base class's map.
            if (entry->nSig != AfxSig_vwl)
                continue;
            typedef void (CCmdTarget::*Handler)(WPARAM, LPARAM);
            (this->*reinterpret_cast<Handler>(entry->pfn))(pMsg->wParam, pMsg->lParam);
            return TRUE;
        }
    return FALSE;  // unknown thread message: ignored
}
