// ParameterConvertor ("CKavrelHelper7.ParameterConvertor"): turns a script's loosely typed
// argument values into the values a command expects, by the command's input descriptions.
// It keeps no state between calls.
#pragma once

#include "CKavrel7.h"
#include "CKavrelHelper7.h"

#include <atlcom.h>

namespace CKavrel {

class ATL_NO_VTABLE ParameterConvertorImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<ParameterConvertorImp, &CLSID_ParameterConvertor>,
      public ATL::IDispatchImpl<IKV_ParameterConvertor, &IID_IKV_ParameterConvertor, &LIBID_CKavrel7>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_ParameterConvertor> {
public:
    static constexpr ATL::ClassRegistration registration{
        .description = L"ParameterConvertor Class",
        .progId = L"CKavrelHelper7.ParameterConvertor.1",
        .versionIndependentProgId = L"CKavrelHelper7.ParameterConvertor",
        .threadingModel = L"Free",
        .appIdValue = true};

    BEGIN_COM_MAP(ParameterConvertorImp)
        COM_INTERFACE_ENTRY(IKV_ParameterConvertor)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    STDMETHODIMP ConvertParameters(IKV_Command* command, SAFEARRAY* values, SAFEARRAY** converted) override;
};

} // namespace CKavrel
