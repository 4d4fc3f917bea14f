/*
 * Wraps the common controls and the rich-edit control in CWnd classes whose inline methods mostly
 * turn a call into one message to m_hWnd. The classes declare no fields, so the control itself
 * holds the state and a getter asks it again on each call. The window must therefore exist before
 * the other methods are used. Text and item records use the ANSI forms of the messages. List and
 * combo items are addressed by zero-based index, tree items by HTREEITEM, and tools by their
 * window and id.
 */
#pragma once

#include <afx/Controls.h>
#include <afx/ImageList.h>
#include <richedit.h>

// Registers the common-control classes (once) before a wrapper makes its control.
AFX_API void AFXAPI AfxInitCommonControls();

// Defines the Create override of a wrapper. The registration comes first because CreateWindow
// fails for a window class that is not registered yet.
#define AFX_COMMON_CONTROL_CREATE(className)                                                 \
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)          \
    {                                                                                        \
        AfxInitCommonControls();                                                             \
        return CWnd::Create(className, nullptr, dwStyle, rect, pParentWnd, nID);             \
    }

// Works only inside members of a window class, as it reads m_hWnd. The C-style casts let integers,
// handles and pointers pass alike; an int of -1 is sign-extended, so it still reads as -1 on
// 64-bit.
#define AFX_SEND(msg, w, l) ::SendMessageA(m_hWnd, msg, (WPARAM)(w), (LPARAM)(l))

// A list view. An item index is a position, not an identity: inserting, deleting or sorting
// changes it, so lasting links belong in the item data.
class AFX_API CListCtrl : public CWnd
{
    DECLARE_DYNAMIC(CListCtrl)
public:
    AFX_COMMON_CONTROL_CREATE(WC_LISTVIEWA)
    DWORD SetExtendedStyle(DWORD dwNewStyle) { return static_cast<DWORD>(AFX_SEND(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, dwNewStyle)); }
    // SetExtendedStyle sends a zero mask, which replaces the whole set of extended styles. To add
    // one, combine it with the value read here.
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(AFX_SEND(LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)); }
    int InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1);
    BOOL DeleteColumn(int nCol) { return static_cast<BOOL>(AFX_SEND(LVM_DELETECOLUMN, nCol, 0)); }
    // The width travels in the low word of the parameter, so LVSCW_AUTOSIZE (-1) is sent as
    // 0xFFFF.
    BOOL SetColumnWidth(int nCol, int cx) { return static_cast<BOOL>(AFX_SEND(LVM_SETCOLUMNWIDTH, nCol, MAKELPARAM(cx, 0))); }
    int GetColumnWidth(int nCol) const { return static_cast<int>(AFX_SEND(LVM_GETCOLUMNWIDTH, nCol, 0)); }
    // Returns the new item's index, or -1 on failure. In a sorted list it can differ from iItem,
    // so use the result for later calls.
    int InsertItem(const LVITEMA* pItem) { return static_cast<int>(AFX_SEND(LVM_INSERTITEMA, 0, pItem)); }
    int InsertItem(int nItem, LPCSTR lpszItem, int nImage = -1);
    BOOL SetItem(const LVITEMA* pItem) { return static_cast<BOOL>(AFX_SEND(LVM_SETITEMA, 0, pItem)); }
    // The caller fills mask, iItem and iSubItem first, and for text also pszText and cchTextMax.
    BOOL GetItem(LVITEMA* pItem) const { return static_cast<BOOL>(AFX_SEND(LVM_GETITEMA, 0, pItem)); }
    BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText);
    CString GetItemText(int nItem, int nSubItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    UINT GetItemState(int nItem, UINT nMask) const { return static_cast<UINT>(AFX_SEND(LVM_GETITEMSTATE, nItem, nMask)); }
    // The check box of LVS_EX_CHECKBOXES (state image 2: checked).
    BOOL SetCheck(int nItem, BOOL fCheck = TRUE) { return SetItemState(nItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), LVIS_STATEIMAGEMASK); }
    // The state image index sits in bits 12 to 15. Checked is 0x2000, giving 2 - 1 = 1; unchecked
    // is 0x1000, giving 0. Without a state image the unsigned 0 - 1 wraps to a large number, which
    // also compares as unchecked.
    BOOL GetCheck(int nItem) const { return ((GetItemState(nItem, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1; }
    int GetItemCount() const { return static_cast<int>(AFX_SEND(LVM_GETITEMCOUNT, 0, 0)); }
    BOOL DeleteItem(int nItem) { return static_cast<BOOL>(AFX_SEND(LVM_DELETEITEM, nItem, 0)); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(AFX_SEND(LVM_DELETEALLITEMS, 0, 0)); }
    // The search starts after nItem, so -1 includes the first item; the result is -1 when nothing
    // matches.
    int GetNextItem(int nItem, int nFlags) const { return static_cast<int>(AFX_SEND(LVM_GETNEXTITEM, nItem, MAKELPARAM(nFlags, 0))); }
    UINT GetSelectedCount() const { return static_cast<UINT>(AFX_SEND(LVM_GETSELECTEDCOUNT, 0, 0)); }
    // A position is the item index plus one, so that item 0 differs from null and "none found"
    // (-1) becomes null.
    POSITION GetFirstSelectedItemPosition() const
    {
        return reinterpret_cast<POSITION>(static_cast<INT_PTR>(1 + GetNextItem(-1, LVNI_SELECTED)));
    }
    // Returns the item at pos and moves pos to the next selected one. With items 2 and 5 selected,
    // pos 3 returns 2 and becomes 6, then returns 5 and becomes null. A null pos would return -1
    // and start again from the first selected item, so test it before the call.
    int GetNextSelectedItem(POSITION& pos) const
    {
        int item = static_cast<int>(reinterpret_cast<INT_PTR>(pos)) - 1;
        // The next index is fixed before the caller handles this item. If the caller deletes the
        // item, the later ones move down by one and pos no longer matches.
        pos = reinterpret_cast<POSITION>(static_cast<INT_PTR>(1 + GetNextItem(item, LVNI_SELECTED)));
        return item;
    }
    // The search begins after nStart, and -1 searches from the beginning. Returns -1 when no item
    // matches.
    int FindItem(LVFINDINFOA* pFindInfo, int nStart = -1) const
    {
        return static_cast<int>(AFX_SEND(LVM_FINDITEMA, nStart, pFindInfo));
    }
    BOOL EnsureVisible(int nItem, BOOL bPartialOK) { return static_cast<BOOL>(AFX_SEND(LVM_ENSUREVISIBLE, nItem, bPartialOK)); }
    // Only marks the items for repainting; they are drawn when the window next handles WM_PAINT.
    BOOL RedrawItems(int nFirst, int nLast) { return static_cast<BOOL>(AFX_SEND(LVM_REDRAWITEMS, nFirst, nLast)); }
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
    {
        // The message reads the wanted part (an LVIR_ code) from left before it overwrites the
        // rectangle, so this must precede the send.
        lpRect->left = static_cast<LONG>(nCode);
        return static_cast<BOOL>(AFX_SEND(LVM_GETITEMRECT, nItem, lpRect));
    }
    int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    BOOL SetBkColor(COLORREF cr) { return static_cast<BOOL>(AFX_SEND(LVM_SETBKCOLOR, 0, cr)); }
    BOOL SetTextBkColor(COLORREF cr) { return static_cast<BOOL>(AFX_SEND(LVM_SETTEXTBKCOLOR, 0, cr)); }
    BOOL SetTextColor(COLORREF cr) { return static_cast<BOOL>(AFX_SEND(LVM_SETTEXTCOLOR, 0, cr)); }
};

// A tree view. Its items are handles that stay valid until the item is deleted, and the walking
// methods below all go through GetNextItem with a different relation code.
class AFX_API CTreeCtrl : public CWnd
{
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    AFX_COMMON_CONTROL_CREATE(WC_TREEVIEWA)
    HTREEITEM InsertItem(LPTVINSERTSTRUCTA lpInsertStruct)
    {
        return reinterpret_cast<HTREEITEM>(AFX_SEND(TVM_INSERTITEMA, 0, lpInsertStruct));
    }
    HTREEITEM InsertItem(LPCSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
    HTREEITEM InsertItem(LPCSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST);
    // Deletes the item's whole subtree too, so handles to its descendants become invalid as well.
    BOOL DeleteItem(HTREEITEM hItem) { return static_cast<BOOL>(AFX_SEND(TVM_DELETEITEM, 0, hItem)); }
    // TVI_ROOT stands for the invisible root, so deleting it empties the tree.
    BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const
    {
        return reinterpret_cast<HTREEITEM>(AFX_SEND(TVM_GETNEXTITEM, nCode, hItem));
    }
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    // Gives the first child only; continue with GetNextSiblingItem until it returns null to visit
    // the others.
    HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
    HTREEITEM GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    // A null item clears the selection.
    BOOL SelectItem(HTREEITEM hItem) { return static_cast<BOOL>(AFX_SEND(TVM_SELECTITEM, TVGN_CARET, hItem)); }
    // nCode is a TVE_ action such as TVE_EXPAND, TVE_COLLAPSE or TVE_TOGGLE.
    BOOL Expand(HTREEITEM hItem, UINT nCode) { return static_cast<BOOL>(AFX_SEND(TVM_EXPAND, nCode, hItem)); }
    BOOL EnsureVisible(HTREEITEM hItem) { return static_cast<BOOL>(AFX_SEND(TVM_ENSUREVISIBLE, 0, hItem)); }
    CString GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, LPCSTR lpszItem);
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
    UINT GetCount() const { return static_cast<UINT>(AFX_SEND(TVM_GETCOUNT, 0, 0)); }
    // Looks for a child that has really been inserted. An item that shows an expand button through
    // cChildren, with children to be added on demand, gives FALSE until then.
    BOOL ItemHasChildren(HTREEITEM hItem) const { return GetChildItem(hItem) != nullptr; }
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const
    {
        return static_cast<UINT>(AFX_SEND(TVM_GETITEMSTATE, hItem, nStateMask));
    }
    HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
};

// A trackbar. SetRange sends the minimum without a redraw and leaves bRedraw to the second
// message, so a redraw sees both new limits.
class AFX_API CSliderCtrl : public CWnd
{
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    AFX_COMMON_CONTROL_CREATE(TRACKBAR_CLASSA)
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE) { AFX_SEND(TBM_SETRANGEMIN, FALSE, nMin); AFX_SEND(TBM_SETRANGEMAX, bRedraw, nMax); }
    int GetRangeMin() const { return static_cast<int>(AFX_SEND(TBM_GETRANGEMIN, 0, 0)); }
    int GetRangeMax() const { return static_cast<int>(AFX_SEND(TBM_GETRANGEMAX, 0, 0)); }
    // The control clamps the position to its range, so set the range first: 150 in a range of 0 to
    // 100 ends up as 100.
    void SetPos(int nPos) { AFX_SEND(TBM_SETPOS, TRUE, nPos); }
    int GetPos() const { return static_cast<int>(AFX_SEND(TBM_GETPOS, 0, 0)); }
    // Takes effect only with the TBS_AUTOTICKS style.
    void SetTicFreq(int nFreq) { AFX_SEND(TBM_SETTICFREQ, nFreq, 0); }
    // The step for the arrow keys; returns the previous size.
    int SetLineSize(int nSize) { return static_cast<int>(AFX_SEND(TBM_SETLINESIZE, 0, nSize)); }
    // The step for Page Up, Page Down and clicks in the channel; returns the previous size.
    int SetPageSize(int nSize) { return static_cast<int>(AFX_SEND(TBM_SETPAGESIZE, 0, nSize)); }
};

class AFX_API CProgressCtrl : public CWnd
{
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    AFX_COMMON_CONTROL_CREATE(PROGRESS_CLASSA)
    void SetRange(short nLower, short nUpper) { AFX_SEND(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
    // Use this for limits that do not fit in 16 bits, because SetRange packs both into one
    // parameter.
    void SetRange32(int nLower, int nUpper) { AFX_SEND(PBM_SETRANGE32, nLower, nUpper); }
    // Returns the previous position, not the new one; OffsetPos does the same.
    int SetPos(int nPos) { return static_cast<int>(AFX_SEND(PBM_SETPOS, nPos, 0)); }
    int GetPos() const { return static_cast<int>(AFX_SEND(PBM_GETPOS, 0, 0)); }
    int OffsetPos(int nPos) { return static_cast<int>(AFX_SEND(PBM_DELTAPOS, nPos, 0)); }
    int SetStep(int nStep) { return static_cast<int>(AFX_SEND(PBM_SETSTEP, nStep, 0)); }
    // Advances by the SetStep amount. Going past the maximum starts the bar again from the
    // beginning instead of stopping at the end.
    int StepIt() { return static_cast<int>(AFX_SEND(PBM_STEPIT, 0, 0)); }
};

class AFX_API CSpinButtonCtrl : public CWnd
{
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    AFX_COMMON_CONTROL_CREATE(UPDOWN_CLASSA)
    void SetRange(short nLower, short nUpper) { AFX_SEND(UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower)); }
    // Sends lower, then upper, as two full parameters. The 16-bit SetRange packs the upper limit
    // in the low word instead, so the two argument orders must not be made alike.
    void SetRange32(int nLower, int nUpper) { AFX_SEND(UDM_SETRANGE32, nLower, nUpper); }
    int SetPos(int nPos) { return static_cast<int>(AFX_SEND(UDM_SETPOS32, 0, nPos)); }
    // The message can report an error through a pointer in its last parameter; 0 here means that
    // only the value comes back.
    int GetPos() const { return static_cast<int>(AFX_SEND(UDM_GETPOS32, 0, 0)); }
    CWnd* SetBuddy(CWnd* pWndBuddy) { return FromHandle(reinterpret_cast<HWND>(AFX_SEND(UDM_SETBUDDY, pWndBuddy->GetSafeHwnd(), 0))); }
    CWnd* GetBuddy() const { return FromHandle(reinterpret_cast<HWND>(AFX_SEND(UDM_GETBUDDY, 0, 0))); }
    // The base is 10 or 16. Returns the previous base, or 0 when the new one is invalid.
    int SetBase(int nBase) { return static_cast<int>(AFX_SEND(UDM_SETBASE, nBase, 0)); }
};

// Tooltips. TOOLINFO records are filled with the size of this build's structure.
class AFX_API CToolTipCtrl : public CWnd
{
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    // With the default LPSTR_TEXTCALLBACKA the tooltip holds no text and asks for it with a
    // TTN_GETDISPINFO notification when it needs it.
    BOOL AddTool(CWnd* pWnd, LPCSTR lpszText = LPSTR_TEXTCALLBACKA, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    BOOL GetToolInfo(TTTOOLINFOA* pToolInfo, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    // The record is sent as it stands, so the caller must have set its cbSize and the window and
    // id that identify the tool.
    void SetToolInfo(TTTOOLINFOA* pToolInfo) { AFX_SEND(TTM_SETTOOLINFOA, 0, pToolInfo); }
    int GetToolCount() const { return static_cast<int>(AFX_SEND(TTM_GETTOOLCOUNT, 0, 0)); }
    // Needed for tools added without TTF_SUBCLASS: the tooltip sees the mouse messages of their
    // windows only when they are passed on here.
    void RelayEvent(LPMSG lpMsg) { AFX_SEND(TTM_RELAYEVENT, 0, lpMsg); }
    // FALSE stops tips from appearing but keeps the registered tools.
    void Activate(BOOL bActivate) { AFX_SEND(TTM_ACTIVATE, bActivate, 0); }
    // Setting a width also allows tips of several lines; -1 removes the limit.
    int SetMaxTipWidth(int iWidth) { return static_cast<int>(AFX_SEND(TTM_SETMAXTIPWIDTH, 0, iWidth)); }
    // TTDT_AUTOMATIC derives three times from one value: 500 gives an initial delay of 500 ms, a
    // reshow delay of 100 ms and a display time of 5000 ms.
    void SetDelayTime(UINT nDelay) { AFX_SEND(TTM_SETDELAYTIME, TTDT_AUTOMATIC, nDelay); }
    // For tools with TTF_TRACK, which appear and vanish by this call and not by hovering.
    // TrackPosition places them in screen coordinates.
    void TrackActivate(BOOL bActivate, TTTOOLINFOA* pToolInfo) { AFX_SEND(TTM_TRACKACTIVATE, bActivate, pToolInfo); }
    void TrackPosition(int x, int y) { AFX_SEND(TTM_TRACKPOSITION, 0, MAKELPARAM(x, y)); }
    void Pop() { AFX_SEND(TTM_POP, 0, 0); }

private:
    void fillToolInfo(TTTOOLINFOA& info, CWnd* pWnd, UINT_PTR nIDTool) const;
};

// The extended combo box is a container window around an ordinary combo box, so its items go
// through CBEM_ messages and COMBOBOXEXITEM records.
class AFX_API CComboBoxEx : public CComboBox
{
    DECLARE_DYNAMIC(CComboBoxEx)
public:
    AFX_COMMON_CONTROL_CREATE(WC_COMBOBOXEXA)
    int InsertItem(const COMBOBOXEXITEMA* pCBItem) { return static_cast<int>(AFX_SEND(CBEM_INSERTITEMA, 0, pCBItem)); }
    BOOL GetItem(COMBOBOXEXITEMA* pCBItem) { return static_cast<BOOL>(AFX_SEND(CBEM_GETITEMA, 0, pCBItem)); }
    BOOL SetItem(const COMBOBOXEXITEMA* pCBItem) { return static_cast<BOOL>(AFX_SEND(CBEM_SETITEMA, 0, pCBItem)); }
    // Returns the number of items left, or CB_ERR for a bad index.
    int DeleteItem(int iIndex) { return static_cast<int>(AFX_SEND(CBEM_DELETEITEM, iIndex, 0)); }
    CImageList* SetImageList(CImageList* pImageList);
    CComboBox* GetComboBoxCtrl() const { return static_cast<CComboBox*>(FromHandle(reinterpret_cast<HWND>(AFX_SEND(CBEM_GETCOMBOCONTROL, 0, 0)))); }
    // Only the CBS_DROPDOWN style has an edit control here.
    CEdit* GetEditCtrl() const { return static_cast<CEdit*>(FromHandle(reinterpret_cast<HWND>(AFX_SEND(CBEM_GETEDITCONTROL, 0, 0)))); }
};

// A rich-edit control of the riched20 class (AfxInitRichEdit2 loads it).
class AFX_API CRichEditCtrl : public CWnd
{
    DECLARE_DYNAMIC(CRichEditCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // The range 0 to -1 selects the whole text. CHARRANGE carries 32-bit positions, so texts
    // beyond 64K characters work.
    void SetSel(long nStartChar, long nEndChar) { CHARRANGE range = {nStartChar, nEndChar}; AFX_SEND(EM_EXSETSEL, 0, &range); }
    void GetSel(long& nStartChar, long& nEndChar) const
    {
        CHARRANGE range = {0, 0};
        AFX_SEND(EM_EXGETSEL, 0, &range);
        nStartChar = range.cpMin;
        nEndChar = range.cpMax;
    }
    // Without a selection the text is inserted at the caret. The edit can be undone only when
    // bCanUndo is set.
    void ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo = FALSE) { AFX_SEND(EM_REPLACESEL, bCanUndo, lpszNewText); }
    CString GetSelText() const;
    long GetTextLength() const { return static_cast<long>(::GetWindowTextLengthA(m_hWnd)); }
    // 0 does not mean unlimited: it sets the default limit of 64K characters.
    void LimitText(long nChars = 0) { AFX_SEND(EM_EXLIMITTEXT, 0, nChars); }
    // The control sends notifications such as EN_CHANGE only after their ENM_ flags are set here.
    // Replaces the whole mask and returns the old one.
    DWORD SetEventMask(DWORD dwEventMask) { return static_cast<DWORD>(AFX_SEND(EM_SETEVENTMASK, 0, dwEventMask)); }
    DWORD GetEventMask() const { return static_cast<DWORD>(AFX_SEND(EM_GETEVENTMASK, 0, 0)); }
    // When bSysColor is nonzero, the system window color is used and cr is ignored.
    COLORREF SetBackgroundColor(BOOL bSysColor, COLORREF cr) { return static_cast<COLORREF>(AFX_SEND(EM_SETBKGNDCOLOR, bSysColor, cr)); }
    // cbSize tells the control which version of the structure it gets. The caller still sets
    // dwMask, which selects the fields that apply.
    BOOL SetDefaultCharFormat(CHARFORMATA& cf) { cf.cbSize = sizeof cf; return static_cast<BOOL>(AFX_SEND(EM_SETCHARFORMAT, SCF_DEFAULT, &cf)); }
    // With an empty selection the format applies to the text typed next at the caret.
    BOOL SetSelectionCharFormat(CHARFORMATA& cf) { cf.cbSize = sizeof cf; return static_cast<BOOL>(AFX_SEND(EM_SETCHARFORMAT, SCF_SELECTION, &cf)); }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return static_cast<BOOL>(AFX_SEND(EM_SETREADONLY, bReadOnly, 0)); }
    int GetLineCount() const { return static_cast<int>(AFX_SEND(EM_GETLINECOUNT, 0, 0)); }
    long LineFromChar(long nIndex) const { return static_cast<long>(AFX_SEND(EM_EXLINEFROMCHAR, 0, nIndex)); }
    // -1 means the line that holds the caret.
    int LineIndex(int nLine = -1) const { return static_cast<int>(AFX_SEND(EM_LINEINDEX, nLine, 0)); }
    // wOp is an ECOOP_ operation that sets, adds, keeps or toggles the dwFlags options.
    void SetOptions(WORD wOp, DWORD dwFlags) { AFX_SEND(EM_SETOPTIONS, wOp, dwFlags); }
    BOOL GetModify() const { return static_cast<BOOL>(AFX_SEND(EM_GETMODIFY, 0, 0)); }
    void SetModify(BOOL bModified = TRUE) { AFX_SEND(EM_SETMODIFY, bModified, 0); }
};
