// Settings ("CKavrelHelper7.Settings"): named text settings in memory and their text form.
// Free-threaded: calls of several threads are served one at a time.
#pragma once

#include "CKavrel7.h"
#include "CKavrelHelper7.h"
#include "SettingsText.h"

#include <atlcom.h>

#include <mutex>
#include <vector>

namespace CKavrel {

// Keeps named text settings for COM callers and turns them into one text and back. The public
// methods share the map m_settings, and m_lock is there to serialize their access to it.
// LoadFromString and SaveToString carry the settings as the text form declared in SettingsText.h.
class ATL_NO_VTABLE CSettings
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CSettings, &CLSID_Settings>,
      public ATL::IDispatchImpl<IKV_Settings, &IID_IKV_Settings, &LIBID_CKavrel7>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_Settings> {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"Settings Class",
                                                         .progId = L"CKavrelHelper7.Settings.1",
                                                         .versionIndependentProgId = L"CKavrelHelper7.Settings",
                                                         .threadingModel = L"Free",
                                                         .appIdValue = true};

    // QueryInterface searches these entries in order, and the first one also supplies the object's
    // IUnknown identity, so IKV_Settings has to stay first.
    BEGIN_COM_MAP(CSettings)
        COM_INTERFACE_ENTRY(IKV_Settings)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    STDMETHODIMP SetValue(BSTR name, BSTR value) override;
    STDMETHODIMP GetValue(BSTR name, BSTR* value) override;
    STDMETHODIMP HasValue(BSTR name, VARIANT_BOOL* present) override;
    STDMETHODIMP RemoveValue(BSTR name) override;
    STDMETHODIMP Clear() override;
    STDMETHODIMP RemoveValuesWithPrefix(BSTR prefix) override;
    STDMETHODIMP GetNames(SAFEARRAY** names) override;
    STDMETHODIMP GetNamesWithPrefix(BSTR prefix, SAFEARRAY** names) override;
    STDMETHODIMP LoadFromString(BSTR text) override;
    STDMETHODIMP SaveToString(BSTR* text) override;

private:
    // The names that begin with the prefix, in name order.
    std::vector<std::wstring> namesWithPrefix(const std::wstring& prefix) const;

    // Being an ordered map, it keeps names that share a prefix next to each other.
    SettingsMap m_settings;
    // Not recursive, so a method that holds it must not call another that locks it. It is not
    // mutable either: the const namesWithPrefix cannot lock it and relies on its caller.
    std::mutex m_lock;
};

} // namespace CKavrel
