/*
 * Wraps the system's static, button, edit, scroll bar, list box and combo box windows in CWnd
 * classes. Create makes the window from its system class name, and the inline methods then send
 * messages to m_hWnd or call the matching Win32 function, so the window must exist first. Contents
 * and selection live in the control, and errors come back as its own codes, such as -1 from the
 * list and combo boxes. Owner-drawn controls take a second path: OnChildNotify is their entry for
 * notifications meant for the parent, and the virtual item hooks do the work. CCheckListBox builds
 * on these hooks to add check boxes.
 */
#pragma once

#include <afx/Wnd.h>

// The standard controls: thin wrappers over the system's classes. Create makes a child
// control (WS_CHILD added) with the given id.
#define AFX_CONTROL_CREATE(className)                                                        \
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)          \
    {                                                                                        \
        return CWnd::Create(className, nullptr, dwStyle, rect, pParentWnd, nID);             \
    }

class AFX_API CStatic : public CWnd
{
    DECLARE_DYNAMIC(CStatic)
public:
    // The default id suits labels that no code looks up; give a real id to a control that is
    // searched for later.
    BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF)
    {
        return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
    }
    // Returns the image shown before. The handle is not deleted here, so the caller keeps track of
    // both. The control needs the SS_BITMAP style.
    HBITMAP SetBitmap(HBITMAP hBitmap)
    {
        return reinterpret_cast<HBITMAP>(::SendMessageA(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
    }
    HBITMAP GetBitmap() const
    {
        return reinterpret_cast<HBITMAP>(::SendMessageA(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0));
    }
    // Needs the SS_ICON style; returns the previous icon.
    HICON SetIcon(HICON hIcon) { return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, STM_SETICON, reinterpret_cast<WPARAM>(hIcon), 0)); }
    HICON GetIcon() const { return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, STM_GETICON, 0, 0)); }
};

class AFX_API CButton : public CWnd
{
    DECLARE_DYNAMIC(CButton)
public:
    BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
    }
    int GetCheck() const { return static_cast<int>(::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0)); }
    void SetCheck(int nCheck) { ::SendMessageA(m_hWnd, BM_SETCHECK, nCheck, 0); }
    // Combines the check state with the pushed and focus flags, so mask the BST_ bits before
    // comparing.
    UINT GetState() const { return static_cast<UINT>(::SendMessageA(m_hWnd, BM_GETSTATE, 0, 0)); }
    // Changes only the pushed look; it does not click the button or change its check state.
    void SetState(BOOL bHighlight) { ::SendMessageA(m_hWnd, BM_SETSTATE, bHighlight, 0); }
    // The low 16 bits of a window style belong to the control class and the high ones are WS_
    // flags. A visible child check box with a tab stop, 0x50010003, gives 3 (BS_AUTOCHECKBOX).
    UINT GetButtonStyle() const { return static_cast<UINT>(GetStyle() & 0xFFFF); }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { ::SendMessageA(m_hWnd, BM_SETSTYLE, nStyle, bRedraw); }
    // Returns the previous bitmap. SetIcon sends the same message with another image type.
    HBITMAP SetBitmap(HBITMAP hBitmap)
    {
        return reinterpret_cast<HBITMAP>(::SendMessageA(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
    }
    HICON SetIcon(HICON hIcon)
    {
        return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hIcon)));
    }
    // Owner-drawn buttons draw here.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// An edit control. Positions are zero-based character indexes into the whole text, and in a
// multiline control line breaks count as characters too.
class AFX_API CEdit : public CWnd
{
    DECLARE_DYNAMIC(CEdit)
public:
    AFX_CONTROL_CREATE("EDIT")
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE)
    {
        ::SendMessageA(m_hWnd, EM_SETSEL, nStartChar, nEndChar);
        // EM_SETSEL does not scroll by itself, so without this the new selection can stay out of
        // view. A selection of 0 to -1 covers the whole text.
        if (!bNoScroll)
            ::SendMessageA(m_hWnd, EM_SCROLLCARET, 0, 0);
    }
    void GetSel(int& nStartChar, int& nEndChar) const
    {
        // The positions are fetched through pointers because the message's return value has only
        // 16 bits for each.
        DWORD start = 0, end = 0;
        ::SendMessageA(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        nStartChar = static_cast<int>(start);
        nEndChar = static_cast<int>(end);
    }
    // Inserts at the caret when nothing is selected. Undo can take the change back only if
    // bCanUndo is set.
    void ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo = FALSE)
    {
        ::SendMessageA(m_hWnd, EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(lpszNewText));
    }
    // Limits what the user can type or paste; text set by the program may be longer. 0 selects the
    // system's maximum.
    void SetLimitText(UINT nMax) { ::SendMessageA(m_hWnd, EM_SETLIMITTEXT, nMax, 0); }
    void LimitText(int nChars = 0) { ::SendMessageA(m_hWnd, EM_LIMITTEXT, nChars, 0); }
    UINT GetLimitText() const { return static_cast<UINT>(::SendMessageA(m_hWnd, EM_GETLIMITTEXT, 0, 0)); }
    int GetLineCount() const { return static_cast<int>(::SendMessageA(m_hWnd, EM_GETLINECOUNT, 0, 0)); }
    // Gives the character index at which the line starts, or -1 when there is no such line. The
    // default -1 asks for the caret's line.
    int LineIndex(int nLine = -1) const { return static_cast<int>(::SendMessageA(m_hWnd, EM_LINEINDEX, nLine, 0)); }
    // The default -1 asks for the line of the caret, or of the selection's start.
    int LineFromChar(int nIndex = -1) const { return static_cast<int>(::SendMessageA(m_hWnd, EM_LINEFROMCHAR, nIndex, 0)); }
    // Despite its name, nLine is a character index: the message measures the line that contains
    // that character. For line n, pass LineIndex(n). With -1 it counts the unselected characters
    // in the lines the selection touches.
    int LineLength(int nLine = -1) const { return static_cast<int>(::SendMessageA(m_hWnd, EM_LINELENGTH, nLine, 0)); }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return static_cast<BOOL>(::SendMessageA(m_hWnd, EM_SETREADONLY, bReadOnly, 0)); }
    // The flag is set when the user edits the text and stays set until SetModify(FALSE) or until
    // the program sets the whole text.
    BOOL GetModify() const { return static_cast<BOOL>(::SendMessageA(m_hWnd, EM_GETMODIFY, 0, 0)); }
    void SetModify(BOOL bModified = TRUE) { ::SendMessageA(m_hWnd, EM_SETMODIFY, bModified, 0); }
    BOOL CanUndo() const { return static_cast<BOOL>(::SendMessageA(m_hWnd, EM_CANUNDO, 0, 0)); }
    BOOL Undo() { return static_cast<BOOL>(::SendMessageA(m_hWnd, EM_UNDO, 0, 0)); }
    void Cut() { ::SendMessageA(m_hWnd, WM_CUT, 0, 0); }
    void Copy() { ::SendMessageA(m_hWnd, WM_COPY, 0, 0); }
    void Paste() { ::SendMessageA(m_hWnd, WM_PASTE, 0, 0); }
    // Deletes the selection without putting it on the clipboard, unlike Cut.
    void Clear() { ::SendMessageA(m_hWnd, WM_CLEAR, 0, 0); }
    // Both margins are in pixels and both are set, so read the old ones first to change just one.
    void SetMargins(UINT nLeft, UINT nRight) { ::SendMessageA(m_hWnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(nLeft, nRight)); }
    void GetRect(LPRECT lpRect) const { ::SendMessageA(m_hWnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(lpRect)); }
    // Affects multiline controls only, and redraws the text at once.
    void SetRect(LPCRECT lpRect) { ::SendMessageA(m_hWnd, EM_SETRECT, 0, reinterpret_cast<LPARAM>(lpRect)); }
    int CharFromPos(CPoint pt) const { return static_cast<int>(::SendMessageA(m_hWnd, EM_CHARFROMPOS, 0, MAKELPARAM(pt.x, pt.y))); }
    // The message returns x in the low word and y in the high word. Either can be negative when
    // the character is scrolled out of view.
    CPoint PosFromChar(UINT nChar) const { return CPoint(static_cast<LPARAM>(::SendMessageA(m_hWnd, EM_POSFROMCHAR, nChar, 0))); }
};

// A scroll bar control. SB_CTL tells the system functions that the window itself is the bar, and
// the leading :: is needed because the members have the same names and hide them.
class AFX_API CScrollBar : public CWnd
{
    DECLARE_DYNAMIC(CScrollBar)
public:
    AFX_CONTROL_CREATE("SCROLLBAR")
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
    // Returns the previous position. The system limits nPos to the range, so set the range first.
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw); }
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE) { ::SetScrollRange(m_hWnd, SB_CTL, nMinPos, nMaxPos, bRedraw); }
};

// A list box; owner-drawn ones measure, draw, compare and delete their items in the
// virtual hooks, which the parent reflects to the control.
class AFX_API CListBox : public CWnd
{
    DECLARE_DYNAMIC(CListBox)
public:
    AFX_CONTROL_CREATE("LISTBOX")
    int GetCount() const { return static_cast<int>(::SendMessageA(m_hWnd, LB_GETCOUNT, 0, 0)); }
    // Returns the index the item got, which in a sorted box depends on its text, or a negative
    // LB_ERR or LB_ERRSPACE. Use it to attach the item data.
    int AddString(LPCSTR lpszItem) { return static_cast<int>(::SendMessageA(m_hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem))); }
    // Does not sort, even in a box with LBS_SORT; -1 appends at the end.
    int InsertString(int nIndex, LPCSTR lpszItem)
    {
        return static_cast<int>(::SendMessageA(m_hWnd, LB_INSERTSTRING, nIndex, reinterpret_cast<LPARAM>(lpszItem)));
    }
    // Returns the number of items left. Later items move down by one, so delete several from the
    // highest index to the lowest.
    int DeleteString(UINT nIndex) { return static_cast<int>(::SendMessageA(m_hWnd, LB_DELETESTRING, nIndex, 0)); }
    void ResetContent() { ::SendMessageA(m_hWnd, LB_RESETCONTENT, 0, 0); }
    // The buffer must have room for GetTextLen plus the terminating null; the call has no size to
    // check against.
    int GetText(int nIndex, LPSTR lpszBuffer) const
    {
        return static_cast<int>(::SendMessageA(m_hWnd, LB_GETTEXT, nIndex, reinterpret_cast<LPARAM>(lpszBuffer)));
    }
    void GetText(int nIndex, CString& rString) const;
    int GetTextLen(int nIndex) const { return static_cast<int>(::SendMessageA(m_hWnd, LB_GETTEXTLEN, nIndex, 0)); }
    // A bad index gives LB_ERR, which looks the same as a stored value of -1.
    DWORD_PTR GetItemData(int nIndex) const { return static_cast<DWORD_PTR>(::SendMessageA(m_hWnd, LB_GETITEMDATA, nIndex, 0)); }
    int SetItemData(int nIndex, DWORD_PTR dwItemData)
    {
        return static_cast<int>(::SendMessageA(m_hWnd, LB_SETITEMDATA, nIndex, static_cast<LPARAM>(dwItemData)));
    }
    void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
    // The box stores just the pointer value, so the caller still owns the object and must free it.
    int SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
    // For single-selection boxes; -1 means that nothing is selected.
    int GetCurSel() const { return static_cast<int>(::SendMessageA(m_hWnd, LB_GETCURSEL, 0, 0)); }
    // -1 clears the selection and then also returns LB_ERR, although nothing failed.
    int SetCurSel(int nSelect) { return static_cast<int>(::SendMessageA(m_hWnd, LB_SETCURSEL, nSelect, 0)); }
    int GetSel(int nIndex) const { return static_cast<int>(::SendMessageA(m_hWnd, LB_GETSEL, nIndex, 0)); }
    // For multiple-selection boxes; index -1 changes all items. This message takes the flag first
    // and the index second.
    int SetSel(int nIndex, BOOL bSelect = TRUE) { return static_cast<int>(::SendMessageA(m_hWnd, LB_SETSEL, bSelect, nIndex)); }
    // Returns LB_ERR for a single-selection box.
    int GetSelCount() const { return static_cast<int>(::SendMessageA(m_hWnd, LB_GETSELCOUNT, 0, 0)); }
    // Matches the beginning of an item without regard to case. The search starts after nStartAfter
    // and wraps around to the top; -1 searches from the first item.
    int FindString(int nStartAfter, LPCSTR lpszItem) const
    {
        return static_cast<int>(::SendMessageA(m_hWnd, LB_FINDSTRING, nStartAfter, reinterpret_cast<LPARAM>(lpszItem)));
    }
    // Matches the whole text, still without regard to case.
    int FindStringExact(int nIndexStart, LPCSTR lpszFind) const
    {
        return static_cast<int>(::SendMessageA(m_hWnd, LB_FINDSTRINGEXACT, nIndexStart, reinterpret_cast<LPARAM>(lpszFind)));
    }
    int GetTopIndex() const { return static_cast<int>(::SendMessageA(m_hWnd, LB_GETTOPINDEX, 0, 0)); }
    int SetTopIndex(int nIndex) { return static_cast<int>(::SendMessageA(m_hWnd, LB_SETTOPINDEX, nIndex, 0)); }
    int GetItemRect(int nIndex, LPRECT lpRect) const
    {
        return static_cast<int>(::SendMessageA(m_hWnd, LB_GETITEMRECT, nIndex, reinterpret_cast<LPARAM>(lpRect)));
    }
    // The index counts only with LBS_OWNERDRAWVARIABLE; otherwise pass 0, and the height applies
    // to all items.
    int SetItemHeight(int nIndex, UINT cyItemHeight) { return static_cast<int>(::SendMessageA(m_hWnd, LB_SETITEMHEIGHT, nIndex, cyItemHeight)); }
    int GetItemHeight(int nIndex) const { return static_cast<int>(::SendMessageA(m_hWnd, LB_GETITEMHEIGHT, nIndex, 0)); }
    UINT ItemFromPoint(CPoint pt, BOOL& bOutside) const;

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    // The system asks once for a box with LBS_OWNERDRAWFIXED, but for each item with
    // LBS_OWNERDRAWVARIABLE.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    // Used for sorted boxes that hold no strings: the result is -1, 0 or 1 as the first item sorts
    // before, equal to or after the second.
    virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// An owner-drawn list box with a check box before each item. A click on the box or the
// space bar toggles it and tells the parent with CLBN_CHKCHANGE (as WM_COMMAND).
#define CLBN_CHKCHANGE 40

class AFX_API CCheckListBox : public CListBox
{
    DECLARE_DYNAMIC(CCheckListBox)
public:
    CCheckListBox();
    // Needs LBS_OWNERDRAWFIXED or LBS_OWNERDRAWVARIABLE (LBS_HASSTRINGS is added).
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    // Only stores the value; existing items are neither changed nor redrawn by it.
    void SetCheckStyle(UINT nStyle) { m_nStyle = nStyle; }  // BS_CHECKBOX, BS_AUTOCHECKBOX, BS_AUTO3STATE, BS_3STATE
    UINT GetCheckStyle() const { return m_nStyle; }
    void SetCheck(int nIndex, int nCheck);
    int GetCheck(int nIndex) const;
    void Enable(int nIndex, BOOL bEnabled = TRUE);
    BOOL IsEnabled(int nIndex) const;
    // The caller's item data (the box keeps its own state beside it).
    DWORD_PTR GetItemData(int nIndex) const;
    // This pair hides the CListBox methods, which are not virtual. A call through a CListBox
    // pointer or reference, or from a CListBox method such as SetItemDataPtr, reaches the base
    // version and so the raw item slot.
    int SetItemData(int nIndex, DWORD_PTR dwItemData);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Only declared here, so its layout can change without touching the users of this header.
    struct ItemState;
    ItemState* stateOf(int nIndex, bool create) const;
    void toggle(int nIndex);
    int checkBoxWidth() const;
    // A BS_ button style for the check boxes, separate from the window style of the list box.
    UINT m_nStyle;
};

// A combo box. It follows the list box in its indexes, its -1 error results and its search rules,
// but uses CB_ messages.
class AFX_API CComboBox : public CWnd
{
    DECLARE_DYNAMIC(CComboBox)
public:
    AFX_CONTROL_CREATE("COMBOBOX")
    int GetCount() const { return static_cast<int>(::SendMessageA(m_hWnd, CB_GETCOUNT, 0, 0)); }
    int AddString(LPCSTR lpszString) { return static_cast<int>(::SendMessageA(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString))); }
    int InsertString(int nIndex, LPCSTR lpszString)
    {
        return static_cast<int>(::SendMessageA(m_hWnd, CB_INSERTSTRING, nIndex, reinterpret_cast<LPARAM>(lpszString)));
    }
    // Returns the number of items left; the later ones move down by one.
    int DeleteString(UINT nIndex) { return static_cast<int>(::SendMessageA(m_hWnd, CB_DELETESTRING, nIndex, 0)); }
    void ResetContent() { ::SendMessageA(m_hWnd, CB_RESETCONTENT, 0, 0); }
    // Gives -1 when no item is selected, which includes text typed freely into the edit part.
    int GetCurSel() const { return static_cast<int>(::SendMessageA(m_hWnd, CB_GETCURSEL, 0, 0)); }
    // -1 clears the selection and the edit part, and returns CB_ERR in that case too.
    int SetCurSel(int nSelect) { return static_cast<int>(::SendMessageA(m_hWnd, CB_SETCURSEL, nSelect, 0)); }
    // The buffer must hold GetLBTextLen characters plus the terminating null.
    int GetLBText(int nIndex, LPSTR lpszText) const
    {
        return static_cast<int>(::SendMessageA(m_hWnd, CB_GETLBTEXT, nIndex, reinterpret_cast<LPARAM>(lpszText)));
    }
    void GetLBText(int nIndex, CString& rString) const;
    int GetLBTextLen(int nIndex) const { return static_cast<int>(::SendMessageA(m_hWnd, CB_GETLBTEXTLEN, nIndex, 0)); }
    DWORD_PTR GetItemData(int nIndex) const { return static_cast<DWORD_PTR>(::SendMessageA(m_hWnd, CB_GETITEMDATA, nIndex, 0)); }
    int SetItemData(int nIndex, DWORD_PTR dwItemData)
    {
        return static_cast<int>(::SendMessageA(m_hWnd, CB_SETITEMDATA, nIndex, static_cast<LPARAM>(dwItemData)));
    }
    int FindString(int nStartAfter, LPCSTR lpszString) const
    {
        return static_cast<int>(::SendMessageA(m_hWnd, CB_FINDSTRING, nStartAfter, reinterpret_cast<LPARAM>(lpszString)));
    }
    int FindStringExact(int nIndexStart, LPCSTR lpszFind) const
    {
        return static_cast<int>(::SendMessageA(m_hWnd, CB_FINDSTRINGEXACT, nIndexStart, reinterpret_cast<LPARAM>(lpszFind)));
    }
    // Searches by prefix as FindString does, but also selects the match and shows it in the edit
    // part. Without a match the selection stays as it was.
    int SelectString(int nStartAfter, LPCSTR lpszString)
    {
        return static_cast<int>(::SendMessageA(m_hWnd, CB_SELECTSTRING, nStartAfter, reinterpret_cast<LPARAM>(lpszString)));
    }
    // The start is in the low word and the end in the high word: 0x00050002 means characters 2 up
    // to, but not including, 5.
    DWORD GetEditSel() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, CB_GETEDITSEL, 0, 0)); }
    // 0 and -1 select the whole text. Both positions are cut to 16 bits by the packing.
    BOOL SetEditSel(int nStartChar, int nEndChar) { return static_cast<BOOL>(::SendMessageA(m_hWnd, CB_SETEDITSEL, 0, MAKELONG(nStartChar, nEndChar))); }
    // Limits typing in the edit part, not the length of the list items.
    BOOL LimitText(int nMaxChars) { return static_cast<BOOL>(::SendMessageA(m_hWnd, CB_LIMITTEXT, nMaxChars, 0)); }
    void ShowDropDown(BOOL bShowIt = TRUE) { ::SendMessageA(m_hWnd, CB_SHOWDROPDOWN, bShowIt, 0); }
    BOOL GetDroppedState() const { return static_cast<BOOL>(::SendMessageA(m_hWnd, CB_GETDROPPEDSTATE, 0, 0)); }
    // Sets a minimum: the list is never narrower than the combo box itself. Returns the resulting
    // width, or CB_ERR.
    int SetDroppedWidth(UINT nWidth) { return static_cast<int>(::SendMessageA(m_hWnd, CB_SETDROPPEDWIDTH, nWidth, 0)); }
};
