// "CKavrelUI.ComboDlg" (a text and a drop-down list with an edit field) and "CKavrelUI.ListDlg"
// (a text and a list). Both lists sort their items, so indexes count in sorted order.
#pragma once

#include "PageDialog.h"

#include <CKavrelUI.h>

#include <vector>

// The items, the selection and the build both classes share; a selection index of -2 means
// the selection is the text alone.
class ChoiceState
{
public:
    void addItem(const CString& item) { m_items.push_back(item); }

    // In the order of adding, which can differ from the sorted order in the control, so a
    // selection index must not be used to look up an item here.
    std::vector<CString> m_items;
    // Shown by fill only when the index is -2; readBack replaces it with the text chosen on the
    // page.
    CString m_strSelectionText;
    // -1 stands for no selection. readBack turns every negative answer of the control into -1, so
    // -2 lasts only until the page is read back.
    long m_nSelectionIndex = -1;
};

// ChoiceState is a public base because the shared templates read its members and hand the dialog
// itself to fill. With ATL_NO_VTABLE the constructor must not call virtual methods; such work
// belongs in FinalConstruct. ATL's object root has a FinalConstruct too, so the using-declaration
// settles which one is meant.
class ATL_NO_VTABLE CComboDlg : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                public ATL::CComCoClass<CComboDlg, &CLSID_ComboDlg>,
                                public PageDialogImpl<CComboDlg, IComboDlg, &IID_IComboDlg, &LIBID_CKAVRELUILib>,
                                public ChoiceState
{
public:
    static constexpr ATL::ClassRegistration registration{.description = L"ComboDlg Class",
                                                         .progId = L"CKavrelUI.ComboDlg.1",
                                                         .versionIndependentProgId = L"CKavrelUI.ComboDlg",
                                                         .threadingModel = L"Apartment"};

    BEGIN_COM_MAP(CComboDlg)
        COM_INTERFACE_ENTRY(IComboDlg)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    CComboDlg() : PageDialogImpl(true, true, true) {}
    using PageDialogImpl::FinalConstruct;

    STDMETHOD(get_SelectionText)(BSTR* pVal) override;
    STDMETHOD(put_SelectionText)(BSTR newVal) override;
    STDMETHOD(get_SelectionIndex)(long* pVal) override;
    STDMETHOD(put_SelectionIndex)(long newVal) override;
    STDMETHOD(AddComboItem)(BSTR newVal) override;

    // build carries the state to the page and readBack carries it back; readBack uses the page's
    // control unchecked, so the page must exist.
    void build();
    void readBack();
    int staticTextId() const;
};

// Built like CComboDlg, with one difference on reading back: a list box has no edit field, so the
// text comes from the selected item.
class ATL_NO_VTABLE CListDlg : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                               public ATL::CComCoClass<CListDlg, &CLSID_ListDlg>,
                               public PageDialogImpl<CListDlg, IListDlg, &IID_IListDlg, &LIBID_CKAVRELUILib>,
                               public ChoiceState
{
public:
    static constexpr ATL::ClassRegistration registration{.description = L"ListDlg Class",
                                                         .progId = L"CKavrelUI.ListDlg.1",
                                                         .versionIndependentProgId = L"CKavrelUI.ListDlg",
                                                         .threadingModel = L"Apartment"};

    BEGIN_COM_MAP(CListDlg)
        COM_INTERFACE_ENTRY(IListDlg)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    CListDlg() : PageDialogImpl(true, true, true) {}
    using PageDialogImpl::FinalConstruct;

    STDMETHOD(get_SelectionText)(BSTR* pVal) override;
    STDMETHOD(put_SelectionText)(BSTR newVal) override;
    STDMETHOD(get_SelectionIndex)(long* pVal) override;
    STDMETHOD(put_SelectionIndex)(long newVal) override;
    STDMETHOD(AddListItem)(BSTR newVal) override;

    void build();
    void readBack();
    int staticTextId() const;
};
