/*
 * Passes raw message bytes between a COM client and the shared engine, turning exceptions into
 * E_FAIL and clearing the thread's error information on success as well as on failure.
 */
#include "com/Messenger.h"

namespace Kavrel {
namespace {

// What the core's messenger left as error information goes: this interface reports none.
template <class Body>
HRESULT withoutErrorInfo(Body&& body) noexcept
{
    HRESULT hr = E_FAIL;
    try {
        body();
        hr = S_OK;
    } catch (...) {
    }
    SetErrorInfo(0, nullptr);
    return hr;
}

} // namespace

STDMETHODIMP CMessenger::ReceiveMessage(SAFEARRAY** data)
{
    if (!data)
        return E_POINTER;
    *data = nullptr;
    return withoutErrorInfo([&] {
        // The thrown value only serves to reach the wrapper's catch, so a missing engine also
        // comes out as E_FAIL.
        if (m_engine)
            *data = m_engine->receiveBytes();
        else
            throw E_UNEXPECTED;
    });
}

STDMETHODIMP CMessenger::SendMessage(SAFEARRAY* data)
{
    LONG lower = 0;
    LONG upper = 0;
    // These queries stay outside the wrapper so that their own HRESULT reaches the caller.
    HRESULT hr = SafeArrayGetLBound(data, 1, &lower);
    if (SUCCEEDED(hr))
        hr = SafeArrayGetUBound(data, 1, &upper);
    if (FAILED(hr))
        return hr;
    return withoutErrorInfo([&] {
        if (m_engine)
            m_engine->sendBytes(data);
        else
            throw E_UNEXPECTED;
    });
}

} // namespace Kavrel
