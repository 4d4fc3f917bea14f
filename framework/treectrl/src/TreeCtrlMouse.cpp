// Mouse input of the control window: presses, releases, double clicks, moves with drag starts
// and the rubber band, the wheel and the scroll bars.
#include "zfw/ctrl/TreeCtrlImp.h"

#include <windowsx.h>

#include <algorithm>

namespace Zfw::Ctrl {

namespace {

// Turns mouse messages into selection, focus, drag and scroll actions on the tree. Press, release
// and double-click handlers first pass the client point through classify and then branch on the
// resulting PointInfo. A press may change the selection at once or leave work in m_releaseAction
// for the button release, and a drag that starts in between discards it. Press points and the
// rubber band are kept in content coordinates, so they stay comparable while the view scrolls.
// Captures and pending flags taken on a press or band move are given back on release.
constexpr unsigned long NoColumn = RealTreeCtrlModel::NoColumn;

// GetKeyState returns a negative value while the key is down, because the high bit is set; the low
// toggle bit does not affect the test.
bool keyDown(int key) { return ::GetKeyState(key) < 0; }

} // namespace

// Reads the modifier keys and resolves the point against header, left strip and rows. Several
// flags can be true together, for example onHeaderBorder with inHeader, or inHeader with
// headerOverStrip, so the order in which callers test them decides the outcome.
TreeCtrlImp::PointInfo TreeCtrlImp::classify(POINT client)
{
    PointInfo p;
    TreeCtrlViewPort& view = *m_viewPort;
    p.ctrl = keyDown(VK_CONTROL);
    p.shift = keyDown(VK_SHIFT);
    p.noModifier = !p.ctrl && !p.shift;
    const RECT& area = view.clientRect();
    bool inClient = client.x >= 0 && client.y >= 0 && client.x < area.right && client.y < area.bottom;
    int header = view.headerHeight();
    bool headerShown = view.settings().headerVisible && header > 0;
    bool inHeaderBand = inClient && headerShown && client.y < header;
    // Borders are looked up in content x, hence the scroll offset and left strip correction,
    // whereas columnAtX below takes the client x. The value -1 means no border.
    p.headerBorder = inHeaderBand ? view.columnBorderAt(view.scrollX() + client.x - view.leftSpaceWidth(), client.y) : -1;
    p.onHeaderBorder = p.headerBorder >= 0;
    p.headerColumn = inHeaderBand ? view.columnAtX(client.x) : -1;
    p.inHeader = inHeaderBand && p.headerColumn >= 0;
    p.headerOverStrip = inHeaderBand && client.x < view.leftSpaceWidth();
    p.onGlobalCheckBox = inHeaderBand && view.isOnHeaderCheckBox(client.x, client.y);
    p.inLeftSpace = inClient && !inHeaderBand && client.x < view.leftSpaceWidth();
    p.inRowsArea = inClient && !inHeaderBand && !p.inLeftSpace;
    if (!inHeaderBand && inClient) {
        HitResult hit = view.hitTest(client);
        p.row = hit.entry;
        p.onPlusBox = hit.onPlusBox;
        p.onCheckBox = hit.onCheckBox;
    }
    p.onRow = p.row != nullptr;
    if (p.onRow) {
        if (m_hasColumns) {
            p.column = p.inLeftSpace ? -1 : view.hitCell(client).second;
            // A whole-row entry has a single logical cell, so a hit in column 3 is reported as
            // column 0.
            if (p.row->isWholeRow() && p.column >= 0)
                p.column = 0;
            p.onLabel = p.column >= 0;
        } else {
            p.column = p.inLeftSpace ? -1 : 0;
            auto [left, right] = view.selectableExtent(p.row);
            int x = view.scrollX() + client.x - view.leftSpaceWidth();
            // Without columns only the selectable extent counts as the label. A point beside it
            // still has p.row set but ends up as onEmptyArea, which clears the selection or starts
            // a band instead of selecting the row.
            p.onLabel = x >= left && x <= right;
        }
        p.widget = p.inRowsArea ? view.widgetAt(client).first : nullptr;
        p.onWidget = p.widget != nullptr;
    }
    p.onRowCell = p.inRowsArea && p.onRow && p.onLabel;
    p.onEmptyArea = p.inRowsArea && !(p.onRow && p.onLabel);
    return p;
}

POINT TreeCtrlImp::toContent(POINT client) const
{
    return POINT{m_viewPort->scrollX() + client.x - m_viewPort->leftSpaceWidth(),
                 m_viewPort->firstVisibleLine() * m_viewPort->lineHeight() + client.y - m_viewPort->headerHeight()};
}

void TreeCtrlImp::recordPress(bool left, POINT client)
{
    PressState& press = left ? m_leftPress : m_rightPress;
    // The press can become a drag only if the capture was obtained, since onMouseMoveMessage tests
    // this flag.
    press.pending = acquireCapture(left ? LeftPress : RightPress);
    press.point = toContent(client);
}

void TreeCtrlImp::armRubberBand(bool left, POINT client)
{
    // A band selects many entries, so it is not armed in single selection mode.
    if (m_singleSelection)
        return;
    m_band.armed = true;
    m_band.left = left;
    m_band.origin = toContent(client);
    // The origin may lie left of the content, where x is negative; the moving corner is limited to
    // 0 in the same way in moveRubberBand.
    m_band.origin.x = std::max<int>(m_band.origin.x, 0);
    m_band.started = false;
    m_band.selected = false;
}

// Disarms the band and reports whether it ever changed the selection, so the caller knows to
// repaint. Both flags must be read before the state is overwritten.
bool TreeCtrlImp::resetRubberBand()
{
    bool selected = m_band.selected;
    bool shown = m_band.started;
    m_band = RubberBand{};
    if (shown)
        m_viewPort->setRubberBand(nullptr);
    return selected;
}

// Needs a PointInfo with a row. The anchor is moved along with the focus, so a later Shift press
// extends from this row or cell.
void TreeCtrlImp::selectAloneWithFocus(const PointInfo& p)
{
    if (m_hasColumns)
        selectCellStep(p.row, p.column, false, true);
    else
        selectRowStep(p.row, false, true);
    setFocusPair(p.row, m_hasColumns ? p.column : 0, true);
    setAnchor(p.row, p.column);
}

void TreeCtrlImp::openOrClose(Entry* row)
{
    if (row->hasChildren())
        closeRow(row, true);
    else
        openRow(row, true);
}

// ---- left button

void TreeCtrlImp::onLeftButtonDown(POINT client)
{
    // Drops an action left from an earlier press, so that the coming release can run only what
    // this press prepares.
    m_releaseAction.reset();
    if (isEditingLabel()) {
        SetFocus();
        return;
    }
    PointInfo p = classify(client);
    if (!p.inRowsArea && !p.inHeader && !p.inLeftSpace && !p.headerOverStrip && !p.onHeaderBorder)
        return;
    // Must be computed before the press moves the focus or selection. The release uses it to tell
    // a click on an already focused and selected cell, which starts label editing, from a click
    // that has just selected it.
    m_pressOnFocusedCell = p.onRowCell && p.row == m_focus && (!m_hasColumns || p.column == m_focusColumn) &&
                           m_model.isEntrySelected(p.row);
    // Tested before the header, because a point on a border can also lie in a header column and
    // would otherwise start a header press.
    if (p.onHeaderBorder) {
        resizeColumnByBorder(p.headerBorder, client.x);
        SetFocus();
        return;
    }
    if (p.inHeader && m_hasColumns)
        beginHeaderPress(p.headerColumn, client);
    if (m_hasColumns)
        columnsModePress(p, client);
    else if (!singleColumnPress(p, client))
        return;
    m_viewPort->requestRepaint(-1);
    SetFocus();
}

// Handles a press when there are no columns. The result tells onLeftButtonDown whether to repaint
// and take the focus; the check box branch repaints by itself and returns false.
bool TreeCtrlImp::singleColumnPress(const PointInfo& p, POINT client)
{
    if (p.onRow && p.onPlusBox) {
        openOrClose(p.row);
        return true;
    }
    if (p.onRow && p.onCheckBox) {
        if (m_controller)
            m_controller->onCheckBoxClicked(p.row->getObject());
        setFocusEntry(p.row, true);
        m_viewPort->requestRepaint(-1);
        return false; // the control does not take the focus
    }
    if (p.onRowCell) {
        recordPress(true, client);
        if (p.ctrl)
            prepareAction(m_releaseAction, p.row, -1, RowAction, true, true);
        else if (p.noModifier && p.onWidget) {
            // On a widget the focus and anchor move now, but the selection action waits for the
            // release. If a drag starts first, onMouseMoveMessage resets the action.
            prepareAction(m_releaseAction, p.row, -1, RowAction, false, false);
            setFocusEntry(p.row, true);
            setAnchor(p.row, -1);
        } else {
            setFocusEntry(p.row, true);
            // Without Shift, or with no anchor yet, this row becomes the new anchor. With Shift
            // the anchor stays put: with the anchor on row 3, presses on rows 6 and then 5 give
            // the ranges 3 to 6 and 3 to 5. In single selection both ends are the pressed row.
            if (!p.shift || !m_anchor) {
                changed(m_model.selectOnly(p.row, NoColumn));
                setAnchor(p.row, -1);
            } else
                changed(m_model.selectRange(m_singleSelection ? p.row : m_anchor, p.row));
        }
        return true;
    }
    // Ctrl on the empty area leaves the selection alone and arms no band.
    if (p.inRowsArea && !p.ctrl) {
        if (m_clearSelectionOnEmptyClick)
            changed(m_model.clearAll());
        if (!m_headerClickPending)
            armRubberBand(true, client);
    }
    return true;
}

// Handles a press in columns mode by testing left strip, header, header over the strip, empty
// area, plus box, check box and finally the cell. The order matters where areas overlap, and each
// branch returns on its own.
void TreeCtrlImp::columnsModePress(const PointInfo& p, POINT client)
{
    bool multiple = !m_singleSelection;
    if (p.inLeftSpace && p.onRow) {
        if (p.ctrl) {
            if (multiple)
                prepareAction(m_releaseAction, p.row, -1, RowAction, true, false);
            return;
        }
        // Copied before setFocusPair, so the range below starts from the anchor as it was at the
        // press, whatever the focus change does.
        Entry* anchor = m_anchor;
        setFocusPair(p.row, firstVisibleColumn(), true);
        if (!anchor || !p.shift) {
            if (multiple)
                changed(m_model.selectOnly(p.row, NoColumn));
            setAnchor(m_focus, m_focusColumn);
        } else if (multiple)
            changed(m_model.selectRange(anchor, p.row));
        return;
    }
    if (p.inHeader) {
        if (p.ctrl) {
            if (multiple)
                prepareAction(m_releaseAction, nullptr, p.headerColumn, ColumnAction, true, false);
            return;
        }
        Entry* anchor = m_anchor;
        // An anchor column of -1 counts as 0 in the range: with anchor column -1, a Shift press on
        // column 3 passes 0 and 3. Without the limit, the cast to unsigned long would turn -1 into
        // a huge column number.
        int anchorColumn = m_anchorColumn;
        setFocusPair(m_viewPort->firstVisibleEntry(), p.headerColumn, true);
        if (!anchor || !p.shift) {
            if (multiple)
                changed(m_model.selectOnly(nullptr, static_cast<unsigned long>(p.headerColumn)));
            setAnchor(m_focus, p.headerColumn);
        } else if (multiple)
            changed(m_model.selectColumnRange(static_cast<unsigned long>(std::max(anchorColumn, 0)),
                                              static_cast<unsigned long>(p.headerColumn)));
        return;
    }
    if (p.headerOverStrip) {
        if (!p.ctrl) {
            if (multiple)
                changed(m_model.selectOnly(nullptr, NoColumn));
            setFocusPair(m_viewPort->firstVisibleEntry(), std::max(m_viewPort->columnAtX(client.x), 0), true);
            // The anchor goes to the first visible row of the model, while the focus goes to the
            // first row shown in the view, which differs once the view is scrolled.
            setAnchor(m_model.firstVisible(), 0);
        } else if (multiple)
            prepareAction(m_releaseAction, nullptr, -1, AllAction, true, true);
        return;
    }
    if (p.onEmptyArea) {
        changed(m_model.clearAll());
        armRubberBand(true, client);
        return;
    }
    if (!p.onRow)
        return;
    if (p.onPlusBox) {
        openOrClose(p.row);
        return;
    }
    if (p.onCheckBox) {
        if (m_controller)
            m_controller->onCheckBoxClicked(p.row->getObject());
        return;
    }
    if (p.ctrl) {
        // With Ctrl nothing is selected yet; onLeftButtonUp runs the action and moves focus and
        // anchor. Recording the press lets a drag start instead.
        prepareAction(m_releaseAction, p.row, p.column, CellAction, true, true);
        recordPress(true, client);
        return;
    }
    // The first press without an anchor selects the cell directly and returns before recordPress,
    // so it does not become a drag candidate.
    if (!m_anchor) {
        selectCellStep(p.row, p.column, false, true);
        setFocusPair(p.row, p.column, true);
        setAnchor(p.row, m_focusColumn);
        return;
    }
    Entry* anchor = m_anchor;
    int anchorColumn = m_anchorColumn;
    recordPress(true, client);
    setFocusPair(p.row, p.column, true);
    if (p.shift) {
        // The old selection is replaced by the rectangle between anchor and pressed cell, such as
        // rows 2 to 4 and columns 1 to 3. Listeners are told once, by selectionChanged after the
        // new cells are set.
        m_model.clearAll();
        if (m_singleSelection)
            selectCellStep(p.row, p.column, false, true);
        else
            selectCellRect(anchor, std::max(anchorColumn, 0), p.row, p.column);
        selectionChanged();
    } else if (p.onWidget)
        prepareAction(m_releaseAction, p.row, p.column, CellAction, false, false);
    else
        changed(m_model.selectOnly(p.row, static_cast<unsigned long>(p.column)));
    // Shift keeps the anchor so that the next Shift press spans from the same cell.
    if (!p.shift)
        setAnchor(p.row, p.column);
}

void TreeCtrlImp::onLeftButtonUp(POINT client)
{
    // Saved before endHeaderPress, because the notification at the end still needs to know that
    // the press began in the header, and in which column.
    bool headerPressed = m_headerClickPending;
    int headerColumn = m_pressedHeaderColumn;
    endHeaderPress();
    if (resetRubberBand())
        m_viewPort->requestRepaint(-1);
    m_leftPress.pending = false;
    // The press and the band acquire the capture under separate owners, so both are released here.
    releaseCapture(LeftPress);
    releaseCapture(LeftRubberBand);
    PointInfo p = classify(client);
    if (p.onGlobalCheckBox) {
        bool checked = m_viewPort->toggleGlobalCheckBox();
        if (m_controller)
            m_controller->onGlobalCheckBoxClicked(checked);
        m_viewPort->requestRepaint(-1);
    }
    // A widget that handles the click ends the processing: no action runs, no edit starts and the
    // controller is not notified.
    if (p.onWidget && p.widget->onMouseClicked(ButtonLeft))
        return;
    // Ctrl is read at the release, not at the press. If it was let go in between, the prepared
    // action falls through to runActionExactly below.
    if (p.ctrl && m_releaseAction.pending) {
        runActionWithControl(m_releaseAction);
        if (!m_hasColumns && p.onLabel && p.row) {
            setFocusEntry(p.row, true);
            setAnchor(p.row, -1);
        } else if (m_hasColumns && p.onRowCell) {
            setFocusPair(p.row, p.column, true);
            setAnchor(p.row, p.column);
        }
        m_viewPort->requestRepaint(-1);
    }
    bool startEdit = m_pressOnFocusedCell && p.noModifier && p.onRowCell && !p.onWidget && p.row == m_focus;
    if (m_releaseAction.pending) {
        runActionExactly(m_releaseAction);
        startEdit = startEdit || (p.onRowCell && !p.onWidget);
        m_viewPort->requestRepaint(-1);
    }
    m_pressOnFocusedCell = false;
    if (startEdit) {
        m_clickEditPending = true;
        m_clickEditPoint = client;
        // Editing is delayed by half a second so that a double click or a mouse move can still
        // cancel it through stopClickEditTimer.
        SetTimer(ClickEditTimerId, 500, nullptr);
    }
    m_releaseAction.reset();
    if (m_controller) {
        Object object = p.row && !headerPressed ? p.row->getObject() : Object();
        // A value of -1 stands for no column. The cast in the call below turns it into 4294967295,
        // as unsigned long has 32 bits on Windows.
        int column = headerPressed ? getColumnId(headerColumn) : (p.column >= 0 && p.row ? getColumnId(p.column) : -1);
        m_controller->onMouseClicked(ButtonLeft, object, static_cast<unsigned long>(column));
    }
}

void TreeCtrlImp::onLeftDoubleClick(POINT client)
{
    // The first click of the pair may have started the edit timer, which would otherwise open the
    // label editor after the double click.
    stopClickEditTimer();
    clearSelection(true);
    PointInfo p = classify(client);
    if (p.onWidget && p.widget->onMouseDoubleClicked(ButtonLeft))
        return;
    if (p.onHeaderBorder || p.inHeader || p.headerOverStrip) {
        onViewDoubleClick(client, p);
        return;
    }
    if (p.onRowCell && !p.onPlusBox && !p.onCheckBox) {
        selectAloneWithFocus(p);
        onViewDoubleClick(client, p);
        return;
    }
    // A double click on a plus box or check box ends here without a notification to the
    // controller.
    if (p.onRow && (p.onPlusBox || p.onCheckBox))
        return;
    if (m_controller)
        m_controller->onMouseDoubleClicked(ButtonLeft, Object(),
                                           static_cast<unsigned long>(p.column >= 0 ? getColumnId(p.column) : -1));
}

// ---- right button

void TreeCtrlImp::onRightButtonDown(POINT client)
{
    if (isEditingLabel())
        return;
    PointInfo p = classify(client);
    if (!p.inRowsArea && !p.inHeader && !p.inLeftSpace && !p.headerOverStrip)
        return;
    m_suppressContextMenu = false;
    if (p.inHeader) {
        // The column stays marked only while the button is down; onRightButtonUp removes the mark
        // with clearColumnSelection.
        m_viewPort->columns().setColumnSelected(true, p.headerColumn);
        if (!m_headerContextMenu)
            m_suppressContextMenu = true;
    }
    if (p.onRowCell)
        recordPress(false, client);
    if (p.onEmptyArea) {
        changed(m_model.clearAll());
        armRubberBand(false, client);
        // The empty area belongs to the band, so any waiting right press is cancelled. The band
        // takes its own capture on the first move.
        m_rightPress.pending = false;
        releaseCapture(RightPress);
    } else if (p.noModifier) {
        // A plain press on a widget moves the focus and keeps the selection. Elsewhere outside the
        // header the selection is cleared and, on a cell, replaced by that cell or row.
        if (p.onWidget)
            setFocusPair(p.row, m_hasColumns ? p.column : 0, true);
        else if (!p.inHeader) {
            changed(m_model.clearAll());
            if (p.onRowCell)
                selectAloneWithFocus(p);
        }
    } else if (p.shift) {
        // With Shift the selection work is prepared for the release, where onRightButtonUp runs it
        // only if Shift is still held. Ctrl alone prepares nothing.
        if (p.headerOverStrip)
            prepareAction(m_releaseAction, nullptr, -1, AllAction, false, false);
        else if (p.inHeader)
            prepareAction(m_releaseAction, nullptr, p.headerColumn, ColumnAction, false, false);
        else if (p.onRowCell)
            prepareAction(m_releaseAction, p.row, p.column, m_hasColumns ? CellAction : RowAction, false, false);
    }
    m_viewPort->requestRepaint(-1);
    SetFocus();
}

void TreeCtrlImp::onRightButtonUp(POINT client)
{
    bool bandSelected = resetRubberBand();
    m_rightPress.pending = false;
    releaseCapture(RightPress);
    releaseCapture(RightRubberBand);
    PointInfo p = classify(client);
    if (p.onWidget && p.widget->onMouseClicked(ButtonRight))
        return;
    if (p.inHeader && m_sortEnabled && m_hasColumns && m_sortOnHeaderClick)
        headerClickSort(p.headerColumn);
    bool pressed = m_viewPort->columns().clearColumnSelection();
    if (p.shift && m_releaseAction.pending)
        runActionExactly(m_releaseAction);
    if (pressed || bandSelected || p.shift)
        m_viewPort->requestRepaint(-1);
    if (m_controller) {
        Object object = p.row ? p.row->getObject() : Object();
        int column = p.inHeader ? getColumnId(p.headerColumn) : (p.column >= 0 && p.row ? getColumnId(p.column) : -1);
        m_controller->onMouseClicked(ButtonRight, object, static_cast<unsigned long>(column));
    }
}

void TreeCtrlImp::onRightDoubleClick(POINT client)
{
    PointInfo p = classify(client);
    if (!p.inRowsArea && !p.inHeader && !p.inLeftSpace && !p.headerOverStrip)
        return;
    if (p.onWidget && p.widget->onMouseDoubleClicked(ButtonRight))
        return;
    if (p.inHeader) {
        if (!m_headerContextMenu)
            m_suppressContextMenu = true;
        return;
    }
    if (p.onRowCell) {
        if (m_controller)
            m_controller->onMouseDoubleClicked(ButtonRight, p.row->getObject(),
                                               static_cast<unsigned long>(getColumnId(p.column)));
        return;
    }
    if (m_controller)
        m_controller->onMouseDoubleClicked(ButtonRight, Object(),
                                           static_cast<unsigned long>(p.column >= 0 ? getColumnId(p.column) : -1));
}

// ---- moves

void TreeCtrlImp::onMouseMoveMessage(UINT keys, POINT client)
{
    // The comparison is exact, so a move of one pixel already cancels the waiting label edit.
    if (m_clickEditPending && (client.x != m_clickEditPoint.x || client.y != m_clickEditPoint.y))
        stopClickEditTimer();
    if (m_headerClickPending) {
        headerPressMove(client, (keys & MK_LBUTTON) != 0);
        return;
    }
    if (m_viewPort->forwardMouseMove(keys, client))
        return;
    POINT content = toContent(client);
    for (bool left : {true, false}) {
        PressState& press = left ? m_leftPress : m_rightPress;
        bool buttonDown = (keys & (left ? MK_LBUTTON : MK_RBUTTON)) != 0;
        // The threshold is measured in content coordinates, so scrolling under a still mouse also
        // counts as movement. The button must still be down according to the message.
        if (press.pending && buttonDown &&
            !Geometry::insideDragThreshold(press.point.x, press.point.y, content.x, content.y)) {
            // The press state, capture and release action are cleared before the controller is
            // called, so the drag does not begin with leftovers of the click.
            press.pending = false;
            releaseCapture(left ? LeftPress : RightPress);
            m_releaseAction.reset();
            if (m_controller)
                m_controller->beginDrag(left ? ButtonLeft : ButtonRight);
            return;
        }
    }
    if (!m_leftPress.pending && !m_rightPress.pending && m_hasFocus)
        m_viewPort->evaluateHover();
    if (m_band.armed)
        moveRubberBand(client);
}

void TreeCtrlImp::moveRubberBand(POINT client)
{
    // Requested on each move while armed; if the capture is refused, the band is given up until
    // the next press arms it.
    if (!acquireCapture(m_band.left ? LeftRubberBand : RightRubberBand)) {
        m_band.armed = false;
        return;
    }
    POINT point = toContent(client);
    point.x = std::max<int>(point.x, 0);
    // Back at the origin the band is hidden and marked as not started, so the next move is treated
    // as a first rectangle again.
    if (point.x == m_band.origin.x && point.y == m_band.origin.y) {
        m_viewPort->setRubberBand(nullptr);
        m_band.started = false;
        return;
    }
    // Orders the corners whichever way the mouse went: origin (80, 50) and point (30, 90) give
    // left 30, top 50, right 80, bottom 90. The y values are limited to 0 here, since the stored
    // origin is not.
    RECT rect{std::min(point.x, m_band.origin.x), std::max<long>(std::min(point.y, m_band.origin.y), 0),
              std::max(point.x, m_band.origin.x), std::max<long>(std::max(point.y, m_band.origin.y), 0)};
    // The right edge is inclusive, so content 300 pixels wide limits it to 299.
    int content = m_hasColumns ? m_viewPort->columns().columnsWidth() - 1 : m_viewPort->cellsWidth() - 1;
    rect.right = std::min<long>(rect.right, std::max(content, 0));
    if (!m_band.started) {
        m_band.started = true;
        m_band.rect = RECT{rect.left, rect.top, rect.left, rect.top};
        m_band.rect = RECT{-1, -1, -1, -1};
        applyBand(rect, nullptr);
    } else
        applyBand(rect, &m_band.rect);
    m_band.rect = rect;
    m_band.selected = true;
    m_viewPort->setRubberBand(&rect);
    selectionChanged();
    // autoScrollBand calls back into this method; the flag stops that inner call from scrolling
    // again.
    if (!m_bandScrolling)
        autoScrollBand(client);
}

void TreeCtrlImp::autoScrollBand(POINT client)
{
    TreeCtrlViewPort& view = *m_viewPort;
    const RECT& rows = view.rowsRect();
    int lineHeight = view.lineHeight();
    // Counts the line steps, negative for up. With line height 20 and rows starting at y 30, a
    // cursor at y 5 gives -(25 / 20 + 1) = -2; a cursor exactly on the bottom edge gives 1.
    int lines = client.y < rows.top      ? -((rows.top - client.y) / lineHeight + 1)
                : client.y >= rows.bottom ? (client.y - rows.bottom) / lineHeight + 1
                                          : 0;
    int left = rows.left + view.leftSpaceWidth();
    int pixels = client.x < left ? client.x - left : client.x >= rows.right ? client.x - rows.right + 1 : 0;
    if (!lines && !pixels)
        return;
    // One step at a time toward the point, until it is reached or the mouse moves on.
    MSG waiting;
    // PM_NOREMOVE only looks at the queue, so a waiting mouse message ends the loop and is still
    // delivered afterwards. Each pass brings both counters one step closer to 0.
    while ((lines || pixels) && !::PeekMessageA(&waiting, m_hWnd, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE)) {
        int line = view.firstVisibleLine(), x = view.scrollX();
        if (lines) {
            view.scrollVertical(lines < 0 ? SB_LINEUP : SB_LINEDOWN, 0, true);
            lines += lines < 0 ? 1 : -1;
        }
        if (pixels) {
            view.scrollHorizontal(pixels < 0 ? SB_LINELEFT : SB_LINERIGHT, 0, true);
            pixels += pixels < 0 ? 1 : -1;
        }
        // Neither offset changed, so the view is at its limit and further steps would achieve
        // nothing.
        if (line == view.firstVisibleLine() && x == view.scrollX())
            break;
    }
    // The band follows the cursor into the rows that came into view.
    m_bandScrolling = true;
    moveRubberBand(client);
    m_bandScrolling = false;
}

void TreeCtrlImp::applyBand(const RECT& rect, const RECT* previous)
{
    // Later rectangles are passed on with their predecessor, so the selection is corrected from
    // the old band to the new one.
    if (previous) {
        m_rectSelection.correct(rect, *previous);
        return;
    }
    // The first rectangle: everything it meets is selected.
    for (const BandRow& row : rowsMeeting(rect.top, rect.bottom)) {
        if (!m_hasColumns) {
            // Both intervals include their ends: a row extending from 0 to 120 meets a band from
            // 120 to 200.
            if (row.right >= rect.left && row.left <= rect.right)
                setRowSelected(row.entry, true);
            continue;
        }
        std::vector<std::pair<int, int>> spans = columnSpans();
        if (row.wholeRow) {
            // A whole-row entry is selected through cell 0 if the band begins no further right
            // than the end of the last column.
            if (!spans.empty() && spans.back().second >= rect.left)
                setCellSelected(row.entry, 0, true);
            continue;
        }
        for (int i = 0; i < static_cast<int>(spans.size()); ++i)
            if (spans[static_cast<size_t>(i)].second >= rect.left && spans[static_cast<size_t>(i)].first <= rect.right)
                setCellSelected(row.entry, i, true);
    }
}

// RectSelectionHost
std::vector<BandRow> TreeCtrlImp::rowsMeeting(int top, int bottom)
{
    std::vector<BandRow> rows;
    TreeCtrlViewPort& view = *m_viewPort;
    int lineHeight = view.lineHeight();
    Entry* start = view.entryAtLine(std::max(top, 0) / lineHeight);
    // A top below the last line starts the walk at the last row. With 10 lines of height 20 and
    // top 250, that row ends at 199 and is filtered out below, leaving an empty list.
    if (!start && top >= 0)
        start = view.totalLines() > 0 && top / lineHeight >= view.totalLines() ? m_model.lastVisible() : nullptr;
    for (Entry* walk = start; walk; walk = m_model.nextVisible(walk)) {
        BandRow row;
        row.entry = walk;
        row.top = view.entryFirstLine(walk) * lineHeight;
        row.bottom = row.top + view.entryLineCount(walk) * lineHeight - 1;
        // Rows are visited from top to bottom, so the first one starting below the band ends the
        // walk.
        if (row.top > bottom)
            break;
        view.ensureAppearance(walk);
        row.wholeRow = walk->isWholeRow();
        if (m_hasColumns) {
            row.left = 0;
            row.right = view.columns().columnsWidth() - 1;
        } else {
            auto extent = view.selectableExtent(walk);
            row.left = extent.first;
            row.right = extent.second;
        }
        if (row.bottom >= top)
            rows.push_back(row);
    }
    return rows;
}

std::vector<std::pair<int, int>> TreeCtrlImp::columnSpans()
{
    std::vector<std::pair<int, int>> spans;
    for (int i = 0; i < m_viewPort->columnCount(); ++i)
        spans.push_back(m_viewPort->columns().columnSpan(i));
    return spans;
}

void TreeCtrlImp::setRowSelected(Entry* row, bool selected)
{
    if (selected)
        m_model.selectEntry(row);
    else
        m_model.deselectEntry(row, false);
}

void TreeCtrlImp::setCellSelected(Entry* row, int column, bool selected)
{
    if (selected)
        m_model.selectCell(row, static_cast<unsigned long>(column));
    else
        m_model.deselectCell(row, static_cast<unsigned long>(column));
}

// ---- wheel and scroll bars

void TreeCtrlImp::onMouseWheel(UINT keys, short delta, int x, int y)
{
    // A delta of 120 with 40 per line gives 3 steps; the division drops any remainder.
    // m_wheelDeltaPerLine must not be 0.
    int steps = std::abs(static_cast<int>(delta)) / m_wheelDeltaPerLine;
    for (int i = 0; i < steps; ++i)
        onWheelStep(keys, delta, x, y);
}

// Scrolls one line and returns whether the view really moved. Without a vertical scroll bar the
// wheel moves the view sideways, a negative delta going right.
bool TreeCtrlImp::onWheelStep(UINT, short delta, int, int)
{
    if (!m_viewPort->isVScrollVisible()) {
        int before = m_viewPort->scrollX();
        m_viewPort->scrollHorizontal(delta <= 0 ? SB_LINERIGHT : SB_LINELEFT, 0, true);
        return m_viewPort->scrollX() != before;
    }
    int before = m_viewPort->firstVisibleLine();
    m_viewPort->scrollVertical(delta <= 0 ? SB_LINEDOWN : SB_LINEUP, 0, true);
    return m_viewPort->firstVisibleLine() != before;
}

bool TreeCtrlImp::cursorInClient() const
{
    POINT cursor{};
    // If the position cannot be read, the cursor counts as outside, and onScrollMessage then
    // scrolls the view directly.
    if (!::GetCursorPos(&cursor))
        return false;
    ::ScreenToClient(m_hWnd, &cursor);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    return ::PtInRect(&client, cursor) != FALSE;
}

void TreeCtrlImp::onScrollMessage(bool vertical, int code, int position)
{
    hideToolTip();
    bool thumb = code == SB_THUMBTRACK || code == SB_THUMBPOSITION;
    // Scroll messages carry only 16 bits of thumb position, so the full 32-bit value is fetched
    // with SIF_TRACKPOS; the passed position remains if that fails.
    if (thumb) {
        SCROLLINFO info{sizeof(info), SIF_TRACKPOS};
        if (::GetScrollInfo(m_hWnd, vertical ? SB_VERT : SB_HORZ, &info))
            position = info.nTrackPos;
    }
    bool scrollsView = !cursorInClient() || thumb || code == SB_ENDSCROLL;
    if (!scrollsView) {
        bool lineOrPage = code == SB_LINEUP || code == SB_LINEDOWN || code == SB_PAGEUP || code == SB_PAGEDOWN;
        if (vertical && !lineOrPage)
            return;
        UINT keys = (keyDown(VK_CONTROL) ? MK_CONTROL : 0) | (keyDown(VK_SHIFT) ? MK_SHIFT : 0);
        bool down = code == SB_LINEDOWN || code == SB_PAGEDOWN;
        // The delta is exactly one line's worth, so onMouseWheel performs a single step, for page
        // codes as well as line codes.
        onMouseWheel(keys, static_cast<short>(down ? -m_wheelDeltaPerLine : m_wheelDeltaPerLine), 0, 0);
        return;
    }
    if (vertical)
        m_viewPort->scrollVertical(code, position, true);
    else
        m_viewPort->scrollHorizontal(code, position, true);
}

} // namespace Zfw::Ctrl
