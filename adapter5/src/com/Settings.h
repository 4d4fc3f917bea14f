// "CKavrel.Settings": named text values in the registry below HKLM "Software\Orvane\CKavrel\1.0"
// or a root key the client names.
#pragma once

#include "CKavrel5Adapter.h"
#include "ncl/WindowsRegistrySettings.h"

#include <atlcom.h>

#include <memory>
#include <string>

namespace Kavrel {

class ATL_NO_VTABLE CSettings : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                public ATL::CComCoClass<CSettings, &CLSID_Settings>,
                                public ATL::IDispatchImpl<ISettings2, &IID_ISettings2, &LIBID_CKAVRELLib>,
                                public ATL::ISupportErrorInfoImpl<&IID_ISettings, &IID_ISettings2> {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"Settings Class",
                                                         .progId = L"CKavrel.Settings.1",
                                                         .versionIndependentProgId = L"CKavrel.Settings",
                                                         .threadingModel = L"Apartment"};
    static constexpr char kDefaultRootKey[] = "Software\\Orvane\\CKavrel\\1.0";

    BEGIN_COM_MAP(CSettings)
        COM_INTERFACE_ENTRY(ISettings2)
        COM_INTERFACE_ENTRY2(ISettings, ISettings2)
        COM_INTERFACE_ENTRY2(IDispatch, ISettings2)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    // Opens (creating it when missing) the default root key.
    HRESULT FinalConstruct();

    STDMETHODIMP get_Item(BSTR name, BSTR* value) override;
    STDMETHODIMP put_Item(BSTR name, BSTR value) override;
    // A settings object for the sub-key name of the root key (not of this object's sub-key).
    STDMETHODIMP get_SubSettings(BSTR name, ISettings** settings) override;
    STDMETHODIMP get_InnerSettings(ISettings** settings) override;
    STDMETHODIMP put_InnerSettings(ISettings* settings) override;
    STDMETHODIMP get_RegistryRootKey(BSTR* path) override;
    // The key is opened for reading; it is only created when a value is written to it.
    STDMETHODIMP put_RegistryRootKey(BSTR path) override;

private:
    ncl::Settings& target();

    std::shared_ptr<ncl::WindowsRegistrySettings> m_store;
    std::string m_path;
    std::string m_rootKey = kDefaultRootKey;
    ATL::CComPtr<ISettings> m_inner;
};

} // namespace Kavrel
