// The header columns of the view port: adding, removing and updating them, their geometry,
// and the header drawn into the row image.
#include "zfw/ctrl/TreeCtrlViewPort.h"

#include <algorithm>

#include "Resource.h"
#include "SelectedObject.h"
#include "zfw/ctrl/TreeCtrlGDIObjectsCash.h"

// Keeps three things in step: the column list in m_columns, the cells of the model's rows, and the
// header picture. Adding, removing, resizing or moving a column walks the model's visible entries
// and changes their cells to match, skipping those that are only placeholders. A whole-row entry
// keeps one cell as wide as all columns together. Where a change can alter a row's height, the old
// line count is taken first and handed to adjustLinesAfter. paintHeader draws from the resulting
// state and leaves behind the caption positions and, during a column drag, the drop target.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace Zfw::Ctrl {

namespace {

// The floor for automatically chosen and fitted widths. A positive width passed in by a caller is
// taken as it is.
constexpr int MinimumColumnWidth = 20;

using Selected = SelectedObject;

// The face brush of the header, made at the first header paint and kept.
HBRUSH headerFaceBrush()
{
    // Later header paints use the same handle, so a caller must not delete it.
    static HBRUSH brush = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    return brush;
}

COLORREF sortArrowColour()
{
    COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    int r = GetRValue(face), g = GetGValue(face), b = GetBValue(face);
    // The arrow is half as bright as the header face, and a nearly black face gets 128 added so
    // the arrow still stands out. A face of 240, 240, 240 gives 120, 120, 120; a face of 30, 30,
    // 30 sums to 90 and gives 143, 143, 143. The lift cannot overflow a byte, since no component
    // exceeds 99 in that case.
    int lift = r + g + b <= 99 ? 128 : 0;
    return RGB(r / 2 + lift, g / 2 + lift, b / 2 + lift);
}

} // namespace

// Returns 0 both for a view without columns and for a position out of range, so a caller cannot
// tell these from a column whose identifier is 0.
int TreeCtrlViewPort::columnIdAt(int position) const
{
    if (!m_columns.columnsMode() || position < 0 || position >= m_columns.count())
        return 0;
    return m_columns.columnAt(position).identifier;
}

// The width depends on the kind of row: the full cell area without columns, the sum of all columns
// for a whole-row entry, otherwise the width of the one column. A column past the end has width 0.
int TreeCtrlViewPort::cellWidthFor(Entry* entry, int column) const
{
    if (!m_columns.columnsMode())
        return cellsWidth();
    if (entry->isWholeRow())
        return m_columns.columnsWidth();
    return column < m_columns.count() ? m_columns.columnAt(column).width : 0;
}

// The first cell starts behind the tree indentation of its entry; the others have a fixed indent
// of 5 pixels.
int TreeCtrlViewPort::cellIndentFor(Entry* entry, int column) const
{
    return column == 0 ? indentOf(entry).textLeft + 1 : 5;
}

void TreeCtrlViewPort::recomputeTreeColumn()
{
    // The tree column is the one with the smallest identifier, wherever it stands: identifiers 7,
    // 3, 5 give position 1 and m_treeColumn 3. The comparison is strict, so the leftmost wins
    // among equals. Without columns m_treeColumn is -1, but the model still gets position 0, the
    // single cell.
    int smallest = -1, position = 0;
    for (int i = 0; i < m_columns.count(); ++i)
        if (smallest < 0 || m_columns.columnAt(i).identifier < m_columns.columnAt(smallest).identifier)
            smallest = i;
    m_treeColumn = smallest < 0 ? -1 : m_columns.columnAt(smallest).identifier;
    position = smallest < 0 ? 0 : smallest;
    // The model compares cell positions: it is given the tree column's position.
    m_model.setMainColumn(position);
}

// Compares the mode with the one seen at the last call, so the host hears of it only when the view
// goes from no columns to some or back. The 16 pixels of left space exist only while there are
// columns.
void TreeCtrlViewPort::refreshColumnsMode()
{
    bool columnsMode = m_columns.columnsMode();
    int leftSpace = columnsMode && m_settings.showLeftSpace ? 16 : 0;
    bool modeChanged = columnsMode != m_wasColumnsMode;
    m_wasColumnsMode = columnsMode;
    if (leftSpace != m_leftSpaceWidth) {
        m_leftSpaceWidth = leftSpace;
        updateClientRects();
    }
    if (modeChanged) {
        m_host.onColumnsModeChanged(columnsMode);
        requestRepaint(2);
    }
}

void TreeCtrlViewPort::updateHeaderHeight()
{
    HWND window = m_host.windowHandle();
    if (!window) {
        m_headerHeight = 0;
        return;
    }
    HDC dc = ::GetDC(window);
    CDC windowDC;
    windowDC.Attach(dc);
    m_headerHeight = m_headerFont.updateHeaderHeight(&windowDC, m_settings.headerVisible);
    // The handle came from GetDC and has to go back through ReleaseDC. Left attached, it would be
    // deleted by the CDC destructor.
    windowDC.Detach();
    ::ReleaseDC(window, dc);
    updateClientRects();
}

// Hiding the header also removes its columns, and showing it again does not bring them back; the
// caller has to add them anew.
void TreeCtrlViewPort::setHeaderVisible(bool visible)
{
    if (visible == m_settings.headerVisible)
        return;
    if (visible) {
        m_settings.headerVisible = true;
        updateHeaderHeight();
    } else {
        // Taking columns from the end keeps the remaining indices valid. The single repaint at the
        // end of the method serves all the removals.
        while (m_columns.count() > 0)
            removeHeaderColumn(m_columns.count() - 1, false);
        m_settings.headerVisible = false;
        m_headerHeight = 0;
    }
    updateClientRects();
    m_widestText = -1;
    requestRepaint(2);
}

void TreeCtrlViewPort::setHeaderPushButtons(bool on)
{
    if (m_settings.headerPushButtons == on)
        return;
    m_settings.headerPushButtons = on;
    requestRepaint(0);
}

void TreeCtrlViewPort::setHeaderFont(CFont* font)
{
    HWND window = m_host.windowHandle();
    // Without a window the screen's device context is used for measuring, so the font can be set
    // before the window exists.
    HDC dc = window ? ::GetDC(window) : ::GetDC(nullptr);
    CDC windowDC;
    windowDC.Attach(dc);
    m_headerFont.setHeaderFont(font, &windowDC, m_settings.headerVisible);
    m_headerHeight = m_headerFont.updateHeaderHeight(&windowDC, m_settings.headerVisible);
    windowDC.Detach();
    ::ReleaseDC(window, dc);
    updateClientRects();
    requestRepaint(2);
}

void TreeCtrlViewPort::setLeftSpace(bool on)
{
    if (m_settings.showLeftSpace == on)
        return;
    m_settings.showLeftSpace = on;
    refreshColumnsMode();
    requestRepaint(2);
}

// The box starts unchecked after each call, even when its visibility stays the same.
void TreeCtrlViewPort::setGlobalCheckBox(bool shown)
{
    m_globalCheckBox = shown;
    m_globalChecked = false;
    requestRepaint(0);
}

int TreeCtrlViewPort::defaultNewColumnWidth() const
{
    // A new column fills what the others leave free. With a client width of 500, left space 16 and
    // columns totalling 300 it gets 184; with columns totalling 480 only 4 would remain, so it
    // gets 20.
    int free = (m_clientRect.right - m_clientRect.left) - m_leftSpaceWidth - m_columns.columnsWidth();
    return std::max(free, MinimumColumnWidth);
}

// Call this after m_columns has changed, since the model's column count, the tree column and the
// columns mode are all derived from it.
void TreeCtrlViewPort::afterColumnsChanged()
{
    m_model.setColumnCount(static_cast<unsigned long>(m_columns.count()));
    recomputeTreeColumn();
    refreshColumnsMode();
    m_widestText = -1;
}

void TreeCtrlViewPort::appendHeaderColumn(const string& title, int identifier, int width, bool externalSort)
{
    insertHeaderColumn(title, identifier, width, externalSort, m_columns.count());
}

void TreeCtrlViewPort::insertHeaderColumn(const string& title, int identifier, int width, bool externalSort,
                                          int position)
{
    // The free width is worked out before the new column is in the list, so the column does not
    // count against itself.
    if (width <= 0)
        width = defaultNewColumnWidth();
    // An out-of-range position is not an error: a negative one inserts at the front and one past
    // the end appends.
    position = std::clamp(position, 0, m_columns.count());
    // Has to be read before the insertion, because the first column can switch the mode and the
    // rows are then treated differently below.
    bool wasColumnsMode = m_columns.columnsMode();
    auto& list = m_columns.columns();
    list.insert(list.begin() + position,
                ztk::auto_ptr<RealColumn>(new RealColumn(title, width, identifier, externalSort)));
    recomputeTreeColumn();
    // The first column takes over the single cell of every row; later ones get a cell each.
    for (Entry* entry : m_model.visibleEntries()) {
        if (entry->drawing().isPlaceholderOnly())
            continue;
        // Taken before the cell changes, because adjustLinesAfter needs the row's former line
        // count.
        int oldLines = entryLineCount(entry);
        if (!wasColumnsMode) {
            entry->drawing().setCellWidth(0, cellWidthFor(entry, 0));
            prepareCell(entry, 0, querySubitem(entry, 0, SubitemQueryAll), false);
        } else if (!entry->isWholeRow()) {
            prepareCell(entry, position, querySubitem(entry, position, SubitemQueryAll), true);
            // The former first cell has moved to index 1 and gives up its tree indent for the
            // fixed one of an ordinary cell.
            if (position == 0 && entry->getCellCount() > 1)
                entry->setCellIndent(1, 5);
        } else
            entry->drawing().setCellWidth(0, m_columns.columnsWidth());
        adjustLinesAfter(entry, oldLines);
    }
    afterColumnsChanged();
    requestRepaint(2);
}

void TreeCtrlViewPort::removeHeaderColumn(int index, bool repaint)
{
    if (!m_columns.columnsMode() || index < 0 || index >= m_columns.count())
        return;
    auto& list = m_columns.columns();
    // The list is changed and its derived state renewed before the rows are walked, so the widths
    // used in the loop already exclude the removed column.
    list.erase(list.begin() + index);
    afterColumnsChanged();
    int width = m_columns.columnsMode() ? 0 : cellsWidth();
    for (Entry* entry : m_model.visibleEntries()) {
        if (entry->drawing().isPlaceholderOnly())
            continue;
        int oldLines = entryLineCount(entry);
        // A whole-row entry is only resized to the new sum. Other rows lose the cell at the index,
        // except that when the last column goes, a row with just one cell keeps it for the view
        // without columns.
        if (m_columns.columnsMode() && entry->isWholeRow())
            entry->drawing().setCellWidth(0, m_columns.columnsWidth());
        else if (m_columns.columnsMode() || index > 0 || entry->getCellCount() > 1)
            entry->removeCell(static_cast<unsigned long>(index), width);
        // Once no column is left, cell 0 gets the full width and the tree indent. If column 0 goes
        // while others stay, the cell that moves into its place takes over the tree indent.
        if (!m_columns.columnsMode()) {
            entry->drawing().setCellWidth(0, cellsWidth());
            entry->setCellIndent(0, indentOf(entry).textLeft + 1);
            entry->invalidateAllParams();
        } else if (index == 0 && !entry->isWholeRow())
            entry->setCellIndent(0, indentOf(entry).textLeft + 1);
        entry->drawing().invalidateRowLines(0);
        adjustLinesAfter(entry, oldLines);
    }
    if (repaint)
        requestRepaint(2);
}

// Copies width, title and identifier pairwise by position into the existing columns. It neither
// adds nor removes a column: the loop ends with the shorter of the two lists.
void TreeCtrlViewPort::updateColumns(const std::list<ztk::auto_ptr<ColumnHdr>>& given)
{
    // Summed in advance for the whole-row entries, because m_columns holds a mix of old and new
    // widths while the loop runs.
    int total = 0;
    for (const auto& column : given)
        total += column->width;
    int position = 0;
    for (auto walk = given.begin(); walk != given.end() && position < m_columns.count(); ++walk, ++position) {
        RealColumn& column = static_cast<RealColumn&>(m_columns.columnAt(position));
        if (column.width != (*walk)->width)
            for (Entry* entry : m_model.visibleEntries()) {
                if (entry->drawing().isPlaceholderOnly())
                    continue;
                int oldLines = entryLineCount(entry);
                if (entry->isWholeRow())
                    entry->drawing().setCellWidth(0, total);
                else
                    entry->drawing().setCellWidth(static_cast<unsigned long>(position), (*walk)->width);
                adjustLinesAfter(entry, oldLines);
            }
        column.width = (*walk)->width;
        column.title = (*walk)->title;
        column.identifier = (*walk)->identifier;
    }
    recomputeTreeColumn();
}

void TreeCtrlViewPort::getColumns(std::vector<ztk::auto_ptr<RealColumn>>& columns) const
{
    // When the caller passes the view port's own vector there is nothing to copy, and the list
    // stays untouched.
    if (&columns != &m_columns.columns())
        columns = m_columns.columns();
}

void TreeCtrlViewPort::setHeaderColumnWidth(int index, int width)
{
    if (!m_columns.columnsMode() || index < 0 || index >= m_columns.count())
        return;
    // Stored before the rows are walked, because whole-row entries take their width from
    // columnsWidth(), which must already contain the new value.
    m_columns.columnAt(index).width = width;
    for (Entry* entry : m_model.visibleEntries()) {
        if (entry->drawing().isPlaceholderOnly())
            continue;
        int oldLines = entryLineCount(entry);
        if (entry->isWholeRow())
            entry->drawing().setCellWidth(0, m_columns.columnsWidth());
        else
            entry->drawing().setCellWidth(static_cast<unsigned long>(index), width);
        adjustLinesAfter(entry, oldLines);
    }
    m_widestText = -1;
    requestRepaint(2);
}

void TreeCtrlViewPort::setAllColumnWidths(int width)
{
    for (int i = 0; i < m_columns.count(); ++i)
        setHeaderColumnWidth(i, width);
}

void TreeCtrlViewPort::moveColumn(int from, int to)
{
    int count = m_columns.count();
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return;
    auto& list = m_columns.columns();
    // The target is the final position, counted after the column has been taken out. Moving from 0
    // to 2 in A B C D leaves B C D and then gives B C A D.
    ztk::auto_ptr<RealColumn> moved = list[static_cast<size_t>(from)];
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, moved);
    for (Entry* entry : m_model.visibleEntries())
        if (!entry->isWholeRow() && !entry->drawing().isPlaceholderOnly()) {
            // Cells follow their column, and all indents are set again because the tree indent
            // belongs to whichever cell is now first. Whole-row entries need nothing, as the sum
            // of the widths is unchanged.
            entry->drawing().moveCell(static_cast<unsigned long>(from), static_cast<unsigned long>(to));
            for (int i = 0; i < static_cast<int>(entry->getCellCount()); ++i)
                entry->setCellIndent(static_cast<unsigned long>(i), cellIndentFor(entry, i));
        }
    recomputeTreeColumn();
}

int TreeCtrlViewPort::columnAtX(int clientX) const
{
    int x = clientX - m_leftSpaceWidth;
    if (x < 0 || !m_columns.columnsMode())
        return -1;
    int right = 0;
    for (int i = 0; i < m_columns.count(); ++i) {
        right += m_columns.columnAt(i).width;
        // The right edge belongs to the next column. With widths 100 and 50, left space 16 and no
        // scrolling, client x 115 is in column 0, 116 in column 1, and 166 is past the last column
        // and gives -1.
        if (right > x + m_scrollX)
            return i;
    }
    return -1;
}

// Expects contentX with scrolling added and the left space already taken off, since it is compared
// directly with the sums of the widths.
int TreeCtrlViewPort::columnBorderAt(int contentX, int clientY) const
{
    if (!m_settings.headerVisible || !m_columns.columnsMode() || clientY > m_headerHeight)
        return -1;
    int right = 0;
    for (int i = 0; i < m_columns.count(); ++i) {
        right += m_columns.columnAt(i).width;
        // A border can be grabbed up to 3 pixels to either side: one at 100 answers from 97 to
        // 103. Where narrow columns make these zones overlap, the left border wins.
        if (right - 4 < contentX && contentX < right + 4)
            return i;
    }
    return -1;
}

int TreeCtrlViewPort::fitColumnWidth(int column)
{
    if (column < 0 || column >= m_columns.count())
        return 0;
    int grid = m_settings.gridLines ? 1 : 0;
    int needed = 0, fullRow = 0;
    // Ordinary cells and whole-row entries are measured apart, because the text of the latter
    // spans all columns. Each is raised to the minimum and then gets the grid pixel: a required
    // width of 12 counts as 20, or 21 with grid lines.
    for (Entry* entry : m_model.visibleEntries()) {
        if (entry->drawing().isPlaceholderOnly())
            continue;
        if (entry->isWholeRow())
            fullRow = std::max(fullRow, std::max(entry->getRequiredWidth(0), MinimumColumnWidth) + grid);
        else if (column < static_cast<int>(entry->getCellCount()))
            needed = std::max(needed, std::max(entry->getRequiredWidth(static_cast<unsigned long>(column)),
                                               MinimumColumnWidth) + grid);
    }
    return Geometry::fitColumnWidth(needed, fullRow, m_columns.columnAt(column).width, m_columns.columnsWidth());
}

void TreeCtrlViewPort::ensureColumnVisible(int column)
{
    if (!m_hScrollVisible || column < 0 || column >= m_columns.count())
        return;
    int target = m_scrollX;
    auto [left, right] = m_columns.columnSpan(column);
    int page = cellsWidth();
    // A column cut off on the right is scrolled in just far enough, but never past its own left
    // edge. From scroll position 0 with a page of 300, a span of 250 to 400 moves by min(250, 101)
    // = 101, while 250 to 700 moves by min(250, 401) = 250.
    if (column == 0)
        target = 0;
    else if (left < m_scrollX)
        target = left;
    else if (right + 1 > m_scrollX + page)
        target = m_scrollX + std::min(left - m_scrollX, right + 1 - (m_scrollX + page));
    if (target != m_scrollX)
        scrollHorizontal(SB_THUMBPOSITION, target, true);
}

// ---- header painting

void TreeCtrlViewPort::paintHeader(HDC rowImage)
{
    // Cleared before the early return, so a hidden header leaves no old captions behind.
    m_captions.clear();
    if (!m_settings.headerVisible || m_headerHeight <= 0)
        return;
    int clientWidth = m_clientRect.right - m_clientRect.left;
    // The picture begins at content position 0 and reaches the right edge of the visible part, so
    // columns are drawn unscrolled and the last copy picks the part from m_scrollX on. Client
    // width 500 scrolled by 200 makes it 701 wide.
    int width = clientWidth + m_scrollX + 1;
    MemoryPicture header(width, m_headerHeight);
    HDC dc = header.dc()->m_hDC;
    CFont font;
    m_headerFont.createHeaderFont(font);
    // Declared after the picture and the font so that it is destroyed before them.
    Selected selectedFont(dc, font.m_hObject);
    Selected brush(dc, headerFaceBrush());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    RECT all{0, 0, width, m_headerHeight};
    ::FillRect(dc, &all, headerFaceBrush());
    // One button frame across the full width first, so the strip to the right of the last column
    // looks like header too.
    UINT pushFlags = DFCS_BUTTONPUSH | (m_settings.headerPushButtons ? 0 : DFCS_FLAT);
    ::DrawFrameControl(dc, &all, DFC_BUTTON, pushFlags);
    TEXTMETRICA metrics{};
    ::GetTextMetricsA(dc, &metrics);
    int sortPosition = -1;
    bool descending = false;
    // Position -1 matches no column in the loop below, so no arrow is drawn.
    if (!m_host.sortState(sortPosition, descending))
        sortPosition = -1;
    bool push = m_settings.headerPushButtons;
    std::unique_ptr<MemoryPicture> dragImage;
    RECT dragInner{};
    int x = 0;
    int count = m_columns.count();
    if (m_drag.active) {
        int cursor = m_drag.cursorX + m_scrollX;
        // A cursor outside the columns is settled here: left of them means before the first, right
        // of them after the last. Otherwise the value stays -1 and the loop finds the column.
        m_drag.dropColumn = -1;
        int firstLeft = 0, lastRight = m_columns.columnsWidth() + m_leftSpaceWidth;
        if (cursor < firstLeft) {
            m_drag.dropColumn = 0;
            m_drag.dropLeft = true;
            m_drag.markerX = firstLeft;
        } else if (cursor >= lastRight) {
            m_drag.dropColumn = count - 1;
            m_drag.dropLeft = false;
            m_drag.markerX = lastRight;
        }
    }
    for (int i = 0; i < count; ++i) {
        const RealColumn& column = static_cast<const RealColumn&>(m_columns.columnAt(i));
        HeaderCaption caption;
        // The left space belongs to the first column. With push buttons x advances by an extra
        // pixel per column, which later columns give back here. For left space 16 and widths 100
        // and 50, column 0 ends at 116, column 1 starts at 117 and ends at 166, the same as the
        // total.
        int right = x + column.width + (i == 0 ? m_leftSpaceWidth : 0) - (i > 0 && push ? 1 : 0);
        // Widened by a pixel on the inner sides so that neighbouring frames overlap instead of
        // leaving a gap.
        RECT frame{i > 0 ? x - 1 : x, 0, right + 1, m_headerHeight};
        UINT flags = push ? DFCS_BUTTONPUSH | (column.selected ? DFCS_PUSHED : 0) : DFCS_FLAT | DFCS_BUTTONPUSH;
        ::DrawFrameControl(dc, &frame, DFC_BUTTON, flags);
        RECT inner{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
        if (m_drag.active) {
            if (i == m_drag.column) {
                dragInner = inner;
                // A very narrow column can have an empty inner rectangle; the bitmap is still made
                // at least 1 by 1.
                dragImage = std::make_unique<MemoryPicture>(std::max<int>(inner.right - inner.left, 1),
                                                            std::max<int>(inner.bottom - inner.top, 1));
            }
            int cursor = m_drag.cursorX + m_scrollX;
            if (m_drag.dropColumn < 0 && cursor >= x && cursor <= right) {
                m_drag.dropColumn = i;
                // The left half drops before the column, the right half after it: between 100 and
                // 200, cursor 149 is left and 150 is right.
                m_drag.dropLeft = cursor < (x + right) / 2;
                m_drag.markerX = m_drag.dropLeft ? x : right;
            }
        }
        int contentRight = right - 1;
        int textLeft = x + 6 + (i == 0 ? m_leftSpaceWidth : 0);
        if (i == 0 && m_globalCheckBox) {
            HDC source = ::CreateCompatibleDC(dc);
            HGDIOBJ previous = ::SelectObject(source, m_headerChecks[m_globalChecked ? 1 : 0]);
            ::BitBlt(dc, 6, (m_headerHeight - 12) / 2, 11, 11, source, 0, 0, SRCCOPY);
            ::SelectObject(source, previous);
            ::DeleteDC(source);
            // The title starts behind the check box: 6 pixels before it, 12 for it and 6 after it,
            // plus the left space.
            textLeft = 6 + 12 + 6 + m_leftSpaceWidth;
        }
        int textRight = contentRight - 5;
        if (i == sortPosition) {
            int arrowLeft = 0;
            std::vector<Geometry::Segment> lines =
                Geometry::sortArrow(x + 6, contentRight - 5, 0, m_headerHeight, metrics.tmHeight, descending,
                                    arrowLeft);
            HPEN pen = ::CreatePen(PS_SOLID, 1, sortArrowColour());
            {
                // The block ends the selection before the pen is deleted, as a pen must not be
                // deleted while selected into a device context.
                Selected arrowPen(dc, pen);
                for (const Geometry::Segment& line : lines) {
                    ::MoveToEx(dc, line.x1, line.y, nullptr);
                    ::LineTo(dc, line.x2, line.y);
                }
            }
            ::DeleteObject(pen);
            caption.arrowLeft = arrowLeft;
            // The title ends 5 pixels before the arrow, so a long one is shortened rather than
            // drawn across it.
            textRight = arrowLeft - 5;
        }
        RECT text{textLeft, 0, textRight, m_headerHeight};
        SIZE extent{};
        ::GetTextExtentPoint32W(dc, column.title.data(), static_cast<int>(column.title.size()), &extent);
        caption.ellipsis = extent.cx > text.right - text.left;
        UINT format = DT_NOPREFIX | DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER | (caption.ellipsis ? DT_END_ELLIPSIS : 0);
        // In a narrow column the margins or the arrow can leave no room at all, and the title is
        // then not drawn.
        if (text.right > text.left)
            ::DrawTextW(dc, column.title.data(), static_cast<int>(column.title.size()), &text, format);
        // Copied only now, so the dragged image contains the frame, the title and the arrow.
        if (dragImage && i == m_drag.column)
            ::BitBlt(dragImage->dc()->m_hDC, 0, 0, dragImage->width(), dragImage->height(), dc, inner.left, inner.top,
                     SRCCOPY);
        // Caption positions are unscrolled, like the picture, and are stored in column order, so
        // the index of a caption is the position of its column.
        caption.left = x;
        caption.right = right;
        caption.textLeft = text.left;
        caption.textRight = text.right;
        m_captions.push_back(caption);
        x = right + (push ? 1 : 0);
    }
    // Drawn after the loop so that the dragged column and the red marker lie above all headers.
    // SRCAND combines the image with what is beneath, so the titles under it remain visible.
    if (m_drag.active && dragImage) {
        ::BitBlt(dc, dragInner.left + m_drag.cursorX - m_drag.startX, dragInner.top, dragImage->width(),
                 dragImage->height(), dragImage->dc()->m_hDC, 0, 0, SRCAND);
        HPEN pen = ::CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
        {
            Selected marker(dc, pen);
            ::MoveToEx(dc, m_drag.markerX - 1, dragInner.top, nullptr);
            ::LineTo(dc, m_drag.markerX - 1, dragInner.bottom);
        }
        ::DeleteObject(pen);
    }
    ::BitBlt(rowImage, 0, 0, clientWidth + 1, m_headerHeight, dc, m_scrollX, 0, SRCCOPY);
}

void TreeCtrlViewPort::loadHeaderChecks()
{
    // The address of this linker symbol is the handle of the module the code is linked into, so
    // the bitmaps come from its own resources even when that is a DLL.
    HINSTANCE module = reinterpret_cast<HINSTANCE>(&__ImageBase);
    // A bitmap already loaded is kept, so repeated calls are harmless, and one that failed to load
    // is tried again.
    for (int i = 0; i < 2; ++i)
        if (!m_headerChecks[i])
            m_headerChecks[i] = static_cast<HBITMAP>(::LoadImageA(
                module, MAKEINTRESOURCEA(i ? IDB_HEADER_CHECKED : IDB_HEADER_UNCHECKED), IMAGE_BITMAP, 0, 0, 0));
}

} // namespace Zfw::Ctrl
