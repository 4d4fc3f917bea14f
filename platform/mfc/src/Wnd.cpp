/*
 * Ties window handles to CWnd objects and routes messages to them. A creation hook or
 * SubclassWindow attaches the object and installs AfxWndProc, which finds the object by handle and
 * calls WindowProc. OnWndMsg searches the message maps, dispatchWindowMessage unpacks the
 * parameters, and what stays unhandled goes to the previous window procedure. Control
 * notifications are offered to the child's own object before the parent's handlers. The thread's
 * lastSentMsg carries the current message to Default and ReflectLastMsg, so both depend on being
 * called while it is handled.
 */
#include "MessagePump.h"
#include "Registry.h"
#include "ThreadState.h"
#include "WndMap.h"
#include <afx/EnterIdle.h>
#include <functional>
#include <mutex>
#include <set>
#include <string>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
// These wrap the special z-order values for SetWindowPos. The constructor enters nothing in the
// handle map, so their destructors destroy no window.
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

namespace {

void registerDefaultClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSA wc{};
        // CS_GLOBALCLASS lets other modules use the class; CreateEx passes the application's
        // instance, not the one registered here.
        wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
        // A placeholder: creationHook swaps in AfxWndProc and keeps this one as the previous
        // procedure.
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = mfc_internal::layerModule();
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = AFX_WND_CLASS_NAME;
        RegisterClassA(&wc);
    });
}

// The user-interface item of a child control: enabling, checking and text act on the control.
class ControlCmdUI : public CCmdUI
{
public:
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        HWND control = m_pOther->m_hWnd;
        // The focus moves on before the control is disabled, because a disabled window that kept
        // it would leave the keyboard without a receiver.
        if (!bOn && GetFocus() == control)
            SendMessageA(GetParent(control), WM_NEXTDLGCTL, 0, FALSE);
        EnableWindow(control, bOn);
    }
    void SetCheck(int nCheck) override
    {
        // The button check message is sent only to controls that report themselves as buttons, as
        // its number can mean something else to others.
        if (SendMessageA(m_pOther->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)
            SendMessageA(m_pOther->m_hWnd, BM_SETCHECK, nCheck, 0);
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    void SetText(LPCSTR lpszText) override { SetWindowTextA(m_pOther->m_hWnd, lpszText); }
};

} // namespace

namespace mfc_internal {

namespace {

// While a window of ours is being made, its first message must already find its object.
LRESULT CALLBACK creationHook(int code, WPARAM wParam, LPARAM lParam)
{
    auto& state = threadState();
    // The hook sees each window this thread creates. pWndInit is emptied on the first, so children
    // created while that window is being made are not attached to the same object.
    if (code == HCBT_CREATEWND && state.pWndInit)
    {
        CWnd* wnd = std::exchange(state.pWndInit, nullptr);
        HWND hWnd = reinterpret_cast<HWND>(wParam);
        // Attached before the procedure is replaced, since AfxWndProc looks the object up by
        // handle and would otherwise pass the first messages to the system.
        if (wnd->Attach(hWnd))
        {
            wnd->PreSubclassWindow();
            auto previous = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
            // Storing AfxWndProc as its own predecessor would make DefWindowProc call back into it
            // without end.
            if (previous != &AfxWndProc)
                *wnd->GetSuperWndProcAddr() = previous;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

HWND createAttached(CWnd* wnd, const std::function<HWND()>& create)
{
    auto& state = threadState();
    // The outer value is saved because a window can be created while another is being created.
    CWnd* outer = std::exchange(state.pWndInit, wnd);
    // Limited to the current thread, so windows made by other threads are not seen.
    HHOOK hook = SetWindowsHookExA(WH_CBT, creationHook, nullptr, GetCurrentThreadId());
    HWND hWnd = create();
    if (hook)
        UnhookWindowsHookEx(hook);
    // Also forgets wnd when creation failed before the hook was reached.
    state.pWndInit = outer;
    return hWnd;
}

} // namespace mfc_internal

// Window procedure ---------------------------------------------------------------------------

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = mfc_internal::findPermanent(hWnd);
    if (!wnd)
        return DefWindowProcA(hWnd, nMsg, wParam, lParam);
    auto& state = mfc_internal::threadState();
    // Handlers send further messages that pass through here, so the outer message is put back at
    // the end; otherwise Default would replay the wrong one.
    MSG previous = state.lastSentMsg;
    state.lastSentMsg = MSG{hWnd, nMsg, wParam, lParam, 0, {}};
    LRESULT result = 0;
    try
    {
        result = wnd->WindowProc(nMsg, wParam, lParam);
    }
    catch (...)
    {
        // Unwinding through the system's frames is unsafe: kept until the call returns to us.
        mfc_internal::keepPendingException();
    }
    // The map is asked again and only the pointer compared, because PostNcDestroy may already have
    // deleted the object.
    if (nMsg == WM_NCDESTROY && mfc_internal::findPermanent(hWnd) == wnd)
    {
        // A WindowProc that kept WM_NCDESTROY from OnNcDestroy: the object still lets go.
        wnd->Detach();
        wnd->PostNcDestroy();
    }
    state.lastSentMsg = previous;
    return result;
}

// Creation and the handle map ------------------------------------------------------------------

CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr), m_hWndOwner(nullptr), m_nFlags(0), m_nModalResult(0) {}

// Wraps a handle without entering it in the map, so such an object neither receives the window's
// messages nor destroys the window.
CWnd::CWnd(HWND hWnd) : m_hWnd(hWnd), m_pfnSuper(nullptr), m_hWndOwner(nullptr), m_nFlags(0), m_nModalResult(0) {}

CWnd::~CWnd()
{
    // By now the derived parts are gone, so messages during this call reach CWnd's versions of the
    // virtual methods. A derived class that needs its own overrides to run must destroy the window
    // in its own destructor.
    if (m_hWnd && mfc_internal::findPermanent(m_hWnd) == this)
        ::DestroyWindow(m_hWnd);  // the object goes: its window with it
    if (m_hWnd && mfc_internal::findPermanent(m_hWnd) == this)
        Detach();  // a window of another thread
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd) { return hWnd ? mfc_internal::findPermanent(hWnd) : nullptr; }

CWnd* PASCAL CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    if (CWnd* wnd = mfc_internal::findPermanent(hWnd))
        return wnd;
    // Each thread keeps one wrapper per foreign handle. The pointer lasts until deleteTempObjects
    // runs, usually in the next idle time, so it must not be stored.
    auto& temps = mfc_internal::threadState().tempWindows;
    auto& slot = temps[hWnd];
    if (!slot)
        slot.reset(new CWnd(hWnd));
    return slot.get();
}

void PASCAL CWnd::DeleteTempMap() { mfc_internal::deleteTempObjects(); }

void CWnd::attachPermanent(HWND hWnd)
{
    m_hWnd = hWnd;
    mfc_internal::addPermanent(hWnd, this);
}

BOOL CWnd::Attach(HWND hWndNew)
{
    // Keeps the relation one to one: an object holds one window, and a window has one permanent
    // object.
    if (!hWndNew || m_hWnd || mfc_internal::findPermanent(hWndNew))
        return FALSE;
    attachPermanent(hWndNew);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    // Only the object's own entry is removed, so detaching a temporary wrapper leaves the window's
    // permanent object in place. The window itself lives on.
    if (hWnd && mfc_internal::findPermanent(hWnd) == this)
        mfc_internal::removePermanent(hWnd);
    m_hWnd = nullptr;
    return hWnd;
}

// Given out by address because callers both read the previous procedure and set it.
WNDPROC* CWnd::GetSuperWndProcAddr() { return &m_pfnSuper; }

void CWnd::PreSubclassWindow() {}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd))
        return FALSE;
    // Runs with m_hWnd already set but AfxWndProc not yet installed, so messages sent from an
    // override still go to the old procedure.
    PreSubclassWindow();
    auto previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    if (previous != &AfxWndProc)
        *GetSuperWndProcAddr() = previous;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    // A missing control gives null, and the method then returns FALSE.
    HWND control = ::GetDlgItem(pParent->GetSafeHwnd(), static_cast<int>(nID));
    return control && SubclassWindow(control);
}

HWND CWnd::UnsubclassWindow()
{
    WNDPROC* super = GetSuperWndProcAddr();
    // Must come before Detach, which clears m_hWnd.
    if (*super)
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(*super));
    *super = nullptr;
    return Detach();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTA& cs)
{
    // A null class name selects the default class, registered on first demand. An override may
    // change cs freely, and returning FALSE cancels the creation.
    if (!cs.lpszClass)
    {
        registerDefaultClass();
        cs.lpszClass = AFX_WND_CLASS_NAME;
    }
    return TRUE;
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext)
{
    // WS_CHILD is forced, and the rectangle's edges become a size: left 10 and right 110 give a
    // width of 100. For a child window the menu parameter carries the control id.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd->GetSafeHwnd(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)),
                    pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd)
        return FALSE;  // one window per object
    CREATESTRUCTA cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    // The override sees the values before the window exists, and its changes are what
    // CreateWindowExA gets.
    if (!PreCreateWindow(cs))
    {
        // No window will come to trigger this call, so it is made here for objects that delete
        // themselves in it. No member may be touched afterwards.
        PostNcDestroy();
        return FALSE;
    }
    HWND hWnd = mfc_internal::createAttached(this, [&cs] {
        return CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                               cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    });
    return hWnd != nullptr;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // During this call the object is detached and PostNcDestroy runs, which may delete the object,
    // so nothing of it is used afterwards.
    return ::DestroyWindow(m_hWnd);
}

// The last call an object gets for its window; m_hWnd is already null when AfxWndProc makes it.
void CWnd::PostNcDestroy() {}

// Dispatch -----------------------------------------------------------------------------------

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // FALSE means no handler took the message, and then the default procedure supplies the result.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Set for windows that had another procedure before, such as the system controls; without one
    // the system's default applies.
    WNDPROC super = *GetSuperWndProcAddr();
    if (super)
        return CallWindowProcA(super, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Replays the message as it was received, so a handler that changed its own copies of the
    // parameters does not affect it.
    const MSG& msg = mfc_internal::threadState().lastSentMsg;
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = ::SendMessageA(m_hWnd, message, wParam, lParam);
    // An exception raised by the receiver on this thread surfaces here, in the caller, instead of
    // waiting for the message pump.
    AfxRethrowPendingException();
    return result;
}

namespace {

HWND reflectionTarget(HWND self, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Finds the child a message is about. Null means the message is not reflected and the parent
    // handles it directly.
    switch (message)
    {
    case WM_DRAWITEM:
    {
        auto* item = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        // For menu items hwndItem is a menu handle, not a window, so they are not reflected.
        return item->CtlType == ODT_MENU ? nullptr : item->hwndItem;
    }
    case WM_MEASUREITEM:
    {
        // This structure has no window handle, so the control is found by its id among the
        // children of self.
        auto* item = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
        return item->CtlType == ODT_MENU ? nullptr : ::GetDlgItem(self, static_cast<int>(item->CtlID));
    }
    case WM_COMPAREITEM: return reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam)->hwndItem;
    case WM_DELETEITEM: return reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)->hwndItem;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    // All seven pass the control's window in lParam.
    case WM_CTLCOLORSTATIC: return reinterpret_cast<HWND>(lParam);
    default: (void)wParam; return nullptr;
    }
}

// Relies on the seven messages having consecutive numbers, from the message box to the static one.
bool isCtlColor(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

} // namespace

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT result = 0;
    BOOL handled = FALSE;
    // Commands and notifications have routes of their own. Other messages go first to the child
    // they concern and then to this window's message maps.
    if (message == WM_COMMAND)
        handled = OnCommand(wParam, lParam);
    else if (message == WM_NOTIFY)
        handled = reinterpret_cast<NMHDR*>(lParam) && OnNotify(wParam, lParam, &result);
    else if (HWND child = reflectionTarget(m_hWnd, message, wParam, lParam); child && ReflectLastMsg(child, &result))
        handled = TRUE;
    else if (message != WM_NULL)
    {
        // The seven colour messages share the WM_CTLCOLOR entry; dispatchWindowMessage works out
        // the kind again from the real message.
        UINT lookup = isCtlColor(message) ? WM_CTLCOLOR : message;
        // Goes from the derived class's map to its bases, so an override wins. An entry with a
        // signature that cannot be dispatched is skipped and the search resumes behind it.
        for (const AFX_MSGMAP* map = GetMessageMap(); map && !handled;
             map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
            for (const AFX_MSGMAP_ENTRY* entry = AfxFindMessageEntry(map->lpEntries, lookup, 0, 0); entry && !handled;
                 entry = AfxFindMessageEntry(entry + 1, lookup, 0, 0))
                handled = dispatchWindowMessage(*entry, message, wParam, lParam, result);
    }
    // A handled command reports zero to its sender.
    if (handled && message == WM_COMMAND)
        result = 0;
    // Written only when handled; otherwise the caller's value stays as it was.
    if (handled && pResult)
        *pResult = result;
    return handled;
}

BOOL CWnd::dispatchWindowMessage(const AFX_MSGMAP_ENTRY& entry, UINT message, WPARAM wParam, LPARAM lParam,
                                 LRESULT& result)
{
    auto pfn = entry.pfn;
    // Gives the stored generic pointer back its real type. nSig must match the handler's
    // declaration, because a call through a wrong member pointer type is undefined.
    auto as = [pfn](auto type) { return reinterpret_cast<decltype(type)>(pfn); };
    // The halves are signed, as coordinates can be negative left of or above the origin: 0xFFF6 is
    // -10, not 65526.
    CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    // Handlers may receive a temporary wrapper through this and must not keep the pointer.
    auto wnd = [](WPARAM handle) { return FromHandle(reinterpret_cast<HWND>(handle)); };
    switch (entry.nSig)
    {
    case AfxSig_lwl:
        result = (this->*as(static_cast<LRESULT (CWnd::*)(WPARAM, LPARAM)>(nullptr)))(wParam, lParam);
        return TRUE;
    case AfxSig_vv: (this->*as(static_cast<void (CWnd::*)()>(nullptr)))(); return TRUE;
    // The result goes back to the system; for WM_CREATE a -1 makes the creation fail.
    case AfxSig_is:
        result = (this->*as(static_cast<int (CWnd::*)(LPCREATESTRUCTA)>(nullptr)))(
            reinterpret_cast<LPCREATESTRUCTA>(lParam));
        return TRUE;
    case AfxSig_vwii:
        (this->*as(static_cast<void (CWnd::*)(UINT, int, int)>(nullptr)))(
            static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return TRUE;
    case AfxSig_vii:
        (this->*as(static_cast<void (CWnd::*)(int, int)>(nullptr)))(point.x, point.y);
        return TRUE;
    case AfxSig_bD:
        result = (this->*as(static_cast<BOOL (CWnd::*)(CDC*)>(nullptr)))(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        return TRUE;
    case AfxSig_bWww:
        result = (this->*as(static_cast<BOOL (CWnd::*)(CWnd*, UINT, UINT)>(nullptr)))(wnd(wParam), LOWORD(lParam),
                                                                                       HIWORD(lParam));
        return TRUE;
    case AfxSig_iWww:
        result = (this->*as(static_cast<int (CWnd::*)(CWnd*, UINT, UINT)>(nullptr)))(wnd(wParam), LOWORD(lParam),
                                                                                      HIWORD(lParam));
        return TRUE;
    case AfxSig_vt: (this->*as(static_cast<void (CWnd::*)(UINT_PTR)>(nullptr)))(wParam); return TRUE;
    case AfxSig_vwww:
        (this->*as(static_cast<void (CWnd::*)(UINT, UINT, UINT)>(nullptr)))(static_cast<UINT>(wParam), LOWORD(lParam),
                                                                             HIWORD(lParam));
        return TRUE;
    case AfxSig_vwp:
        (this->*as(static_cast<void (CWnd::*)(UINT, CPoint)>(nullptr)))(static_cast<UINT>(wParam), point);
        return TRUE;
    // The high word is signed: a wheel turn of one notch backwards arrives as 0xFF88, which is
    // -120.
    case AfxSig_bwsp:
        result = (this->*as(static_cast<BOOL (CWnd::*)(UINT, short, CPoint)>(nullptr)))(
            LOWORD(wParam), static_cast<short>(HIWORD(wParam)), point);
        return TRUE;
    // The position is sign-extended, so -5 arrives as a large unsigned number that a cast to int
    // turns back into -5. lParam is null for the window's built-in scroll bars, and so is the
    // pointer then.
    case AfxSig_vwwx:
        (this->*as(static_cast<void (CWnd::*)(UINT, UINT, CScrollBar*)>(nullptr)))(
            LOWORD(wParam), static_cast<short>(HIWORD(wParam)), reinterpret_cast<CScrollBar*>(wnd(lParam)));
        return TRUE;
    // WM_CAPTURECHANGED carries the other window in lParam, the remaining messages of this form in
    // wParam.
    case AfxSig_vW: (this->*as(static_cast<void (CWnd::*)(CWnd*)>(nullptr)))(wnd(message == WM_CAPTURECHANGED ? lParam : wParam)); return TRUE;
    case AfxSig_vWp: (this->*as(static_cast<void (CWnd::*)(CWnd*, CPoint)>(nullptr)))(wnd(wParam), point); return TRUE;
    case AfxSig_wv: result = (this->*as(static_cast<UINT (CWnd::*)()>(nullptr)))(); return TRUE;
    case AfxSig_hDWw:
    {
        // The kind is the distance from the first colour message, so WM_CTLCOLORSTATIC gives 6.
        // Plain WM_CTLCOLOR carries it in the high word of lParam.
        UINT kind = isCtlColor(message) ? message - WM_CTLCOLORMSGBOX : static_cast<UINT>(HIWORD(lParam));
        result = reinterpret_cast<LRESULT>((this->*as(static_cast<HBRUSH (CWnd::*)(CDC*, CWnd*, UINT)>(nullptr)))(
            CDC::FromHandle(reinterpret_cast<HDC>(wParam)), wnd(lParam), kind));
        return TRUE;
    }
    case AfxSig_lp: result = (this->*as(static_cast<LRESULT (CWnd::*)(CPoint)>(nullptr)))(point); return TRUE;
    case AfxSig_vPOS:
        (this->*as(static_cast<void (CWnd::*)(WINDOWPOS*)>(nullptr)))(reinterpret_cast<WINDOWPOS*>(lParam));
        return TRUE;
    case AfxSig_vbw:
        (this->*as(static_cast<void (CWnd::*)(BOOL, UINT)>(nullptr)))(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        return TRUE;
    case AfxSig_vs:
        (this->*as(static_cast<void (CWnd::*)(LPCSTR)>(nullptr)))(reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    case AfxSig_vws:
        (this->*as(static_cast<void (CWnd::*)(UINT, LPCSTR)>(nullptr)))(static_cast<UINT>(wParam),
                                                                        reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    case AfxSig_vb: (this->*as(static_cast<void (CWnd::*)(BOOL)>(nullptr)))(static_cast<BOOL>(wParam)); return TRUE;
    case AfxSig_bb:
        result = (this->*as(static_cast<BOOL (CWnd::*)(BOOL)>(nullptr)))(static_cast<BOOL>(wParam));
        return TRUE;
    case AfxSig_vMMI:
        (this->*as(static_cast<void (CWnd::*)(MINMAXINFO*)>(nullptr)))(reinterpret_cast<MINMAXINFO*>(lParam));
        return TRUE;
    // Both halves of wParam are used: the low word as the state, the high word as the flag.
    case AfxSig_vwWb:
        (this->*as(static_cast<void (CWnd::*)(UINT, CWnd*, BOOL)>(nullptr)))(LOWORD(wParam), wnd(lParam), HIWORD(wParam));
        return TRUE;
    case AfxSig_vwW:
        (this->*as(static_cast<void (CWnd::*)(UINT, CWnd*)>(nullptr)))(static_cast<UINT>(wParam), wnd(lParam));
        return TRUE;
    case AfxSig_vwL:
        (this->*as(static_cast<void (CWnd::*)(UINT, LPARAM)>(nullptr)))(static_cast<UINT>(wParam), lParam);
        return TRUE;
    case AfxSig_vMwb:
        (this->*as(static_cast<void (CWnd::*)(CMenu*, UINT, BOOL)>(nullptr)))(
            CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case AfxSig_vDRAW:
        (this->*as(static_cast<void (CWnd::*)(int, LPDRAWITEMSTRUCT)>(nullptr)))(
            static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        // The handler returns nothing, so TRUE is reported to the sender for it, as for the
        // measure and delete forms below.
        result = TRUE;
        return TRUE;
    case AfxSig_vMEASURE:
        (this->*as(static_cast<void (CWnd::*)(int, LPMEASUREITEMSTRUCT)>(nullptr)))(
            static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        result = TRUE;
        return TRUE;
    case AfxSig_iCOMPARE:
        result = (this->*as(static_cast<int (CWnd::*)(int, LPCOMPAREITEMSTRUCT)>(nullptr)))(
            static_cast<int>(wParam), reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        return TRUE;
    case AfxSig_vDELETE:
        (this->*as(static_cast<void (CWnd::*)(int, LPDELETEITEMSTRUCT)>(nullptr)))(
            static_cast<int>(wParam), reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        result = TRUE;
        return TRUE;
    default:
        // OnWndMsg takes FALSE as a reason to look for a further entry.
        return FALSE;  // command entries and reflected forms are matched elsewhere
    }
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    // Null for menu and accelerator commands, whose high word is 0 and 1 respectively.
    HWND control = reinterpret_cast<HWND>(lParam);
    int code = HIWORD(wParam);
    if (control)
    {
        if (mfc_internal::threadState().lockoutNotifyWindow == m_hWnd)
            return TRUE;  // UpdateData(FALSE) is writing the controls
        // The inequality keeps a window from reflecting a command to itself.
        if (control != m_hWnd && ReflectLastMsg(control))
            return TRUE;  // the control handled its own notification
    }
    else if (code == 1)
        code = CN_COMMAND;  // an accelerator is a command
    // With no control the id and code go straight to the command routing, and handlers there
    // decide the return value.
    return OnCmdMsg(nID, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->hwndFrom && mfc_internal::threadState().lockoutNotifyWindow == m_hWnd)
        return TRUE;  // UpdateData(FALSE) is writing the controls
    // The child may handle its own notification, and in that case writes the result as well.
    if (header->hwndFrom && header->hwndFrom != m_hWnd && ReflectLastMsg(header->hwndFrom, pResult))
        return TRUE;
    // Handlers return their result through this structure.
    AFX_NOTIFY notify{pResult, header};
    // Packing the message number into the high word keeps notification codes apart from command
    // codes: NM_CLICK, -2, becomes 0x004EFFFE.
    return OnCmdMsg(static_cast<UINT>(header->idFrom), MAKELONG(static_cast<WORD>(header->code), WM_NOTIFY), &notify,
                    nullptr);
}

BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    // Only a permanent object can have handlers of its own, so other children leave the message to
    // the parent.
    CWnd* child = FromHandlePermanent(hWndChild);
    if (!child)
        return FALSE;
    // Copied, because messages sent by the child's handlers overwrite lastSentMsg while they run.
    // At this point it must still be the message the parent received.
    const MSG msg = mfc_internal::threadState().lastSentMsg;
    return child->OnChildNotify(msg.message, msg.wParam, msg.lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The offset from WM_REFLECT_BASE separates entries for a control's own notifications from
    // entries for those of its children. The id is 0 because the control is itself the source.
    if (message == WM_COMMAND)
        return OnCmdMsg(0, MAKELONG(HIWORD(wParam), WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr);
    if (message == WM_NOTIFY)
    {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // Gives the handler a place to write when the caller wants no result.
        LRESULT ignored = 0;
        AFX_NOTIFY notify{pResult ? pResult : &ignored, header};
        return OnCmdMsg(0, MAKELONG(static_cast<WORD>(header->code), WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
    }
    if (isCtlColor(message))
    {
        for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
            if (const AFX_MSGMAP_ENTRY* entry = AfxFindMessageEntry(map->lpEntries, WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0))
            {
                // The reflected form takes no window, since the control is the object itself; the
                // parent's form has a CWnd parameter.
                typedef HBRUSH (CWnd::*Handler)(CDC*, UINT);
                HBRUSH brush = (this->*reinterpret_cast<Handler>(entry->pfn))(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                                                              message - WM_CTLCOLORMSGBOX);
                if (!brush)
                    return FALSE;  // the parent decides
                if (pResult)
                    *pResult = reinterpret_cast<LRESULT>(brush);
                return TRUE;
            }
    }
    // Owner-draw and other reflected messages end here too, so a class that wants them overrides
    // OnChildNotify; otherwise the parent gets them.
    return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL PASCAL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    // GetParent returns the owner for a popup, so the walk can pass from a popup to its owner
    // window. With a null hWndStop it goes up to the top.
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd))
    {
        if (CWnd* wnd = FromHandlePermanent(hWnd); wnd && wnd->PreTranslateMessage(pMsg))
            return TRUE;
        // Tested after the offer, so the stop window itself still gets its turn.
        if (hWnd == hWndStop)
            break;
    }
    return FALSE;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm)
{
    for (HWND child = ::GetTopWindow(m_hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        // Goes through the member function so that an exception from the receiver is thrown again
        // here.
        if (CWnd* wnd = FromHandlePermanent(child))
            wnd->SendMessage(message, wParam, lParam);
        else if (!bOnlyPerm)
            ::SendMessageA(child, message, wParam, lParam);
        // A child gets the message before its own children do. The unnamed CWnd is in no map, so
        // its destructor leaves the window alone.
        if (bDeep && ::GetTopWindow(child))
            CWnd(child).SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
    }
}

namespace {

// Only buttons lose their enabled state for want of a handler; automatic check boxes, radio
// buttons and group boxes keep it, as does every other kind of control.
bool disabledWithoutHandler(HWND control)
{
    if (!(::SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON))
        return false;
    // The low four bits of a button's style hold its type; a push button has 0 there and so is
    // disabled.
    const UINT kind = static_cast<UINT>(::GetWindowLongA(control, GWL_STYLE) & 0x0F);
    return kind != BS_AUTOCHECKBOX && kind != BS_AUTO3STATE && kind != BS_GROUPBOX && kind != BS_AUTORADIOBUTTON;
}

} // namespace

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    ControlCmdUI item;
    for (HWND child = ::GetTopWindow(m_hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        int id = ::GetDlgCtrlID(child);
        // Labels share IDC_STATIC, so no handler could tell them apart.
        if (id == 0 || id == IDC_STATIC)
            continue;
        // One item serves all direct children in turn; id and window are replaced before each
        // update.
        item.m_nID = static_cast<UINT>(id);
        item.m_pOther = FromHandle(child);
        item.DoUpdate(pTarget, bDisableIfNoHndler && disabledWithoutHandler(child));
    }
}

// Modal loops --------------------------------------------------------------------------------

int CWnd::RunModalLoop(DWORD dwFlags)
{
    // WF_CONTINUEMODAL keeps the loop going until EndModalLoop clears it.
    m_nFlags |= WF_CONTINUEMODAL | WF_MODALLOOP;
    struct LoopFlag
    {
        UINT& flags;
        // Runs on every way out, exceptions from pumpMessage included. It refers to a member, so
        // the CWnd must outlive the loop.
        ~LoopFlag() { flags &= ~WF_MODALLOOP; }
    } loopFlag{m_nFlags};
    BOOL idle = TRUE;
    LONG idleCount = 0;
    // A window that is still hidden is shown only once the queue has run empty, after the messages
    // already waiting were handled.
    BOOL showOnIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    HWND parent = ::GetParent(m_hWnd);
    CWinThread* thread = AfxGetThread();
    MSG msg{};
    for (;;)
    {
        while (idle && !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
        {
            if (showOnIdle)
            {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                showOnIdle = FALSE;
            }
            // Sent once per idle round, while the count is still 0.
            if (!(dwFlags & MLF_NOIDLEMSG) && parent && idleCount == 0)
                ::SendMessageA(parent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(m_hWnd));
            // Idling continues as long as WM_KICKIDLE is answered with a nonzero value; with
            // MLF_NOKICKIDLE one pass is enough.
            if ((dwFlags & MLF_NOKICKIDLE) || !SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, idleCount++))
                idle = FALSE;
        }
        do
        {
            if (!mfc_internal::pumpMessage(msg, thread))
            {
                // The quit message has been taken from the queue, so without posting it again just
                // this inner loop would end.
                PostQuitMessage(static_cast<int>(msg.wParam));  // the outer loop ends as well
                return -1;
            }
            // Checked after every message, so a handler's EndModalLoop takes effect before the
            // next one is fetched.
            if (!ContinueModal())
                return m_nModalResult;
            // Without a thread object a simpler test serves, in which mouse moves count each time.
            BOOL starts = thread ? thread->IsIdleMessage(&msg) : msg.message != WM_PAINT && msg.message != 0x0118;
            if (starts)
            {
                idle = TRUE;
                idleCount = 0;
            }
        } while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

void CWnd::EndModalLoop(int nResult)
{
    // Stored before the flag is cleared. A second call still replaces the result but posts no
    // further message.
    m_nModalResult = nResult;
    if (m_nFlags & WF_CONTINUEMODAL)
    {
        m_nFlags &= ~WF_CONTINUEMODAL;
        PostMessage(WM_NULL);  // wakes the loop
    }
}

// Not counted: a single EndModalState enables the window, however often it was disabled.
void CWnd::BeginModalState() { ::EnableWindow(m_hWnd, FALSE); }
void CWnd::EndModalState() { ::EnableWindow(m_hWnd, TRUE); }

// S_FALSE reports that there is no value; the output argument is left untouched.
HRESULT CWnd::get_accName(VARIANT, BSTR*) { return S_FALSE; }
HRESULT CWnd::get_accRole(VARIANT, VARIANT*) { return S_FALSE; }

// Window state ---------------------------------------------------------------------------------

BOOL PASCAL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(hWnd, GWL_STYLE));
    // Removal comes first, so a bit in both masks ends up set: style 6, remove 2, add 1 gives 5.
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    if (style == newStyle)
        return FALSE;
    ::SetWindowLongPtrA(hWnd, GWL_STYLE, static_cast<LONG_PTR>(newStyle));
    // Callers pass SWP_FRAMECHANGED here when the frame must be redrawn for the new style. Size,
    // position, z-order and activation stay as they are.
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL PASCAL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(hWnd, GWL_EXSTYLE));
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    // FALSE means nothing had to change, and in that case nFlags is not applied either.
    if (style == newStyle)
        return FALSE;
    ::SetWindowLongPtrA(hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(newStyle));
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags); }
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
}

void CWnd::GetWindowText(CString& rString) const
{
    // The reported length can exceed the real one, so the string is cut to the count actually
    // copied. The extra 1 is for the terminator.
    int length = ::GetWindowTextLengthA(m_hWnd);
    LPSTR buffer = rString.GetBuffer(length + 1);
    int copied = ::GetWindowTextA(m_hWnd, buffer, length + 1);
    rString.ReleaseBuffer(copied);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    HWND item = ::GetDlgItem(m_hWnd, nID);
    // A missing control leaves the string empty and gives 0.
    rString.Empty();
    if (item)
        CWnd(item).GetWindowText(rString);
    return rString.GetLength();
}

// A null font makes the control go back to the system font.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // A null pWndInsertAfter has the same value as HWND_TOP, so pass SWP_NOZORDER to keep the
    // z-order.
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

// A RECT is laid out as two points, left-top and right-bottom, and each is converted on its own.
void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

// The system's device context must be given back with ReleaseDC on the same window; dropping the
// temporary wrapper does not do that.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }

// An owner set explicitly wins over the system's parent or owner window.
CWnd* CWnd::GetOwner() const { return FromHandle(m_hWndOwner ? m_hWndOwner : ::GetParent(m_hWnd)); }

CWnd* CWnd::GetTopLevelParent() const
{
    HWND top = m_hWnd;
    // Stops at the first window that is not a child, so a popup is its own top level and its owner
    // is not reached.
    while (top && (::GetWindowLongPtrA(top, GWL_STYLE) & WS_CHILD))
        top = ::GetParent(top);
    return FromHandle(top);
}

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr); }
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType)
{
    return ::MessageBoxA(m_hWnd, lpszText, lpszCaption ? lpszCaption : AfxGetAppName(), nType);
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask)
{
    // The size and mask are filled in here, so the caller need not prepare the structure.
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}

// Window classes ---------------------------------------------------------------------------

LPCSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    static std::mutex lock;
    // Never freed, and a set's elements do not move when others are added, so the returned names
    // stay valid as long as the process runs.
    static auto* names = new std::set<std::string>;
    HINSTANCE instance = AfxGetInstanceHandle();
    char name[128];
    // The name is built from all the attributes, so equal requests share one class and differing
    // ones get their own.
    wsprintfA(name, "Afx:%p:%x:%p:%p:%p", instance, nClassStyle, hCursor, hbrBackground, hIcon);
    // Held over both the test and the registration, so two threads cannot register the same name
    // at once.
    std::lock_guard<std::mutex> guard(lock);
    auto [it, added] = names->insert(name);
    WNDCLASSA existing{};
    // Asks the system, not the set: a name may be in the set although its class is not registered.
    if (!GetClassInfoA(instance, it->c_str(), &existing))
    {
        WNDCLASSA wc{};
        wc.style = nClassStyle;
        // Windows made through CreateEx get AfxWndProc from the creation hook, which keeps this
        // procedure for default handling.
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = instance;
        wc.hIcon = hIcon;
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.lpszClassName = it->c_str();
        RegisterClassA(&wc);
    }
    (void)added;
    return it->c_str();
}
