// In-place label editing of the view port: where the editor goes, the controller's say before
// and after, a multi-line row growing while the user types, and the double-click actions.
#include "zfw/ctrl/TreeCtrlViewPort.h"

#include <richedit.h>

#include <algorithm>

#include "zfw/ctrl/InlineRichEditor.h"
#include "zfw/ctrl/TreeCtrlGDIObjectsCash.h"

namespace Zfw::Ctrl {

namespace {

// Runs one label edit at a time, with m_editEntry and m_editColumn naming the cell while it lasts.
// beginEdit asks the controller and fills one of two rich edit controls, onEditUpdate lets a
// multi-line row grow with the typed text up to this limit, and endEdit hides the control and
// offers the text to the controller. forgetEntry drops the edit when its entry must no longer be
// referenced. The rest turns mouse positions into actions: starting an edit, fitting a column, or
// finding the cell handler under the cursor.
constexpr int MaximumGrowthLines = 15;

} // namespace

void TreeCtrlViewPort::createEditors()
{
    HWND window = m_host.windowHandle();
    if (!window)
        return;
    DWORD style = WS_CHILD | WS_TABSTOP | ES_AUTOVSCROLL | ES_AUTOHSCROLL;
    // Slot 0 is the single-line editor and slot 1 the multi-line one. An editor is stored only
    // once its window exists; a failure ends the loop and leaves the slot empty.
    for (int i = 0; i < 2; ++i) {
        auto editor = std::make_unique<InlineRichEditor>();
        if (!editor->create(style | (i == 1 ? ES_MULTILINE : 0), RECT{0, 0, 10, 10}, window,
                            i == 1 ? MultiLineEditorId : SingleLineEditorId))
            return;
        editor->send(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
        m_editors[i] = std::move(editor);
    }
}

// Can return null when the editors have not been created, so callers have to check.
InlineRichEditor* TreeCtrlViewPort::activeEditor() const
{
    return m_editors[m_settings.multiLineRows ? 1 : 0].get();
}

RECT TreeCtrlViewPort::editorRect(Entry* entry, int column)
{
    // May scroll the view, so it has to come before the cell's rectangle is read.
    ensureColumnVisible(column);
    RECT rect = cellRect(entry, column);
    rect.left -= 1;
    rect.top -= 1;
    rect.right += 1;
    if (column == 0 || entry->isWholeRow())
        rect.left = editorLeft(entry);
    return rect;
}

bool TreeCtrlViewPort::beginEdit(ELabelEditSource source, Entry* entry, const RECT& rect, int column)
{
    m_host.stopClickEditTimer();
    InlineRichEditor* editor = activeEditor();
    if (!entry || !editor)
        return false;
    // The cell is recorded before the controller is asked and withdrawn if it refuses. A missing
    // controller counts as a refusal, so without one no edit starts.
    m_editEntry = entry;
    m_editColumn = column;
    TreeCtrlController* controller = m_host.controller();
    if (!controller ||
        !controller->onBeginEditLabel(source, entry->getObject(), CRect(rect), static_cast<unsigned long>(columnIdAt(column)))) {
        m_editEntry = nullptr;
        m_editColumn = -1;
        return false;
    }
    auto index = static_cast<unsigned long>(column);
    string text = cellText(entry, column);
    bool ansi = entry->getEditFlag(index);
    bool bold = false, italic = false;
    entry->getFontStyle(index, bold, italic);
    editor->setFont(TreeCtrlGDIObjectsCash::instance().getFont(*m_font, bold, italic));
    // The low word is the left margin, 2 pixels in the first column and 3 elsewhere; the right
    // margin stays 0.
    editor->send(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(column == 0 ? 2 : 3, 0));
    setSelectionVisible(false);
    if (m_settings.multiLineRows) {
        // These counts are the starting point for onEditUpdate. If the edited cell has 2 lines and
        // the tallest other cell has 4, then 2 lines are spare and the row has 4. Other cells
        // count as at least 1 line.
        m_editLines = static_cast<int>(entry->getLineCount(index));
        int others = 1;
        for (int other = 0; other < rowCellCount(entry); ++other)
            if (other != column)
                others = std::max(others, static_cast<int>(entry->getLineCount(static_cast<unsigned long>(other))));
        m_otherLines = others;
        m_spareLines = std::max(others - m_editLines, 0);
        m_rowLines = std::max(m_editLines, others);
    }
    editor->startEdit(rect, text, ansi);
    return true;
}

bool TreeCtrlViewPort::editCell(ELabelEditSource source, Entry* entry, int column)
{
    if (!entry || column < 0 || (m_columns.columnsMode() && column >= m_columns.count()))
        return false;
    return beginEdit(source, entry, editorRect(entry, column), column);
}

bool TreeCtrlViewPort::editAtPoint(POINT client)
{
    HitResult hit = hitTest(client);
    if (!hit.entry || hit.onPlusBox || hit.onCheckBox)
        return false;
    int columns = m_columns.columnsMode() ? m_columns.count() : 1;
    for (int column = 0; column < columns; ++column) {
        RECT cell = cellRect(hit.entry, column);
        // A whole-row entry is edited in cell 0, whichever column the click fell into.
        if (::PtInRect(&cell, client))
            return beginEdit(EditByClick, hit.entry, editorRect(hit.entry, column), hit.entry->isWholeRow() ? 0 : column);
    }
    return false;
}

void TreeCtrlViewPort::onEditUpdate()
{
    InlineRichEditor* editor = m_editors[1].get();
    if (!m_settings.multiLineRows || !m_editEntry || !editor)
        return;
    // Resizing the editor further down can raise another update; the flag makes exactly one such
    // call return without effect.
    if (m_resizeGuard) {
        m_resizeGuard = false;
        return;
    }
    int c = editor->lineCount();
    if (c == m_editLines)
        return;
    Entry* entry = m_editEntry;
    auto index = static_cast<unsigned long>(m_editColumn);
    entry->setCellText(index, editor->getText(), m_host.textCache());
    // Here c is the editor's line count now, f the one before, and e that of the tallest other
    // cell. The row follows the taller of text and other cells, with typed growth capped: e 1 and
    // c 3 give 3, e 1 and c 20 give 15, e 4 and c 3 give 4. Where the others already have 15 lines
    // or more, the row usually stays as it is, for example with e 20 and c 3.
    int e = m_otherLines, f = m_editLines;
    int n = m_rowLines;
    bool keep = false;
    if (m_columns.count() <= 1)
        n = std::min(c, MaximumGrowthLines);
    else if (e >= MaximumGrowthLines && (e >= c || f >= e))
        keep = true;
    else if (f > MaximumGrowthLines || e < MaximumGrowthLines)
        n = c >= e && e <= MaximumGrowthLines ? std::min(c, MaximumGrowthLines) : e;
    else if (c >= e)
        keep = true;
    else
        n = e;
    if (!keep) {
        // The rows below and the total move by the same difference, which keeps line positions
        // consistent. Growing from 3 to 4 lines shifts them by 1; 0 needs no shift and no repaint.
        int d = n - m_rowLines;
        entry->setLineCount(index, static_cast<unsigned long>(n));
        m_rowLines = n;
        if (d != 0) {
            shiftFirstLines(entry, d);
            m_totalLines += d;
            requestRepaint(0, true);
        }
        WINDOWPLACEMENT placement{};
        editor->getWindowPlacement(&placement);
        placement.rcNormalPosition.bottom = placement.rcNormalPosition.top + m_lineHeight * n + 1;
        // Set before the resize, because the update it guards against can arrive while the
        // placement is being changed.
        m_resizeGuard = true;
        editor->setWindowPlacement(&placement);
        RECT format{};
        editor->send(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        editor->resetFormattingRect();
    }
    // Recorded even when the row keeps its height, so the same count is not worked through again
    // at the next keystroke.
    m_editLines = c;
}

void TreeCtrlViewPort::endEdit()
{
    setSelectionVisible(true);
    Entry* entry = m_editEntry;
    if (!entry)
        return;
    int column = m_editColumn;
    // Cleared before the editor is hidden and the controller is called, so a nested call finds no
    // edit and returns at the check above.
    m_editEntry = nullptr;
    m_editColumn = -1;
    InlineRichEditor* editor = activeEditor();
    string text = editor ? editor->getText() : string();
    if (editor)
        ::ShowWindow(editor->window(), SW_HIDE);
    TreeCtrlController* controller = m_host.controller();
    int identifier = columnIdAt(column);
    bool accepted = controller && controller->onEndEditLabel(entry->getObject(), text,
                                                             static_cast<unsigned long>(identifier));
    // Needed after a refusal too, because onEditUpdate may already have written typed text into
    // the cell.
    refreshCell(entry, column);
    requestRepaint(1);
    if (accepted)
        m_host.onLabelEdited(identifier);
}

// Clears the tooltip, the pending mark and the edit if they refer to this entry, so that no
// pointer to it stays behind in them. A running edit is dropped without asking the controller, and
// its text is lost.
void TreeCtrlViewPort::forgetEntry(Entry* entry)
{
    if (m_tipState.entry == entry)
        hideTooltip();
    if (m_markTarget == entry || m_markReference == entry) {
        m_markPending = false;
        m_markTarget = m_markReference = nullptr;
    }
    if (m_editEntry == entry) {
        m_editEntry = nullptr;
        m_editColumn = -1;
        if (InlineRichEditor* editor = activeEditor())
            ::ShowWindow(editor->window(), SW_HIDE);
    }
}

bool TreeCtrlViewPort::onLeftDoubleClick(POINT client, bool cellOnly, int borderColumn)
{
    TreeCtrlController* controller = m_host.controller();
    // On a column border the column is fitted to its content, provided the controller agrees to
    // the width. The click counts as handled even if it does not.
    if (borderColumn >= 0) {
        int width = fitColumnWidth(borderColumn);
        if (controller && controller->onColumnWidthIsAboutToChange(static_cast<unsigned long>(columnIdAt(borderColumn)),
                                                                   static_cast<unsigned long>(width)))
            setHeaderColumnWidth(borderColumn, width);
        return true;
    }
    if (cellOnly)
        return false;
    HitResult hit = hitTest(client);
    if (!hit.entry || hit.onPlusBox || hit.onCheckBox)
        return false;
    auto [entry, column] = hitCell(client);
    if (!entry || column < 0)
        return false;
    if (entry->isWholeRow())
        column = 0;
    // The controller decides whether a double click starts an edit; beginEdit then asks it once
    // more through onBeginEditLabel.
    if (controller && controller->onMouseDoubleClicked(ButtonLeft, entry->getObject(),
                                                       static_cast<unsigned long>(columnIdAt(column))))
        return editCell(EditByDoubleClick, entry, column);
    return false;
}

std::pair<ICellHandler*, int> TreeCtrlViewPort::widgetAt(POINT client, bool* onGrid)
{
    if (onGrid)
        *onGrid = false;
    if (client.y < m_headerHeight)
        return {nullptr, -1};
    HitResult hit = hitTest(client);
    if (!hit.entry || hit.onPlusBox || hit.onCheckBox)
        return {nullptr, -1};
    auto [entry, column] = hitCell(client);
    if (!entry || column < 0)
        return {nullptr, -1};
    int x = m_scrollX + client.x - m_leftSpaceWidth;
    // The rightmost pixel of a column belongs to the grid, not to the cell. The caller learns this
    // through onGrid, which tells it apart from a plain miss.
    if (m_columns.columnsMode() && isColumnRightPixel(x, entry, column)) {
        if (onGrid)
            *onGrid = true;
        return {nullptr, -1};
    }
    // Left of the text lies the tree part, which belongs to no handler. Without columns the single
    // cell is as wide as the view, so only its selectable extent counts.
    if (column == 0) {
        if (x < indentOf(entry).textLeft)
            return {nullptr, -1};
        if (!m_columns.columnsMode()) {
            auto [left, right] = selectableExtent(entry);
            if (x < left || x > right)
                return {nullptr, -1};
        }
    }
    return {entry->getCellHandler(static_cast<unsigned long>(column)), column};
}

bool TreeCtrlViewPort::forwardMouseMove(UINT keys, POINT client)
{
    bool onGrid = false;
    ICellHandler* handler = widgetAt(client, &onGrid).first;
    return handler && handler->onMouseMove(keys, CPoint(client));
}

bool TreeCtrlViewPort::isOnSelection(Entry* entry, int column, int contentX)
{
    // With columns selection is held per cell and contentX plays no part. Without them the point
    // must also lie within the selectable extent, both ends included.
    if (m_columns.columnsMode())
        return m_model.isCellSelected(entry, static_cast<unsigned long>(column));
    if (!m_model.isEntrySelected(entry))
        return false;
    auto [left, right] = selectableExtent(entry);
    return contentX >= left && contentX <= right;
}

} // namespace Zfw::Ctrl
