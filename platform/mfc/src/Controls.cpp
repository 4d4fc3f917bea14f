/*
 * Supplies the parts of the basic controls that take more than a single message. CButton and
 * CListBox receive owner-draw messages through OnChildNotify, unpack the structure in lParam and
 * call a method meant for overriding. CListBox and CComboBox read an item's text by asking for its
 * length first and then filling a string buffer of that size.
 */
#include <afxwin.h>

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}

void CListBox::GetText(int nIndex, CString& rString) const
{
    int length = GetTextLen(nIndex);
    // A negative length is LB_ERR, as for an index past the end; the string then comes back empty
    // instead of keeping its old text.
    if (length < 0)
    {
        rString.Empty();
        return;
    }
    LPSTR buffer = rString.GetBuffer(length + 1);
    int copied = GetText(nIndex, buffer);
    rString.ReleaseBuffer(copied < 0 ? 0 : copied);
}

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const
{
    DWORD answer = static_cast<DWORD>(::SendMessageA(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y)));
    // The answer packs two results: the nearest item's index in the low word and, in the high
    // word, whether the point lies outside the client area.
    bOutside = HIWORD(answer) != 0;
    return LOWORD(answer);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// 0 means "equal", so a sorted owner-draw list gets a real order only from an override.
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Only the comparison has an answer of its own; the other three messages report TRUE.
    LRESULT result = TRUE;
    switch (message)
    {
    case WM_DRAWITEM: DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); break;
    case WM_MEASUREITEM: MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); break;
    case WM_COMPAREITEM: result = CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam)); break;
    case WM_DELETEITEM: DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)); break;
    default: return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    }
    if (pResult)
        *pResult = result;
    return TRUE;
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    int length = GetLBTextLen(nIndex);
    if (length < 0)
    {
        rString.Empty();
        return;
    }
    LPSTR buffer = rString.GetBuffer(length + 1);
    int copied = GetLBText(nIndex, buffer);
    rString.ReleaseBuffer(copied < 0 ? 0 : copied);
}
