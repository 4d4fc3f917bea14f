/*
 * Passes print texts from COM callers to a sink that can be detached at any time; one lock covers
 * both the hand-over and the detaching.
 */
#include "PrintListener.h"

#include "ztk/single_lock.h"

namespace Console {

ATL::CComPtr<PrintListener> PrintListener::create(PrintSink* view)
{
    // CreateInstance returns an object with a reference count of zero; the CComPtr made below
    // takes the first reference.
    ATL::CComObject<PrintListener>* object = nullptr;
    if (FAILED(ATL::CComObject<PrintListener>::CreateInstance(&object)) || !object)
        return nullptr;
    object->m_view = view;
    return ATL::CComPtr<PrintListener>(object);
}

HRESULT PrintListener::FinalConstruct()
{
    return CoCreateFreeThreadedMarshaler(GetControllingUnknown(), &m_marshaler);
}

void PrintListener::FinalRelease()
{
    // The marshaler is a plain pointer, so the reference obtained in FinalConstruct is given back
    // by hand.
    if (m_marshaler)
        m_marshaler->Release();
    m_marshaler = nullptr;
}

void PrintListener::detachView()
{
    const ztk::single_lock guard(m_lock, true);
    m_view = nullptr;
}

STDMETHODIMP PrintListener::OnPrint(BSTR text)
{
    // Held throughout queuePrint, which makes detachView wait for it; queuePrint must therefore
    // not wait for the detaching thread.
    const ztk::single_lock guard(m_lock, true);
    if (!m_view)
        return S_OK;
    try {
        m_view->queuePrint(_bstr_t(text));
    } catch (...) {
        // A C++ exception must not cross the COM boundary, so it becomes a result code.
        return E_FAIL;
    }
    return S_OK;
}

} // namespace Console
