// VbsHelper ("CKavrel7.VbsHelper"): what scripts lack (sleeping, a millisecond clock, the
// server's log, hexadecimal numbers) and a store of named values that belongs to the object.
#pragma once

#include "CKavrelExe7.h"

#include <atlcom.h>
#include <comdef.h>

#include <map>
#include <string>

namespace CKavrel {

class ATL_NO_VTABLE CVbsHelper : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                 public ATL::CComCoClass<CVbsHelper, &CLSID_VbsHelper>,
                                 public ATL::IDispatchImpl<IVbsHelper, &IID_IVbsHelper, &LIBID_CKavrelExe7>,
                                 public ATL::ISupportErrorInfoImpl<&IID_IVbsHelper> {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"VbsHelper Class",
                                                         .progId = L"CKavrel7.VbsHelper.1",
                                                         .versionIndependentProgId = L"CKavrel7.VbsHelper",
                                                         .appIdValue = true};
    static constexpr LONG kVersion = 60001;

    BEGIN_COM_MAP(CVbsHelper)
        COM_INTERFACE_ENTRY(IVbsHelper)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    STDMETHODIMP Sleep(LONG milliseconds) override;
    STDMETHODIMP MillisecondsCount(LONG* milliseconds) override;
    STDMETHODIMP DebugPrint(BSTR message) override;
    STDMETHODIMP ConvertToLong(BSTR text, LONG* value) override;
    STDMETHODIMP get_Version(LONG* version) override;
    STDMETHODIMP SetGlobal(BSTR name, VARIANT value) override;
    STDMETHODIMP GetGlobal(BSTR name, VARIANT* value) override;
    STDMETHODIMP RemoveGlobal(BSTR name) override;
    STDMETHODIMP RemoveAllGlobals() override;

private:
    // Names compare code unit by code unit, case-sensitively; a prefix orders first.
    std::map<std::wstring, _variant_t> m_globals;
};

// The script's number text: "0x"/"0X" and unsigned hexadecimal, else signed decimal, by the
// C library's rules (leading blanks, stop at the first other character, clamping); 0 when no
// digit is read.
LONG scriptTextToLong(const wchar_t* text) noexcept;

} // namespace CKavrel
