// "CKavrelUI.MainPane": makes the page dialogs, and shows, hides and titles the wizard.
#pragma once

#include "MainFrame.h"

#include <atlcom.h>

#include <CKavrelUI.h>

// Holds no state but the pointer to the shared wizard, so several of these objects in one process
// all act on the same window.
class ATL_NO_VTABLE CMainPane : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                public ATL::CComCoClass<CMainPane, &CLSID_MainPane>,
                                public ATL::IDispatchImpl<IMainPane, &IID_IMainPane, &LIBID_CKAVRELUILib>
{
public:
    static constexpr ATL::ClassRegistration registration{.description = L"MainPane Class",
                                                         .progId = L"CKavrelUI.MainPane.1",
                                                         .versionIndependentProgId = L"CKavrelUI.MainPane",
                                                         .threadingModel = L"Apartment"};

    BEGIN_COM_MAP(CMainPane)
        COM_INTERFACE_ENTRY(IMainPane)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    // Takes the wizard, made hidden if it does not exist yet.
    HRESULT FinalConstruct();

    // Each get creates a fresh object, so reading the property twice gives two separate dialogs,
    // each with its own texts and button states.
    STDMETHOD(get_NewStaticDlg)(IStaticDlg** pVal) override;
    STDMETHOD(get_NewComboDlg)(IComboDlg** pVal) override;
    STDMETHOD(get_NewFileSelectDlg)(IFileSelectDlg** pVal) override;
    STDMETHOD(get_NewListDlg)(IListDlg** pVal) override;
    STDMETHOD(get_NewProgressDlg)(IProgressDlg** pVal) override;
    STDMETHOD(Show)() override;
    STDMETHOD(Hide)() override;
    // The caption belongs to the shared window: building a page replaces it with that page's own
    // caption.
    STDMETHOD(get_DlgCaption)(BSTR* pVal) override;
    STDMETHOD(put_DlgCaption)(BSTR newVal) override;

private:
    // Not owned: CMainFrame::DestroySharedFrame deletes the wizard, and releasing this object
    // leaves it alone.
    CMainFrame* m_pFrame = nullptr;
};
