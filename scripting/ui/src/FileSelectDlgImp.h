// "CKavrelUI.FileSelectDlg": a text, a file name field and a Browse button.
#pragma once

#include "PageDialog.h"

#include <CKavrelUI.h>

// The page of template 203, with its Browse button.
class CFileSelectClass : public CDialog
{
public:
    CFileSelectClass() = default;

    // Given unchanged to the open-file dialog as its filter; empty: no filter.
    CString m_strFilter;

protected:
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()
};

class ATL_NO_VTABLE CFileSelectDlg
    : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
      public ATL::CComCoClass<CFileSelectDlg, &CLSID_FileSelectDlg>,
      public PageDialogImpl<CFileSelectDlg, IFileSelectDlg, &IID_IFileSelectDlg, &LIBID_CKAVRELUILib>
{
public:
    static constexpr ATL::ClassRegistration registration{.description = L"FileSelectDlg Class",
                                                         .progId = L"CKavrelUI.FileSelectDlg.1",
                                                         .versionIndependentProgId = L"CKavrelUI.FileSelectDlg",
                                                         .threadingModel = L"Apartment"};

    BEGIN_COM_MAP(CFileSelectDlg)
        COM_INTERFACE_ENTRY(IFileSelectDlg)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    CFileSelectDlg() : PageDialogImpl(true, true, true) {}
    using PageDialogImpl::FinalConstruct;

    STDMETHOD(get_Filename)(BSTR* pVal) override;
    STDMETHOD(put_Filename)(BSTR newVal) override;
    STDMETHOD(get_EnableBrowse)(long* pVal) override;
    STDMETHOD(put_EnableBrowse)(long newVal) override;
    STDMETHOD(get_Filter)(BSTR* pVal) override;
    STDMETHOD(put_Filter)(BSTR newVal) override;

    void build();
    void readBack();
    int staticTextId() const;

private:
    CString m_strFilename;
    CString m_strFilter;
    // Browse starts enabled.
    long m_bEnableBrowse = 1;
    CFileSelectClass* m_pPage = nullptr;
};
