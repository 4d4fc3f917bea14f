// CKavrelApp ("CKavrel7.CKavrelApp"): the class that clients create by name to reach the server:
// its version and, for a client whose interface version the server still serves, a repository.
#pragma once

#include "CKavrel7.h"
#include "CKavrelExe7.h"
#include "ServerPointers.h"

#include <atlcom.h>

namespace CKavrel {

class ATL_NO_VTABLE CKavrelAppImp : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                    public ATL::CComCoClass<CKavrelAppImp, &CLSID_CKavrelApp>,
                                    public ATL::IDispatchImpl<IKV_CKavrel, &IID_IKV_CKavrel, &LIBID_CKavrel7>,
                                    public ATL::ISupportErrorInfoImpl<&IID_IKV_CKavrel> {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"CKavrelApp Class",
                                                         .progId = L"CKavrel7.CKavrelApp.1",
                                                         .versionIndependentProgId = L"CKavrel7.CKavrelApp",
                                                         .appIdValue = true};

    BEGIN_COM_MAP(CKavrelAppImp)
        COM_INTERFACE_ENTRY(IKV_CKavrel)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    // 7.4.0.0, one byte per part: the server's file version.
    static constexpr LONG kVersion = 0x07040000;
    // The oldest interface version still served.
    static constexpr LONG kOldestServedVersion = 0x06030000;

    STDMETHODIMP get_Version(LONG* version) override;
    // A new repository object for every call; all of them list the same projects.
    STDMETHODIMP GetRepository(LONG requiredVersion, IKV_ProjectRepository** repository) override;

private:
    const LONG m_version = kVersion;
};

} // namespace CKavrel
