#include "DialogTemplate.h"

#include <afxwin.h>

#include <utility>

namespace {

// The head of an extended template (DIALOGEX): version 1 and the signature 0xFFFF.
struct ExtendedTemplateHead
{
    WORD dlgVer;
    WORD signature;
    DWORD helpID;
    DWORD exStyle;
    DWORD style;
};

// The window style of a template, in its classic or its extended form.
DWORD templateStyle(LPCDLGTEMPLATEA lpDialogTemplate)
{
    const auto* head = reinterpret_cast<const ExtendedTemplateHead*>(lpDialogTemplate);
    if (head->dlgVer == 1 && head->signature == 0xFFFF)
        return head->style;
    return lpDialogTemplate->style;
}

} // namespace

IMPLEMENT_DYNAMIC(CFormView, CScrollView)

BEGIN_MESSAGE_MAP(CFormView, CScrollView)
    ON_WM_CREATE()
    ON_MESSAGE(WM_INITDIALOG, OnInitDialogMessage)
END_MESSAGE_MAP()

CFormView::CFormView(UINT nIDTemplate) : CFormView(MAKEINTRESOURCEA(nIDTemplate)) {}

CFormView::CFormView(LPCSTR lpszTemplateName) : m_lpszTemplateName(lpszTemplateName), m_pCreateContext(nullptr) {}

BOOL CFormView::Create(LPCSTR, LPCSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       CCreateContext* pContext)
{
    if (m_hWnd)
        return FALSE;  // one window per object
    HINSTANCE instance = nullptr;
    LPCDLGTEMPLATEA dialogTemplate = mfc_internal::findDialogTemplate(m_lpszTemplateName, instance);
    if (!dialogTemplate || !(templateStyle(dialogTemplate) & WS_CHILD))
    {
        PostNcDestroy();  // as a view whose window cannot be made (a popup template makes none)
        return FALSE;
    }
    m_pCreateContext = pContext;
    HWND hWnd = mfc_internal::createDialogAttached(this, dialogTemplate, pParentWnd->GetSafeHwnd(), instance);
    m_pCreateContext = nullptr;
    if (!hWnd)
        return FALSE;  // a window that failed its creation went with its object

    CRect templateClient;
    GetClientRect(&templateClient);
    if (dwStyle & WS_BORDER)
    {
        ModifyStyle(WS_BORDER, 0);
        ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    }
    SetDlgCtrlID(static_cast<int>(nID));
    SetScrollSizes(MM_TEXT, templateClient.Size());
    SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (dwStyle & WS_VISIBLE)
        ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

int CFormView::OnCreate(LPCREATESTRUCTA lpcs)
{
    CREATESTRUCTA withContext = *lpcs;
    withContext.lpCreateParams = std::exchange(m_pCreateContext, nullptr);
    return CScrollView::OnCreate(&withContext);
}

LRESULT CFormView::OnInitDialogMessage(WPARAM, LPARAM)
{
    Default();
    return FALSE;
}

void CFormView::OnInitialUpdate()
{
    UpdateData(FALSE);
    CScrollView::OnInitialUpdate();
}

void CFormView::OnDraw(CDC*) {}

BOOL CFormView::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST || !m_hWnd)
        return FALSE;
    // The dialog's navigation would take every key: the frames' accelerators come first.
    for (HWND parent = ::GetParent(m_hWnd); parent; parent = ::GetParent(parent))
        if (auto* frame = dynamic_cast<CFrameWnd*>(FromHandlePermanent(parent)); frame && frame->PreTranslateMessage(pMsg))
            return TRUE;
    if (!::GetWindow(m_hWnd, GW_CHILD))
        return FALSE;  // an empty form has nothing to navigate
    return ::IsDialogMessageA(m_hWnd, pMsg);
}
