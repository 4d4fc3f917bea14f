// "CKavrel.Util": a clock, a sleep and the error code of a message text.
#pragma once

#include "CKavrel5Adapter.h"

#include <atlcom.h>

#include <string>

namespace Kavrel {

class ATL_NO_VTABLE CUtil : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                            public ATL::CComCoClass<CUtil, &CLSID_Util>,
                            public ATL::IDispatchImpl<IUtil, &IID_IUtil, &LIBID_CKAVRELLib> {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"Util Class",
                                                         .progId = L"CKavrel.Util.1",
                                                         .versionIndependentProgId = L"CKavrel.Util",
                                                         .threadingModel = L"Apartment"};

    BEGIN_COM_MAP(CUtil)
        COM_INTERFACE_ENTRY(IUtil)
        COM_INTERFACE_ENTRY2(IDispatch, IUtil)
    END_COM_MAP()

    // Seconds of the performance counter.
    STDMETHODIMP get_Time(double* seconds) override;
    // Sleeps the whole milliseconds of val seconds; E_FAIL for 0 or less.
    STDMETHODIMP Delay(double val) override;
    STDMETHODIMP ParseMsgErrorCode(BSTR msg, long* code) override;
};

// The decimal digits after the last "(Error Code:" that a ")" follows; 0 without such a code.
long errorCodeOf(const std::string& message);

} // namespace Kavrel
