// The control's header columns: identifiers in display order, revising the column set through
// the controller, the header click sort, border resizing and column dragging.
#include "zfw/ctrl/TreeCtrlImp.h"

#include <windowsx.h>

#include <algorithm>
#include <optional>

namespace Zfw::Ctrl {

namespace {

// The floor for a border drag, and also the provisional width of columns that applyColumnList
// creates.
constexpr int MinimumColumnWidth = 20;

} // namespace

// Maps an identifier to its display position, or -1 if it is unknown. With no columns at all the
// answer is 0 for any identifier, so callers that need a real column test m_columnIds.empty() as
// well.
int TreeCtrlImp::getColumnIndex(int column)
{
    if (m_columnIds.empty())
        return 0;
    auto found = std::find(m_columnIds.begin(), m_columnIds.end(), column);
    return found == m_columnIds.end() ? -1 : static_cast<int>(found - m_columnIds.begin());
}

// The inverse of getColumnIndex: 0 when there are no columns, -1 for a position out of range.
int TreeCtrlImp::getColumnId(int position)
{
    if (m_columnIds.empty())
        return 0;
    return position >= 0 && position < static_cast<int>(m_columnIds.size()) ? m_columnIds[static_cast<size_t>(position)]
                                                                            : -1;
}

int TreeCtrlImp::getColumnCount() { return static_cast<int>(m_columnIds.size()); }

bool TreeCtrlImp::externalSortOf(int column)
{
    return m_controller && m_controller->onGetNeededExternalSort(static_cast<unsigned long>(column));
}

// Returns the new number of columns, or -1 when the header is hidden.
int TreeCtrlImp::addColumn(const string& title, int column, int width)
{
    if (!m_viewPort->settings().headerVisible)
        return -1;
    m_columnIds.push_back(column);
    m_viewPort->appendHeaderColumn(title, column, width, externalSortOf(column));
    return getColumnCount();
}

int TreeCtrlImp::insertColumn(const string& title, int column, int width, int before)
{
    if (!m_viewPort->settings().headerVisible)
        return -1;
    int position = getColumnIndex(before);
    // If before is not listed, the search ends at end() and the column is appended.
    auto at = std::find(m_columnIds.begin(), m_columnIds.end(), before);
    // The index is taken before the insert, which may invalidate the iterator.
    int index = static_cast<int>(at - m_columnIds.begin());
    m_columnIds.insert(at, column);
    m_viewPort->insertHeaderColumn(title, column, width, externalSortOf(column), index);
    return position;
}

// Unknown identifiers are ignored. The header column and the identifier are removed at the same
// position, so the two lists stay parallel.
void TreeCtrlImp::deleteColumn(int column, bool repaint)
{
    int position = getColumnIndex(column);
    if (m_columnIds.empty() || position < 0)
        return;
    m_viewPort->removeHeaderColumn(position, repaint);
    // Without its column the sort has nothing to refer to, so the control counts as unsorted.
    if (column == m_sortColumn)
        m_sorted = false;
    m_columnIds.erase(m_columnIds.begin() + position);
}

void TreeCtrlImp::setAllColumnWidths(int width) { m_viewPort->setAllColumnWidths(width); }

void TreeCtrlImp::setColumnWidth(int width, int column)
{
    if (!m_columnIds.empty())
        m_viewPort->setHeaderColumnWidth(getColumnIndex(column), width);
}

ColumnHdr* TreeCtrlImp::getColumn(int column)
{
    int position = getColumnIndex(column);
    if (m_columnIds.empty() || position < 0)
        return nullptr;
    return &m_viewPort->columns().columnAt(position);
}

void TreeCtrlImp::setHeaderVisible(bool visible)
{
    m_viewPort->setHeaderVisible(visible);
    // A hidden header has no columns, and addColumn and insertColumn refuse new ones until it is
    // shown again.
    if (!visible)
        m_columnIds.clear();
}

void TreeCtrlImp::setHeaderPushButtons(bool on) { m_viewPort->setHeaderPushButtons(on); }
bool TreeCtrlImp::isHeaderVisible() { return m_viewPort->settings().headerVisible; }
void TreeCtrlImp::createHeaderFont(CFont& font) { m_viewPort->createHeaderFont(font); }
void TreeCtrlImp::setHeaderFont(CFont* font) { m_viewPort->setHeaderFont(font); }
void TreeCtrlImp::setGlobalCheckBox(bool on) { m_viewPort->setGlobalCheckBox(on); }
void TreeCtrlImp::setLeftSpace(bool on) { m_viewPort->setLeftSpace(on); }

bool TreeCtrlImp::isPointInHeader(int x, int y)
{
    return m_viewPort->settings().headerVisible && y >= 0 && y < m_viewPort->headerHeight() &&
           m_viewPort->columnAtX(x) != -1;
}

void TreeCtrlImp::ensureColumnVisible(int column)
{
    if (!m_columnIds.empty())
        m_viewPort->ensureColumnVisible(getColumnIndex(column));
}

// Builds fresh ColumnHdr copies, so that the list can be edited without touching the live columns
// before applyColumnList runs.
std::list<ztk::auto_ptr<ColumnHdr>> TreeCtrlImp::currentColumns()
{
    std::list<ztk::auto_ptr<ColumnHdr>> list;
    for (const auto& column : m_viewPort->columns().columns())
        list.push_back(ztk::auto_ptr<ColumnHdr>(
            new ColumnHdr(column->title, column->width, column->identifier, column->flag)));
    return list;
}

void TreeCtrlImp::reloadColumns()
{
    std::list<ztk::auto_ptr<ColumnHdr>> list = currentColumns();
    // The controller edits the current list in place; leaving it alone keeps the present columns.
    if (m_controller)
        m_controller->onGetHeaderColumns(list);
    applyColumnList(list);
}

// Brings the columns in line with the list in steps: delete, reorder, insert, then update titles
// and widths. From 1, 2, 3 to the list 3, 4, 1: column 2 is deleted, 3 moves to the front giving
// 3, 1, and 4 is inserted before 1. Null entries in the list are skipped.
void TreeCtrlImp::applyColumnList(const std::list<ztk::auto_ptr<ColumnHdr>>& list)
{
    auto listed = [&list](int id) {
        return std::any_of(list.begin(), list.end(), [id](const auto& column) { return column && column->identifier == id; });
    };
    // Loops over a copy because deleteColumn erases from m_columnIds.
    std::vector<int> current = m_columnIds;
    for (int id : current)
        if (!listed(id))
            deleteColumn(id, false);
    // The kept columns in the list's order, their cells moving with them.
    int target = 0;
    for (const auto& column : list) {
        if (!column)
            continue;
        int from = getColumnIndex(column->identifier);
        // An identifier that is still new does not advance target, so the kept columns end up next
        // to each other.
        if (m_columnIds.empty() || from < 0)
            continue;
        if (from != target) {
            // The view moves the column first, then m_columnIds repeats the same move; both must
            // agree on positions.
            m_viewPort->moveColumn(from, target);
            int id = m_columnIds[static_cast<size_t>(from)];
            m_columnIds.erase(m_columnIds.begin() + from);
            m_columnIds.insert(m_columnIds.begin() + target, id);
        }
        ++target;
    }
    // New identifiers, from the back so that each one's follower already exists.
    std::vector<const ColumnHdr*> ordered;
    for (const auto& column : list)
        if (column)
            ordered.push_back(column.get());
    for (size_t i = ordered.size(); i-- > 0;) {
        int id = ordered[i]->identifier;
        if (!m_columnIds.empty() && getColumnIndex(id) >= 0)
            continue;
        // Title and width are placeholders here; updateColumns below receives the real values from
        // the list.
        if (i + 1 == ordered.size())
            addColumn(string(), id, MinimumColumnWidth);
        else
            insertColumn(string(), id, MinimumColumnWidth, ordered[i + 1]->identifier);
    }
    std::list<ztk::auto_ptr<ColumnHdr>> applied;
    // The pointers in ordered refer to columns owned by list, which outlives this loop.
    for (const ColumnHdr* column : ordered)
        applied.push_back(ztk::auto_ptr<ColumnHdr>(
            new ColumnHdr(column->title, column->width, column->identifier, column->flag)));
    m_viewPort->updateColumns(applied);
    m_viewPort->requestRepaint(2);
}

// ---- header click sort

void TreeCtrlImp::headerClickSort(int position)
{
    int column = getColumnId(position);
    // Repeated clicks on one column cycle through descending, ascending and unsorted. A click on
    // another column starts again with descending.
    if (column == m_sortColumn && m_sorted) {
        if (m_sortDescending)
            m_sortDescending = false;
        else {
            m_sorted = false;
            m_sortDescending = true;
        }
    } else {
        m_sortColumn = column;
        m_sorted = true;
        m_sortDescending = true;
    }
    // On the third click sort() runs with m_sortEnabled false; afterwards the flag is true again
    // whatever the state.
    m_sortEnabled = m_sorted;
    sort();
    m_sortEnabled = true;
}

// ---- border resize

std::optional<int> TreeCtrlImp::runColumnResize(int position, int pressX)
{
    // Tracks the drag in a message loop of its own and returns the change in width, or nothing if
    // the drag was cancelled or the capture was refused.
    if (!acquireCapture(ColumnResize))
        return std::nullopt;
    UpdateWindow();
    TreeCtrlViewPort& view = *m_viewPort;
    // Converts the column's left edge to client coordinates: the left space shifts it right, the
    // scroll position shifts it left.
    int columnLeft = view.columns().columnLeft(position) + view.leftSpaceWidth() - view.scrollX();
    int lineX = columnLeft + view.columns().columnAt(position).width;
    int height = view.clientRect().bottom;
    // Inverting the same strip twice restores the pixels, so each move draws once at the old place
    // to erase and once at the new one.
    auto drawLine = [this, height](int x) {
        HDC dc = ::GetDC(m_hWnd);
        RECT line{x - 1, 0, x + 1, height};
        ::InvertRect(dc, &line);
        ::ReleaseDC(m_hWnd, dc);
    };
    drawLine(lineX);
    bool cancelled = false;
    int endX = pressX;
    m_resizeEndX = pressX;
    for (;;) {
        // If something takes the capture away, the drag ends at the last mouse position seen
        // rather than being cancelled.
        if (::GetCapture() != m_hWnd) {
            endX = m_resizeEndX;
            break;
        }
        MSG msg;
        // GetMessage returns 0 for WM_QUIT. It is posted again so that the outer message loop also
        // ends.
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            cancelled = true;
            break;
        }
        if (msg.message == WM_MOUSEMOVE && msg.hwnd == m_hWnd) {
            // The line stops at the minimum width, while m_resizeEndX keeps the raw position; the
            // return statement applies the limit to it.
            int x = std::max<int>(GET_X_LPARAM(msg.lParam), columnLeft + MinimumColumnWidth);
            drawLine(lineX);
            lineX = x;
            m_resizeEndX = GET_X_LPARAM(msg.lParam);
            drawLine(lineX);
            continue;
        }
        if (msg.message == WM_LBUTTONUP) {
            endX = GET_X_LPARAM(msg.lParam);
            // A button release addressed to another window carries that window's coordinates and
            // is mapped to this one.
            if (msg.hwnd != m_hWnd) {
                POINT point{endX, GET_Y_LPARAM(msg.lParam)};
                ::MapWindowPoints(msg.hwnd, m_hWnd, &point, 1);
                endX = point.x;
            }
            break;
        }
        if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_RBUTTONDOWN) {
            cancelled = true;
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    drawLine(lineX);
    releaseCapture(ColumnResize);
    if (cancelled)
        return std::nullopt;
    // With the left edge at 50, a width of 100 and a press at 150, release at 180 gives +30.
    // Release at 40 is limited to 70 and gives -80, leaving the minimum of 20.
    return std::max(endX, columnLeft + MinimumColumnWidth) - pressX;
}

void TreeCtrlImp::resizeColumnByBorder(int position, int pressX)
{
    int oldWidth = m_viewPort->columns().columnAt(position).width;
    std::optional<int> change = runColumnResize(position, pressX);
    if (!change)
        return;
    int width = oldWidth + *change;
    int column = getColumnId(position);
    // The width changes if a controller agrees; otherwise the repaint shows the old layout.
    if (m_controller && m_controller->onColumnWidthIsAboutToChange(static_cast<unsigned long>(column),
                                                                    static_cast<unsigned long>(width)))
        m_viewPort->setHeaderColumnWidth(position, width);
    else
        m_viewPort->requestRepaint(-1);
}

// ---- header press and column drag

void TreeCtrlImp::beginHeaderPress(int position, POINT client)
{
    m_viewPort->columns().setColumnSelected(true, position);
    // The pending flag, the pressed position and the press point are what headerPressMove and
    // endHeaderPress work from.
    m_headerClickPending = true;
    m_pressedHeaderColumn = position;
    m_headerPressPoint = client;
    acquireCapture(HeaderPress);
    m_viewPort->requestRepaint(-1);
}

// Returns true while a header press is pending, including the move that ends it because the drag
// was refused.
bool TreeCtrlImp::headerPressMove(POINT client, bool leftDown)
{
    if (!m_headerClickPending)
        return false;
    // Once the drag runs, a move just updates the cursor position and repaints.
    if (m_columnDragRunning) {
        m_viewPort->columnDrag().cursorX = client.x;
        m_viewPort->requestRepaint(-1);
        return true;
    }
    // Small movements keep the press a click; the drag starts when the threshold is left with the
    // button down.
    if (!leftDown || Geometry::insideDragThreshold(m_headerPressPoint.x, m_headerPressPoint.y, client.x, client.y))
        return true;
    int column = getColumnId(m_pressedHeaderColumn);
    if (m_controller && m_controller->onBeginDragHeaderColumn(static_cast<unsigned long>(column))) {
        clearSelection(true);
        ColumnDragState& drag = m_viewPort->columnDrag();
        drag.active = true;
        drag.column = m_pressedHeaderColumn;
        drag.startX = m_headerPressPoint.x;
        drag.cursorX = client.x;
        m_columnDragRunning = true;
        m_viewPort->requestRepaint(-1);
    } else {
        // Without consent the press is dropped entirely, so the later button release finds nothing
        // pending.
        m_viewPort->columns().setColumnSelected(false, m_pressedHeaderColumn);
        m_headerClickPending = false;
        releaseCapture(HeaderPress);
        m_viewPort->requestRepaint(-1);
    }
    return true;
}

void TreeCtrlImp::endHeaderPress()
{
    if (!m_headerClickPending) {
        releaseCapture(HeaderPress);
        return;
    }
    m_viewPort->columns().setColumnSelected(false, m_pressedHeaderColumn);
    m_headerClickPending = false;
    ColumnDragState& drag = m_viewPort->columnDrag();
    // Read before the flag is cleared below, since it decides whether a drop is carried out.
    bool dragged = m_columnDragRunning;
    int dropColumn = drag.dropColumn;
    bool dropLeft = drag.dropLeft;
    drag.active = false;
    m_columnDragRunning = false;
    if (dragged && dropColumn >= 0 && dropColumn != m_pressedHeaderColumn) {
        int draggedId = getColumnId(m_pressedHeaderColumn), targetId = getColumnId(dropColumn);
        if (m_controller && m_controller->onDragColumn(static_cast<unsigned long>(draggedId),
                                                       static_cast<unsigned long>(targetId), dropLeft)) {
            // Reorders a copy of the columns by identifier, because positions shift once the
            // dragged one is taken out. Dragging 1 to the right of 3 in 1, 2, 3 leaves 2, 3, steps
            // past 3 and inserts at the end: 2, 3, 1.
            std::list<ztk::auto_ptr<ColumnHdr>> list = currentColumns();
            ztk::auto_ptr<ColumnHdr> moved;
            for (auto walk = list.begin(); walk != list.end(); ++walk)
                if ((*walk)->identifier == draggedId) {
                    // Taken out of the node before erase destroys it.
                    moved = *walk;
                    list.erase(walk);
                    break;
                }
            auto at = std::find_if(list.begin(), list.end(), [targetId](const auto& c) { return c->identifier == targetId; });
            if (at != list.end() && !dropLeft)
                ++at;
            list.insert(at, moved);
            applyColumnList(list);
        }
    }
    releaseCapture(HeaderPress);
    m_viewPort->requestRepaint(-1);
}

} // namespace Zfw::Ctrl
