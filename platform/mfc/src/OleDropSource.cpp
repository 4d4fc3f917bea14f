/*
 * Runs the source side of a drag. A message loop first decides whether a button press turns into a
 * drag, and the nested IDropSource then tells the system whether to go on, drop or cancel. Both
 * stages share the drop button, the cancel button and the started flag, which must be set before
 * the system's drag loop runs, by OnBeginDrag or by the code that starts the drag. Exceptions from
 * the two IDropSource handlers are stopped before they reach COM.
 */
#include <afx/OleDragDrop.h>

IMPLEMENT_DYNAMIC(COleDropSource, CCmdTarget)

BEGIN_INTERFACE_MAP(COleDropSource, CCmdTarget)
    INTERFACE_PART(COleDropSource, IID_IDropSource, DropSource)
END_INTERFACE_MAP()

COleDropSource::COleDropSource() : m_bDragStarted(FALSE), m_dwButtonCancel(0), m_dwButtonDrop(0) {}

COleDropSource::~COleDropSource() = default;

SCODE COleDropSource::QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState)
{
    // Cancel is tested first, so Escape or the other button wins even if the drop button has been
    // released by the same moment.
    if (bEscapePressed || (dwKeyState & m_dwButtonCancel) != 0)
    {
        m_bDragStarted = FALSE;
        return DRAGDROP_S_CANCEL;
    }
    if ((dwKeyState & m_dwButtonDrop) == 0)
        return m_bDragStarted ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
    return S_OK;
}

SCODE COleDropSource::GiveFeedback(DROPEFFECT) { return DRAGDROP_S_USEDEFAULTCURSORS; }

BOOL COleDropSource::OnBeginDrag(CWnd* pWnd)
{
    m_bDragStarted = FALSE;
    // The button held now drops; the other one cancels.
    if (GetKeyState(VK_RBUTTON) < 0 && GetKeyState(VK_LBUTTON) >= 0)
    {
        m_dwButtonDrop = MK_RBUTTON;
        m_dwButtonCancel = MK_LBUTTON;
    }
    else
    {
        m_dwButtonDrop = MK_LBUTTON;
        m_dwButtonCancel = MK_RBUTTON;
    }
    HWND window = pWnd->GetSafeHwnd();
    if (window)
        ::SetCapture(window);
    for (;;)
    {
        if (window && ::GetCapture() != window)
            break;  // someone took the mouse
        MSG msg;
        // Mouse and key messages are removed without being dispatched, so the window sees neither
        // the moves nor the button release that ends the wait.
        if (PeekMessageA(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE) ||
            PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
        {
            bool buttonChange = msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP ||
                                msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN;
            if (buttonChange || (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE))
                break;
            // msg.pt is in screen coordinates, so the start rectangle must be too. Leaving it is
            // the only way out of the loop that reports a started drag.
            if (!m_rectStartDrag.PtInRect(msg.pt))
            {
                m_bDragStarted = TRUE;
                break;
            }
            continue;
        }
        // Sleeps until input arrives, but no longer than 100 ms, so that a capture lost without
        // any input is still noticed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_MOUSE | QS_KEY);
    }
    // If another window has taken the capture in the meantime, it must keep it.
    if (window && ::GetCapture() == window)
        ::ReleaseCapture();
    return m_bDragStarted;
}

STDMETHODIMP_(ULONG) COleDropSource::XDropSource::AddRef()
{
    METHOD_PROLOGUE(COleDropSource, DropSource)
    return pThis->ExternalAddRef();
}

STDMETHODIMP_(ULONG) COleDropSource::XDropSource::Release()
{
    METHOD_PROLOGUE(COleDropSource, DropSource)
    return pThis->ExternalRelease();
}

STDMETHODIMP COleDropSource::XDropSource::QueryInterface(REFIID iid, LPVOID* ppvObj)
{
    METHOD_PROLOGUE(COleDropSource, DropSource)
    return static_cast<HRESULT>(pThis->ExternalQueryInterface(&iid, ppvObj));
}

STDMETHODIMP COleDropSource::XDropSource::QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState)
{
    METHOD_PROLOGUE(COleDropSource, DropSource)
    try
    {
        return pThis->QueryContinueDrag(fEscapePressed, grfKeyState);
    }
    catch (...)
    {
        return DRAGDROP_S_CANCEL;
    }
}

STDMETHODIMP COleDropSource::XDropSource::GiveFeedback(DWORD dwEffect)
{
    METHOD_PROLOGUE(COleDropSource, DropSource)
    try
    {
        return pThis->GiveFeedback(dwEffect);
    }
    catch (...)
    {
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }
}
