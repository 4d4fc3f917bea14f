/*
 * Forwards IDispatch calls to a target that can be taken away while others still hold the
 * forwarder. Each forwarding method takes its own counted reference through target() and answers
 * E_UNEXPECTED once detach has cleared the pointer. The pointer has no lock, so detach and the
 * calls must stay in the object's own apartment.
 */
#include "DetachableDispatch.h"

#include <objbase.h>

namespace ScriptRunner {

DetachableDispatch::DetachableDispatch(IDispatch* target) : m_target(target)
{
    if (m_target)
        m_target->AddRef();
}

DetachableDispatch::~DetachableDispatch()
{
    if (m_target)
        m_target->Release();
}

void DetachableDispatch::detach()
{
    AddRef();  // CoDisconnectObject may drop the stub's references to this object
    ::CoDisconnectObject(this, 0);
    // Cleared before the release, so a call that arrives while the target lets go already finds
    // null, and a second detach releases nothing.
    IDispatch* const target = m_target;
    m_target = nullptr;
    if (target)
        target->Release();
    // May delete this object, so no member may be touched after it.
    Release();
}

STDMETHODIMP DetachableDispatch::QueryInterface(REFIID id, void** object)
{
    if (!object)
        return E_POINTER;
    // Other interfaces are refused, not passed to the target, whose own pointer would bypass
    // detaching.
    if (id == IID_IUnknown || id == IID_IDispatch) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) DetachableDispatch::AddRef()
{
    return ++m_references;
}

STDMETHODIMP_(ULONG) DetachableDispatch::Release()
{
    // Kept in a local because the member is gone after the delete.
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

// The target with a reference of the call's own: a detach during the call (from a message the
// call lets in) does not release it under the call.
DispatchPtr DetachableDispatch::target() const
{
    return m_target;
}

STDMETHODIMP DetachableDispatch::GetTypeInfoCount(UINT* count)
{
    const auto held = target();
    return held ? held->GetTypeInfoCount(count) : E_UNEXPECTED;
}

STDMETHODIMP DetachableDispatch::GetTypeInfo(UINT index, LCID locale, ITypeInfo** info)
{
    const auto held = target();
    return held ? held->GetTypeInfo(index, locale, info) : E_UNEXPECTED;
}

STDMETHODIMP DetachableDispatch::GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale, DISPID* ids)
{
    const auto held = target();
    return held ? held->GetIDsOfNames(id, names, count, locale, ids) : E_UNEXPECTED;
}

STDMETHODIMP DetachableDispatch::Invoke(DISPID member, REFIID id, LCID locale, WORD flags, DISPPARAMS* parameters,
                                        VARIANT* result, EXCEPINFO* exception, UINT* argumentError)
{
    const auto held = target();
    return held ? held->Invoke(member, id, locale, flags, parameters, result, exception, argumentError) : E_UNEXPECTED;
}

} // namespace ScriptRunner
