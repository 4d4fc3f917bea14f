#pragma once

#include <secedit/Edit.h>
#include <afxwin.h>
#include <commdlg.h>

class SECEditView;

// Kit commands (the key table binds them).
enum : UINT
{
    ID_SECEDIT_FINDNEXT = 45041,
    ID_SECEDIT_TOGGLE_BOOKMARK = 45267,
    ID_SECEDIT_NEXT_BOOKMARK = 45300,
    ID_SECEDIT_PREV_BOOKMARK = 45333,
    ID_SECEDIT_CLEAR_BOOKMARKS = 45366,
};

// The find and replace state of a controller: the find text, the flags word of the find
// dialog (FR_DOWN, FR_MATCHCASE, FR_WHOLEWORD) and the find history, newest first.
class SECEDIT_API ISECEditPresentationState
{
public:
    virtual ~ISECEditPresentationState() = default;
    virtual CString GetFindText() const = 0;
    virtual void SetFindText(LPCSTR lpszText) = 0;
    virtual CString GetReplaceText() const = 0;
    virtual void SetReplaceText(LPCSTR lpszText) = 0;
    virtual DWORD GetFlags() const = 0;
    virtual void SetFlags(DWORD dwFlags) = 0;
    // The history itself, for callers that keep it in their own order.
    virtual CStringArray& GetFindHistory() = 0;
    // Puts the text at the front; an equal entry is moved there.
    virtual void AddFindHistory(LPCSTR lpszText) = 0;
};

// The system's find or replace dialog of a controller (comdlg32's FindText/ReplaceText).
class SECEDIT_API SECEditFindReplaceDlg
{
public:
    SECEditFindReplaceDlg();
    ~SECEditFindReplaceDlg();
    SECEditFindReplaceDlg(const SECEditFindReplaceDlg&) = delete;
    SECEditFindReplaceDlg& operator=(const SECEditFindReplaceDlg&) = delete;

    // Opens the modeless dialog owned by pOwner, which gets its notifications.
    BOOL Create(BOOL bFindDialogOnly, LPCSTR lpszFindWhat, LPCSTR lpszReplaceWith, DWORD dwFlags, CWnd* pOwner);
    HWND GetSafeHwnd() const { return m_hWnd; }

    BOOL IsTerminating() const { return (m_fr.Flags & FR_DIALOGTERM) != 0; }
    BOOL FindNext() const { return (m_fr.Flags & FR_FINDNEXT) != 0; }
    BOOL ReplaceCurrent() const { return (m_fr.Flags & FR_REPLACE) != 0; }
    BOOL ReplaceAll() const { return (m_fr.Flags & FR_REPLACEALL) != 0; }
    BOOL SearchDown() const { return (m_fr.Flags & FR_DOWN) != 0; }
    BOOL MatchCase() const { return (m_fr.Flags & FR_MATCHCASE) != 0; }
    BOOL MatchWholeWord() const { return (m_fr.Flags & FR_WHOLEWORD) != 0; }
    CString GetFindString() const { return m_szFindWhat; }
    CString GetReplaceString() const { return m_szReplaceWith; }

    // The dialog of a FINDMSGSTRING notification's lParam, or null.
    static SECEditFindReplaceDlg* FromNotification(LPARAM lParam);
    // The registered FINDMSGSTRING message.
    static UINT NotificationMessage();

    FINDREPLACEA m_fr;

private:
    HWND m_hWnd;
    char m_szFindWhat[256];
    char m_szReplaceWith[256];
};

// What the user does in an edit view: the caret and the selection, typing, the clipboard, undo,
// find and replace, bookmarks. Positions are 0-based; offsets count the text as GetEditText
// gives it. The update flag of the caret and selection operations scrolls the caret into view.
class SECEDIT_API SECEditController : public CCmdTarget, protected ISECEditPresentationState
{
public:
    SECEditController();
    ~SECEditController() override;

    void Attach(SECEditView* pView);
    SECEditView* GetView() const { return m_pView; }
    SECEdit* GetEdit() const;

    SECEditLineCol GetCaretPos() const { return m_caret; }
    void MoveCaret(int nLine, int nCol, BOOL bUpdate);
    void MoveCaret(CPoint point, BOOL bUpdate);  // the character nearest a client point
    // Selects from start to end (offsets) and puts the caret at the end.
    void SetSel(int nStart, int nEnd, BOOL bUpdate);
    BOOL GetSel(SECEditLineCol& start, SECEditLineCol& end) const;
    BOOL HasSelection() const { return m_anchor != m_caret; }
    void ClearSelection(BOOL bUpdate);
    void SelectAll();
    CPoint PosFromChar(int nOffset) const;
    int LineFromChar(int nOffset) const;
    void CenterLine(int nLine);
    void SetShowSelAlways(BOOL bShow);
    BOOL GetShowSelAlways() const { return m_bShowSelAlways; }
    void MakeCaretVisible();
    void DocumentEnd();

    // Search for the find text from the selection, wrapping around; the match is selected.
    BOOL FindNext();
    BOOL FindPrev();
    ISECEditPresentationState* GetPresentationState() { return this; }

    void EditCopy();
    void EditPaste();
    void EditUndo();
    void EditRedo();
    void EditCut();
    void OnUpdateEditCopy(CCmdUI* pCmdUI);
    void OnUpdateEditPaste(CCmdUI* pCmdUI);
    void OnUpdateEditUndo(CCmdUI* pCmdUI);
    void OnUpdateEditRedo(CCmdUI* pCmdUI);

    // Keys and characters from the view; TRUE when used.
    virtual BOOL OnKeyDown(UINT nChar, BOOL bShift, BOOL bControl);
    virtual BOOL OnChar(UINT nChar);
    // Replaces the selection with text, as the user types; FALSE when the model is read-only.
    BOOL TypeText(LPCSTR lpszText);

    // The find dialog (Ctrl+F) and the replace dialog (Ctrl+H).
    void OpenFindDialog(BOOL bReplace);
    SECEditFindReplaceDlg* GetFindReplaceDialog() const { return m_pFindDialog; }
    // Every notification of the find/replace dialog.
    virtual void SECEditFindReplaceNotifyMsg(SECEditFindReplaceDlg* pDialog);

    // Bookmarks on lines.
    void ToggleBookmark(int nLine);
    BOOL IsBookmarked(int nLine) const;
    void NextBookmark(BOOL bForward);
    void ClearBookmarks() { m_bookmarks.clear(); }

protected:
    // ISECEditPresentationState
    CString GetFindText() const override { return m_strFind; }
    void SetFindText(LPCSTR lpszText) override { m_strFind = lpszText; }
    CString GetReplaceText() const override { return m_strReplace; }
    void SetReplaceText(LPCSTR lpszText) override { m_strReplace = lpszText; }
    DWORD GetFlags() const override { return m_dwFlags; }
    void SetFlags(DWORD dwFlags) override { m_dwFlags = dwFlags; }
    CStringArray& GetFindHistory() override { return m_findHistory; }
    void AddFindHistory(LPCSTR lpszText) override;

    afx_msg void OnEditCopy() { EditCopy(); }
    afx_msg void OnEditPaste() { EditPaste(); }
    afx_msg void OnEditUndo() { EditUndo(); }
    afx_msg void OnEditRedo() { EditRedo(); }
    afx_msg void OnEditCut() { EditCut(); }
    afx_msg void OnEditSelectAll() { SelectAll(); }
    afx_msg void OnEditFind() { OpenFindDialog(FALSE); }
    afx_msg void OnEditReplace() { OpenFindDialog(TRUE); }
    afx_msg void OnFindNextCommand();
    afx_msg void OnToggleBookmark() { ToggleBookmark(m_caret.line); }
    afx_msg void OnNextBookmark() { NextBookmark(TRUE); }
    afx_msg void OnPrevBookmark() { NextBookmark(FALSE); }
    afx_msg void OnClearBookmarks() { ClearBookmarks(); }
    afx_msg void OnUpdateEditCut(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

    BOOL find(BOOL bForward);
    void replaceSelection(const CString& text);
    void selectionChanged(BOOL bUpdate);
    void moveBy(SECEditLineCol to, BOOL bExtend);
    BOOL canEdit() const;

    SECEditView* m_pView;
    SECEditLineCol m_caret, m_anchor;
    int m_nShownSelFirst, m_nShownSelLast;  // the lines of the selection painted last (-1: none)
    int m_nPreferredX;  // the column the caret keeps on vertical moves
    BOOL m_bShowSelAlways;
    CString m_strFind, m_strReplace;
    DWORD m_dwFlags;
    CStringArray m_findHistory;
    std::vector<int> m_bookmarks;
    SECEditFindReplaceDlg* m_pFindDialog;
    SECEditFindReplaceDlg* m_pClosedDialog;  // closing still uses it: deleted later
};
