/*
 * A list control whose cells can have their own colours. A row inserted here owns a heap record,
 * kept in the item's lParam: the record itself styles column 0 and its cells array styles the
 * later columns. InsertItem creates the record and saves a caller's own lParam inside it, so
 * FindItem has to search there. Painting goes through custom draw, which looks the record up and
 * passes its colours to the control. The records are freed when the window is destroyed, while the
 * rows can still be read.
 */
#include "ListCtrlStyled.h"

IMPLEMENT_DYNAMIC(CListCtrlStyled, CListCtrl)

BEGIN_MESSAGE_MAP(CListCtrlStyled, CListCtrl)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CListCtrlStyled::CListCtrlStyled()
    : m_selectionBackground(GetSysColor(COLOR_HIGHLIGHT)), m_selectionText(GetSysColor(COLOR_HIGHLIGHTTEXT))
{
}

CListCtrlStyled::~CListCtrlStyled()
{
    // The row records are not freed here; that is left to OnDestroy, which needs the window to
    // find them.
    m_columns.RemoveAll();
}

int CListCtrlStyled::headerColumnCount() const
{
    const HWND header = reinterpret_cast<HWND>(::SendMessageA(m_hWnd, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int>(::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

int CListCtrlStyled::InsertColumn(int nCol, const LVCOLUMNA* pColumn)
{
    const int index = static_cast<int>(::SendMessageA(m_hWnd, LVM_INSERTCOLUMNA, nCol, reinterpret_cast<LPARAM>(pColumn)));
    if (index < 0)
        return -1;
    // The header already counts the new column, so the array is sized to the old count before the
    // insertion: going from two columns to three, SetSize(2) and then InsertAt give three entries.
    m_columns.SetSize(headerColumnCount() - 1);
    m_columns.InsertAt(index, static_cast<void*>(nullptr));
    if (index == 0)
        return index;
    for (int row = 0; row < GetItemCount(); ++row)
        if (iLS_item* record = rowRecord(row)) {
            // Cells start at column 1, so a new column 2 takes cell 1.
            const INT_PTR cell = index - 1;
            if (cell > record->cells.GetSize())
                record->cells.SetSize(cell);
            record->cells.InsertAt(cell, new iLS_item);
        }
    return index;
}

int CListCtrlStyled::InsertColumn(int nCol, LPCSTR lpszHeading, int nWidth)
{
    LVCOLUMNA column{};
    column.mask = LVCF_FMT | LVCF_TEXT;
    column.fmt = LVCFMT_LEFT;
    column.pszText = const_cast<LPSTR>(lpszHeading);
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    return InsertColumn(nCol, &column);
}

int CListCtrlStyled::InsertItem(const LVITEMA* pItem)
{
    auto* record = new iLS_item;
    if (pItem->mask & LVIF_PARAM) {
        record->userData = pItem->lParam;
        record->hasUserData = true;
    }
    for (int cell = 1; cell < headerColumnCount(); ++cell)
        record->cells.Add(new iLS_item);
    LVITEMA item = *pItem;
    item.mask |= LVIF_PARAM;
    item.lParam = reinterpret_cast<LPARAM>(record);
    const int index = CListCtrl::InsertItem(&item);
    // No row took the record over, so it is freed here.
    if (index < 0)
        freeRecord(record);
    return index;
}

int CListCtrlStyled::InsertItem(int nItem, LPCSTR lpszItem)
{
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    return InsertItem(&item);
}

int CListCtrlStyled::FindItem(LVFINDINFOA* pFindInfo, int nStart) const
{
    // Only a search by lParam needs its own loop, since the control's lParams are record pointers.
    // It starts after nStart, so -1 begins at row 0, and a row inserted without an lParam does not
    // match, not even for 0.
    if (!(pFindInfo->flags & LVFI_PARAM))
        return CListCtrl::FindItem(pFindInfo, nStart);
    for (int row = nStart + 1; row < GetItemCount(); ++row) {
        const iLS_item* record = rowRecord(row);
        if (record && record->hasUserData && record->userData == pFindInfo->lParam)
            return row;
    }
    return -1;
}

CListCtrlStyled::iLS_item* CListCtrlStyled::rowRecord(int nItem) const
{
    return reinterpret_cast<iLS_item*>(CListCtrl::GetItemData(nItem));
}

CListCtrlStyled::iLS_item* CListCtrlStyled::cellRecord(int nItem, int nCell) const
{
    iLS_item* record = nItem >= 0 && nItem < GetItemCount() ? rowRecord(nItem) : nullptr;
    if (!record || nCell == 0)
        return record;
    return nCell > 0 && nCell <= record->cells.GetSize() ? record->cells[nCell - 1] : nullptr;
}

void CListCtrlStyled::SetItemTextColor(int nItem, int nCell, COLORREF colour)
{
    if (iLS_item* cell = cellRecord(nItem, nCell)) {
        cell->textColour = colour;
        RedrawItems(nItem, nItem);
    }
}

void CListCtrlStyled::SetItemStyleTextColor(int nItem)
{
    if (iLS_item* record = cellRecord(nItem, 0)) {
        record->flags = kOwnTextColour;
        RedrawItems(nItem, nItem);
    }
}

void CListCtrlStyled::cellColours(const iLS_item* cell, COLORREF& text, COLORREF& background) const
{
    // The highlight takes precedence over a cell's own colours. The flag is asked instead of the
    // item state because OnCustomDraw clears the selection while the row is painted.
    if (m_paintingSelected) {
        text = m_selectionText;
        background = m_selectionBackground;
        return;
    }
    const bool ownText = cell && (cell->flags & kOwnTextColour);
    const bool ownBackground = cell && (cell->flags & kOwnBackgroundColour);
    text = ownText ? cell->textColour : static_cast<COLORREF>(::SendMessageA(m_hWnd, LVM_GETTEXTCOLOR, 0, 0));
    background = ownBackground ? cell->backgroundColour
                               : static_cast<COLORREF>(::SendMessageA(m_hWnd, LVM_GETTEXTBKCOLOR, 0, 0));
}

void CListCtrlStyled::OnCustomDraw(NMHDR* pNotify, LRESULT* pResult)
{
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNotify);
    const int row = static_cast<int>(draw->nmcd.dwItemSpec);
    *pResult = 0;
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        *pResult = CDRF_NOTIFYITEMDRAW;
        break;
    case CDDS_ITEMPREPAINT:
        m_paintingSelected = (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
        // The selected state is taken off so that the control does not paint its own highlight
        // over these colours; the post-paint stage, requested only for such rows, puts it back.
        if (m_paintingSelected)
            SetItemState(row, 0, LVIS_SELECTED);
        cellColours(cellRecord(row, 0), draw->clrText, draw->clrTextBk);
        *pResult = CDRF_NOTIFYSUBITEMDRAW | (m_paintingSelected ? CDRF_NOTIFYPOSTPAINT : 0);
        break;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        cellColours(cellRecord(row, draw->iSubItem), draw->clrText, draw->clrTextBk);
        break;
    case CDDS_ITEMPOSTPAINT:
        if (m_paintingSelected)
            SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        m_paintingSelected = false;
        break;
    default:
        break;
    }
}

void CListCtrlStyled::freeRecord(iLS_item* record)
{
    if (!record)
        return;
    for (INT_PTR cell = 0; cell < record->cells.GetSize(); ++cell)
        delete record->cells[cell];
    delete record;
}

void CListCtrlStyled::OnDestroy()
{
    while (GetItemCount() > 0) {
        // The record goes before its row, since the row's lParam is what leads to it. Row 0 is
        // taken each time because the remaining rows move up.
        freeRecord(rowRecord(0));
        DeleteItem(0);
    }
    DeleteAllItems();
    CListCtrl::OnDestroy();
}
