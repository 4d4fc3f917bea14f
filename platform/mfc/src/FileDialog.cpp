/*
 * Runs the system's open and save dialogs behind a CFileDialog object. DoModal leaves the object
 * in the thread state, and the hook picks it up at WM_INITDIALOG and subclasses the system's child
 * dialog with it, so that notifications reach OnNotify and the virtual handlers. Exceptions raised
 * in the hook are kept and thrown again once the system's call has returned. The path getters ask
 * the live dialog while it is running and read the m_ofn buffer otherwise; multiple selections are
 * walked with GetStartPosition and GetNextPathName.
 */
#include "ModalOwner.h"
#include "ThreadState.h"

#include <afx/FileDialog.h>

#include <cstring>

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {

// The length of the text at text, not reading past end.
size_t boundedLength(const char* text, const char* end) { return strnlen(text, static_cast<size_t>(end - text)); }

} // namespace

// Called by the system for the child dialog it creates inside its own. Messages that arrive before
// WM_INITDIALOG find no object and are answered with 0, the default.
UINT_PTR CALLBACK AfxFileDialogHook(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (message == WM_INITDIALOG && !wnd)
    {
        // The child dialog of the system's dialog becomes the running CFileDialog.
        wnd = std::exchange(mfc_internal::threadState().pFileDialogInit, nullptr);
        if (wnd && !wnd->SubclassWindow(hWnd))
            wnd = nullptr;
    }
    if (!wnd || !wnd->IsKindOf(RUNTIME_CLASS(CFileDialog)))
        return 0;
    auto* dialog = static_cast<CFileDialog*>(wnd);
    UINT_PTR result = 0;
    // A C++ exception must not unwind through the system's dialog code. It is stored here, and
    // DoModal rethrows it.
    try
    {
        if (message == WM_INITDIALOG)
            dialog->OnInitDialog();
        // The caller's hook runs after OnInitDialog, and its result, not that of OnInitDialog, is
        // what the system gets.
        if (dialog->m_pfnCallerHook)
            result = dialog->m_pfnCallerHook(hWnd, message, wParam, lParam);
    }
    catch (...)
    {
        mfc_internal::keepPendingException();
    }
    return result;
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd)
    : m_ofn{}, m_bOpenFileDialog(bOpenFileDialog), m_szFileName{}, m_szFileTitle{}, m_pfnCallerHook(nullptr)
{
    m_pParentWnd = pParentWnd;
    m_ofn.lStructSize = sizeof m_ofn;
    // m_ofn points into this object's own buffers, so a bytewise copy of the object would still
    // refer to the original's.
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
    // Only the pointer is kept, so the caller's text must live as long as the dialog is used.
    m_ofn.lpstrDefExt = lpszDefExt;
    m_ofn.Flags = dwFlags | OFN_ENABLEHOOK | OFN_EXPLORER;
    m_ofn.lpfnHook = AfxFileDialogHook;
    if (lpszFileName)
        lstrcpynA(m_szFileName, lpszFileName, sizeof m_szFileName);
    if (lpszFilter)
    {
        // "|" separates the texts; the system wants them null-separated, ending in two nulls.
        size_t length = std::strlen(lpszFilter);
        // One byte more than the text, so that the null written at the end and the string's own
        // terminator make the final pair. "All|*.*" has 7 characters: byte 7 is set below and byte
        // 8 is the terminator.
        LPSTR buffer = m_strFilter.GetBufferSetLength(static_cast<int>(length + 1));
        std::memcpy(buffer, lpszFilter, length);
        buffer[length] = '\0';
        for (size_t i = 0; i < length; ++i)
            if (buffer[i] == '|')
                buffer[i] = '\0';
        // Points into m_strFilter, which must not be changed while m_ofn is in use.
        m_ofn.lpstrFilter = buffer;
    }
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal()
{
    // One object can serve only one running dialog, so a nested call is refused as if cancelled.
    if (m_hWnd)
        return IDCANCEL;
    mfc_internal::ModalOwnerLock ownerLock(mfc_internal::modalOwner(m_pParentWnd));
    m_ofn.hwndOwner = ownerLock.owner();
    // A hook of the caller's runs after the layer's; m_ofn gets it back afterwards.
    LPOFNHOOKPROC givenHook = m_ofn.lpfnHook;
    // A hook counts as the caller's only if OFN_ENABLEHOOK is set and it isn't the layer's own,
    // which the constructor installs. Otherwise AfxFileDialogHook would call itself without end.
    LPOFNHOOKPROC hook = (m_ofn.Flags & OFN_ENABLEHOOK) ? givenHook : nullptr;
    m_pfnCallerHook = hook != AfxFileDialogHook ? hook : nullptr;
    m_ofn.lpfnHook = AfxFileDialogHook;
    m_ofn.Flags |= OFN_ENABLEHOOK | OFN_EXPLORER;
    if ((m_ofn.Flags & OFN_ENABLETEMPLATE) && !m_ofn.hInstance)
        m_ofn.hInstance = AfxFindResourceHandle(m_ofn.lpTemplateName, RT_DIALOG);
    if (m_ofn.lpstrFile && m_ofn.nMaxFile > 0)
    {
        // The system reads a multiple selection up to two nulls: nothing after the text.
        m_ofn.lpstrFile[m_ofn.nMaxFile - 1] = '\0';
        size_t length = std::strlen(m_ofn.lpstrFile);
        std::memset(m_ofn.lpstrFile + length, 0, m_ofn.nMaxFile - length);
    }

    auto& state = mfc_internal::threadState();
    // The previous value is saved because another file dialog may be starting on this thread. It
    // is put back even if the system failed before the hook could take the pointer.
    CWnd* outer = std::exchange(state.pFileDialogInit, this);
    BOOL chosen = m_bOpenFileDialog ? GetOpenFileNameA(&m_ofn) : GetSaveFileNameA(&m_ofn);
    state.pFileDialogInit = outer;
    // Lets go of a window still attached, so that the object can be used for another DoModal.
    if (m_hWnd)
        UnsubclassWindow();
    m_pfnCallerHook = nullptr;
    m_ofn.lpfnHook = givenHook;
    ownerLock.release();
    // Comes last, so that the hook pointer, the window and the owner lock are already put right if
    // this throws.
    AfxRethrowPendingException();
    return chosen ? IDOK : IDCANCEL;
}

// While the dialog is up, the message goes to the parent of m_hWnd, as m_hWnd is only the child
// inside the system's dialog. If that gives nothing, the buffer is read, never past nMaxFile.
// After a multiple selection its first text is the folder, not a file.
CString CFileDialog::GetPathName() const
{
    if (m_hWnd)
    {
        char path[MAX_PATH] = {};
        if (::SendMessageA(::GetParent(m_hWnd), CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path)) > 0)
            return path;
    }
    if (!m_ofn.lpstrFile || m_ofn.nMaxFile == 0)
        return CString();
    size_t length = boundedLength(m_ofn.lpstrFile, m_ofn.lpstrFile + m_ofn.nMaxFile);
    return CString(m_ofn.lpstrFile, static_cast<int>(length));
}

CString CFileDialog::GetFileName() const
{
    CString path = GetPathName();
    int slash = path.ReverseFind('\\');
    return slash < 0 ? path : path.Mid(slash + 1);
}

// The extension comes back without its dot, and is empty if the name has none.
CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

// The position is simply a pointer into the m_ofn buffer, so it is good only while that buffer is
// unchanged. Null means nothing was chosen.
POSITION CFileDialog::GetStartPosition() const
{
    return m_ofn.lpstrFile && m_ofn.nMaxFile > 0 && *m_ofn.lpstrFile ? reinterpret_cast<POSITION>(m_ofn.lpstrFile)
                                                                     : nullptr;
}

// The buffer holds either one full path or a folder followed by names, each ended by a null, with
// an empty text last. For folder "C:\dir" and names "a.txt" and "b.txt", the names start at 7 and
// 13. The first call returns "C:\dir\a.txt" and sets pos to 13; the second returns "C:\dir\b.txt",
// finds a null at 19 and sets pos to null.
CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    const char* buffer = m_ofn.lpstrFile;
    const char* end = buffer + m_ofn.nMaxFile;
    auto* current = reinterpret_cast<const char*>(pos);
    // A position outside the buffer ends the walk with an empty string.
    if (!current || current < buffer || current >= end)
    {
        pos = nullptr;
        return CString();
    }
    size_t firstLength = boundedLength(buffer, end);
    const char* second = buffer + firstLength + 1;
    // A second text after the first null shows that the first one is a folder. With multiple
    // selection allowed but one file chosen, the buffer holds just the full path.
    bool several = (m_ofn.Flags & OFN_ALLOWMULTISELECT) && second < end && *second;
    if (!several)
    {
        pos = nullptr;
        return CString(buffer, static_cast<int>(firstLength));
    }
    if (current == buffer)
        current = second;  // the first entry is the folder
    size_t length = boundedLength(current, end);
    CString path(buffer, static_cast<int>(firstLength));
    // A root folder such as "C:\" already ends in a backslash and must not get another.
    if (path.IsEmpty() || path[path.GetLength() - 1] != '\\')
        path += '\\';
    path += CString(current, static_cast<int>(length));
    const char* next = current + length + 1;
    pos = next < end && *next ? reinterpret_cast<POSITION>(const_cast<char*>(next)) : nullptr;
    return path;
}

// Answers only while the dialog is running; otherwise the result is empty.
CString CFileDialog::GetFolderPath() const
{
    char path[MAX_PATH] = {};
    if (m_hWnd)
        ::SendMessageA(::GetParent(m_hWnd), CDM_GETFOLDERPATH, sizeof path, reinterpret_cast<LPARAM>(path));
    return path;
}

void CFileDialog::SetControlText(int nID, LPCSTR lpszText)
{
    if (m_hWnd)
        ::SendMessageA(::GetParent(m_hWnd), CDM_SETCONTROLTEXT, nID, reinterpret_cast<LPARAM>(lpszText));
}

void CFileDialog::HideControl(int nID)
{
    if (m_hWnd)
        ::SendMessageA(::GetParent(m_hWnd), CDM_HIDECONTROL, nID, 0);
}

// FALSE accepts the chosen name; a nonzero answer keeps the dialog open.
BOOL CFileDialog::OnFileNameOK() { return FALSE; }
void CFileDialog::OnInitDone() {}
void CFileDialog::OnFileNameChange() {}
void CFileDialog::OnFolderChange() {}
void CFileDialog::OnTypeChange() {}
BOOL CFileDialog::OnInitDialog() { return TRUE; }
void CFileDialog::OnOK() {}
void CFileDialog::OnCancel() {}

BOOL CFileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* notify = reinterpret_cast<OFNOTIFYA*>(lParam);
    LRESULT result = 0;
    switch (notify->hdr.code)
    {
    case CDN_INITDONE: OnInitDone(); break;
    case CDN_SELCHANGE: OnFileNameChange(); break;
    case CDN_FOLDERCHANGE: OnFolderChange(); break;
    case CDN_TYPECHANGE:
        // Taken over before the handler runs, so that OnTypeChange already sees the new filter
        // index in m_ofn.
        if (notify->lpOFN)
            m_ofn.nFilterIndex = notify->lpOFN->nFilterIndex;
        OnTypeChange();
        break;
    case CDN_FILEOK: result = OnFileNameOK(); break;
    // Other notifications go to the base class and skip the answer handling below.
    default: return CDialog::OnNotify(wParam, lParam, pResult);
    }
    // The system's dialog reads the answer from DWLP_MSGRESULT of its child. A caller's hook
    // sees the notification after the handler and may change the answer.
    ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
    // A nonzero return means the hook has given its own answer, so it is read back to make pResult
    // agree with what the system will see.
    if (m_pfnCallerHook && m_pfnCallerHook(m_hWnd, WM_NOTIFY, wParam, lParam))
        result = ::GetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT);
    if (pResult)
        *pResult = result;
    return TRUE;
}
