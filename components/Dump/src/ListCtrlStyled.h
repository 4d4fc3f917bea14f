// A report-style list view whose rows and cells can carry text and background colours of their
// own, painted through the reflected custom-draw notification. Each row's style record sits in
// its item data; the caller's own item data is kept in the record.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <afxtempl.h>

class CListCtrlStyled : public CListCtrl {
    DECLARE_DYNAMIC(CListCtrlStyled)
public:
    static constexpr DWORD kOwnTextColour = 0x10;
    static constexpr DWORD kOwnBackgroundColour = 0x20;

    // The style of a row (its first cell) or of a further cell.
    struct iLS_item {
        LPARAM userData = 0;
        bool hasUserData = false;
        DWORD flags = 0;
        COLORREF textColour = 0;
        COLORREF backgroundColour = 0;
        // Cells 1, 2, ... (a row's record only).
        CArray<iLS_item*, iLS_item*> cells;
    };

    CListCtrlStyled();
    ~CListCtrlStyled() override;

    // Index or -1; every row gains an empty record for the new cell.
    int InsertColumn(int nCol, const LVCOLUMNA* pColumn);
    int InsertColumn(int nCol, LPCSTR lpszHeading, int nWidth);
    // The row's record keeps the caller's lParam (LVIF_PARAM) and takes the item data's place.
    int InsertItem(const LVITEMA* pItem);
    int InsertItem(int nItem, LPCSTR lpszItem);
    // LVFI_PARAM compares the callers' own item data; other finds are the list view's.
    int FindItem(LVFINDINFOA* pFindInfo, int nStart = -1) const;
    // Cell 0 is the row; the flags are left as they are.
    void SetItemTextColor(int nItem, int nCell, COLORREF colour);
    // The row's flags become own text colour only.
    void SetItemStyleTextColor(int nItem);

    // The record of a row's cell, or null.
    iLS_item* cellRecord(int nItem, int nCell) const;
    // The colours a cell is painted in now (text, background).
    void cellColours(const iLS_item* cell, COLORREF& text, COLORREF& background) const;

protected:
    afx_msg void OnCustomDraw(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    iLS_item* rowRecord(int nItem) const;
    static void freeRecord(iLS_item* record);
    int headerColumnCount() const;

    bool m_paintingSelected = false;
    COLORREF m_selectionBackground;
    COLORREF m_selectionText;
    // One entry per header column (kept empty).
    CArray<void*, void*> m_columns;
};
