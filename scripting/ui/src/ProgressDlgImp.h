// "CKavrelUI.ProgressDlg": a text and a progress bar that the script advances; the script asks
// now and then whether the user pressed a button, without waiting.
#pragma once

#include "PageDialog.h"

#include <CKavrelUI.h>

class ATL_NO_VTABLE CProgressDlg
    : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
      public ATL::CComCoClass<CProgressDlg, &CLSID_ProgressDlg>,
      public PageDialogImpl<CProgressDlg, IProgressDlg, &IID_IProgressDlg, &LIBID_CKAVRELUILib>
{
public:
    static constexpr ATL::ClassRegistration registration{.description = L"ProgressDlg Class",
                                                         .progId = L"CKavrelUI.ProgressDlg.1",
                                                         .versionIndependentProgId = L"CKavrelUI.ProgressDlg",
                                                         .threadingModel = L"Apartment"};

    BEGIN_COM_MAP(CProgressDlg)
        COM_INTERFACE_ENTRY(IProgressDlg)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    CProgressDlg() : PageDialogImpl(false, false, true) {}
    // Takes the wizard and forgets its last button.
    HRESULT FinalConstruct();

    STDMETHOD(ShowProgressBar)() override;
    STDMETHOD(get_CurrentProgress)(long* pVal) override;
    STDMETHOD(put_CurrentProgress)(long newVal) override;

    void build();
    int staticTextId() const;
    HRESULT show();
    long userResponse();

private:
    long m_nCurrentProgress = 0;
};
