// "CKavrelUI.SetupDialog": the connection set-up sheet for scripts. The pages are chosen by a
// mask; their values live under HKEY_LOCAL_MACHINE, below "Software\Orvane\CKavrel\1.0" or the
// root a script sets with SetContext.
#pragma once

#include "BaseConnection.h"

#include <afxdlgs.h>
#include <atlcom.h>

#include <CKavrelUI.h>

#include <array>
#include <memory>
#include <vector>

// The sheet: a caption and a parent, nothing of its own.
class CConnectionPropSheet : public CPropertySheet
{
public:
    CConnectionPropSheet() : CPropertySheet("") {}
};

class ATL_NO_VTABLE CSetupDialog : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                   public ATL::CComCoClass<CSetupDialog, &CLSID_SetupDialog>,
                                   public ATL::IDispatchImpl<ISetupDialog, &IID_ISetupDialog, &LIBID_CKAVRELUILib>
{
public:
    static constexpr ATL::ClassRegistration registration{.description = L"SetupDialog Class",
                                                         .progId = L"CKavrelUI.SetupDialog.1",
                                                         .versionIndependentProgId = L"CKavrelUI.SetupDialog",
                                                         .threadingModel = L"Apartment"};

    BEGIN_COM_MAP(CSetupDialog)
        COM_INTERFACE_ENTRY(ISetupDialog)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    void FinalRelease();

    STDMETHOD(AddDefaultPages)(long PAGEMASK, long* pVal) override;
    STDMETHOD(ShowDialog)(long* pVal) override;
    STDMETHOD(SetProperty)(BSTR propName, BSTR propValue, long* pVal) override;
    STDMETHOD(GetProperty)(BSTR propName, BSTR propDefaultValue, BSTR* pVal) override;
    STDMETHOD(AddPage)(BSTR strDummy, BSTR* pVal) override;
    STDMETHOD(SetPropSheetCaption)(BSTR strCaption) override;
    STDMETHOD(SetContext)(BSTR strContext) override;
    STDMETHOD(AddDefaultPagesFor)(int enumDialogCollection, long* pVal) override;
    STDMETHOD(put_ParentHandle)(long hwnd) override;
    STDMETHOD(get_ParentHandle)(long* hwnd) override;

private:
    static constexpr size_t kPageKinds = 9;

    CConnectionPropSheet& Sheet();
    long AddPages(long mask);
    // The first page that owns the value name; null when none does.
    CBaseConnection* OwnerOf(const CString& name) const;

    long m_hParent = 0;
    std::array<std::unique_ptr<CBaseConnection>, kPageKinds> m_slots;
    std::vector<CBaseConnection*> m_pages;
    std::unique_ptr<CConnectionPropSheet> m_pSheet;
};
