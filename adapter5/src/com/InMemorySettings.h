// "CKavrel.InMemorySettings": a settings tree in memory that falls back to inner settings for
// what it does not hold itself.
#pragma once

#include "CKavrel5Adapter.h"

#include <atlcom.h>

#include <map>
#include <string>

namespace Kavrel {

// One node of the tree; its children are objects of the same class. The maps have no lock, so the
// object relies on its apartment to serialize calls.
class ATL_NO_VTABLE CInMemorySettings
    : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
      public ATL::CComCoClass<CInMemorySettings, &CLSID_InMemorySettings>,
      public ATL::IDispatchImpl<ISettings, &IID_ISettings, &LIBID_CKAVRELLib>,
      public ATL::ISupportErrorInfoImpl<&IID_ISettings> {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"InMemorySettings Class",
                                                         .progId = L"CKavrel.InMemorySettings.1",
                                                         .versionIndependentProgId = L"CKavrel.InMemorySettings",
                                                         .threadingModel = L"Apartment"};

    BEGIN_COM_MAP(CInMemorySettings)
        COM_INTERFACE_ENTRY(ISettings)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    STDMETHODIMP get_Item(BSTR name, BSTR* value) override;
    STDMETHODIMP put_Item(BSTR name, BSTR value) override;
    STDMETHODIMP get_SubSettings(BSTR name, ISettings** settings) override;
    STDMETHODIMP get_InnerSettings(ISettings** settings) override;
    STDMETHODIMP put_InnerSettings(ISettings* settings) override;

private:
    // A name counts as held once it has been put, even with an empty text, which then hides the
    // inner value.
    std::map<std::string, std::string> m_values;
    // Holds a reference to each child handed out, so repeated requests for a name give the same
    // object and see each other's changes.
    std::map<std::string, ATL::CComPtr<ISettings>> m_children;
    // Null when there is nothing to fall back to; otherwise a counted reference that keeps the
    // inner settings alive.
    ATL::CComPtr<ISettings> m_inner;
};

} // namespace Kavrel
