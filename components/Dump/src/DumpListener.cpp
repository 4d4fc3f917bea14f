/*
 * Carries blocks from a dispatcher into its view under one lock. OnDump holds that lock throughout
 * addEntry, so detach waits for a running call, and later calls find a null view.
 */
#include "DumpListener.h"

#include "DumpView.h"

#include "ztk/single_lock.h"

namespace Dump {

ATL::CComPtr<DumpListener> DumpListener::create(DumpView* view, const ztk::string& prefix)
{
    ATL::CComObject<DumpListener>* object = nullptr;
    if (FAILED(ATL::CComObject<DumpListener>::CreateInstance(&object)))
        return {};
    // CreateInstance leaves the reference count at zero; this pointer takes the first reference.
    ATL::CComPtr<DumpListener> listener(object);
    const ztk::single_lock lock(listener->m_lock, true);
    listener->m_view = view;
    listener->m_prefix = prefix;
    return listener;
}

void DumpListener::detach()
{
    const ztk::single_lock lock(m_lock, true);
    m_view = nullptr;
}

bool DumpListener::attached()
{
    const ztk::single_lock lock(m_lock, true);
    return m_view != nullptr;
}

STDMETHODIMP DumpListener::OnDump(LONG direction, DOUBLE time, SAFEARRAY* data)
{
    try {
        const ztk::single_lock lock(m_lock, true);
        if (m_view)
            m_view->addEntry(data, m_prefix, direction, time);
        return S_OK;
    } catch (...) {
        // No C++ exception may cross the COM boundary, so it becomes a result code.
        return E_FAIL;
    }
}

} // namespace Dump
