/*
 * Keeps a check mark, an enabled flag and the caller's data for list rows in a heap record whose
 * pointer occupies the row's native item data. stateOf is the way to that record: setters let it
 * create one, getters do not and fall back to defaults. Clicks in the box strip and the space key
 * go through toggle, which changes the mark and then notifies the parent. DeleteItem frees the
 * record when the list reports the row gone.
 */
#include <afxwin.h>

IMPLEMENT_DYNAMIC(CCheckListBox, CListBox)

// Each item's data points to its state, which holds the caller's data.
struct CCheckListBox::ItemState
{
    DWORD_PTR data = 0;
    // 0 is clear, 1 checked, 2 the third state.
    int check = 0;
    BOOL enabled = TRUE;
};

CCheckListBox::CCheckListBox() : m_nStyle(BS_AUTOCHECKBOX) {}

BOOL CCheckListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // Refused before a window exists, since the boxes appear only through DrawItem, which needs an
    // owner-draw style.
    if (!(dwStyle & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)))
        return FALSE;
    // LBS_HASSTRINGS makes the list keep the text that DrawItem reads back with GetText.
    return CListBox::Create(dwStyle | LBS_HASSTRINGS, rect, pParentWnd, nID);
}

// Gives null for a bad index, and for a row without a record unless create is set.
CCheckListBox::ItemState* CCheckListBox::stateOf(int nIndex, bool create) const
{
    // Sent as a raw message because this class's GetItemData returns the caller's value, not the
    // record pointer.
    LRESULT data = ::SendMessageA(m_hWnd, LB_GETITEMDATA, nIndex, 0);
    if (data == LB_ERR)
        return nullptr;
    auto* state = reinterpret_cast<ItemState*>(data);
    if (!state && create)
    {
        state = new ItemState;
        ::SendMessageA(m_hWnd, LB_SETITEMDATA, nIndex, reinterpret_cast<LPARAM>(state));
    }
    return state;
}

void CCheckListBox::SetCheck(int nIndex, int nCheck)
{
    if (ItemState* state = stateOf(nIndex, true))
    {
        state->check = nCheck;
        RECT item;
        // No erase is needed: DrawItem fills the whole row, box strip and text part.
        if (GetItemRect(nIndex, &item) != LB_ERR)
            ::InvalidateRect(m_hWnd, &item, FALSE);
    }
}

int CCheckListBox::GetCheck(int nIndex) const
{
    const ItemState* state = stateOf(nIndex, false);
    return state ? state->check : 0;
}

void CCheckListBox::Enable(int nIndex, BOOL bEnabled)
{
    if (ItemState* state = stateOf(nIndex, true))
        state->enabled = bEnabled;
}

BOOL CCheckListBox::IsEnabled(int nIndex) const
{
    const ItemState* state = stateOf(nIndex, false);
    // Matches the default in ItemState, so a row never touched counts as enabled.
    return state ? state->enabled : TRUE;
}

DWORD_PTR CCheckListBox::GetItemData(int nIndex) const
{
    const ItemState* state = stateOf(nIndex, false);
    return state ? state->data : 0;
}

int CCheckListBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    ItemState* state = stateOf(nIndex, true);
    if (!state)
        return LB_ERR;
    state->data = dwItemData;
    return 0;
}

// Both the click test and the drawing use this width, so they must keep sharing it.
int CCheckListBox::checkBoxWidth() const { return GetSystemMetrics(SM_CXMENUCHECK) + 4; }

void CCheckListBox::toggle(int nIndex)
{
    if (!IsEnabled(nIndex))
        return;
    int check = GetCheck(nIndex);
    bool threeState = m_nStyle == BS_AUTO3STATE || m_nStyle == BS_3STATE;
    // Three-state boxes go 0, 1, 2, 0; otherwise a nonzero mark becomes 0 and 0 becomes 1. The
    // mark is set before the parent hears of it, so its handler reads the new value.
    SetCheck(nIndex, threeState ? (check + 1) % 3 : !check);
    HWND parent = ::GetParent(m_hWnd);
    ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CLBN_CHKCHANGE), reinterpret_cast<LPARAM>(m_hWnd));
    AfxRethrowPendingException();
}

LRESULT CCheckListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN)
    {
        BOOL outside = TRUE;
        // The casts keep the sign: a low word of 0xFFFF is -1, not 65535.
        CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        int index = static_cast<int>(ItemFromPoint(point, outside));
        // ItemFromPoint names the nearest row even for a point outside, so the flag must be tested
        // too.
        if (!outside && point.x < checkBoxWidth())
        {
            // The base class goes first, so selection and focus are settled before the parent is
            // notified.
            LRESULT result = CListBox::WindowProc(message, wParam, lParam);
            toggle(index);
            return result;
        }
    }
    else if (message == WM_KEYDOWN && wParam == VK_SPACE && GetCurSel() != LB_ERR)
    {
        toggle(GetCurSel());
        return 0;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}

void CCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    lpMeasureItemStruct->itemHeight = static_cast<UINT>(GetSystemMetrics(SM_CYMENUCHECK) + 2);
}

void CCheckListBox::DrawItem(LPDRAWITEMSTRUCT item)
{
    // An empty list with the focus sends item -1.
    if (static_cast<int>(item->itemID) < 0)
        return;
    CDC* dc = CDC::FromHandle(item->hDC);
    CRect box(item->rcItem);
    box.right = box.left + checkBoxWidth();
    CRect text(item->rcItem);
    text.left = box.right;
    bool selected = (item->itemState & ODS_SELECTED) != 0;
    dc->FillSolidRect(&box, GetSysColor(COLOR_WINDOW));
    dc->FillSolidRect(&text, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    CRect frame = box;
    // Takes back the margins: with a 15 pixel check mark the strip is 19 wide and the frame 15
    // again.
    frame.DeflateRect(2, 1);
    int check = GetCheck(static_cast<int>(item->itemID));
    UINT state = DFCS_BUTTONCHECK | (check ? DFCS_CHECKED : 0) | (check == 2 ? DFCS_BUTTON3STATE : 0) |
                 (IsEnabled(static_cast<int>(item->itemID)) ? 0 : DFCS_INACTIVE);
    dc->DrawFrameControl(&frame, DFC_BUTTON, state);
    CString label;
    GetText(static_cast<int>(item->itemID), label);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    text.left += 2;
    // DT_NOPREFIX shows an ampersand in the label as it is.
    dc->DrawText(label, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (item->itemState & ODS_FOCUS)
        dc->DrawFocusRect(&item->rcItem);
}

void CCheckListBox::DeleteItem(LPDELETEITEMSTRUCT item)
{
    // Rows that never got a record carry null, which delete accepts.
    delete reinterpret_cast<ItemState*>(item->itemData);
}

BOOL CCheckListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMPAREITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);  // strings sort themselves
    return CListBox::OnChildNotify(message, wParam, lParam, pResult);
}
