/*
 * Both write calls append the request's bytes to `written` in call order; the combined transfer
 * then hands back a new array built from `reply`, whatever count was asked, so a test sets `reply`
 * before the call.
 */
#include "ScriptedI2C.h"

#include "ChainFakes.h"

#include <kcl/VariantArray.h>

namespace typedtest {

HRESULT ScriptedI2C::FinalConstruct()
{
    SetProperty(_bstr_t(L"FeatureType"), _bstr_t(L"I2C"));
    SetProperty(_bstr_t(L"Name"), _bstr_t(L"I2CIn"));
    return S_OK;
}

STDMETHODIMP ScriptedI2C::Connect()
{
    setConnected(true);
    return S_OK;
}

STDMETHODIMP ScriptedI2C::Disconnect()
{
    setConnected(false);
    return S_OK;
}

STDMETHODIMP ScriptedI2C::Write(IKV_Transaction*, SAFEARRAY* data)
{
    written.push_back(chaintest::bytesOf(data));
    return S_OK;
}

STDMETHODIMP ScriptedI2C::WriteThenRead(IKV_Transaction*, SAFEARRAY* data, long, SAFEARRAY** read)
{
    written.push_back(chaintest::bytesOf(data));
    *read = chaintest::byteArray(reply);
    return S_OK;
}

} // namespace typedtest
