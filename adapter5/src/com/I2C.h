// "CKavrel.I2C": the oldest I2C object; registered, every member succeeds without effect.
#pragma once

#include "CKavrel5Adapter.h"

#include "kcl/MultiDispatch.h"

#include <atlcom.h>

namespace Kavrel {

// Lets clients create and call the object without touching a bus: no member keeps state or depends
// on an earlier call, so Connect is not needed before a transfer.
class ATL_NO_VTABLE CI2C : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                           public ATL::CComCoClass<CI2C, &CLSID_i2c>,
                           public CKavrel::CMultiDispatch<CI2C, II2C, IOrvaneConnection> {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"I2C Class",
                                                         .progId = L"CKavrel.I2C.1",
                                                         .versionIndependentProgId = L"CKavrel.I2C",
                                                         .threadingModel = L"Apartment"};

    // II2C and IOrvaneConnection each bring their own IDispatch base, so the IDispatch entry has
    // to name the branch to hand out, here II2C. ATL answers IUnknown from the first entry, which
    // must therefore stay a plain interface entry.
    BEGIN_COM_MAP(CI2C)
        COM_INTERFACE_ENTRY(II2C)
        COM_INTERFACE_ENTRY(IOrvaneConnection)
        COM_INTERFACE_ENTRY2(IDispatch, II2C)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(CI2C)
        MULTI_DISPATCH_ENTRY(II2C, IID_II2C, LIBID_CKAVRELLib)
        MULTI_DISPATCH_ENTRY(IOrvaneConnection, IID_IOrvaneConnection, LIBID_CKAVRELLib)
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP StartCondition() override { return S_OK; }
    STDMETHODIMP StopCondition() override { return S_OK; }
    STDMETHODIMP Write(SAFEARRAY*) override { return S_OK; }
    // Returns no array.
    STDMETHODIMP Read(long, SAFEARRAY** data) override
    {
        // The out pointer is cleared so that a caller never takes an uninitialized value for an
        // array; a null pointer is accepted too.
        if (data)
            *data = nullptr;
        return S_OK;
    }
    STDMETHODIMP Connect(long, long) override { return S_OK; }
};

} // namespace Kavrel
