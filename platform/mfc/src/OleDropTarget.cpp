/*
 * Receives drags over a registered window and turns the IDropTarget calls into handler calls with
 * client coordinates and a wrapped data object. Near an edge that can scroll, the window is
 * scrolled and the enter and over handlers are not asked. The resulting effect is matched against
 * those the source allows. The data object is held from enter until leave or drop, because
 * DragOver receives none. Register has to succeed before drags are accepted, and Revoke undoes its
 * steps.
 */
#include <afx/OleDragDrop.h>

#include <utility>

IMPLEMENT_DYNAMIC(COleDropTarget, CCmdTarget)

BEGIN_INTERFACE_MAP(COleDropTarget, CCmdTarget)
    INTERFACE_PART(COleDropTarget, IID_IDropTarget, DropTarget)
END_INTERFACE_MAP()

int COleDropTarget::nScrollInset = 11;
// Both values are milliseconds, as they are compared with GetTickCount differences: this one is
// the wait before the first step, the next the pause between steps.
UINT COleDropTarget::nScrollDelay = 50;
UINT COleDropTarget::nScrollInterval = 50;

namespace {

// The edge bits add up to 15 at most, so this value cannot be mistaken for a set of edges.
constexpr UINT kNotScrolling = 0xFFFF;

// Which edges of the client rectangle the point is near (bits: left, right, up, down).
enum Edge : UINT { EdgeLeft = 1, EdgeRight = 2, EdgeUp = 4, EdgeDown = 8 };

} // namespace

// An effect that shares a bit with the allowed set passes unchanged. Otherwise copy falls back to
// move and then link, and move to copy and then link. For example, COPY (1) against an allowed
// MOVE | LINK (6) becomes MOVE (2), while LINK against COPY | MOVE becomes NONE.
DROPEFFECT AFXAPI AfxFilterDropEffect(DROPEFFECT dropEffect, DROPEFFECT dwEffects)
{
    if ((dropEffect & dwEffects) != 0)
        return dropEffect;
    switch (dropEffect)
    {
    case DROPEFFECT_COPY:
        if (dwEffects & DROPEFFECT_MOVE)
            return DROPEFFECT_MOVE;
        if (dwEffects & DROPEFFECT_LINK)
            return DROPEFFECT_LINK;
        break;
    case DROPEFFECT_MOVE:
        if (dwEffects & DROPEFFECT_COPY)
            return DROPEFFECT_COPY;
        if (dwEffects & DROPEFFECT_LINK)
            return DROPEFFECT_LINK;
        break;
    default: break;
    }
    return DROPEFFECT_NONE;
}

COleDropTarget::COleDropTarget()
    : m_hWnd(nullptr), m_lpDataObject(nullptr), m_nTimerID(kNotScrolling), m_dwLastTick(0), m_nScrollDelay(0)
{
}

COleDropTarget::~COleDropTarget()
{
    Revoke();
    if (m_lpDataObject)
        m_lpDataObject->Release();
}

BOOL COleDropTarget::Register(CWnd* pWnd)
{
    HWND hWnd = pWnd->GetSafeHwnd();
    // One object serves one window at a time; a second Register fails until Revoke has cleared
    // m_hWnd.
    if (!hWnd || m_hWnd)
        return FALSE;
    auto* target = static_cast<LPDROPTARGET>(static_cast<void*>(GetInterface(&IID_IDropTarget)));
    // The external lock holds the object for as long as it is registered. If RegisterDragDrop then
    // fails, the lock has to be undone, or it would stay for good.
    if (FAILED(CoLockObjectExternal(target, TRUE, FALSE)))
        return FALSE;
    if (FAILED(RegisterDragDrop(hWnd, target)))
    {
        CoLockObjectExternal(target, FALSE, FALSE);
        return FALSE;
    }
    m_hWnd = hWnd;
    return TRUE;
}

void COleDropTarget::Revoke()
{
    if (!m_hWnd)
        return;
    RevokeDragDrop(m_hWnd);
    // Balances the lock taken in Register. The m_hWnd test above keeps a second call, such as the
    // one from the destructor, from unlocking twice.
    CoLockObjectExternal(static_cast<LPUNKNOWN>(GetInterface(&IID_IUnknown)), FALSE, TRUE);
    m_hWnd = nullptr;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
void COleDropTarget::OnDragLeave(CWnd*) {}
BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }

DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint)
{
    // The value -1 means not handled, and makes Drop go on to OnDrop or OnDragLeave.
    return static_cast<DROPEFFECT>(-1);
}

// Gives DROPEFFECT_SCROLL with copy or move while the point is in the band along an edge the
// window can scroll towards, and DROPEFFECT_NONE elsewhere. No timer is set: m_nTimerID holds the
// current edge bits, and scrolling advances only when this method is called.
DROPEFFECT COleDropTarget::OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point)
{
    DWORD style = pWnd->GetStyle();
    if (!(style & (WS_HSCROLL | WS_VSCROLL)))
        return DROPEFFECT_NONE;
    CRect client;
    pWnd->GetClientRect(&client);
    CRect inner = client;
    // With an inset of 11, a client area of 200 by 100 leaves (11, 11) to (189, 89). So x = 10 is
    // in the left band, and x = 189 already in the right one, because a rectangle does not contain
    // its right edge.
    inner.InflateRect(-nScrollInset, -nScrollInset);
    UINT edges = 0;
    if (client.PtInRect(point) && !inner.PtInRect(point))
    {
        if ((style & WS_HSCROLL) && point.x < inner.left)
            edges |= EdgeLeft;
        else if ((style & WS_HSCROLL) && point.x >= inner.right)
            edges |= EdgeRight;
        if ((style & WS_VSCROLL) && point.y < inner.top)
            edges |= EdgeUp;
        else if ((style & WS_VSCROLL) && point.y >= inner.bottom)
            edges |= EdgeDown;
    }
    if (edges == 0)
    {
        cancelScroll();
        return DROPEFFECT_NONE;
    }
    DWORD now = GetTickCount();
    // Moving from one edge to another, or into a corner, changes the bits and starts the delay
    // again.
    if (m_nTimerID != edges)
    {
        // Just arrived near an edge: the first step comes after the delay.
        m_nTimerID = edges;
        m_dwLastTick = now;
        m_nScrollDelay = nScrollDelay;
    }
    // The unsigned difference stays right when the tick count wraps. With a delay of 50 and an
    // arrival at 1000, a call at 1040 does nothing, and one at 1055 scrolls and makes 1055 the
    // start of the next interval.
    if (now - m_dwLastTick >= m_nScrollDelay)
    {
        if (edges & EdgeLeft)
            pWnd->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0);
        if (edges & EdgeRight)
            pWnd->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
        if (edges & EdgeUp)
            pWnd->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0);
        if (edges & EdgeDown)
            pWnd->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
        m_dwLastTick = now;
        m_nScrollDelay = nScrollInterval;
    }
    DROPEFFECT keys = (dwKeyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    return DROPEFFECT_SCROLL | keys;
}

// IDropTarget -------------------------------------------------------------------------------

DROPEFFECT COleDropTarget::enterOrOver(LPDATAOBJECT lpDataObject, DWORD dwKeyState, POINTL pt, bool entering)
{
    CWnd* wnd = CWnd::FromHandle(m_hWnd);
    CPoint point(pt.x, pt.y);
    wnd->ScreenToClient(&point);
    DROPEFFECT effect = OnDragScroll(wnd, dwKeyState, point);
    // While the point is in a scroll band the handlers are skipped, OnDragEnter too, so OnDragOver
    // can be the first one called for a drag.
    if (effect & DROPEFFECT_SCROLL)
        return effect;
    COleDataObject data;
    // FALSE makes the wrapper borrow the pointer. Its destructor must not release the reference
    // that DragEnter took.
    data.Attach(lpDataObject, FALSE);
    return entering ? OnDragEnter(wnd, &data, dwKeyState, point) : OnDragOver(wnd, &data, dwKeyState, point);
}

STDMETHODIMP_(ULONG) COleDropTarget::XDropTarget::AddRef()
{
    METHOD_PROLOGUE(COleDropTarget, DropTarget)
    return pThis->ExternalAddRef();
}

STDMETHODIMP_(ULONG) COleDropTarget::XDropTarget::Release()
{
    METHOD_PROLOGUE(COleDropTarget, DropTarget)
    return pThis->ExternalRelease();
}

STDMETHODIMP COleDropTarget::XDropTarget::QueryInterface(REFIID iid, LPVOID* ppvObj)
{
    METHOD_PROLOGUE(COleDropTarget, DropTarget)
    return static_cast<HRESULT>(pThis->ExternalQueryInterface(&iid, ppvObj));
}

STDMETHODIMP COleDropTarget::XDropTarget::DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt,
                                                    DWORD* pdwEffect)
{
    METHOD_PROLOGUE(COleDropTarget, DropTarget)
    if (!pdwEffect || !pDataObj || !pThis->m_hWnd)
        return E_INVALIDARG;
    try
    {
        // The new reference is taken before the old one is dropped, in case both pointers name the
        // same object.
        pDataObj->AddRef();
        if (pThis->m_lpDataObject)
            pThis->m_lpDataObject->Release();
        pThis->m_lpDataObject = pDataObj;
        *pdwEffect = AfxFilterDropEffect(pThis->enterOrOver(pDataObj, grfKeyState, pt, true), *pdwEffect);
        return S_OK;
    }
    catch (...)
    {
        return E_UNEXPECTED;
    }
}

STDMETHODIMP COleDropTarget::XDropTarget::DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect)
{
    METHOD_PROLOGUE(COleDropTarget, DropTarget)
    if (!pdwEffect || !pThis->m_hWnd)
        return E_INVALIDARG;
    try
    {
        *pdwEffect = AfxFilterDropEffect(pThis->enterOrOver(pThis->m_lpDataObject, grfKeyState, pt, false), *pdwEffect);
        return S_OK;
    }
    catch (...)
    {
        return E_UNEXPECTED;
    }
}

STDMETHODIMP COleDropTarget::XDropTarget::DragLeave()
{
    METHOD_PROLOGUE(COleDropTarget, DropTarget)
    pThis->cancelScroll();
    try
    {
        if (pThis->m_hWnd)
            pThis->OnDragLeave(CWnd::FromHandle(pThis->m_hWnd));
    }
    catch (...)
    {
    }
    if (LPDATAOBJECT held = std::exchange(pThis->m_lpDataObject, nullptr))
        held->Release();
    return S_OK;
}

STDMETHODIMP COleDropTarget::XDropTarget::Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect)
{
    METHOD_PROLOGUE(COleDropTarget, DropTarget)
    if (!pdwEffect || !pDataObj || !pThis->m_hWnd)
        return E_INVALIDARG;
    pThis->cancelScroll();
    HRESULT hr = S_OK;
    try
    {
        CWnd* wnd = CWnd::FromHandle(pThis->m_hWnd);
        CPoint point(pt.x, pt.y);
        wnd->ScreenToClient(&point);
        COleDataObject data;
        data.Attach(pDataObj, FALSE);
        DROPEFFECT allowed = *pdwEffect;
        // The handler is asked once more at the drop point, this time without scrolling, so the
        // effect fits the final position and keys.
        DROPEFFECT effect = AfxFilterDropEffect(pThis->OnDragOver(wnd, &data, grfKeyState, point), allowed);
        // OnDropEx comes first, and any result other than -1 is final: it is passed on without
        // being filtered again.
        DROPEFFECT handled = pThis->OnDropEx(wnd, &data, effect, allowed, point);
        if (handled != static_cast<DROPEFFECT>(-1))
            effect = handled;
        else if (effect != DROPEFFECT_NONE)
        {
            if (!pThis->OnDrop(wnd, &data, effect, point))
                effect = DROPEFFECT_NONE;
        }
        else
            pThis->OnDragLeave(wnd);
        *pdwEffect = effect;
    }
    catch (...)
    {
        hr = E_UNEXPECTED;
    }
    // Placed after the handlers' catch block, so the reference from DragEnter is dropped even when
    // one of them threw.
    if (LPDATAOBJECT held = std::exchange(pThis->m_lpDataObject, nullptr))
        held->Release();
    return hr;
}
