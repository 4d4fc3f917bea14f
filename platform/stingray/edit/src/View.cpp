/*
 * Shows a SECEdit text in a scrolling window and turns window messages into controller calls. The
 * model holds the text and reports edits through OnEditChanged; the controller holds the caret,
 * selection and bookmarks; the view keeps the scroll position and maps between line and column and
 * pixels. Shortcuts, menu choices and other commands meet in OnCmdMsg, where the controller is
 * asked first. Scroll bar updates are posted and gathered, while painting redraws just the invalid
 * rows. OnCreate must run before the font measures and the controller can be relied on.
 */
#include <secedit/View.h>

#include <algorithm>

IMPLEMENT_DYNCREATE(SECEditView, CView)

BEGIN_MESSAGE_MAP(SECEditView, CView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_VSCROLL()
    ON_WM_HSCROLL()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_CONTEXTMENU()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_GETDLGCODE()
    ON_MESSAGE(WM_GETTEXT, OnGetText)
    ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
    ON_REGISTERED_MESSAGE(SECEditFindReplaceDlg::NotificationMessage(), OnFindReplace)
    ON_REGISTERED_MESSAGE(SECEditView::ScrollBarsMessage(), OnScrollBarsDue)
END_MESSAGE_MAP()

namespace {

// xOfCol and colOfX both use this; if they differed, clicks would land beside the drawn text.
const int tabSize = 4;
const int leftMargin = 14;  // the bookmark strip

} // namespace

// Each row gives a key, the Ctrl state, the Shift state and a command. Both states must match
// exactly, so Ctrl+Shift+C is not Copy.
const SECEditView::KeyBinding SECEditView::keyTable[] = {
    {'A', true, false, ID_EDIT_SELECT_ALL},
    {'C', true, false, ID_EDIT_COPY},
    {VK_INSERT, true, false, ID_EDIT_COPY},
    {'V', true, false, ID_EDIT_PASTE},
    {VK_INSERT, false, true, ID_EDIT_PASTE},
    {'X', true, false, ID_EDIT_CUT},
    {'Z', true, false, ID_EDIT_UNDO},
    {'Y', true, false, ID_EDIT_REDO},
    {'F', true, false, ID_EDIT_FIND},
    {'H', true, false, ID_EDIT_REPLACE},
    {VK_F3, false, false, ID_SECEDIT_FINDNEXT},
    {VK_F2, true, false, ID_SECEDIT_TOGGLE_BOOKMARK},
    {VK_F2, false, false, ID_SECEDIT_NEXT_BOOKMARK},
    {VK_F2, false, true, ID_SECEDIT_PREV_BOOKMARK},
    {VK_F2, true, true, ID_SECEDIT_CLEAR_BOOKMARKS},
};
const size_t SECEditView::keyTableSize = std::size(SECEditView::keyTable);

// The view starts on a model of its own, so m_pEdit is usable at once. m_pEdit is set from
// m_pOwnEdit and relies on that member being initialised first. The line height and character
// width hold until OnCreate measures the font.
SECEditView::SECEditView()
    : m_pController(nullptr), m_pOwnEdit(std::make_unique<SECEdit>()), m_pEdit(m_pOwnEdit.get()), m_nLineHeight(16),
      m_nCharWidth(8), m_nTopLine(0), m_nLeftX(0), m_nPaintedLines(0), m_bHasCaret(false), m_bSelecting(false),
      m_bScrollBarsDue(false), m_shownBars{}, m_nPrintLinesPerPage(1), m_nPrintLineHeight(1)
{
    m_pEdit->AddObserver(this);
}

SECEditView::~SECEditView()
{
    // A model passed in can outlive the view and must not go on notifying it.
    if (m_pEdit)
        m_pEdit->RemoveObserver(this);
    delete m_pController;
}

// The view owns the result and deletes it in its destructor.
SECEditController* SECEditView::CreateController() { return new SECEditController; }

// Null returns to the view's own model. A model passed in is not owned and must stay alive until
// it is replaced or the view is destroyed.
void SECEditView::SetEditModel(SECEdit* pEdit)
{
    if (m_pEdit)
        m_pEdit->RemoveObserver(this);
    m_pEdit = pEdit ? pEdit : m_pOwnEdit.get();
    m_pEdit->AddObserver(this);
    m_nTopLine = 0;
    // The old caret may lie outside the new text, so it goes to the start.
    if (m_pController)
        m_pController->MoveCaret(0, 0, FALSE);
    if (m_hWnd)
    {
        updateScrollBars();
        Invalidate();
    }
}

int SECEditView::OnCreate(LPCREATESTRUCTA lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    // The negative height asks for a character height of 13 pixels. The pitch must stay fixed,
    // because the column arithmetic uses one width for all characters.
    m_font.CreateFont(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&m_font);
    TEXTMETRICA metrics;
    dc.GetTextMetrics(&metrics);
    // A font may not stay selected in a device context that is about to be released.
    dc.SelectObject(old);
    m_nLineHeight = metrics.tmHeight + metrics.tmExternalLeading;
    m_nCharWidth = std::max<int>(1, metrics.tmAveCharWidth);
    // A controller that already exists is kept and attached to the new window.
    if (!m_pController)
        m_pController = CreateController();
    m_pController->Attach(this);
    updateScrollBars();
    return 0;
}

void SECEditView::OnDestroy()
{
    if (m_bHasCaret)
    {
        DestroyCaret();
        m_bHasCaret = false;
    }
    CView::OnDestroy();
}

// Counts whole lines only: 100 pixels at 16 per line gives 6. The result is at least 1, even
// without a window, so paging moves on.
int SECEditView::GetVisibleLineCount() const
{
    if (!m_hWnd)
        return 1;
    CRect client;
    GetClientRect(&client);
    return std::max(1, client.Height() / m_nLineHeight);
}

void SECEditView::ScrollToLine(int nTopLine)
{
    // The last line can't scroll above the bottom of a full window: 100 lines with 20 visible
    // allow a top line of 80 at most.
    int maxTop = std::max(0, m_pEdit->GetLineCount() - GetVisibleLineCount());
    nTopLine = std::clamp(nTopLine, 0, maxTop);
    if (nTopLine == m_nTopLine)
        return;
    int delta = m_nTopLine - nTopLine;
    m_nTopLine = nTopLine;
    if (m_hWnd)
    {
        ScrollWindowEx(m_hWnd, 0, delta * m_nLineHeight, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
        updateScrollBars();
        UpdateCaret();
    }
}

// The result is in client pixels and may be negative once scrolled sideways.
int SECEditView::xOfCol(int nLine, int nCol) const
{
    CString line = m_pEdit->GetLine(nLine);
    int visual = 0;
    // A tab runs to the next multiple of tabSize, so one met at visual column 5 ends at 8.
    for (int i = 0; i < nCol && i < line.GetLength(); ++i)
        visual = line[i] == '\t' ? (visual / tabSize + 1) * tabSize : visual + 1;
    // Columns past the end of the line count as one cell each.
    if (nCol > line.GetLength())
        visual += nCol - line.GetLength();
    return leftMargin + visual * m_nCharWidth - m_nLeftX;
}

// The inverse of xOfCol, except that it never goes past the end of the line.
int SECEditView::colOfX(int nLine, int x) const
{
    CString line = m_pEdit->GetLine(nLine);
    int visual = 0;
    for (int i = 0; i < line.GetLength(); ++i)
    {
        int next = line[i] == '\t' ? (visual / tabSize + 1) * tabSize : visual + 1;
        // The nearer edge of a character wins. With no scrolling and a width of 8, the first cell
        // spans 14 to 22, so x = 17 gives column 0 and x = 18 moves on.
        int middle = leftMargin + (visual + next) * m_nCharWidth / 2 - m_nLeftX;
        if (x < middle)
            return i;
        visual = next;
    }
    return line.GetLength();
}

CPoint SECEditView::PointFromLineCol(SECEditLineCol position) const
{
    return CPoint(xOfCol(position.line, position.col), (position.line - m_nTopLine) * m_nLineHeight);
}

SECEditLineCol SECEditView::LineColFromPoint(CPoint point) const
{
    // Negative heights round away from zero: at 16 pixels per line, y = -1 gives -1, where plain
    // division would give 0. Dragging above the window thus reaches earlier lines.
    int line = m_nTopLine + (point.y < 0 ? (point.y - m_nLineHeight + 1) / m_nLineHeight : point.y / m_nLineHeight);
    line = std::clamp(line, 0, m_pEdit->GetLastLine());
    return {line, colOfX(line, point.x)};
}

// A negative nLast means down to the bottom of the window. Rows outside the client area are
// clipped off.
void SECEditView::InvalidateLines(int nFirst, int nLast)
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    CRect lines(client.left, (nFirst - m_nTopLine) * m_nLineHeight, client.right,
                nLast < 0 ? client.bottom : (nLast - m_nTopLine + 1) * m_nLineHeight);
    lines.IntersectRect(lines, client);
    if (!lines.IsRectEmpty())
        InvalidateRect(lines, FALSE);
}

void SECEditView::OnEditChanged(int firstLine, int lastLine, int lineDelta)
{
    if (!m_hWnd)
        return;
    // When lines were added or removed, all that follows has moved, so the rest of the window is
    // redrawn.
    InvalidateLines(firstLine, lineDelta == 0 ? lastLine : -1);
    if (lineDelta != 0)
        updateScrollBars();
    if (m_pController)
    {
        // The caret stays inside the text.
        SECEditLineCol caret = m_pEdit->Clamp(m_pController->GetCaretPos());
        if (caret != m_pController->GetCaretPos())
            m_pController->MoveCaret(caret.line, caret.col, FALSE);
    }
}

// Many edits in a row cost one scroll bar update: the first posts a message and sets the flag, and
// later ones return until it is handled. If posting fails, the bars are set at once, so the flag
// can't stay stuck.
void SECEditView::updateScrollBars()
{
    if (!m_hWnd || m_bScrollBarsDue)
        return;
    m_bScrollBarsDue = true;
    if (!PostMessage(ScrollBarsMessage()))
        applyScrollBars();
}

// Registration gives a number that doesn't clash with other window messages.
UINT SECEditView::ScrollBarsMessage()
{
    static const UINT message = ::RegisterWindowMessageW(L"SECEditScrollBarsDue");
    return message;
}

LRESULT SECEditView::OnScrollBarsDue(WPARAM, LPARAM)
{
    if (m_bScrollBarsDue)
        applyScrollBars();
    return 0;
}

void SECEditView::applyScrollBars()
{
    // Cleared first, so that a request raised while the bars are being set can queue another
    // update.
    m_bScrollBarsDue = false;
    SCROLLINFO bars[2];
    // SIF_DISABLENOSCROLL greys a bar that isn't needed instead of removing it, so the client area
    // doesn't change size.
    for (SCROLLINFO& info : bars)
        info = {sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
    // The range is inclusive and Windows stops the thumb at nMax - nPage + 1: for 100 lines and 20
    // visible, 99 - 20 + 1 = 80, the same limit as in ScrollToLine.
    bars[SB_VERT].nMax = std::max(0, m_pEdit->GetLineCount() - 1);
    bars[SB_VERT].nPage = static_cast<UINT>(GetVisibleLineCount());
    bars[SB_VERT].nPos = m_nTopLine;
    CRect client;
    GetClientRect(&client);
    // A fixed width, not measured from the text. OnHScroll clamps to the same expression, so the
    // two must change together.
    bars[SB_HORZ].nMax = SECEdit::MaxLineLength * m_nCharWidth / 4;
    bars[SB_HORZ].nPage = static_cast<UINT>(std::max(1, client.Width()));
    bars[SB_HORZ].nPos = m_nLeftX;
    for (int bar : {SB_HORZ, SB_VERT}) {
        const SCROLLINFO& info = bars[bar];
        SCROLLINFO& shown = m_shownBars[bar];
        // Unchanged bars are left alone to save redrawing. cbSize is zero until a bar is first
        // set, which forces that first call.
        if (shown.cbSize && info.nMax == shown.nMax && info.nPage == shown.nPage && info.nPos == shown.nPos)
            continue;
        ::SetScrollInfo(m_hWnd, bar, &info, TRUE);
        shown = info;
    }
}

void SECEditView::paintLine(CDC* pDC, int nLine, int y, const CRect& client)
{
    auto language = m_pEdit->GetLanguageConfig();
    // Supplies the built-in colours when the text has no language.
    SECEditLanguage plain;
    const SECEditLanguage& colours = language ? *language : plain;
    CRect row(client.left, y, client.right, y + m_nLineHeight);
    COLORREF background = colours.colours[SECEditLanguage::ColourBackground];
    // Nothing else erases the window, so the full row is filled first, also for rows below the
    // last line.
    pDC->FillSolidRect(row, background);
    ++m_nPaintedLines;
    if (nLine > m_pEdit->GetLastLine())
        return;
    if (m_pController && m_pController->IsBookmarked(nLine))
        pDC->FillSolidRect(CRect(2, y + 2, leftMargin - 4, y + m_nLineHeight - 2), RGB(0, 128, 192));
    CString text = m_pEdit->GetLine(nLine);
    // The selected columns of this line.
    int selFrom = 0, selTo = 0;
    SECEditLineCol start, end;
    // Without the focus the selection is hidden, unless the controller is told to show it always.
    bool selectionShown = m_pController && m_pController->GetSel(start, end) &&
                          (::GetFocus() == m_hWnd || m_pController->GetShowSelAlways());
    if (selectionShown && nLine >= start.line && nLine <= end.line)
    {
        selFrom = nLine == start.line ? start.col : 0;
        selTo = nLine == end.line ? end.col : text.GetLength() + 1;  // a selected line end shows one blank
    }
    pDC->SetBkMode(OPAQUE);
    for (const SECEditSpan& span : m_pEdit->GetLineSpans(nLine))
    {
        for (int col = span.start; col < span.start + span.length; ++col)
        {
            // Runs of one kind and one selection state are drawn together.
            bool selected = col >= selFrom && col < selTo;
            int runEnd = col + 1;
            // A tab ends a run and is drawn alone, because its width depends on its position: an
            // unselected "ab\tc" in one span is drawn as "ab", the tab and "c".
            while (runEnd < span.start + span.length && ((runEnd >= selFrom && runEnd < selTo) == selected) &&
                   text[runEnd] != '\t' && text[col] != '\t')
                ++runEnd;
            int x = xOfCol(nLine, col), xEnd = xOfCol(nLine, runEnd);
            if (xEnd >= client.left && x <= client.right)
            {
                pDC->SetTextColor(colours.ColourOf(span.kind));
                pDC->SetBkColor(selected ? colours.colours[SECEditLanguage::ColourSelection] : background);
                CRect cell(x, y, xEnd, y + m_nLineHeight);
                bool tab = text[col] == '\t';
                // ETO_OPAQUE fills the cell, so the single blank drawn for a tab still colours its
                // full width.
                pDC->ExtTextOut(x, y, ETO_OPAQUE | ETO_CLIPPED, cell, tab ? CString(" ") : text.Mid(col, runEnd - col), nullptr);
            }
            // The loop's own increment then lands on runEnd.
            col = runEnd - 1;
        }
    }
    // For "abc" inside a longer selection selTo is 4, past the 3 characters, so one extra cell is
    // filled after the text.
    if (selTo > text.GetLength())
    {
        int x = xOfCol(nLine, text.GetLength());
        pDC->FillSolidRect(CRect(x, y, x + m_nCharWidth, y + m_nLineHeight), colours.colours[SECEditLanguage::ColourSelection]);
    }
}

void SECEditView::OnPaint()
{
    // Constructing this validates the invalid region; without it Windows would keep sending
    // WM_PAINT.
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    CRect client;
    GetClientRect(&client);
    CRect update = dc.m_ps.rcPaint;
    CFont* old = dc.SelectObject(&m_font);
    // The update rectangle's bottom is exclusive: 16 to 48 at 16 pixels per line gives rows 1 and
    // 2, not 3.
    int first = std::max<int>(0, update.top / m_nLineHeight), last = (update.bottom - 1) / m_nLineHeight;
    for (int row = first; row <= last; ++row)
        paintLine(&dc, m_nTopLine + row, row * m_nLineHeight, client);
    dc.SelectObject(old);
}

// CView requires this override, but OnPaint does the screen drawing itself.
void SECEditView::OnDraw(CDC*) {}

// Claims the background as erased, since paintLine fills each row; erasing first would flicker.
BOOL SECEditView::OnEraseBkgnd(CDC*) { return TRUE; }

void SECEditView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // Both page sizes depend on the client area.
    updateScrollBars();
}

void SECEditView::OnVScroll(UINT nSBCode, UINT, CScrollBar*)
{
    // The position carried by the message has only 16 bits, so the full thumb position is asked
    // for.
    SCROLLINFO info{sizeof(info), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_hWnd, SB_VERT, &info);
    int page = GetVisibleLineCount();
    switch (nSBCode)
    {
    case SB_LINEUP: ScrollToLine(m_nTopLine - 1); break;
    case SB_LINEDOWN: ScrollToLine(m_nTopLine + 1); break;
    case SB_PAGEUP: ScrollToLine(m_nTopLine - page); break;
    case SB_PAGEDOWN: ScrollToLine(m_nTopLine + page); break;
    case SB_TOP: ScrollToLine(0); break;
    // Deliberately past the end; ScrollToLine clamps it to the last full page.
    case SB_BOTTOM: ScrollToLine(m_pEdit->GetLineCount()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollToLine(info.nTrackPos); break;
    default: break;
    }
}

void SECEditView::OnHScroll(UINT nSBCode, UINT, CScrollBar*)
{
    SCROLLINFO info{sizeof(info), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_hWnd, SB_HORZ, &info);
    int left = m_nLeftX;
    switch (nSBCode)
    {
    case SB_LINELEFT: left -= m_nCharWidth; break;
    case SB_LINERIGHT: left += m_nCharWidth; break;
    // A sideways page is eight characters, whatever the window's width.
    case SB_PAGELEFT: left -= 8 * m_nCharWidth; break;
    case SB_PAGERIGHT: left += 8 * m_nCharWidth; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: left = info.nTrackPos; break;
    default: return;
    }
    m_nLeftX = std::clamp(left, 0, SECEdit::MaxLineLength * m_nCharWidth / 4);
    updateScrollBars();
    // Unlike vertical scrolling, this repaints the whole window.
    Invalidate(FALSE);
    UpdateCaret();
}

BOOL SECEditView::OnMouseWheel(UINT, short zDelta, CPoint)
{
    // One wheel notch moves three lines; turning it forward gives a positive delta and so a
    // smaller top line.
    ScrollToLine(m_nTopLine - zDelta / WHEEL_DELTA * 3);
    return TRUE;
}

// The system caret exists only between OnSetFocus and OnKillFocus; outside that there is nothing
// to move.
void SECEditView::UpdateCaret()
{
    if (!m_bHasCaret || !m_pController)
        return;
    CPoint at = PointFromLineCol(m_pController->GetCaretPos());
    ::SetCaretPos(at.x, at.y);
}

void SECEditView::OnSetFocus(CWnd*)
{
    // Overstrike shows a caret as wide as a character, insert mode a thin bar.
    int width = m_pEdit->GetOverStrike() ? m_nCharWidth : 2;
    ::CreateCaret(m_hWnd, nullptr, width, m_nLineHeight);
    m_bHasCaret = true;
    UpdateCaret();
    ::ShowCaret(m_hWnd);
    if (m_pController)
        m_pController->MakeCaretVisible();
    Invalidate(FALSE);  // the selection shows with the focus
}

void SECEditView::OnKillFocus(CWnd*)
{
    // The caret is shared by all windows of the thread, so it is given up with the focus.
    if (m_bHasCaret)
    {
        DestroyCaret();
        m_bHasCaret = false;
    }
    Invalidate(FALSE);
}

// Inside a dialog, Tab, the arrows and Enter would otherwise go to dialog navigation.
UINT SECEditView::OnGetDlgCode() { return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB; }

// Runs before normal dispatch. A matched shortcut becomes a WM_COMMAND, which reaches the
// controller through OnCmdMsg, and TRUE stops the key from also producing a character.
BOOL SECEditView::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN)
    {
        bool control = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
        for (const KeyBinding& binding : keyTable)
            if (binding.key == pMsg->wParam && binding.control == control && binding.shift == shift)
            {
                SendMessage(WM_COMMAND, binding.command, 0);
                return TRUE;
            }
    }
    return CView::PreTranslateMessage(pMsg);
}

void SECEditView::OnKeyDown(UINT nChar, UINT, UINT)
{
    // Keys the controller doesn't take go on to the default window procedure.
    if (!m_pController || !m_pController->OnKeyDown(nChar, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0))
        Default();
    // Creating a caret replaces the current one, so calling the focus handler again is enough to
    // change its width.
    if (nChar == VK_INSERT && m_bHasCaret)
        OnSetFocus(nullptr);  // the caret's shape follows overstrike
}

void SECEditView::OnChar(UINT nChar, UINT, UINT)
{
    if (!m_pController || !m_pController->OnChar(nChar))
        Default();
}

void SECEditView::OnLButtonDown(UINT nFlags, CPoint point)
{
    SetFocus();
    if (!m_pController)
        return;
    SECEditLineCol at = LineColFromPoint(point);
    // Without Shift the old selection is dropped before the caret moves.
    if (!(nFlags & MK_SHIFT))
        m_pController->ClearSelection(FALSE);
    m_pController->MoveCaret(at.line, at.col, TRUE);
    m_bSelecting = true;
    // Capture keeps moves and the button release coming here when the pointer leaves the window.
    SetCapture();
}

void SECEditView::OnMouseMove(UINT, CPoint point)
{
    if (!m_bSelecting || !m_pController)
        return;
    SECEditLineCol start, end;
    SECEditLineCol anchor = m_pController->GetCaretPos();
    // The anchor is the end of the selection away from the caret: with columns 2 to 6 selected and
    // the caret at 6, it is 2. With no selection, the caret itself is the anchor.
    if (m_pController->GetSel(start, end))
        anchor = m_pController->GetCaretPos() == end ? start : end;
    SECEditLineCol at = LineColFromPoint(point);
    m_pController->SetSel(m_pEdit->OffsetFromLineCol(anchor), m_pEdit->OffsetFromLineCol(at), TRUE);
}

void SECEditView::OnLButtonUp(UINT, CPoint)
{
    if (m_bSelecting)
    {
        m_bSelecting = false;
        ReleaseCapture();
    }
}

void SECEditView::OnLButtonDblClk(UINT, CPoint point)
{
    if (!m_pController)
        return;
    // The word under the point.
    SECEditLineCol at = LineColFromPoint(point);
    CString line = m_pEdit->GetLine(at.line);
    // Letters, digits and '_' count here, whatever the language's wordChars say. The bounds test
    // lets the loops below run up to either end of the line.
    auto word = [&line](int i) { return i >= 0 && i < line.GetLength() && (isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_'); };
    // In "foo bar" a double click at column 5 widens to 4 and 7, selecting "bar". Between two
    // blanks both stay put and the selection is empty.
    int from = at.col, to = at.col;
    while (word(from - 1))
        --from;
    while (word(to))
        ++to;
    int base = m_pEdit->OffsetFromLineCol({at.line, 0});
    m_pController->SetSel(base + from, base + to, TRUE);
}

void SECEditView::OnContextMenu(CWnd*, CPoint point)
{
    // Windows sends -1, -1 when the menu is opened from the keyboard, so it appears at the caret
    // instead, converted to the screen coordinates that TrackPopupMenu needs.
    if (point.x == -1 && point.y == -1)
    {
        point = PointFromLineCol(m_pController->GetCaretPos());
        ClientToScreen(&point);
    }
    CMenu menu;
    menu.CreatePopupMenu();
    SECEdit* edit = m_pEdit;
    UINT editable = edit->GetReadOnly() ? MF_GRAYED : MF_ENABLED;
    UINT selected = m_pController->HasSelection() ? MF_ENABLED : MF_GRAYED;
    // Entries that change the text are greyed for a read-only model; Copy depends on the selection
    // alone.
    menu.AppendMenu(MF_STRING | ((edit->CanUndo() && !edit->GetReadOnly()) ? MF_ENABLED : MF_GRAYED), ID_EDIT_UNDO, "&Undo");
    menu.AppendMenu(MF_STRING | ((edit->CanRedo() && !edit->GetReadOnly()) ? MF_ENABLED : MF_GRAYED), ID_EDIT_REDO, "&Redo");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | (edit->GetReadOnly() ? MF_GRAYED : selected), ID_EDIT_CUT, "Cu&t");
    menu.AppendMenu(MF_STRING | selected, ID_EDIT_COPY, "&Copy");
    menu.AppendMenu(MF_STRING | editable, ID_EDIT_PASTE, "&Paste");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_EDIT_SELECT_ALL, "Select &All");
    menu.AppendMenu(MF_STRING, ID_EDIT_FIND, "&Find...");
    // The chosen entry returns to this window as WM_COMMAND and takes the same path as the
    // shortcuts.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

// The controller gets the first chance; commands it declines follow the usual CView route.
BOOL SECEditView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (m_pController && m_pController->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Reached when this view is the dialog's owner window. The dialog object comes from the
// notification itself, so the view keeps no pointer to it.
LRESULT SECEditView::OnFindReplace(WPARAM, LPARAM lParam)
{
    SECEditFindReplaceDlg* dialog = SECEditFindReplaceDlg::FromNotification(lParam);
    if (!dialog || !m_pController)
        return 0;
    m_pController->SECEditFindReplaceNotifyMsg(dialog);
    return 0;
}

// Answers from the model, so that callers reading the window text get the edited text and not a
// caption.
LRESULT SECEditView::OnGetText(WPARAM wParam, LPARAM lParam)
{
    auto* buffer = reinterpret_cast<char*>(lParam);
    const size_t size = static_cast<size_t>(wParam);
    // Also keeps size - 1 below from wrapping round.
    if (!buffer || size == 0)
        return 0;
    const CString text = m_pEdit->GetEditText();
    // The size includes the terminator: a buffer of 5 for "abcdef" receives "abcd" and a null, and
    // 4 is returned.
    const size_t length = std::min(size - 1, static_cast<size_t>(text.GetLength()));
    memcpy(buffer, static_cast<LPCSTR>(text), length);
    buffer[length] = '\0';
    return static_cast<LRESULT>(length);
}

LRESULT SECEditView::OnGetTextLength(WPARAM, LPARAM)
{
    // The terminator is not counted, so a caller sizing a buffer for WM_GETTEXT adds one.
    return m_pEdit->GetEditText().GetLength();
}
