/*
 * Turns commands, keys, typed characters and the find dialog's messages into caret moves,
 * selections and edits on the model of the attached view. The selection is the pair m_anchor and
 * m_caret: movement changes one or both, and GetSel gives them in text order. Edits by typing,
 * pasting, cutting or replacing meet in replaceSelection, and nearly every change of caret or
 * selection ends in selectionChanged, which repaints the lines concerned, scrolls if asked and
 * moves the drawn caret. Attach has to come first, because the model is reached through the view.
 */
#include <secedit/View.h>

#include <algorithm>
#include <cctype>
#include <cstring>

// MFC enables a menu item that has a handler but no update entry, so the commands listed here
// without one stay available whatever the selection or the model's state.
BEGIN_MESSAGE_MAP(SECEditController, CCmdTarget)
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
    ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
    ON_COMMAND(ID_EDIT_REDO, OnEditRedo)
    ON_COMMAND(ID_EDIT_CUT, OnEditCut)
    ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
    ON_COMMAND(ID_EDIT_FIND, OnEditFind)
    ON_COMMAND(ID_EDIT_REPLACE, OnEditReplace)
    ON_COMMAND(ID_SECEDIT_FINDNEXT, OnFindNextCommand)
    ON_COMMAND(ID_SECEDIT_TOGGLE_BOOKMARK, OnToggleBookmark)
    ON_COMMAND(ID_SECEDIT_NEXT_BOOKMARK, OnNextBookmark)
    ON_COMMAND(ID_SECEDIT_PREV_BOOKMARK, OnPrevBookmark)
    ON_COMMAND(ID_SECEDIT_CLEAR_BOOKMARKS, OnClearBookmarks)
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopy)
    ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateEditPaste)
    ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
    ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateEditRedo)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateEditCut)
END_MESSAGE_MAP()

namespace {

// The cast matters: isalnum is undefined for negative values, which a plain char above 127 can
// have.
bool isWordChar(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The first match of what in text from `from` on (or the last before it), -1 when none.
int findIn(const std::string& text, const std::string& what, int from, bool forward, DWORD flags)
{
    // This test also protects the subtraction for last below, which is unsigned and would wrap
    // round if what were longer than text.
    if (what.empty() || what.size() > text.size())
        return -1;
    // Tests for a match at one offset; the caller keeps at + what.size() within the text. For
    // whole words the characters on both sides are checked too: in "cat concat", "cat" matches at
    // 0 but not at 7, where an 'n' stands before it.
    auto equalAt = [&](size_t at) {
        bool same = (flags & FR_MATCHCASE) ? text.compare(at, what.size(), what) == 0
                                           : _strnicmp(text.data() + at, what.data(), what.size()) == 0;
        if (!same || !(flags & FR_WHOLEWORD))
            return same;
        return (at == 0 || !isWordChar(text[at - 1])) &&
               (at + what.size() >= text.size() || !isWordChar(text[at + what.size()]));
    };
    int last = static_cast<int>(text.size() - what.size());
    if (forward)
    {
        for (int at = std::max(from, 0); at <= last; ++at)
            if (equalAt(static_cast<size_t>(at)))
                return at;
    }
    else
    {
        // A start beyond the last possible match is cut to it, so a caller may pass the text's
        // size to search from the very end. A start of -1 finds nothing.
        for (int at = std::min(from, last); at >= 0; --at)
            if (equalAt(static_cast<size_t>(at)))
                return at;
    }
    return -1;
}

} // namespace

// -1 in the shown selection lines means that no selection is on display, and in m_nPreferredX that
// no column is being kept for vertical moves.
SECEditController::SECEditController()
    : m_pView(nullptr), m_nShownSelFirst(-1), m_nShownSelLast(-1), m_nPreferredX(-1), m_bShowSelAlways(FALSE), m_dwFlags(FR_DOWN), m_pFindDialog(nullptr),
      m_pClosedDialog(nullptr)
{
}

SECEditController::~SECEditController()
{
    // The controller owns both the current dialog and the last closed one; either may be null. The
    // view is not deleted here.
    delete m_pFindDialog;
    delete m_pClosedDialog;
}

void SECEditController::Attach(SECEditView* pView) { m_pView = pView; }

// The model is asked of the view on each call and not stored, so a model changed in the view takes
// effect at once. The result is null before Attach.
SECEdit* SECEditController::GetEdit() const { return m_pView ? m_pView->GetEditModel() : nullptr; }

// FALSE also when there is no model, so code that has passed this test may use GetEdit() without a
// null check.
BOOL SECEditController::canEdit() const
{
    SECEdit* edit = GetEdit();
    return edit && !edit->GetReadOnly();
}

// Call this after m_anchor or m_caret has changed. The lines shown as selected last time are kept
// in m_nShownSelFirst and m_nShownSelLast, because the old selection can no longer be worked out
// from the new positions. Without a window nothing is repainted or scrolled.
void SECEditController::selectionChanged(BOOL bUpdate)
{
    if (!m_pView || !m_pView->m_hWnd)
        return;
    // Only the lines of the old and the new selection change.
    if (m_nShownSelFirst >= 0)
        m_pView->InvalidateLines(m_nShownSelFirst, m_nShownSelLast);
    // Reset first, so that an empty selection leaves nothing to repaint on the next call.
    m_nShownSelFirst = m_nShownSelLast = -1;
    SECEditLineCol start, end;
    if (GetSel(start, end))
    {
        m_nShownSelFirst = start.line;
        m_nShownSelLast = end.line;
        m_pView->InvalidateLines(start.line, end.line);
    }
    if (bUpdate)
        MakeCaretVisible();
    m_pView->UpdateCaret();
}

// An existing selection keeps its anchor and is stretched or shrunk to the new caret; without one,
// the anchor follows and nothing becomes selected. Whether there was a selection has to be read
// before the caret moves, since afterwards the two ends differ anyway.
void SECEditController::MoveCaret(int nLine, int nCol, BOOL bUpdate)
{
    if (SECEdit* edit = GetEdit())
    {
        bool selected = HasSelection();
        m_caret = edit->Clamp({nLine, nCol});
        if (!selected)
            m_anchor = m_caret;
    }
    m_nPreferredX = -1;
    selectionChanged(bUpdate);
}

void SECEditController::MoveCaret(CPoint point, BOOL bUpdate)
{
    if (!m_pView)
        return;
    SECEditLineCol at = m_pView->LineColFromPoint(point);
    MoveCaret(at.line, at.col, bUpdate);
}

// nStart becomes the anchor and nEnd the caret, so nStart > nEnd selects the same text with the
// caret at its front. Offsets outside the text are brought to its nearest end by
// LineColFromOffset.
void SECEditController::SetSel(int nStart, int nEnd, BOOL bUpdate)
{
    SECEdit* edit = GetEdit();
    if (!edit)
        return;
    m_anchor = edit->LineColFromOffset(nStart);
    m_caret = edit->LineColFromOffset(nEnd);
    m_nPreferredX = -1;
    selectionChanged(bUpdate);
}

// Both positions are filled in even when the result is FALSE; they are then both the caret. find
// and replaceSelection rely on this to work from the caret when nothing is selected.
BOOL SECEditController::GetSel(SECEditLineCol& start, SECEditLineCol& end) const
{
    start = std::min(m_anchor, m_caret);
    end = std::max(m_anchor, m_caret);
    return start != end;
}

void SECEditController::ClearSelection(BOOL bUpdate)
{
    m_anchor = m_caret;
    selectionChanged(bUpdate);
}

void SECEditController::SelectAll()
{
    if (SECEdit* edit = GetEdit())
    {
        m_anchor = {0, 0};
        m_caret = edit->GetDocEnd();
        selectionChanged(TRUE);
    }
}

CPoint SECEditController::PosFromChar(int nOffset) const
{
    SECEdit* edit = GetEdit();
    if (!edit || !m_pView)
        return CPoint(0, 0);
    return m_pView->PointFromLineCol(edit->LineColFromOffset(nOffset));
}

int SECEditController::LineFromChar(int nOffset) const
{
    SECEdit* edit = GetEdit();
    return edit ? edit->LineColFromOffset(nOffset).line : 0;
}

void SECEditController::CenterLine(int nLine)
{
    if (m_pView)
        m_pView->ScrollToLine(nLine - m_pView->GetVisibleLineCount() / 2);
}

void SECEditController::SetShowSelAlways(BOOL bShow)
{
    m_bShowSelAlways = bShow;
    if (m_pView && m_pView->m_hWnd)
        m_pView->Invalidate(FALSE);
}

void SECEditController::MakeCaretVisible()
{
    if (!m_pView || !m_pView->m_hWnd)
        return;
    // At least one line is assumed: with 0, a caret on the top line would count as below the view
    // and be scrolled out of it.
    int top = m_pView->GetFirstVisibleLine(), visible = std::max(1, m_pView->GetVisibleLineCount());
    if (m_caret.line < top)
        m_pView->ScrollToLine(m_caret.line);
    else if (m_caret.line >= top + visible)
        m_pView->ScrollToLine(m_caret.line - visible + 1);
    m_pView->UpdateCaret();
}

void SECEditController::DocumentEnd()
{
    if (SECEdit* edit = GetEdit())
    {
        m_caret = m_anchor = edit->GetDocEnd();
        selectionChanged(TRUE);
    }
}

// Keeps the newest text first and each text once, compared with case. The loop runs backwards so
// that RemoveAt does not shift entries still to be looked at.
void SECEditController::AddFindHistory(LPCSTR lpszText)
{
    for (INT_PTR i = m_findHistory.GetSize() - 1; i >= 0; --i)
        if (m_findHistory[i] == lpszText)
            m_findHistory.RemoveAt(i);
    m_findHistory.InsertAt(0, CString(lpszText));
}

BOOL SECEditController::find(BOOL bForward)
{
    SECEdit* edit = GetEdit();
    if (!edit || m_strFind.IsEmpty())
        return FALSE;
    AddFindHistory(m_strFind);
    std::string text = static_cast<LPCSTR>(edit->GetEditText()), what = static_cast<LPCSTR>(m_strFind);
    SECEditLineCol start, end;
    GetSel(start, end);
    // Forward starts after the selection and backward one before it, so the match selected by the
    // last search is not found again at once. In "ab ab" with the first "ab" selected, the search
    // starts at 2 and finds 3; the next one starts at 5, finds nothing and goes round to 0.
    int from = bForward ? edit->OffsetFromLineCol(end) : edit->OffsetFromLineCol(start) - 1;
    int found = findIn(text, what, from, bForward, m_dwFlags);
    if (found < 0)  // round the end
        found = findIn(text, what, bForward ? 0 : static_cast<int>(text.size()), bForward, m_dwFlags);
    if (found < 0)
        return FALSE;
    // The offset counts line ends as GetEditText writes them, the same count LineColFromOffset
    // uses, so it can go straight to SetSel. The caret lands behind the match.
    SetSel(found, found + static_cast<int>(what.size()), TRUE);
    return TRUE;
}

BOOL SECEditController::FindNext() { return find(TRUE); }

BOOL SECEditController::FindPrev() { return find(FALSE); }

void SECEditController::OnFindNextCommand() { find((m_dwFlags & FR_DOWN) != 0); }

// Callers must have checked canEdit, as the model is used without a test. With no selection this
// is a plain insertion at the caret, with empty text a plain deletion. Replacing selected text
// records two undo steps, the deletion and the insertion.
void SECEditController::replaceSelection(const CString& text)
{
    SECEdit* edit = GetEdit();
    SECEditLineCol start, end;
    if (GetSel(start, end))
        edit->DeleteText(start.line, start.col, end.line, end.col);
    SECEditLineCol after = start;
    if (!text.IsEmpty() && !edit->InsertText(start.line, start.col, text, &after))
        after = start;
    m_caret = m_anchor = after;
    m_nPreferredX = -1;
    selectionChanged(TRUE);
}

BOOL SECEditController::TypeText(LPCSTR lpszText)
{
    if (!canEdit())
        return FALSE;
    replaceSelection(lpszText);
    return TRUE;
}

void SECEditController::EditCopy()
{
    SECEditLineCol start, end;
    SECEdit* edit = GetEdit();
    // Opening the clipboard is the last test, so a return from here never leaves it open.
    if (!edit || !GetSel(start, end) || !m_pView || !::OpenClipboard(m_pView->GetSafeHwnd()))
        return;
    CString text = edit->GetText(start, end);
    EmptyClipboard();
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(text.GetLength()) + 1))
    {
        memcpy(GlobalLock(memory), static_cast<LPCSTR>(text), static_cast<size_t>(text.GetLength()) + 1);
        GlobalUnlock(memory);
        // After a successful call the system owns the memory and it must not be freed here; only
        // on failure does it still belong to this code.
        if (!SetClipboardData(CF_TEXT, memory))
            GlobalFree(memory);
    }
    CloseClipboard();
}

void SECEditController::EditCut()
{
    if (!canEdit() || !HasSelection())
        return;
    EditCopy();
    replaceSelection("");
}

void SECEditController::EditPaste()
{
    if (!canEdit() || !m_pView || !IsClipboardFormatAvailable(CF_TEXT) || !::OpenClipboard(m_pView->GetSafeHwnd()))
        return;
    CString text;
    if (HANDLE data = GetClipboardData(CF_TEXT))
    {
        if (auto* chars = static_cast<const char*>(GlobalLock(data)))
        {
            // The length is limited by the size of the memory block, in case another program's
            // text has no closing zero.
            text = CString(chars, static_cast<int>(strnlen(chars, GlobalSize(data))));
            GlobalUnlock(data);
        }
    }
    // Closed before the edit, so the clipboard is not held while the model tells its observers.
    CloseClipboard();
    replaceSelection(text);
}

void SECEditController::EditUndo()
{
    SECEditLineCol caret;
    if (canEdit() && GetEdit()->Undo(&caret))
    {
        // The model reports where the undone change lies; the selection collapses there so the
        // user sees what was changed.
        m_caret = m_anchor = GetEdit()->Clamp(caret);
        selectionChanged(TRUE);
    }
}

void SECEditController::EditRedo()
{
    SECEditLineCol caret;
    if (canEdit() && GetEdit()->Redo(&caret))
    {
        m_caret = m_anchor = GetEdit()->Clamp(caret);
        selectionChanged(TRUE);
    }
}

void SECEditController::OnUpdateEditCopy(CCmdUI* pCmdUI) { pCmdUI->Enable(HasSelection()); }

void SECEditController::OnUpdateEditCut(CCmdUI* pCmdUI) { pCmdUI->Enable(canEdit() && HasSelection()); }

void SECEditController::OnUpdateEditPaste(CCmdUI* pCmdUI) { pCmdUI->Enable(canEdit() && IsClipboardFormatAvailable(CF_TEXT)); }

// canEdit comes first because it is also the null check for GetEdit().
void SECEditController::OnUpdateEditUndo(CCmdUI* pCmdUI) { pCmdUI->Enable(canEdit() && GetEdit()->CanUndo()); }

void SECEditController::OnUpdateEditRedo(CCmdUI* pCmdUI) { pCmdUI->Enable(canEdit() && GetEdit()->CanRedo()); }

// Needs a model. Without bExtend the anchor follows the caret and the selection ends; with it, the
// anchor stays as the fixed end. m_nPreferredX is left to the caller.
void SECEditController::moveBy(SECEditLineCol to, BOOL bExtend)
{
    m_caret = GetEdit()->Clamp(to);
    if (!bExtend)
        m_anchor = m_caret;
    selectionChanged(TRUE);
}

// Returns TRUE for a key that was dealt with, even if it changed nothing. Left, Right, Home and
// End leave the switch with the target in to and share the move at the end; the other handled keys
// return from their case.
BOOL SECEditController::OnKeyDown(UINT nChar, BOOL bShift, BOOL bControl)
{
    SECEdit* edit = GetEdit();
    if (!edit)
        return FALSE;
    SECEditLineCol to = m_caret;
    // One line less than the view shows, so a page move keeps a line of the old page: 19 lines for
    // a view of 20.
    int page = m_pView ? std::max(1, m_pView->GetVisibleLineCount() - 1) : 1;
    // Remembers the column where a run of vertical moves began. From column 10, a line of 4
    // characters puts the caret at 4, but a longer line after it brings it back to 10. Horizontal
    // moves end the run by setting -1.
    auto vertical = [&](int lines) {
        if (m_nPreferredX < 0)
            m_nPreferredX = m_caret.col;
        int keep = m_nPreferredX;
        moveBy(edit->Clamp({m_caret.line + lines, keep}), bShift);
        m_nPreferredX = keep;
    };
    switch (nChar)
    {
    case VK_LEFT:
        if (to.col > 0)
            --to.col;
        else if (to.line > 0)
            to = {to.line - 1, edit->GetLineLength(to.line - 1)};
        break;
    case VK_RIGHT:
        if (to.col < edit->GetLineLength(to.line))
            ++to.col;
        else if (to.line < edit->GetLastLine())
            to = {to.line + 1, 0};
        break;
    case VK_UP: vertical(-1); return TRUE;
    case VK_DOWN: vertical(1); return TRUE;
    case VK_PRIOR: vertical(-page); return TRUE;
    case VK_NEXT: vertical(page); return TRUE;
    case VK_HOME: to = bControl ? SECEditLineCol{0, 0} : SECEditLineCol{to.line, 0}; break;
    case VK_END: to = bControl ? edit->GetDocEnd() : SECEditLineCol{to.line, edit->GetLineLength(to.line)}; break;
    case VK_INSERT:
        if (!bShift && !bControl)
            edit->SetOverStrike(!edit->GetOverStrike());
        return TRUE;
    case VK_DELETE:
        if (!canEdit())
            return TRUE;
        if (!HasSelection())
        {
            SECEditLineCol next = m_caret.col < edit->GetLineLength(m_caret.line) ? SECEditLineCol{m_caret.line, m_caret.col + 1}
                                                                                  : SECEditLineCol{m_caret.line + 1, 0};
            m_anchor = edit->Clamp(next);
        }
        replaceSelection("");
        return TRUE;
    case VK_BACK:
        if (!canEdit())
            return TRUE;
        if (!HasSelection())
        {
            if (m_caret == SECEditLineCol{0, 0})
                return TRUE;
            // At column 0 the anchor goes to the end of the line above, so what gets deleted is
            // the line end and the two lines join.
            m_anchor = m_caret.col > 0 ? SECEditLineCol{m_caret.line, m_caret.col - 1}
                                       : SECEditLineCol{m_caret.line - 1, edit->GetLineLength(m_caret.line - 1)};
        }
        replaceSelection("");
        return TRUE;
    default: return FALSE;
    }
    m_nPreferredX = -1;
    moveBy(to, bShift);
    return TRUE;
}

BOOL SECEditController::OnChar(UINT nChar)
{
    if (nChar == '\b' || nChar == 27 || (nChar < 32 && nChar != '\t' && nChar != '\r'))
        return FALSE;  // keys handled as keys, control characters
    if (!canEdit())
    {
        MessageBeep(MB_OK);
        return TRUE;
    }
    if (nChar == '\r')
        return TypeText("\r\n");
    SECEdit* edit = GetEdit();
    // Overstrike selects the character after the caret, so the typed one replaces it. At the end
    // of a line nothing is selected and the character is inserted, which keeps the line end.
    if (edit->GetOverStrike() && !HasSelection() && m_caret.col < edit->GetLineLength(m_caret.line))
        m_anchor = {m_caret.line, m_caret.col + 1};
    char text[2] = {static_cast<char>(nChar), 0};
    return TypeText(text);
}

void SECEditController::OpenFindDialog(BOOL bReplace)
{
    // While the dialog's window exists it is only brought to the front. An object whose window is
    // gone is deleted below before a new one is made.
    if (m_pFindDialog && ::IsWindow(m_pFindDialog->GetSafeHwnd()))
    {
        ::SetActiveWindow(m_pFindDialog->GetSafeHwnd());
        return;
    }
    delete m_pFindDialog;
    m_pFindDialog = new SECEditFindReplaceDlg;
    SECEditLineCol start, end;
    CString initial = m_strFind;
    // A selection within one line becomes the text to find; one over several lines is ignored and
    // the last search text is offered.
    if (GetSel(start, end) && start.line == end.line)
        initial = GetEdit()->GetText(start, end);
    if (!m_pFindDialog->Create(!bReplace, initial, m_strReplace, m_dwFlags, m_pView))
    {
        delete m_pFindDialog;
        m_pFindDialog = nullptr;
    }
}

void SECEditController::SECEditFindReplaceNotifyMsg(SECEditFindReplaceDlg* pDialog)
{
    if (!pDialog)
        return;
    if (pDialog->IsTerminating())
    {
        if (pDialog == m_pFindDialog)
        {
            // The closing dialog is still at work when it sends this message, so it cannot be
            // deleted yet. It is parked until the next one closes or the controller goes.
            delete m_pClosedDialog;
            m_pClosedDialog = m_pFindDialog;
            m_pFindDialog = nullptr;
        }
        return;
    }
    m_strFind = pDialog->GetFindString();
    m_strReplace = pDialog->GetReplaceString();
    m_dwFlags = pDialog->m_fr.Flags & (FR_DOWN | FR_MATCHCASE | FR_WHOLEWORD);
    if (pDialog->ReplaceAll())
    {
        if (!canEdit())
            return;
        m_caret = m_anchor = {0, 0};
        m_dwFlags |= FR_DOWN;
        SECEditLineCol lastEnd{-1, -1};
        while (find(TRUE) && m_anchor > lastEnd)
        {
            replaceSelection(m_strReplace);
            lastEnd = m_caret;
        }
        return;
    }
    // The selection is replaced only if it is the text searched for, by the same case rule.
    // Otherwise pressing Replace just goes on to the next match, so a first press never overwrites
    // unrelated text.
    if (pDialog->ReplaceCurrent() && canEdit() && HasSelection())
    {
        SECEditLineCol start, end;
        GetSel(start, end);
        CString selected = GetEdit()->GetText(start, end);
        if ((m_dwFlags & FR_MATCHCASE) ? selected == m_strFind : selected.CompareNoCase(m_strFind) == 0)
            replaceSelection(m_strReplace);
    }
    find(pDialog->ReplaceCurrent() ? TRUE : (m_dwFlags & FR_DOWN) != 0);
}

void SECEditController::ToggleBookmark(int nLine)
{
    auto found = std::find(m_bookmarks.begin(), m_bookmarks.end(), nLine);
    if (found != m_bookmarks.end())
        m_bookmarks.erase(found);
    else
        m_bookmarks.push_back(nLine);
    if (m_pView && m_pView->m_hWnd)
        m_pView->InvalidateLines(nLine, nLine);
}

BOOL SECEditController::IsBookmarked(int nLine) const
{
    return std::find(m_bookmarks.begin(), m_bookmarks.end(), nLine) != m_bookmarks.end();
}

void SECEditController::NextBookmark(BOOL bForward)
{
    if (m_bookmarks.empty())
        return;
    // Sorted in a copy, since m_bookmarks is in the order the marks were set. With marks on 3, 8
    // and 15 and the caret on 8, forward gives 15 and backward 3; forward from 15 finds none
    // beyond and keeps the default, 3.
    std::vector<int> lines = m_bookmarks;
    std::sort(lines.begin(), lines.end());
    int target = bForward ? lines.front() : lines.back();  // round the end
    for (int line : lines)
        if (bForward && line > m_caret.line)
        {
            target = line;
            break;
        }
    if (!bForward)
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (*it < m_caret.line)
            {
                target = *it;
                break;
            }
    m_caret = m_anchor = GetEdit()->Clamp({target, 0});
    selectionChanged(TRUE);
}
