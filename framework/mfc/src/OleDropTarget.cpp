/*
 * Serves OLE's drag-and-drop calls for a window and hands the handlers an OleDataObject. DragEnter
 * keeps a counted reference to the dragged data, DragOver works from it, and DragLeave or Drop
 * gives it back. Screen points become client points before a handler sees them. Exceptions from
 * handlers are caught, because they must not cross a COM call.
 */
#include <utility>

#include "Zfw/Mfc/OleDragDrop.h"

namespace Zfw {
namespace Mfc {

// This map is searched before the base class's, so a query for IID_IDropTarget finds the part
// defined here and not MFC's own.
BEGIN_INTERFACE_MAP(OleDropTarget, COleDropTarget)
    INTERFACE_PART(OleDropTarget, IID_IDropTarget, DropTarget)
END_INTERFACE_MAP()

OleDropTarget::OleDropTarget() = default;
OleDropTarget::~OleDropTarget() = default;

// Shared by DragEnter and DragOver. Scrolling comes first: while OnDragScroll reports
// DROPEFFECT_SCROLL, its effect is the answer and neither the enter nor the over handler runs.
DROPEFFECT OleDropTarget::enterOrOver(DWORD keyState, POINTL screen, bool entering)
{
    CWnd* wnd = CWnd::FromHandle(m_hWnd);
    CPoint point(screen.x, screen.y);
    wnd->ScreenToClient(&point);
    const DROPEFFECT scroll = OnDragScroll(wnd, keyState, point);
    if (scroll & DROPEFFECT_SCROLL)
        return scroll;
    OleDataObject data;
    // FALSE turns off the automatic release, so the local wrapper leaves the reference held in
    // m_lpDataObject alone.
    data.Attach(m_lpDataObject, FALSE);
    return entering ? OnDragEnter(wnd, &data, keyState, point) : OnDragOver(wnd, &data, keyState, point);
}

STDMETHODIMP_(ULONG) OleDropTarget::XDropTarget::AddRef()
{
    // The macro finds the enclosing object from the address of its nested part, so that both share
    // one reference count.
    METHOD_PROLOGUE(OleDropTarget, DropTarget)
    return pThis->ExternalAddRef();
}

STDMETHODIMP_(ULONG) OleDropTarget::XDropTarget::Release()
{
    METHOD_PROLOGUE(OleDropTarget, DropTarget)
    return pThis->ExternalRelease();
}

STDMETHODIMP OleDropTarget::XDropTarget::QueryInterface(REFIID iid, LPVOID* object)
{
    METHOD_PROLOGUE(OleDropTarget, DropTarget)
    return static_cast<HRESULT>(pThis->ExternalQueryInterface(&iid, object));
}

STDMETHODIMP OleDropTarget::XDropTarget::DragEnter(IDataObject* dataObject, DWORD keyState, POINTL point, DWORD* effect)
{
    METHOD_PROLOGUE(OleDropTarget, DropTarget)
    if (!effect || !dataObject || !pThis->m_hWnd)
        return E_INVALIDARG;
    // The new reference is taken before the earlier one is released, so an object that is passed
    // twice in a row cannot reach a count of zero in between.
    dataObject->AddRef();
    if (LPDATAOBJECT earlier = std::exchange(pThis->m_lpDataObject, dataObject))
        earlier->Release();
    // The effect parameter brings in what the source allows and carries out the choice, so the
    // handler's answer is filtered against the old value before overwriting it.
    try {
        *effect = AfxFilterDropEffect(pThis->enterOrOver(keyState, point, true), *effect);
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

STDMETHODIMP OleDropTarget::XDropTarget::DragOver(DWORD keyState, POINTL point, DWORD* effect)
{
    METHOD_PROLOGUE(OleDropTarget, DropTarget)
    if (!effect || !pThis->m_hWnd)
        return E_INVALIDARG;
    try {
        *effect = AfxFilterDropEffect(pThis->enterOrOver(keyState, point, false), *effect);
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// An exception from the handler is swallowed so that the held data object is still released and
// the drag ends normally.
STDMETHODIMP OleDropTarget::XDropTarget::DragLeave()
{
    METHOD_PROLOGUE(OleDropTarget, DropTarget)
    pThis->cancelScroll();
    try {
        if (pThis->m_hWnd)
            pThis->OnDragLeave(CWnd::FromHandle(pThis->m_hWnd));
    } catch (...) {
    }
    if (LPDATAOBJECT held = std::exchange(pThis->m_lpDataObject, nullptr))
        held->Release();
    return S_OK;
}

// Asks OnDragOver once more for the effect at the final point, then offers the drop to OnDropEx. A
// result of -1 means it was not handled: OnDrop then runs if an effect is left, otherwise
// OnDragLeave, so the window can end its drag state.
STDMETHODIMP OleDropTarget::XDropTarget::Drop(IDataObject* dataObject, DWORD keyState, POINTL screen, DWORD* effect)
{
    METHOD_PROLOGUE(OleDropTarget, DropTarget)
    if (!effect || !dataObject || !pThis->m_hWnd)
        return E_INVALIDARG;
    pThis->cancelScroll();
    HRESULT result = S_OK;
    try {
        CWnd* wnd = CWnd::FromHandle(pThis->m_hWnd);
        CPoint point(screen.x, screen.y);
        wnd->ScreenToClient(&point);
        OleDataObject data;
        data.Attach(dataObject, FALSE);
        // Saved because the parameter is overwritten with the performed effect at the end.
        const DROPEFFECT allowed = *effect;
        DROPEFFECT performed = AfxFilterDropEffect(pThis->OnDragOver(wnd, &data, keyState, point), allowed);
        const DROPEFFECT handled = pThis->OnDropEx(wnd, &data, performed, allowed, point);
        if (handled != static_cast<DROPEFFECT>(-1))
            performed = handled;
        else if (performed != DROPEFFECT_NONE)
            performed = pThis->OnDrop(wnd, &data, performed, point) ? performed : DROPEFFECT_NONE;
        else
            pThis->OnDragLeave(wnd);
        *effect = performed;
    } catch (...) {
        result = E_UNEXPECTED;
    }
    // Releases the reference taken in DragEnter, also after an exception. The dataObject parameter
    // stays the caller's.
    if (LPDATAOBJECT held = std::exchange(pThis->m_lpDataObject, nullptr))
        held->Release();
    return result;
}

} // namespace Mfc
} // namespace Zfw
