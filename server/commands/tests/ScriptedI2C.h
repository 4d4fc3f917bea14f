// An I2C feature ("FeatureType" "I2C", "Name" "I2CIn") whose reads answer with the bytes the
// test scripts, recording what was written; for replies the real bus never gives.
#pragma once

#include "CKavrel7.h"
#include "MultiDispatch.h"
#include "features/FeatureImp.h"

#include <atlcom.h>

#include <vector>

namespace typedtest {

class ATL_NO_VTABLE ScriptedI2C : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                  public CKavrel::CMultiDispatch<ScriptedI2C, CKavrel::FeatureImp, IKV_I2C, IKV_Resource>,
                                  public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(ScriptedI2C)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_I2C)
        COM_INTERFACE_ENTRY(IKV_Resource)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(ScriptedI2C)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_I2C, IID_IKV_I2C, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    HRESULT FinalConstruct();

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    STDMETHODIMP Read(IKV_Transaction*, long, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP Write(IKV_Transaction*, SAFEARRAY* data) override;
    STDMETHODIMP WriteThenRead(IKV_Transaction*, SAFEARRAY* data, long count, SAFEARRAY** read) override;
    STDMETHODIMP SetAddress(IKV_Transaction*, long) override { return S_OK; }
    STDMETHODIMP SetFrequency(IKV_Transaction*, long) override { return S_OK; }
    STDMETHODIMP Address(long*) override { return E_NOTIMPL; }
    STDMETHODIMP Frequency(long*) override { return E_NOTIMPL; }
    STDMETHODIMP JoinTransaction(IKV_Transaction*) override { return S_OK; }

    std::vector<unsigned char> reply;                  // every read's answer, whatever the count
    std::vector<std::vector<unsigned char>> written;   // each transfer's written bytes
};

} // namespace typedtest
