// Database ("CKavrelDatabase7.Database"): database objects by uid or by a property filter, and
// installation and rebuilding of the repository's database. It has no state of its own: every
// Database object of the process reads the one process-wide mapping.
#pragma once

#include "CKavrel7.h"
#include "CKavrelDatabase7.h"

#include <atlcom.h>

namespace dbo {

class ATL_NO_VTABLE DatabaseImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<DatabaseImp, &CLSID_Database>,
      public ATL::IDispatchImpl<IKV_Database, &IID_IKV_Database, &LIBID_CKavrel7>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_Database> {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"Database Class",
                                                         .progId = L"CKavrelDatabase7.Database.1",
                                                         .versionIndependentProgId = L"CKavrelDatabase7.Database",
                                                         .threadingModel = L"Free",
                                                         .appIdValue = true};

    BEGIN_COM_MAP(DatabaseImp)
        COM_INTERFACE_ENTRY(IKV_Database)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    STDMETHODIMP GetObject(BSTR uid, IKV_DatabaseObject** object) override;
    STDMETHODIMP FindObjects(SAFEARRAY* filter, SAFEARRAY** objects) override;
    STDMETHODIMP CheckObject(BSTR uid) override;
    STDMETHODIMP GetObjects(SAFEARRAY* filter, SAFEARRAY** objects) override;
    STDMETHODIMP FindObjectsAmong(SAFEARRAY* uids, SAFEARRAY* filter, SAFEARRAY** objects) override;
    STDMETHODIMP GetObjectByUid(BSTR uid, IKV_DatabaseObject** object) override;
    STDMETHODIMP InstallDatabases(SAFEARRAY* files) override;
    STDMETHODIMP InstallDatabases2(SAFEARRAY* files, LONG reserved) override;
    STDMETHODIMP Rebuild() override;
};

} // namespace dbo
