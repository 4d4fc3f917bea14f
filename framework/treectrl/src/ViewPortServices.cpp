// The small questions the control window asks its view port: cursors, header and strip hits,
// rows at pixel positions, the insertion mark and the row comparison.
#include "zfw/ctrl/TreeCtrlViewPort.h"

#include <algorithm>

#include "SelectedObject.h"
#include "zfw/ctrl/TreeCtrlGDIObjectsCash.h"

namespace Zfw::Ctrl {

namespace {

using Selected = SelectedObject;

} // namespace

// ---- cursors and hits

bool TreeCtrlViewPort::isPointOverHeader(POINT screen) const
{
    HWND window = m_host.windowHandle();
    // The point comes in screen coordinates and is converted in the local copy, so the caller's
    // point stays as it was.
    if (!m_settings.headerVisible || !window)
        return false;
    ::ScreenToClient(window, &screen);
    return screen.x >= 0 && screen.x < m_clientRect.right - m_clientRect.left && screen.y >= 0 &&
           screen.y < m_headerHeight;
}

bool TreeCtrlViewPort::isPointOverLeftStrip(POINT screen) const
{
    HWND window = m_host.windowHandle();
    if (!window || !m_columns.columnsMode() || !m_settings.showLeftSpace)
        return false;
    ::ScreenToClient(window, &screen);
    // Only x is tested, so the part of the strip beside the header counts too. chooseCursor tells
    // the two apart with isPointOverHeader.
    return screen.x < m_leftSpaceWidth;
}

bool TreeCtrlViewPort::isCursorOnColumnBorder() const
{
    // Uses the current cursor position, not a point from the caller.
    HWND window = m_host.windowHandle();
    POINT cursor{};
    if (!window || !::GetCursorPos(&cursor))
        return false;
    ::ScreenToClient(window, &cursor);
    // The border test wants x in content coordinates. With a scroll of 100, a strip of 20 and the
    // cursor at client x 60, it is asked about 140.
    return columnBorderAt(m_scrollX + cursor.x - m_leftSpaceWidth, cursor.y) != -1;
}

bool TreeCtrlViewPort::chooseCursor(POINT screen, bool columnDragging)
{
    // Returns false when a cursor was set here and true when the choice is left to the caller.
    // m_cursorKind is updated on both ways, and the plain arrow counts as kind 0.
    TreeCtrlGDIObjectsCash& cache = TreeCtrlGDIObjectsCash::instance();
    bool overHeader = isPointOverHeader(screen);
    bool overStrip = isPointOverLeftStrip(screen);
    bool single = m_host.isSingleSelection();
    bool plain = m_host.keepsPlainHeaderCursor();
    POINT client = screen;
    if (HWND window = m_host.windowHandle())
        ::ScreenToClient(window, &client);
    auto show = [this](HCURSOR cursor, int kind) {
        ::SetCursor(cursor);
        m_cursorKind = kind;
        return false;
    };
    // The strip has its own cursors only when several rows can be selected and no column is being
    // dragged.
    if (overStrip && !columnDragging && !single) {
        if (overHeader)
            return show(cache.cursor(TreeCtrlGDIObjectsCash::Cursor2015), 2);
        if (!m_model.isEmpty()) {
            Entry* last = lastVisibleEntry();
            int rowsBottom =
                m_headerHeight + (entryFirstLine(last) + entryLineCount(last) - m_firstVisibleLine) * m_lineHeight;
            if (client.y <= rowsBottom)
                return show(cache.cursor(TreeCtrlGDIObjectsCash::Cursor2013), 4);
        }
        m_cursorKind = 0;
        return true;
    }
    if (overHeader && !columnDragging) {
        // Tested before the column itself, because a point on a border can also lie within a
        // column and would otherwise get that column's cursor.
        if (isCursorOnColumnBorder())
            return plain ? show(::LoadCursor(nullptr, IDC_ARROW), 0)
                         : show(cache.cursor(TreeCtrlGDIObjectsCash::Cursor2016), 1);
        if (!single && (columnAtX(client.x) != -1 || !m_columns.columnsMode()))
            return plain ? show(::LoadCursor(nullptr, IDC_ARROW), 0)
                         : show(cache.cursor(TreeCtrlGDIObjectsCash::Cursor2014), 3);
    }
    m_cursorKind = 0;
    return true;
}

RECT TreeCtrlViewPort::headerCheckBoxRect() const
{
    // Zeroed first: should GetObjectA fail, the right edge ends up one pixel before the left and
    // isOnHeaderCheckBox finds no hit.
    BITMAP bitmap{};
    ::GetObjectA(m_headerChecks[m_globalChecked ? 1 : 0], sizeof(bitmap), &bitmap);
    RECT rect{};
    rect.left = m_clientRect.left + 6;
    // Right and bottom are the last pixels inside the box, unlike the usual RECT, and
    // isOnHeaderCheckBox compares with <= to match. A 13 pixel bitmap in a 24 pixel header, with
    // the client top at 0, covers y 5 to 17.
    rect.right = rect.left + bitmap.bmWidth - 1;
    rect.top = (m_headerHeight - bitmap.bmHeight) / 2 + m_clientRect.top;
    rect.bottom = rect.top + bitmap.bmHeight - 1;
    return rect;
}

bool TreeCtrlViewPort::isOnHeaderCheckBox(int x, int y) const
{
    if (!m_settings.headerVisible || !m_columns.columnsMode() || !m_globalCheckBox)
        return false;
    RECT rect = headerCheckBoxRect();
    return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

bool TreeCtrlViewPort::isRowBottomPixel(int contentY, Entry* entry)
{
    return m_settings.gridLines && (entryFirstLine(entry) + entryLineCount(entry)) * m_lineHeight == contentY + 1;
}

bool TreeCtrlViewPort::isColumnRightPixel(int contentX, Entry* entry, int column) const
{
    // A whole-row entry has no inner column lines, so just column 0 is tested for it. A null entry
    // is treated like an ordinary row.
    if (!m_settings.gridLines || !m_columns.columnsMode() || (column != 0 && entry && entry->isWholeRow()))
        return false;
    return m_columns.columnLeft(column + 1) == contentX + 1;
}

bool TreeCtrlViewPort::isColumnLeftVisible(int column) const
{
    if (!m_hScrollVisible)
        return true;
    // Without a header the columns are not looked at, and the left side counts as visible only
    // when nothing is scrolled away.
    if (!m_settings.headerVisible)
        return m_scrollX == 0;
    return m_columns.columnLeft(column) >= m_scrollX;
}

bool TreeCtrlViewPort::isColumnRightReachable(int column) const
{
    if (!m_hScrollVisible)
        return true;
    if (m_settings.headerVisible)
        return m_columns.columnSpan(column).second >= m_scrollX;
    SCROLLINFO info{sizeof(info), SIF_RANGE};
    ::GetScrollInfo(m_host.windowHandle(), SB_HORZ, &info);
    return m_scrollX == info.nMax;
}

int TreeCtrlViewPort::treeColumnWidth() const
{
    if (m_columns.columnsMode())
        return m_columns.columnAt(0).width;
    return m_clientRect.right - m_clientRect.left;
}

std::pair<int, int> TreeCtrlViewPort::selectableExtent(Entry* entry)
{
    // Both ends are returned in content x. The indent already is; the label rectangle is in client
    // pixels, so the strip is taken off and the scroll added: 180 with a strip of 20 and a scroll
    // of 50 gives 210.
    Geometry::TreeIndent indent = indentOf(entry);
    int left = indent.imageLeft + (m_settings.showImages ? 0 : 5);
    RECT label = rowTextRect(entry, 0);
    return {left, label.right - m_leftSpaceWidth + m_scrollX};
}

// ---- rows at pixel positions (content y)

Entry* TreeCtrlViewPort::rowAtFromAbove(int contentY, Entry* start)
{
    // Walks down from start and returns null for a position above start or below the last row.
    if (!start || contentY < entryFirstLine(start) * m_lineHeight)
        return nullptr;
    Entry* last = m_model.lastVisible();
    if (contentY > (entryFirstLine(last) + entryLineCount(last)) * m_lineHeight - 1)
        return nullptr;
    // The first row whose last pixel reaches contentY contains it. With a line height of 16, row A
    // of one line ends at 15 and row B of two lines at 47, so contentY 30 gives B.
    for (Entry* walk = start; walk; walk = m_model.nextVisible(walk))
        if ((entryFirstLine(walk) + entryLineCount(walk)) * m_lineHeight - 1 >= contentY)
            return walk;
    return last;
}

Entry* TreeCtrlViewPort::rowAtFromBelow(int contentY, Entry* start)
{
    // The mirror of rowAtFromAbove: walks up from start until a row begins at or above contentY,
    // and returns null when the position lies below start or above the first row.
    if (!start || contentY > (entryFirstLine(start) + entryLineCount(start)) * m_lineHeight - 1)
        return nullptr;
    Entry* walk = start;
    while (walk && entryFirstLine(walk) * m_lineHeight > contentY)
        walk = m_model.previousVisible(walk);
    return walk;
}

Entry* TreeCtrlViewPort::rowAtNearest(int contentY, Entry* upper, Entry* lower)
{
    // With one end missing the search runs from the other; with both missing, rowAtFromBelow gets
    // null and returns null.
    if (!upper)
        return rowAtFromBelow(contentY, lower);
    if (!lower)
        return rowAtFromAbove(contentY, upper);
    int top = entryFirstLine(upper) * m_lineHeight;
    int bottom = (entryFirstLine(lower) + entryLineCount(lower)) * m_lineHeight - 1;
    if (contentY < top || contentY > bottom)
        return nullptr;
    // Starts from the nearer end to shorten the walk. With a range of 0 to 159, contentY 40 is 40
    // from the top and 119 from the bottom, so the walk goes down.
    return contentY - top <= bottom - contentY ? rowAtFromAbove(contentY, upper) : rowAtFromBelow(contentY, lower);
}

Entry* TreeCtrlViewPort::rowStartingAt(Entry* row, int contentY, Entry* limit)
{
    if (!row)
        return nullptr;
    if (entryFirstLine(row) * m_lineHeight == contentY)
        return row;
    // Given the row that covers contentY, this is the first row beginning at or after it: a row
    // starting at pixel 32 is skipped for contentY 40. Null means that the limit itself begins too
    // early.
    return row == limit ? nullptr : m_model.nextVisible(row);
}

Entry* TreeCtrlViewPort::rowEndingAt(Entry* row, int contentY, Entry* limit)
{
    if (!row)
        return nullptr;
    if (contentY + 1 == (entryFirstLine(row) + entryLineCount(row)) * m_lineHeight)
        return row;
    // The same upwards: a row that goes on below contentY gives way to the one before it, unless
    // it is the limit.
    return row == limit ? nullptr : m_model.previousVisible(row);
}

Object TreeCtrlViewPort::firstRowObject() const
{
    Entry* first = m_model.firstVisible();
    return first ? first->getObject() : Object();
}

Object TreeCtrlViewPort::lastRowObject()
{
    Entry* last = m_model.lastVisible();
    return last ? last->getObject() : Object();
}

bool TreeCtrlViewPort::compareRows(const Object& a, const Object& b, int column, bool descending, bool mainColumn,
                                   bool externalSort)
{
    // Rows inside closed branches are compared too: their answers come from the controller.
    auto wholeRow = [this](const Object& object) {
        if (Entry* entry = m_model.findEntry(object)) {
            ensureAppearance(entry);
            return entry->isWholeRow();
        }
        return object && queryEntryPart(object, EntryQueryAppearance).wholeRow;
    };
    // Both answers are taken before the comparison, as the external sort is given them too.
    bool firstWhole = wholeRow(a);
    bool secondWhole = wholeRow(b);
    if (externalSort) {
        TreeCtrlController* controller = m_host.controller();
        // Without a controller no row comes before another.
        if (!controller)
            return false;
        auto id = static_cast<unsigned long>(column);
        // Descending order swaps the rows instead of negating the answer. Equal rows then compare
        // as false both ways, which a sort needs from its comparison.
        return descending ? controller->onGetFirstLessData(b, secondWhole, a, firstWhole, id)
                          : controller->onGetFirstLessData(a, firstWhole, b, secondWhole, id);
    }
    auto textOf = [&](const Object& object, bool whole) {
        string text;
        // A whole-row entry has text only for the main column, so in other columns it sorts as
        // empty text, as does a null object.
        if (!object || (whole && !mainColumn))
            return text;
        // A local struct keeps the shared m_subitemParams untouched, but it also lacks the default
        // colours that querySubitem fills in.
        MainSubitemParameters params;
        if (TreeCtrlController* controller = m_host.controller())
            controller->onGetMainSubitemParameters(object, static_cast<unsigned long>(column), SubitemQueryText,
                                                   params);
        params.text.replaceSLASH_T();
        return params.text;
    };
    string textA = textOf(a, firstWhole), textB = textOf(b, secondWhole);
    return descending ? textB < textA : textA < textB;
}

// ---- insertion mark

void TreeCtrlViewPort::setInsertionMark(Entry* target, Entry* reference, int column, bool top, bool topBracket,
                                        bool bottom, bool bottomBracket)
{
    // Only records the mark and asks for a repaint; paintInsertionMark draws it later. A call
    // without a target, or with neither a column nor a side to mark, removes the present mark.
    bool columnsMode = m_columns.columnsMode();
    auto off = [this] {
        bool was = m_markPending || m_markDrawn;
        m_markPending = false;
        m_markTarget = m_markReference = nullptr;
        m_markDrawn = false;
        // The next pass paints the rows without it: the pixels under it come back.
        if (was)
            requestRepaint(-1);
    };
    if (!target || (!columnsMode && !top && !bottom) || (columnsMode && column == -1 && !top && !bottom)) {
        off();
        return;
    }
    // A line along one side of a row takes its left end from the indent of the reference row, so
    // it cannot be drawn without one. A frame or a column mark uses the target itself.
    if ((!columnsMode || column == -1) && !(top && bottom)) {
        if (!reference) {
            off();
            return;
        }
        m_markReference = reference;
    } else
        m_markReference = target;
    m_markTarget = target;
    m_markTop = top;
    m_markTopBracket = topBracket;
    m_markBottom = bottom;
    m_markBottomBracket = bottomBracket;
    m_markColumn = columnsMode ? column : -1;
    m_markPending = true;
    m_markRect = RECT{};
    requestRepaint(-1);
}

void TreeCtrlViewPort::setInsertionMarkColour(COLORREF colour) { m_markColour = colour; }

void TreeCtrlViewPort::paintInsertionMark(HDC dc)
{
    // When m_markRow has a negative right edge nothing is drawn, and the mark stays pending for a
    // later call.
    if (!m_markPending || !m_markTarget || m_markRow.right < 0)
        return;
    bool columnsMode = m_columns.columnsMode();
    int t = m_markRow.top, b = m_markRow.bottom;
    Geometry::TreeIndent indent = indentOf(m_markReference);
    // The mark begins just past the plus box and not left of the client area. With plusLeft 20, a
    // box of 9 and no scroll, it starts at 30.
    int l = std::max(indent.plusLeft + m_plusBoxSize - 1 + 2 - m_scrollX, 0);
    int r;
    bool columnMark = columnsMode && m_markColumn >= 0 && m_markColumn < m_columns.count();
    if (columnMark) {
        // A whole-row target has no separate columns, so its mark runs from the indent to the
        // right end of the last column.
        int rightColumn = m_markTarget->isWholeRow() ? m_columns.count() - 1 : m_markColumn;
        if (!m_markTarget->isWholeRow())
            l = m_columns.columnLeft(m_markColumn) - m_scrollX;
        r = m_columns.columnSpan(rightColumn).second - m_scrollX;
    } else if (columnsMode)
        r = m_columns.count() == 1 ? m_columns.columnAt(0).width - m_scrollX
                                   : m_columns.columnsWidth() - m_scrollX - 2;
    else {
        switch (m_settings.rowExtentMode) {
        case 0:
            r = cellsWidth() - 4 + 4;
            break;
        case 2:
            r = m_maxTextWidth + 4;
            break;
        case 4:
            r = cellsWidth() - 1 + 1;
            break;
        default:
            r = m_markRow.right + 4;
        }
    }
    int half = m_lineHeight / 2;
    CDC target;
    target.Attach(dc);
    // The pixels are saved before the drawing, with a margin because the pen is 2 wide and the
    // lines reach t - 1 and b + 1.
    m_markSaver.save(&target, l - 2, t - 2, r + 2, b + 3);
    // Detached so that the CDC destructor does not delete the caller's device context.
    target.Detach();
    m_markRect = m_markSaver.savedRect();
    HPEN pen = ::CreatePen(PS_SOLID, 2, m_markColour);
    {
        // The inner scope ends the selection before DeleteObject, since GDI does not delete a pen
        // that is still selected.
        Selected selected(dc, pen);
        auto poly = [dc](std::initializer_list<POINT> points) {
            ::Polyline(dc, points.begin(), static_cast<int>(points.size()));
        };
        if (columnMark)
            poly({{l - 1, t}, {r - 2, t}, {r - 2, b + 1}, {l + 1, b + 1}, {l + 1, t}});
        else if (m_markTop && m_markBottom)
            poly({{l + 1, t}, {r, t}, {r, b + 1}, {l + 1, b + 1}, {l + 1, t}});
        else if (m_markTop) {
            // A bracket adds legs half a line long at both ends, pointing into the row: 8 pixels
            // for a line height of 16.
            if (m_markTopBracket)
                poly({{l + 1, t + half}, {l + 1, t - 1}, {r, t - 1}, {r, t + half}});
            else {
                poly({{l + 1, t}, {r, t}});
                ::SetPixel(dc, l + 1, t - 1, m_markColour);
            }
        } else if (m_markBottom) {
            if (m_markBottomBracket)
                poly({{r, b + 1 - half}, {r, b + 1}, {l + 1, b + 1}, {l + 1, b + 1 - half}});
            else {
                poly({{l + 1, b + 1}, {r, b + 1}});
                ::SetPixel(dc, l + 1, b, m_markColour);
            }
        }
    }
    ::DeleteObject(pen);
    m_markDrawn = true;
    // Another call returns at once until the mark is set pending again, so one request is drawn
    // once. The target pointer is dropped with it.
    m_markPending = false;
    m_markTarget = nullptr;
}

void TreeCtrlViewPort::setRubberBand(const RECT* band)
{
    // Null switches the band off but leaves the old rectangle in m_band, which therefore means
    // something only while m_bandActive is set. The rectangle is copied, so the caller's need not
    // outlive the call.
    m_bandActive = band != nullptr;
    if (band)
        m_band = *band;
    requestRepaint(-1);
}

} // namespace Zfw::Ctrl
