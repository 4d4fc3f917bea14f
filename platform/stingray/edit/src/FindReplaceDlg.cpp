/*
 * Wraps the system's modeless Find and Replace dialogs. Create fills m_fr and opens one of them;
 * the dialog then reports to its owner window through the registered message, and FromNotification
 * turns that message's lParam back into this object.
 */
#include <secedit/Controller.h>

#include <cstring>

SECEditFindReplaceDlg::SECEditFindReplaceDlg() : m_fr{}, m_hWnd(nullptr), m_szFindWhat{}, m_szReplaceWith{} {}

SECEditFindReplaceDlg::~SECEditFindReplaceDlg()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
}

BOOL SECEditFindReplaceDlg::Create(BOOL bFindDialogOnly, LPCSTR lpszFindWhat, LPCSTR lpszReplaceWith, DWORD dwFlags,
                                   CWnd* pOwner)
{
    lstrcpynA(m_szFindWhat, lpszFindWhat ? lpszFindWhat : "", sizeof(m_szFindWhat));
    lstrcpynA(m_szReplaceWith, lpszReplaceWith ? lpszReplaceWith : "", sizeof(m_szReplaceWith));
    m_fr.lStructSize = sizeof(m_fr);
    m_fr.hwndOwner = pOwner->GetSafeHwnd();
    // Other flags from the caller are dropped.
    m_fr.Flags = dwFlags & (FR_DOWN | FR_MATCHCASE | FR_WHOLEWORD);
    // The open dialog reads and writes m_fr and both buffers, so this object must outlive the
    // window.
    m_fr.lpstrFindWhat = m_szFindWhat;
    m_fr.wFindWhatLen = sizeof(m_szFindWhat);
    m_fr.lpstrReplaceWith = m_szReplaceWith;
    m_fr.wReplaceWithLen = sizeof(m_szReplaceWith);
    // FromNotification finds the object again through this field.
    m_fr.lCustData = reinterpret_cast<LPARAM>(this);
    m_hWnd = bFindDialogOnly ? FindTextA(&m_fr) : ReplaceTextA(&m_fr);
    return m_hWnd != nullptr;
}

SECEditFindReplaceDlg* SECEditFindReplaceDlg::FromNotification(LPARAM lParam)
{
    auto* fr = reinterpret_cast<FINDREPLACEA*>(lParam);
    return fr ? reinterpret_cast<SECEditFindReplaceDlg*>(fr->lCustData) : nullptr;
}

UINT SECEditFindReplaceDlg::NotificationMessage()
{
    static const UINT message = RegisterWindowMessageA(FINDMSGSTRINGA);
    return message;
}
