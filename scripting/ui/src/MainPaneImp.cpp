#include "MainPaneImp.h"

#include "AnsiText.h"
#include "ChoiceDlgs.h"
#include "FileSelectDlgImp.h"
#include "ProgressDlgImp.h"
#include "StaticDlgImp.h"
#include "UIModule.h"

namespace {

// A new object of the class, asked for its default interface.
template <class Class, class Itf>
HRESULT createDialog(Itf** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    ATL::CComObject<Class>* object = nullptr;
    HRESULT hr = ATL::CComObject<Class>::CreateInstance(&object);
    if (FAILED(hr))
        return hr;
    object->AddRef();
    hr = object->QueryInterface(__uuidof(Itf), reinterpret_cast<void**>(out));
    object->Release();
    return hr;
}

} // namespace

HRESULT CMainPane::FinalConstruct()
{
    return guardedCall([&] {
        m_pFrame = CMainFrame::GetSharedFrame();
        return S_OK;
    });
}

STDMETHODIMP CMainPane::get_NewStaticDlg(IStaticDlg** pVal)
{
    return guardedCall([&] { return createDialog<CStaticDlg>(pVal); });
}

STDMETHODIMP CMainPane::get_NewComboDlg(IComboDlg** pVal)
{
    return guardedCall([&] { return createDialog<CComboDlg>(pVal); });
}

STDMETHODIMP CMainPane::get_NewFileSelectDlg(IFileSelectDlg** pVal)
{
    return guardedCall([&] { return createDialog<CFileSelectDlg>(pVal); });
}

STDMETHODIMP CMainPane::get_NewListDlg(IListDlg** pVal)
{
    return guardedCall([&] { return createDialog<CListDlg>(pVal); });
}

STDMETHODIMP CMainPane::get_NewProgressDlg(IProgressDlg** pVal)
{
    return guardedCall([&] { return createDialog<CProgressDlg>(pVal); });
}

STDMETHODIMP CMainPane::Show()
{
    return guardedCall([&] {
        m_pFrame->ShowWindow(SW_SHOW);
        return S_OK;
    });
}

STDMETHODIMP CMainPane::Hide()
{
    return guardedCall([&] {
        m_pFrame->ShowWindow(SW_HIDE);
        return S_OK;
    });
}

STDMETHODIMP CMainPane::get_DlgCaption(BSTR* pVal)
{
    return guardedCall([&] {
        CString caption;
        m_pFrame->GetWindowText(caption);
        return toBstr(caption, pVal);
    });
}

STDMETHODIMP CMainPane::put_DlgCaption(BSTR newVal)
{
    return guardedCall([&] {
        m_pFrame->SetWindowText(fromBstr(newVal));
        return S_OK;
    });
}
