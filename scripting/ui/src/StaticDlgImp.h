// "CKavrelUI.StaticDlg": a text and the wizard's three buttons.
#pragma once

#include "PageDialog.h"

#include <CKavrelUI.h>

// Adds to PageDialogImpl what is particular to a plain text page: how the page is built and which
// control carries the text. The template receives this class as a parameter, so it can call both
// without virtual functions.
class ATL_NO_VTABLE CStaticDlg : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                 public ATL::CComCoClass<CStaticDlg, &CLSID_StaticDlg>,
                                 public PageDialogImpl<CStaticDlg, IStaticDlg, &IID_IStaticDlg, &LIBID_CKAVRELUILib>
{
public:
    // The version-independent name lets scripts create the object without naming a version.
    static constexpr ATL::ClassRegistration registration{.description = L"StaticDlg Class",
                                                         .progId = L"CKavrelUI.StaticDlg.1",
                                                         .versionIndependentProgId = L"CKavrelUI.StaticDlg",
                                                         .threadingModel = L"Apartment"};

    BEGIN_COM_MAP(CStaticDlg)
        COM_INTERFACE_ENTRY(IStaticDlg)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    CStaticDlg() : PageDialogImpl(true, true, true) {}
    using PageDialogImpl::FinalConstruct;

    // Does nothing while the page is current, so repeated calls are harmless.
    void build();
    int staticTextId() const;
};
