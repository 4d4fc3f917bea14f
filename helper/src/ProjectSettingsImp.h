// ProjectSettings ("CKavrelHelper7.ProjectSettings"): new projects in the core server, projects
// stored in and opened from connection settings files, with or without a file dialog.
#pragma once

#include "CKavrel7.h"
#include "CKavrelHelper7.h"

#include <atlcom.h>

#include <string>

namespace CKavrel {

// COM class behind the ProjectSettings ProgID. The three interface versions extend one another, so
// implementing IProjectSettings3 covers the older two and IDispatch as well. ATL_NO_VTABLE means
// the constructor must not call virtual methods.
class ATL_NO_VTABLE CProjectSettings
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CProjectSettings, &CLSID_ProjectSettings>,
      public ATL::IDispatchImpl<IProjectSettings3, &IID_IProjectSettings3, &LIBID_CKavrelHelper7>,
      public ATL::ISupportErrorInfoImpl<&IID_IProjectSettings> {
public:
    // With the threading model "Both" the object is created directly in the caller's apartment, so
    // calls may come from several threads; this goes with the multithreaded reference counting
    // above.
    static constexpr ATL::ClassRegistration registration{.description = L"ProjectSettings Class",
                                                         .progId = L"CKavrelHelper7.ProjectSettings.1",
                                                         .versionIndependentProgId = L"CKavrelHelper7.ProjectSettings",
                                                         .threadingModel = L"Both",
                                                         .appIdValue = true};

    // Interfaces missing from this map are refused by QueryInterface, so a new interface version
    // needs an entry here too.
    BEGIN_COM_MAP(CProjectSettings)
        COM_INTERFACE_ENTRY(IProjectSettings3)
        COM_INTERFACE_ENTRY(IProjectSettings2)
        COM_INTERFACE_ENTRY(IProjectSettings)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    STDMETHODIMP CreateProject(long reserved, IKV_Project** project) override;
    STDMETHODIMP EditConnection(long parentWindow, IKV_Project* project, IKV_Project** edited) override;
    STDMETHODIMP LoadConnectionSettings(long reserved, BSTR path, IKV_Project** project) override;
    STDMETHODIMP SaveConnectionSettings(long parentWindow, IKV_Project* project, BSTR path, VARIANT_BOOL silent) override;
    STDMETHODIMP LoadConnectionSettingsDialog(long parentWindow, IKV_Project** project) override;
    STDMETHODIMP SaveConnectionSettingsDialog(long parentWindow, IKV_Project* project, VARIANT_BOOL silent, BSTR* path) override;

    // Differs from EditConnection in the filter, which the older method passes as null.
    STDMETHODIMP EditConnection2(long parentWindow, IKV_Project* project, IUnknown* filter, IKV_Project** edited) override;

    // Writes its outcome to result and keeps the accompanying text for get_LastMessage().
    STDMETHODIMP VerifyChip(IKV_ElectronicComponent* component, IKV_Project* project, long* result) override;
    STDMETHODIMP get_LastMessage(BSTR* message) override;
    STDMETHODIMP LoadConnectionSettingsEx(long parentWindow, BSTR folder, BSTR fileName, IKV_Project** project) override;
    // The chosen path is returned only once the file has been saved.
    STDMETHODIMP SaveConnectionSettingsEx(long parentWindow, BSTR folder, BSTR fileName, IKV_Project* project,
                                          VARIANT_BOOL silent, BSTR* path) override;

private:
    HRESULT editConnectionCall(REFIID iid, long parentWindow, IKV_Project* project, IUnknown* filter,
                               IKV_Project** edited);

    // Replaced by each VerifyChip call that has a result pointer; the other methods leave it
    // alone.
    std::wstring m_lastMessage;
};

} // namespace CKavrel
