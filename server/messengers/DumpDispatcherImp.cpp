#include "DumpDispatcherImp.h"

#include "ComOperation.h"

#include <kcl/PreciseTime.h>
#include <ztk/single_lock.h>

#include <stdexcept>

namespace CKavrel {
namespace {

// A copy of a SAFEARRAY of VARIANT. A null array or another element type is reported as
// "Unknown reason." (E_FAIL), as any failure the dispatcher has no text of its own for.
SAFEARRAY* copyOfDump(SAFEARRAY* data)
{
    VARTYPE type = VT_EMPTY;
    if (!data || FAILED(SafeArrayGetVartype(data, &type)) || type != VT_VARIANT)
        throw std::invalid_argument("not an array of VARIANT");
    SAFEARRAY* copy = nullptr;
    const HRESULT hr = SafeArrayCopy(data, &copy);
    if (FAILED(hr))
        _com_issue_error(hr);
    return copy;
}

} // namespace

DumpDispatcherImp::DumpDispatcherImp() = default;

DumpDispatcherImp::~DumpDispatcherImp() = default;

STDMETHODIMP DumpDispatcherImp::AddDumpListener(IKV_DumpListener* listener)
{
    return comOperation(IID_IKV_DumpDispatcher,
                        [&] { m_listeners.add<EDispatcher>(listener, errors::dispatcherListenerRegistered); });
}

STDMETHODIMP DumpDispatcherImp::RemoveDumpListener(IKV_DumpListener* listener)
{
    return comOperation(IID_IKV_DumpDispatcher,
                        [&] { m_listeners.remove<EDispatcher>(listener, errors::dispatcherListenerUnknown); });
}

STDMETHODIMP DumpDispatcherImp::Dump(long direction, SAFEARRAY* data)
{
    return comOperation(IID_IKV_DumpDispatcher, [&]() -> HRESULT {
        const bool heard = m_listeners.forEachLive([&](DumpThread& thread) {
            thread.enqueue(Record{kcl::getPreciseTime(), direction,
                                  std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>(copyOfDump(data))});
        });
        return heard ? S_OK : S_FALSE;
    });
}

} // namespace CKavrel
