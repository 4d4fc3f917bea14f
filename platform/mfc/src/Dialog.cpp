/*
 * Runs dialogs made from templates, modeless through Create and CreateIndirect, modal through
 * DoModal. Both end in createDialogAttached, which ties the window to its CWnd before
 * WM_INITDIALOG, so AfxDlgProc can find the object and call OnInitDialog. A modal dialog is a
 * modeless one plus a disabled owner and a message loop. DoModal, EndDialog and OnNcDestroy share
 * its state: WF_CONTINUEMODAL says it should go on, and m_nModalResult is -1 until a result is
 * recorded.
 */
#include "DialogTemplate.h"
#include "ModalOwner.h"
#include "ThreadState.h"
#include "WndMap.h"

#include <afx/Dialog.h>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (!wnd || !wnd->IsKindOf(RUNTIME_CLASS(CDialog)))
        return TRUE;
    // An exception must not unwind through the system code that called this procedure, so it is
    // parked and CreateDialog returns normally.
    try
    {
        return static_cast<CDialog*>(wnd)->OnInitDialog();
    }
    catch (...)
    {
        mfc_internal::keepPendingException();  // thrown again once CreateDialog returns
        return FALSE;
    }
}

CDialog::CDialog() : m_lpszTemplateName(nullptr), m_nIDHelp(0), m_pParentWnd(nullptr), m_bModal(FALSE) {}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd),
      m_bModal(FALSE)
{
}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_nIDHelp(0), m_pParentWnd(pParentWnd), m_bModal(FALSE)
{
}

CDialog::~CDialog() = default;

namespace mfc_internal {

LPCDLGTEMPLATEA findDialogTemplate(LPCSTR lpszTemplateName, HINSTANCE& hInstance)
{
    if (!lpszTemplateName)
        return nullptr;
    hInstance = AfxFindResourceHandle(lpszTemplateName, RT_DIALOG);
    HRSRC resource = FindResourceA(hInstance, lpszTemplateName, RT_DIALOG);
    HGLOBAL loaded = resource ? LoadResource(hInstance, resource) : nullptr;
    return loaded ? static_cast<LPCDLGTEMPLATEA>(LockResource(loaded)) : nullptr;
}

HWND createDialogAttached(CWnd* wnd, LPCDLGTEMPLATEA lpDialogTemplate, HWND hWndParent, HINSTANCE hInstance)
{
    if (wnd->m_hWnd || !lpDialogTemplate)
        return nullptr;
    // The creation hook attaches the dialog window before its first message, as for CreateEx.
    HWND hWnd = createAttached(wnd, [&] {
        return CreateDialogIndirectParamA(hInstance ? hInstance : AfxGetResourceHandle(), lpDialogTemplate,
                                          hWndParent, AfxDlgProc, 0);
    });
    // Comes before hWnd is tested, so a failure in OnInitDialog reaches the caller as its
    // exception and not as a plain null.
    AfxRethrowPendingException();
    if (hWnd && wnd->m_hWnd != hWnd)
    {
        ::DestroyWindow(hWnd);
        return nullptr;
    }
    return hWnd;
}

} // namespace mfc_internal

LPCDLGTEMPLATEA CDialog::findTemplate(HINSTANCE& hInstance) const
{
    return mfc_internal::findDialogTemplate(m_lpszTemplateName, hInstance);
}

BOOL CDialog::createFromTemplate(LPCDLGTEMPLATEA lpDialogTemplate, HWND hWndParent, HINSTANCE hInstance)
{
    return mfc_internal::createDialogAttached(this, lpDialogTemplate, hWndParent, hInstance) != nullptr;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd); }

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd)
{
    m_lpszTemplateName = lpszTemplateName;
    // MAKEINTRESOURCE keeps a numeric ID in the low word of the pointer, so template 130 gives
    // help ID 130. A help ID already set is kept.
    if (IS_INTRESOURCE(lpszTemplateName) && m_nIDHelp == 0)
        m_nIDHelp = LOWORD(reinterpret_cast<UINT_PTR>(lpszTemplateName));
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    HINSTANCE instance = nullptr;
    LPCDLGTEMPLATEA dialogTemplate = findTemplate(instance);
    return createFromTemplate(dialogTemplate, m_pParentWnd->GetSafeHwnd(), instance);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInstance)
{
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    return createFromTemplate(lpDialogTemplate, m_pParentWnd->GetSafeHwnd(), hInstance);
}

namespace mfc_internal {

HWND modalOwner(const CWnd* pParentWnd)
{
    HWND owner = pParentWnd->GetSafeHwnd();
    if (!owner)
    {
        CWinThread* thread = AfxGetThread();  // null on a thread without a CWinThread
        owner = thread && thread->GetMainWnd() ? thread->GetMainWnd()->m_hWnd : nullptr;
    }
    // The owner has to be a top-level window: from a control in a view in a frame this climbs two
    // steps.
    while (owner && (::GetWindowLongPtrA(owner, GWL_STYLE) & WS_CHILD))
        owner = ::GetParent(owner);
    return owner;
}

// disabled_ records whether this lock did the disabling. An owner already disabled, as by an outer
// modal dialog, stays disabled afterwards.
ModalOwnerLock::ModalOwnerLock(HWND owner) : owner_(owner), disabled_(owner && ::IsWindowEnabled(owner))
{
    if (disabled_)
        ::EnableWindow(owner_, FALSE);
}

ModalOwnerLock::~ModalOwnerLock()
{
    if (disabled_)
        ::EnableWindow(owner_, TRUE);
}

void ModalOwnerLock::release()
{
    if (!disabled_)
        return;
    disabled_ = false;
    ::EnableWindow(owner_, TRUE);
    ::SetActiveWindow(owner_);
}

} // namespace mfc_internal

INT_PTR CDialog::DoModal()
{
    HINSTANCE instance = nullptr;
    LPCDLGTEMPLATEA dialogTemplate = findTemplate(instance);
    if (!dialogTemplate || m_hWnd)
        return -1;
    mfc_internal::ModalOwnerLock ownerLock(mfc_internal::modalOwner(m_pParentWnd));
    HWND owner = ownerLock.owner();

    m_bModal = TRUE;
    m_nModalResult = -1;
    m_nFlags |= WF_CONTINUEMODAL;  // EndDialog in OnInitDialog then only records
    try
    {
        // EndDialog called in OnInitDialog has already cleared the flag, so the window exists but
        // the loop is skipped.
        if (createFromTemplate(dialogTemplate, owner, instance) && (m_nFlags & WF_CONTINUEMODAL))
        {
            DWORD flags = MLF_SHOWONIDLE;
            if (GetStyle() & DS_NOIDLEMSG)
                flags |= MLF_NOIDLEMSG;
            RunModalLoop(flags);
        }
    }
    catch (...)
    {
        m_bModal = FALSE;
        // Cleared before DestroyWindow, or OnNcDestroy would take this for an outside end and
        // record IDABORT. Unwinding then enables the owner through ownerLock.
        m_nFlags &= ~WF_CONTINUEMODAL;
        if (m_hWnd)
            DestroyWindow();
        throw;
    }
    m_nFlags &= ~WF_CONTINUEMODAL;
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    // The owner is enabled while the hidden dialog still exists. Were the dialog destroyed first,
    // Windows would find the owner disabled and could activate another application's window.
    ownerLock.release();
    if (m_hWnd)
        DestroyWindow();
    m_bModal = FALSE;
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult)
{
    // WF_CONTINUEMODAL alone covers a call before the loop has started. DoModal destroys the
    // window later.
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL))
        EndModalLoop(nResult);
    if (m_hWnd)
        ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    // TRUE marks wParam as a handle. Unlike a bare SetFocus, the message also updates the default
    // button.
    if (pWndCtrl)
        ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), TRUE);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST || !m_hWnd)
        return FALSE;
    return ::IsDialogMessageA(m_hWnd, pMsg);
}

void CDialog::OnNcDestroy()
{
    if (m_nFlags & WF_CONTINUEMODAL)
    {
        // Destroyed while modal by other means than EndDialog: the loop ends as well.
        m_nFlags &= ~WF_CONTINUEMODAL;
        // A result already recorded wins over IDABORT. The WM_NULL below wakes a loop waiting for
        // a message, so that it sees the cleared flag.
        if (m_nModalResult == -1)
            m_nModalResult = IDABORT;
        ::PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
    }
    // Last, since the base class may delete the object through PostNcDestroy.
    CWnd::OnNcDestroy();
}
