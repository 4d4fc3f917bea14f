// The diagram window's left button and pointer: what lies under the pointer and the cursor it
// asks for, the click rules of the selection, handle drags, moves with their dead zone, the
// rubber band, and automatic scrolling.
#include "zfw/graph/GraphCtrlImp.h"

#include <algorithm>

namespace Zfw::Graph {

namespace {

template <class List>
bool contains(const List& list, const typename List::value_type& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The items under the pointer become `fresh`: those that left hear of it, then those that came.
template <class List>
void replaceUnderPointer(List& current, List& fresh)
{
    // Both differences are taken before the swap, because afterwards `fresh` holds the old items.
    // When {A, B} becomes {B, C}, A gets onMouseLeave, C gets onMouseEnter and B hears nothing.
    List left, entered;
    for (const auto& item : current)
        if (!contains(fresh, item))
            left.push_back(item);
    for (const auto& item : fresh)
        if (!contains(current, item))
            entered.push_back(item);
    current.swap(fresh);
    for (const auto& item : left)
        item->onMouseLeave();
    for (const auto& item : entered)
        item->onMouseEnter();
}

// The element after `at` in the list, wrapping to its first.
template <class List>
typename List::value_type nextWrapping(const List& list, typename List::const_iterator at)
{
    // `at` must point at an element, since std::next must not be called on end(); callers test
    // their find result first. A list of one gives the same element back.
    auto next = std::next(at);
    return next == list.end() ? list.front() : *next;
}

} // namespace

// ---- the capture

bool GraphCtrlImp::anyCaptureReason() const
{
    return std::any_of(std::begin(m_drag.capture), std::end(m_drag.capture), [](bool reason) { return reason; });
}

// The window's single mouse capture is shared by several reasons, each with its own flag.
// SetCapture runs only for the first reason, and later ones just set their flag. The result is
// false when another window holds the capture.
bool GraphCtrlImp::acquireCapture(CaptureReason reason)
{
    // GetCapture reports only windows of the calling thread, so a capture held in another process
    // does not show here.
    HWND holder = ::GetCapture();
    if (holder && holder != m_hWnd) {
        m_drag.capture[reason] = false;
        return false;
    }
    bool first = !anyCaptureReason();
    m_drag.capture[reason] = true;
    if (first)
        SetCapture();
    return true;
}

// Gives up one reason and calls ReleaseCapture only if it was the last one set. With the move and
// left band reasons both set, releasing the move leaves the capture in place until the band's
// reason goes too. Releasing a reason that is not set changes nothing.
void GraphCtrlImp::releaseCapture(CaptureReason reason)
{
    if (!anyCaptureReason())
        return;
    // This must be worked out before the flag is cleared, because it asks whether this reason is
    // the sole one still set.
    bool only = m_drag.capture[reason] &&
                std::count(std::begin(m_drag.capture), std::end(m_drag.capture), true) == 1;
    m_drag.capture[reason] = false;
    if (only)
        ::ReleaseCapture();
}

// ---- what lies under the pointer

void GraphCtrlImp::updatePointer(UINT flags, CPoint point)
{
    PointerState& p = m_pointer;
    // The key state is refreshed before the early return below, so pressing Ctrl or Shift without
    // moving the pointer still takes effect.
    p.keyFlags = flags;
    p.control = (flags & MK_CONTROL) != 0;
    p.shift = (flags & MK_SHIFT) != 0;
    p.neither = !p.control && !p.shift;
    // The same point means no new hit test: lists, hit maps and flags stay as they were. Code that
    // changes the selection under a resting pointer has to go through recomputeAfterClick to get
    // past this.
    if (point == p.lastClient)
        return;
    long ruler = m_viewPort->getRulerSize();
    p.inClient = m_viewPort->getClientRect().PtInRect(point) != FALSE;
    CRect drawing = m_viewPort->getWorkRect();
    // The work rectangle is shifted by the ruler size on both axes so that it can be compared with
    // a client point.
    drawing.OffsetRect(ruler, ruler);
    p.inDrawingArea = drawing.PtInRect(point) != FALSE;
    if (p.inDrawingArea) {
        p.work = m_viewPort->clientToWork(point.x, point.y);
        p.document = m_viewPort->clientToDoc(point.x, point.y);
        Entry::List entries;
        Entry::HitMap entryHits;
        bool selectedEntry = false;
        m_viewPort->hitTestEntries(p.document.x, p.document.y, entries, entryHits, selectedEntry);
        // The enter and leave handlers run inside this call, when the list is already the new one
        // but the hit map and the flags below still describe the previous point.
        replaceUnderPointer(p.entries, entries);
        p.entryHits.swap(entryHits);
        Connection::HitList connections;
        Connection::HitMap connectionHits;
        bool selectedConnection = false;
        m_viewPort->hitTestConnections(p.document.x, p.document.y, connections, connectionHits, selectedConnection);
        replaceUnderPointer(p.connections, connections);
        p.connectionHits.swap(connectionHits);
        p.entriesUnder = !p.entries.empty();
        p.connectionsUnder = !p.connections.empty();
        p.somethingUnder = p.entriesUnder || p.connectionsUnder;
        p.nothingUnder = !p.somethingUnder;
        p.selectedUnder = selectedEntry || selectedConnection;
    } else {
        // A drag goes on beyond the drawing area (towards auto-scrolling): it keeps the pointer's
        // points and the cursor state it runs on.
        bool dragging = m_drag.moveArmed || m_drag.handleDragActive || m_viewPort->isMouseTracking();
        p.document = dragging ? m_viewPort->clientToDoc(point.x, point.y) : CPoint(-1, -1);
        p.work = dragging ? m_viewPort->clientToWork(point.x, point.y) : CPoint(-1, -1);
        // Outside the drawing area nothingUnder is false as well as somethingUnder, so code that
        // acts on empty ground, such as clearing the selection on release, does not act here.
        p.entriesUnder = p.connectionsUnder = p.nothingUnder = p.somethingUnder = p.selectedUnder = false;
        p.entries.clear();
        p.entryHits.clear();
        p.connections.clear();
        p.connectionHits.clear();
        if (!dragging) {
            p.cursor.state = CursorNone;
            p.cursor.entry.reset();
            p.cursor.connection.reset();
        }
    }
    p.lastClient = point;
}

// Stores the state and shows its cursor. For an entry handle, cursor.handle must be set
// beforehand, because it picks the shape.
void GraphCtrlImp::setCursorState(int state)
{
    HoverCursor& cursor = m_pointer.cursor;
    cursor.state = state;
    // Handles by h mod 4: NW-SE, N-S, NE-SW, W-E; then move, and the connection cursors.
    static const int handleCursor[4] = {2, 1, 3, 0};
    // A state without a case below, such as CursorNone, keeps -1 and leaves the cursor on screen
    // alone.
    int index = -1;
    switch (state) {
    // Opposite handles share a shape: handles 1 and 5 both give remainder 1 and so index 1, the
    // N-S cursor.
    case CursorEntryHandle: index = handleCursor[cursor.handle % 4]; break;
    case CursorEntryMove: index = 4; break;
    case CursorConnectionEnd: index = 6; break;
    case CursorConnectionLine: index = 7; break;
    case CursorConnectionPoint: index = 8; break;
    case CursorConnectionMove: index = 5; break;
    default: break;
    }
    if (index >= 0 && cursor.cursors[index])
        ::SetCursor(cursor.cursors[index]);
}

// Picks the cursor from the hits that updatePointer stored. Only selected items count, entries
// come before connections, and the first selected one in list order decides. The state left here
// is what OnLButtonDown and the drag steps act on, so it is more than a matter of looks.
bool GraphCtrlImp::chooseCursor()
{
    HoverCursor& cursor = m_pointer.cursor;
    cursor.entry.reset();
    cursor.connection.reset();
    for (const Entry::Ptr& entry : m_pointer.entries) {
        if (!entry->isSelected())
            continue;
        const EntryHit& hit = m_pointer.entryHits[entry];
        cursor.entry = entry;
        cursor.handle = hit.onHandle ? hit.handle : 0;
        setCursorState(hit.onHandle ? CursorEntryHandle : CursorEntryMove);
        return true;
    }
    for (const Connection::Ptr& connection : m_pointer.connections) {
        if (!connection->isSelected())
            continue;
        const ConnectionHit& hit = m_pointer.connectionHits[connection];
        long i = static_cast<long>(hit.index), count = static_cast<long>(connection->getPointCount());
        int state = CursorNone;
        if (hit.onPointHandle) {
            // An end point can be dragged only if the segment next to it is not bound by its end.
            // With 4 points the segments are 0 to 2, so point 0 asks about segment 0 and point 3
            // about segment 2. Points in between qualify unless they are corner points.
            if (i == 0 && !connection->isSegmentBoundByEnd(0))
                state = CursorConnectionEnd;
            else if (count == i + 1 && !connection->isSegmentBoundByEnd(static_cast<unsigned long>(count - 2)))
                state = CursorConnectionEnd;
            else if (i != 0 && i != count - 1 && !connection->isCornerPoint(static_cast<unsigned long>(i)))
                state = CursorConnectionPoint;
        } else if (hit.onLineHandle && !connection->isSegmentBoundByEnd(static_cast<unsigned long>(i))) {
            // Line handle i belongs to the segment between points i and i + 1, and both are kept
            // for the drag.
            state = CursorConnectionLine;
            cursor.first = static_cast<unsigned long>(i);
            cursor.second = static_cast<unsigned long>(i + 1);
        } else if (!connection->isBound()) {
            // Off the usable handles, a connection can be moved as a whole only while it is not
            // bound.
            state = CursorConnectionMove;
        }
        // The first selected connection decides alone: if it offers nothing to drag, the ones
        // behind it are not tried.
        if (state == CursorNone)
            break;
        cursor.connection = connection;
        if (state != CursorConnectionLine)
            cursor.first = static_cast<unsigned long>(i);
        setCursorState(state);
        return true;
    }
    cursor.state = CursorNone;
    return false;
}

BOOL GraphCtrlImp::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    // Flags of 0 clear the stored key state until the next mouse message brings its own.
    updatePointer(0, point);
    if (m_controller && m_controller->onSetCursor(this, 1, 0x20)) {
        // Under this state a press starts no handle drag and entryMoveStep moves nothing, because
        // both look for particular cursor states.
        m_pointer.cursor.state = CursorByController;
        m_pointer.cursor.entry.reset();
        m_pointer.cursor.connection.reset();
        return TRUE;
    }
    if (chooseCursor())
        return TRUE;
    // Returning TRUE above keeps the cursor just set; the base class chooses only when neither the
    // controller nor the items did.
    return CWnd::OnSetCursor(window, hitTest, message);
}

// After a click changed the selection: the next update recomputes, and the cursor follows.
void GraphCtrlImp::recomputeAfterClick()
{
    // The stored point is shifted by one pixel so that it differs from the point passed on, which
    // defeats the early return in updatePointer. From (10, 20) it becomes (11, 20), and the update
    // then runs for (10, 20) again.
    ++m_pointer.lastClient.x;
    ++m_pointer.document.x;
    ++m_pointer.work.x;
    CPoint point(m_pointer.lastClient.x - 1, m_pointer.lastClient.y);
    updatePointer(m_pointer.keyFlags, point);
    if (m_controller && m_controller->onSetCursor(this, 1, 0x201)) {
        m_pointer.cursor.state = CursorByController;
        m_pointer.cursor.entry.reset();
        m_pointer.cursor.connection.reset();
        return;
    }
    chooseCursor();
}

// ---- an item holding all mouse input

bool GraphCtrlImp::routeToCaptureHolder(UINT message, UINT flags, CPoint point)
{
    // True means the message is used up and the caller must skip its normal handling. This runs
    // before updatePointer, so the document point is worked out here and not taken from m_pointer.
    if (!m_capture.enabled)
        return false;
    CPoint document = clientToDoc(point.x, point.y);
    GraphItem* holder = m_capture.holderIsEntry ? static_cast<GraphItem*>(m_capture.entry.get())
                                                : static_cast<GraphItem*>(m_capture.connection.get());
    // With capture enabled but no holder the message is still swallowed, so normal handling stays
    // off until the capture is switched off.
    if (!holder)
        return true;
    switch (message) {
    case WM_LBUTTONDOWN: holder->onMouseButtonDown(flags, document, ButtonLeft); break;
    case WM_LBUTTONUP: holder->onMouseButtonUp(flags, document, ButtonLeft); break;
    case WM_LBUTTONDBLCLK: holder->onMouseDoubleClicked(flags, document, ButtonLeft); break;
    default: holder->onMouseMove(flags, document); break;
    }
    return true;
}

// ---- the press

void GraphCtrlImp::startHandleDrag(bool& handled)
{
    // The origin and flags are set for both kinds of handle, since handleDragStep measures from
    // them.
    m_drag.handleOrigin = m_pointer.document;
    m_drag.handleDragActive = m_drag.handleDragFirstStep = true;
    HoverCursor& cursor = m_pointer.cursor;
    if (cursor.state == CursorEntryHandle) {
        acquireCapture(CaptureHandleDrag);
        // handleDragStep resizes m_grabbed, so the entry whose handle was pressed has to become
        // the grabbed one.
        setGrabbed(cursor.entry);
        handled = true;
    } else if (cursor.connection) {
        cursor.connection->onMouseButtonDown(m_pointer.keyFlags, m_pointer.document, ButtonLeft);
        // Capture was off when the press got this far, so it is on now only if the connection
        // switched it on in its handler. Later messages then reach it through
        // routeToCaptureHolder.
        handled = m_capture.enabled;
    }
}

// Only prepares a move; nothing shifts until entryMoveStep or connectionMoveStep sees the pointer
// travel. OnLButtonDown may call this more than once for one press, which just records the same
// origin again.
void GraphCtrlImp::armMove()
{
    if (!m_pointer.somethingUnder)
        return;
    m_drag.moveOrigin = m_pointer.document;
    m_drag.moveArmed = m_drag.moveFirstStep = true;
    acquireCapture(CaptureMove);
}

// The click rules on the entries L: a plain click walks through a stack of selectable
// entries, Shift adds the next one, Ctrl takes the grabbed one out of the selection.
bool GraphCtrlImp::pressSelection(const Entry::List& list, bool& handled, bool onRelease)
{
    // The result tells OnLButtonDown whether to recompute the pointer and cursor, while `handled`
    // tells it whether the press is used up. On release the guards and the arming below are
    // skipped and only the selection rules run.
    bool changed = false;
    if (!onRelease) {
        int state = m_pointer.cursor.state;
        if (state == CursorEntryHandle || state == CursorConnectionEnd || state == CursorConnectionLine || handled ||
            (m_pointer.control && m_pointer.shift))
            return false;
        if (!list.empty())
            m_focus.setEntry(list.front());
        if (m_pointer.selectedUnder) {
            // A press on something already selected may turn out to be a drag. Arming lets
            // OnLButtonUp apply the rules again, and OnMouseMove resets it once a step handles the
            // movement.
            m_upSelection.arm();
            changed = true;
        }
    }
    Entry::List selectable;
    for (const Entry::Ptr& entry : list)
        if (entry->maySelect())
            selectable.push_back(entry);
    if (selectable.empty())
        return changed;
    auto grabbedAt = std::find(selectable.begin(), selectable.end(), m_grabbed);
    bool grabbedSelected = grabbedAt != selectable.end() && m_grabbed->isSelected();
    if (m_pointer.neither || (m_pointer.shift && !m_pointer.control)) {
        // With A, B, C stacked and B both grabbed and selected, a click goes to C, and the next
        // one wraps to A. If the grabbed entry is not in the stack or not selected, the walk
        // starts at the front.
        Entry::Ptr target = grabbedSelected ? nextWrapping(selectable, grabbedAt) : selectable.front();
        selectEntry(target, m_pointer.shift, false);
        setGrabbed(target);
        handled = true;
        return true;
    }
    // Only Ctrl alone goes further; Ctrl with Shift, which can get here on release, changes
    // nothing.
    if (!m_pointer.control || m_pointer.shift)
        return changed;
    Entry::List selected;
    for (const Entry::Ptr& entry : selectable)
        if (entry->isSelected())
            selected.push_back(entry);
    auto heldAt = std::find(selected.begin(), selected.end(), m_grabbed);
    handled = true;
    // Ctrl on a stack with nothing selected adds its front entry to the selection.
    if (selected.empty()) {
        selectEntry(selectable.front(), true, false);
        setGrabbed(selectable.front());
        return true;
    }
    // Entries are selected here but the grabbed one is not among them, so this click only grabs
    // the first. It takes a further Ctrl click to unselect it.
    if (heldAt == selected.end()) {
        setGrabbed(selected.front());
        return true;
    }
    if (selected.size() == 1) {
        unselectEntry(*heldAt, false);
        // Nothing selected is left in this stack, so the grab passes to the closest selected entry
        // elsewhere, looked up after the unselect so that the old one cannot be found again.
        setGrabbed(m_viewPort->findClosestSelected(m_pointer.document.x, m_pointer.document.y));
        return changed;
    }
    // A copy is needed because setGrabbed replaces m_grabbed. With A, B, C selected and B grabbed,
    // C becomes the grabbed entry and B leaves the selection.
    Entry::Ptr previous = m_grabbed;
    setGrabbed(nextWrapping(selected, heldAt));
    unselectEntry(previous, false);
    return true;
}

void GraphCtrlImp::OnLButtonDown(UINT flags, CPoint point)
{
    SetFocus();
    if (m_controller)
        m_controller->onMouseBDown(ButtonLeft, flags, point);
    // The controller has already heard of the press, but an item holding the mouse input keeps it
    // from the selection and drag code below.
    if (routeToCaptureHolder(WM_LBUTTONDOWN, flags, point)) {
        Default();
        return;
    }
    stopAutoScroll();
    updatePointer(flags, point);
    if (m_pointer.inDrawingArea) {
        bool handled = false;
        // updatePointer does not choose a cursor, so inside the drawing area this is still the
        // state from the last hover or click.
        int state = m_pointer.cursor.state;
        if (state == CursorEntryHandle || state == CursorConnectionEnd || state == CursorConnectionLine)
            startHandleDrag(handled);
        else if (state == CursorEntryMove || state == CursorConnectionMove)
            armMove();
        if (!handled && m_pointer.somethingUnder) {
            // The point and the lists are copied because recomputeAfterClick rewrites m_pointer,
            // and the connection part below still needs the point of the press.
            CPoint document = m_pointer.document;
            if (m_pointer.entriesUnder) {
                Entry::List under = m_pointer.entries;
                bool captured = m_capture.enabled;
                for (const Entry::Ptr& entry : under)
                    entry->onMouseButtonDown(flags, document, ButtonLeft);
                // An entry that switched the capture on or off in its handler has taken the press
                // over, so no move is armed and the selection stays as it is.
                if (m_capture.enabled != captured) {
                    Default();
                    return;
                }
                armMove();
                if (pressSelection(under, handled, false))
                    recomputeAfterClick();
            }
            if (m_pointer.connectionsUnder) {
                Connection::HitList under = m_pointer.connections;
                for (const Connection::Ptr& connection : under)
                    connection->onMouseButtonDown(flags, document, ButtonLeft);
                armMove();
                // Connections under the pointer hear the press in either case, but one is selected
                // only if no entry used it.
                if (!handled && !under.empty())
                    m_model.selectConnection(under.front());
                recomputeAfterClick();
            }
        }
        // A press on empty ground drops the selection and starts tracking for the band. The band
        // stays hidden until rubberBandStep sees the pointer leave the origin.
        if (!handled && m_pointer.nothingUnder) {
            clearSelection(false);
            setGrabbed({});
            m_drag.bandOriginDocument = m_pointer.document;
            m_drag.bandOriginWork = m_pointer.work;
            m_viewPort->setRubberBandShown(false);
            m_viewPort->setMouseTracking(true);
        }
        postRepaint();
    }
    Default();
}

// ---- the pointer moving

void GraphCtrlImp::showSelectionBands()
{
    if (!m_viewPort->rulers().isShown())
        return;
    std::list<Entry::Ptr> selected;
    m_model.getSelectedEntries(selected);
    if (selected.empty())
        return;
    // The bounds start from the first entry's rectangle; starting from an empty one would stretch
    // them to the point (0, 0).
    CRect bounds = selected.front()->getRect();
    for (const Entry::Ptr& entry : selected) {
        CRect r = entry->getRect();
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    CPoint topLeft = m_viewPort->docToClient(bounds.left, bounds.top);
    CPoint bottomRight = m_viewPort->docToClient(bounds.right, bounds.bottom);
    m_viewPort->rulers().setBands(true, topLeft.x, bottomRight.x, topLeft.y, bottomRight.y);
}

// The grabbed entry leads the move and the other selected ones follow. Without a grabbed entry
// nothing moves, even if entries are selected.
void GraphCtrlImp::moveSelection(bool first, bool snap, long dx, long dy)
{
    if (!m_grabbed)
        return;
    m_grabbed->beginMove();
    m_grabbed->drag(first, snap, m_grid.baseStepX, m_grid.baseStepY, dx, dy);
    std::list<Entry::Ptr> selected;
    m_model.getSelectedEntries(selected);
    for (const Entry::Ptr& entry : selected) {
        // drag has already moved the grabbed entry; without this skip it would travel twice.
        if (entry == m_grabbed)
            continue;
        entry->beginMove();
        entry->moveBy(dx, dy);
    }
    showSelectionBands();
    postRepaint();
}

// A first step after the press that moved nothing (still in the dead zone) keeps the origin at
// the press point; every step that moved something takes the origin along, so no pointer
// travel counts twice.
void GraphCtrlImp::stepped(bool& firstStep, CPoint& origin, bool moved)
{
    // A press at x 100 followed by a move to 110 gives a travel of 10 and puts the origin at 110,
    // so going on to 115 adds only 5.
    bool keep = firstStep && !moved;
    firstStep = false;
    if (!keep)
        origin = m_pointer.document;
}

bool GraphCtrlImp::handleDragStep()
{
    if (!m_drag.handleDragActive || !(m_pointer.keyFlags & MK_LBUTTON))
        return false;
    if (m_pointer.cursor.state == CursorEntryHandle && m_grabbed) {
        // Snapping needs the setting and a visible grid, and holding Shift suspends it.
        bool snap = m_snapToGrid && m_grid.shown && !m_pointer.shift;
        int handle = static_cast<int>(m_pointer.cursor.handle);
        long dx = 0, dy = 0;
        m_grabbed->beginResize();
        m_grabbed->dragHandle(m_drag.handleDragFirstStep, snap, m_grid.baseStepX, m_grid.baseStepY, handle,
                              m_pointer.document.x, m_pointer.document.y, m_drag.handleOrigin.x, m_drag.handleOrigin.y,
                              dx, dy);
        std::list<Entry::Ptr> selected;
        m_model.getSelectedEntries(selected);
        // The other selected entries are resized through the same handle by dx and dy, which went
        // through dragHandle first, and not by the raw pointer travel.
        for (const Entry::Ptr& entry : selected) {
            if (entry == m_grabbed)
                continue;
            entry->beginResize();
            entry->resizeByHandle(handle, dx, dy);
        }
        showSelectionBands();
        postRepaint();
    }
    // The origin follows even when no entry was resized, and the true result keeps the move and
    // band steps from running.
    stepped(m_drag.handleDragFirstStep, m_drag.handleOrigin, true);
    return true;
}

bool GraphCtrlImp::entryMoveStep(CPoint client)
{
    CPoint travel = m_pointer.document - m_drag.moveOrigin;
    // A first step inside the dead zone falls through to connectionMoveStep, which keeps the
    // origin and clears moveFirstStep. From the next step on the dead zone no longer applies, and
    // the whole travel since the press counts.
    if (!m_drag.moveArmed || !(m_pointer.keyFlags & MK_LBUTTON) || m_pointer.cursor.state != CursorEntryMove ||
        (m_drag.moveFirstStep && ms_DEAD_ZONE.PtInRect(travel)))
        return false;
    bool snap = m_snapToGrid && m_grid.shown && !m_pointer.shift;
    long dx = travel.x, dy = travel.y;
    DragState& d = m_drag;
    if (m_viewPort->needsAutoScroll(client.x, client.y, d.scrollHorizontal, d.scrollToLeft, d.scrollVertical,
                                    d.scrollToTop)) {
        // SetTimer with an id already in use replaces that timer, so repeated moves at the edge do
        // not pile up timers.
        SetTimer(autoScrollTimerId(), ms_AUTO_SCROLL_PERIOD_50, nullptr);
        // An axis that scrolls is left to autoScrollStep, which moves the selection along with the
        // view. At the right edge a travel of (12, 5) becomes (0, 5) here.
        if (d.scrollHorizontal)
            dx = 0;
        if (d.scrollVertical)
            dy = 0;
    }
    // The move is skipped only when both axes scroll and no travel is left over.
    if (dx != 0 || dy != 0 || !(d.scrollHorizontal && d.scrollVertical))
        moveSelection(m_drag.moveFirstStep, snap, dx, dy);
    stepped(m_drag.moveFirstStep, m_drag.moveOrigin, true);
    return true;
}

bool GraphCtrlImp::connectionMoveStep()
{
    // True comes back for any armed press with the button held, even if nothing moved, so such a
    // press never goes on to rubberBandStep.
    if (!m_drag.moveArmed || !(m_pointer.keyFlags & MK_LBUTTON))
        return false;
    HoverCursor& cursor = m_pointer.cursor;
    bool moved = cursor.state == CursorConnectionMove && cursor.connection && m_pointer.document != m_drag.moveOrigin;
    if (moved)
        cursor.connection->shiftPlace(m_pointer.document, m_drag.moveOrigin);
    stepped(m_drag.moveFirstStep, m_drag.moveOrigin, moved);
    return true;
}

void GraphCtrlImp::setBandTo(CPoint work)
{
    CRect client = m_viewPort->getClientRect();
    CPoint origin = m_drag.bandOriginWork;
    // Sorting the two ends lets the band open in any direction, and clamping keeps it in the
    // client area. With origin 200, pointer 50 and width 180, x1 is 50 and x2 is 179.
    long x1 = std::max(std::min(origin.x, work.x), 0L), x2 = std::min(std::max(origin.x, work.x), client.Width() - 1L);
    long y1 = std::max(std::min(origin.y, work.y), 0L), y2 = std::min(std::max(origin.y, work.y), client.Height() - 1L);
    m_viewPort->setRubberBandX(x1, x2);
    m_viewPort->setRubberBandY(y1, y2);
}

void GraphCtrlImp::selectInsideBand()
{
    // The selection is built anew from the band, so entries selected before it are lost.
    clearSelection(false);
    if (m_model.isEmpty())
        return;
    Entry::List inside;
    m_rectSelection.inside(m_viewPort->getRubberBandDocRect(), inside);
    for (const Entry::Ptr& entry : inside)
        selectEntry(entry, true, true);
}

// The result says whether the message is handled, and `moved` is set only on the paths that want a
// repaint afterwards.
bool GraphCtrlImp::rubberBandStep(CPoint client, bool& moved)
{
    if (!m_viewPort->isMouseTracking())
        return false;
    if ((m_pointer.keyFlags & MK_RBUTTON) && !m_drag.capture[CaptureBandRight])
        acquireCapture(CaptureBandRight);
    if ((m_pointer.keyFlags & MK_LBUTTON) && !m_drag.capture[CaptureBandLeft])
        acquireCapture(CaptureBandLeft);
    CPoint work = m_viewPort->clientToWork(client.x, client.y);
    work.x = std::max(work.x, 0L);
    // Back on its origin the band is hidden, so the next step away counts as a first showing and
    // rebuilds the selection from nothing.
    if (work == m_drag.bandOriginWork) {
        m_viewPort->setRubberBandShown(false);
        moved = true;
        return true;
    }
    // The old rectangle has to be read before setBandTo overwrites it, as it decides which entries
    // are unselected below.
    CRect previous = m_viewPort->getRubberBandDocRect();
    setBandTo(work);
    bool wasShown = m_viewPort->isRubberBandShown();
    m_viewPort->setRubberBandShown(true);
    if (!wasShown) {
        selectInsideBand();
    } else {
        Entry::List before, now;
        m_rectSelection.touching(previous, before);
        // Unselecting what the old band touched before selecting what the new one touches lets
        // entries drop out when the band shrinks.
        for (const Entry::Ptr& entry : before)
            unselectEntry(entry, false);
        m_rectSelection.touching(m_viewPort->getRubberBandDocRect(), now);
        for (const Entry::Ptr& entry : now)
            selectEntry(entry, true, false);
    }
    // Moves and resizes need a grabbed entry, so the selected one closest to the pointer takes
    // that part. If none is selected, the previous grab stays.
    if (Entry::Ptr closest = m_viewPort->findClosestSelected(m_pointer.document.x, m_pointer.document.y)) {
        setGrabbed(closest);
        m_focus.setEntry(closest);
    }
    DragState& d = m_drag;
    if (m_viewPort->needsAutoScroll(client.x, client.y, d.scrollHorizontal, d.scrollToLeft, d.scrollVertical,
                                    d.scrollToTop)) {
        bandAutoScroll();
        return false;
    }
    moved = true;
    return true;
}

bool GraphCtrlImp::mouseQueued() const
{
    // The high word of GetQueueStatus tells what is in the queue now; the low word would tell what
    // was added since the last call.
    return (HIWORD(::GetQueueStatus(QS_MOUSE)) & (QS_MOUSEMOVE | QS_MOUSEBUTTON)) != 0;
}

// Scrolls line by line towards the pointer until mouse input waits or the range ends.
void GraphCtrlImp::bandAutoScroll()
{
    // Gives the distance left to scroll in view units: the position itself when going back,
    // otherwise what lies beyond the visible page. A document of 1000 with a page of 400 at
    // position 550 leaves 50.
    auto linesLeft = [&](bool horizontal, bool back) {
        long position = horizontal ? m_viewPort->getScrollPos().x : m_viewPort->getScrollPos().y;
        long document = horizontal ? m_viewPort->scaleToView(m_viewPort->getDocumentExtent().cx, 0).cx
                                   : m_viewPort->scaleToView(0, m_viewPort->getDocumentExtent().cy).cy;
        long page = horizontal ? m_viewPort->getWorkRect().Width() : m_viewPort->getWorkRect().Height();
        return back ? position : std::max(0L, document - page - position);
    };
    long horizontal = m_drag.scrollHorizontal ? linesLeft(true, m_drag.scrollToLeft) : 0;
    long vertical = m_drag.scrollVertical ? linesLeft(false, m_drag.scrollToTop) : 0;
    // Waiting mouse input ends the loop so that the next move is handled at once, and the counts,
    // fixed beforehand, end it at the edge of the range.
    while (!mouseQueued() && (horizontal > 0 || vertical > 0)) {
        if (horizontal > 0) {
            m_viewPort->onHScroll(m_drag.scrollToLeft ? SB_LINELEFT : SB_LINERIGHT, 0, true);
            --horizontal;
        }
        if (vertical > 0) {
            m_viewPort->onVScroll(m_drag.scrollToTop ? SB_LINEUP : SB_LINEDOWN, 0, true);
            --vertical;
        }
    }
}

// The band's origin stays on its document point while the view scrolls under the pointer.
void GraphCtrlImp::onScrolledWhileTracking(bool horizontal, long delta)
{
    (horizontal ? m_drag.bandOriginWork.x : m_drag.bandOriginWork.y) -= delta;
    // The origin has just moved against the scroll: with a delta of 10 its 100 becomes 90. It may
    // leave the visible area, and setBandTo clips only the drawn band, not the stored origin.
    CPoint work = m_pointer.work;
    if (horizontal)
        work.x = m_viewPort->clientToWork(m_pointer.lastClient.x, 0).x;
    else
        work.y = m_viewPort->clientToWork(0, m_pointer.lastClient.y).y;
    setBandTo(work);
    m_viewPort->setRubberBandShown(true);
    selectInsideBand();
}

void GraphCtrlImp::stopAutoScroll()
{
    // KillTimer needs a window; calling it when the timer is not running does no harm.
    if (m_hWnd)
        KillTimer(autoScrollTimerId());
}

void GraphCtrlImp::autoScrollStep()
{
    // Waiting mouse input stops the timer but this step is still carried out. If the pointer stays
    // at the edge, entryMoveStep starts the timer again.
    if (mouseQueued())
        stopAutoScroll();
    const GridSettings& grid = m_viewPort->getGridSettings();
    bool gridShown = m_grid.shown != 0;
    long dx = 0, dy = 0;
    if (m_drag.scrollHorizontal) {
        long d = m_drag.scrollToLeft ? -1 : 1;
        // Movement uses the base step of m_grid, while the number of lines scrolled comes from the
        // view port's own grid settings. With a base step of 10 and a view step of 20, the
        // selection moves by 10 and the view scrolls 20 lines.
        dx = gridShown ? d * m_grid.baseStepX : d;
        long lines = gridShown ? grid.stepX : 1;
        for (long i = 0; i < lines; ++i)
            m_viewPort->onHScroll(d < 0 ? SB_LINELEFT : SB_LINERIGHT, 0, true);
    }
    if (m_drag.scrollVertical) {
        long d = m_drag.scrollToTop ? -1 : 1;
        dy = gridShown ? d * m_grid.baseStepY : d;
        long lines = gridShown ? grid.stepY : 1;
        for (long i = 0; i < lines; ++i)
            m_viewPort->onVScroll(d < 0 ? SB_LINEUP : SB_LINEDOWN, 0, true);
    }
    // Snapping is off because with the grid shown the distance is already a whole base step.
    moveSelection(false, false, dx, dy);
}

void GraphCtrlImp::OnMouseMove(UINT flags, CPoint point)
{
    if (m_controller)
        m_controller->onMouseMove(flags, point);
    if (routeToCaptureHolder(WM_MOUSEMOVE, flags, point)) {
        postRepaint();
        Default();
        return;
    }
    // Each move cancels the automatic scroll, and entryMoveStep starts it again only if the
    // pointer still calls for it.
    stopAutoScroll();
    m_viewPort->rulers().setMarkers(point.x, point.y);
    m_viewPort->repaintParams().requestPaint(true);
    postRepaint();
    updatePointer(flags, point);
    if (m_pointer.somethingUnder) {
        Entry::List at;
        m_viewPort->collectAtPoint(m_pointer.document.x, m_pointer.document.y, at);
        orderEntries(at);
        for (const Entry::Ptr& entry : at)
            entry->onMouseMove(flags, m_pointer.document);
    }
    // Each step that acts handles the message and moves something; a band that scrolls does neither.
    bool handled = handleDragStep() || entryMoveStep(point) || connectionMoveStep();
    // The steps are tried in order and the first that acts ends the chain. The band gets its turn
    // only when none did, and may then set `moved` itself.
    bool moved = handled;
    if (!handled)
        handled = rubberBandStep(point, moved);
    // Once a drag has acted, the release must not be taken for a click on the selection.
    if (handled)
        m_upSelection.reset();
    if (moved)
        postRepaint();
    Default();
}

// ---- the release and the double click

void GraphCtrlImp::OnLButtonUp(UINT flags, CPoint point)
{
    m_viewPort->rulers().setBands(false, 0, 0, 0, 0);
    if (m_controller) {
        // The controller is told of a click on each release, including one that ends a drag.
        m_controller->onMouseBUp(ButtonLeft, flags, point);
        m_controller->onMouseClicked(ButtonLeft, flags, point);
    }
    if (routeToCaptureHolder(WM_LBUTTONUP, flags, point)) {
        PostMessageA(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd), 0);
        updatePointer(flags, point);
        chooseCursor();
        Default();
        return;
    }
    stopAutoScroll();
    // Read before the flags are cleared further down, since the selected entries are collected and
    // told of the end only after a handle drag or an armed move.
    bool dragged = m_drag.handleDragActive || m_drag.moveArmed;
    if (dragged) {
        releaseCapture(CaptureHandleDrag);
        releaseCapture(CaptureMove);
        releaseCapture(CaptureBandLeft);
    }
    // The drag flags are still set here, so a release outside the drawing area keeps its real
    // document point instead of (-1, -1).
    updatePointer(flags, point);
    Entry::List selected;
    if (dragged) {
        std::list<Entry::Ptr> set;
        m_model.getSelectedEntries(set);
        selected.assign(set.begin(), set.end());
        orderEntries(selected);
        for (const Entry::Ptr& entry : selected) {
            // Both ends are reported to each selected entry, whichever kind of drag it was.
            entry->endMove();
            entry->endResize();
        }
        m_drag.handleDragActive = m_drag.moveArmed = false;
    }
    Entry::List under = m_pointer.entries;
    for (const Entry::Ptr& entry : under)
        entry->onMouseButtonUp(flags, m_pointer.document, ButtonLeft);
    // Remembered before the band is hidden, because the test below must tell a finished band from
    // a plain click.
    bool bandShown = m_viewPort->isRubberBandShown();
    m_viewPort->setRubberBandShown(false);
    m_viewPort->setMouseTracking(false);
    m_drag.moveArmed = false;
    // Frees whatever is still held, such as the capture of a band, which the block for drags above
    // does not reach. Reasons that are not set are passed over.
    for (CaptureReason reason : {CaptureHandleDrag, CaptureMove, CaptureBandLeft, CaptureBandRight})
        releaseCapture(reason);
    bool repaintDue = bandShown;
    // A plain click on empty ground clears the selection; after a visible band the selection it
    // made has to stay.
    if (m_pointer.neither && m_pointer.nothingUnder && !bandShown) {
        clearSelection(false);
        repaintDue = true;
    }
    // The rules run here on all selected entries in their sorted order, not on those under the
    // pointer. The list was filled only if a move or handle drag had been set up by the press.
    if (m_upSelection.isArmedForRelease() && !selected.empty()) {
        bool handled = false;
        pressSelection(selected, handled, true);
        postRepaint();
    } else if (repaintDue) {
        postRepaint();
    }
    m_upSelection.reset();
    Default();
}

// Windows sends this message in place of the second button press, so the click rules of
// OnLButtonDown do not run for it. The release that follows still reaches OnLButtonUp.
void GraphCtrlImp::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (m_controller)
        m_controller->onMouseDoubleClicked(ButtonLeft, flags, point);
    if (routeToCaptureHolder(WM_LBUTTONDBLCLK, flags, point)) {
        Default();
        return;
    }
    updatePointer(flags, point);
    if (m_pointer.entriesUnder) {
        Entry::List at;
        m_viewPort->collectAtPoint(m_pointer.document.x, m_pointer.document.y, at);
        orderEntries(at);
        // Only the front entry hears the double click, whereas a single press goes to each entry
        // under the pointer.
        if (!at.empty())
            at.front()->onMouseDoubleClicked(flags, m_pointer.document, ButtonLeft);
    } else if (m_pointer.connectionsUnder) {
        // front() is valid because connectionsUnder is set only when the list is not empty.
        m_pointer.connections.front()->onMouseDoubleClicked(flags, m_pointer.document, ButtonLeft);
    }
    Default();
}

} // namespace Zfw::Graph
