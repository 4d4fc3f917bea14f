// The diagram window: creation and destruction, the control's operations, focus and selection
// reports, the ordering of entry lists, scroll and timer messages, and the two posted messages.
#include "zfw/graph/GraphCtrlImp.h"

#include <algorithm>
#include <map>
#include <vector>

#include "Library.h"
#include "Resource.h"

namespace Zfw::Graph {

const CRect GraphCtrlImp::ms_DEAD_ZONE(-5, -3, 5, 3);

// The two registered messages have numbers that are fixed only at run time. They are posted by
// postSelChanged and postRepaint, which gather several changes into one message.
BEGIN_MESSAGE_MAP(GraphCtrlImp, CWnd)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_SETCURSOR()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_TIMER()
    ON_WM_KILLFOCUS()
    ON_WM_SETFOCUS()
    ON_REGISTERED_MESSAGE(Library::selChangedMessage(), OnSelChangedMessage)
    ON_REGISTERED_MESSAGE(Library::repaintMessage(), OnRepaintMessage)
END_MESSAGE_MAP()

// ---- the focus pair and the up-selection

void FocusPair::setEntryAndValue(Entry::Ptr entry, long value)
{
    // The report goes out before the pair changes, so the focus still reads as the old one while
    // the controller handles it. A change of the value alone is reported too, with the same client
    // as old and new.
    if (entry != getEntry() || value != getValue())
        m_window.focusReport(getEntry(), getValue(), entry, value);
    EntryPair::setEntryAndValue(std::move(entry), value);
}

void FocusPair::setEntry(Entry::Ptr entry)
{
    if (entry != getEntry())
        m_window.focusReport(getEntry(), getValue(), entry, getValue());
    // The entry is moved only now, after the report has used it.
    EntryPair::setEntry(std::move(entry));
}

void FocusPair::setValue(long value)
{
    if (value != getValue())
        m_window.focusReport(getEntry(), getValue(), getEntry(), value);
    EntryPair::setValue(value);
}

void UpSelection::reset()
{
    EntryPair::setEntryAndValue({}, -1);
    m_armed = m_armedForRelease = false;
}

CorrectRectSelection::~CorrectRectSelection() = default;

void CorrectRectSelection::setUp(GraphCtrlImp* window, GraphCtrlViewPort* viewPort, RealGraphCtrlModel* model)
{
    m_window = window;
    m_viewPort = viewPort;
    m_model = model;
}

void CorrectRectSelection::touching(const CRect& rect, Entry::List& list)
{
    // Without a view port the list stays as it was; setUp supplies one once the creation attempt
    // is over.
    if (m_viewPort)
        m_viewPort->collectTouching(rect, list);
}

void CorrectRectSelection::inside(const CRect& rect, Entry::List& list)
{
    if (m_viewPort)
        m_viewPort->collectInside(rect, list);
}

// ---- construction

GraphCtrl* GraphCtrl::createObject(GraphCtrlController& controller)
{
    // The object lives on the heap and is freed only by destroy, through delete this. No window
    // exists yet: that takes a later call to create or createEx.
    auto* window = new GraphCtrlImp;
    GraphCtrl* control = window;
    control->setController(&controller);
    controller.setGraphCtrl(control);
    return control;
}

GraphCtrlImp::GraphCtrlImp() : m_focus(*this)
{
    UINT lines = 0;
    ::SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    // A failed query leaves 0, and the value -1 stands for scrolling by whole pages; both fall
    // back to 3 lines. The step is then 120 / 3 = 40, and the lower bound of 1 keeps it from
    // becoming 0 when more than 120 lines are set.
    if (lines == 0 || lines == static_cast<UINT>(-1))
        lines = 3;
    m_wheelStep = std::max(1, static_cast<int>(WHEEL_DELTA / lines));
    // Slots 0 to 4 hold shared system cursors, which must not be destroyed. Slots 5 to 8 are
    // loaded from the library's resources under four consecutive numbers and belong to this
    // object, so the destructor frees just those.
    HCURSOR* cursors = m_pointer.cursor.cursors;
    LPCSTR system[5] = {IDC_SIZEWE, IDC_SIZENS, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEALL};
    for (int i = 0; i < 5; ++i)
        cursors[i] = ::LoadCursorA(nullptr, system[i]);
    for (int i = 0; i < 4; ++i)
        cursors[5 + i] = static_cast<HCURSOR>(
            ::LoadImageA(Library::module(), MAKEINTRESOURCEA(IDC_GRAPH_CROSS + i), IMAGE_CURSOR, 16, 16, 0));
    m_viewPort = std::make_unique<GraphCtrlViewPort>(*this, m_model, m_pointer);
}

GraphCtrlImp::~GraphCtrlImp()
{
    // The view port was given references to the model and the pointer state, so it goes first,
    // while both still exist.
    m_viewPort.reset();
    for (int i = 5; i < 9; ++i)
        if (m_pointer.cursor.cursors[i])
            ::DestroyCursor(m_pointer.cursor.cursors[i]);
}

bool GraphCtrlImp::create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return afterCreation(CWnd::Create(nullptr, nullptr, style, rect, parent, id) != FALSE);
}

bool GraphCtrlImp::createEx(DWORD style, DWORD exStyle, const RECT& rect, CWnd* parent, UINT id)
{
    return afterCreation(CWnd::CreateEx(exStyle, nullptr, nullptr, style, rect, parent, id) != FALSE);
}

bool GraphCtrlImp::afterCreation(bool created)
{
    if (created) {
        // The view port can build what depends on a window only now. Zoom and controller may have
        // been set before the window existed, so they are handed over again after its create.
        m_created = true;
        m_viewPort->create();
        m_viewPort->setZoom(m_zoom);
        m_viewPort->setController(m_controller);
        postRepaint(); // the first picture
    }
    m_rectSelection.setUp(this, m_viewPort.get(), &m_model);
    return m_created;
}

void GraphCtrlImp::destroy()
{
    // m_created is cleared first, which turns any paintNow during the teardown into a no-op.
    // Focus, tooltip and selection are let go while the window and the model still stand, and the
    // model is emptied before the window goes.
    if (m_created) {
        m_created = false;
        m_focus.setEntryAndValue({}, 0);
        m_viewPort->showToolTip(false, 0, 0, string());
        clearSelection(false);
        while (!m_model.isEmpty())
            m_model.removeEntry(m_model.getFirstTopEntry());
        m_viewPort->destroyBuffers();
        DestroyWindow();
    }
    // Also runs when no window was ever created. The caller must not touch the object after this
    // call.
    delete this;
}

void GraphCtrlImp::setController(GraphCtrlController* controller)
{
    m_controller = controller;
    m_viewPort->setController(controller);
}

// ---- entries and connections

Entry::Ptr GraphCtrlImp::makeEntry(const EntryRef& client, const Entry::Ptr& parent)
{
    Entry::Ptr entry(new Entry(parent, m_viewPort.get(), client, &m_model));
    entry->refreshFromClient();
    return entry;
}

void GraphCtrlImp::addEntry(EntryRef entry, EntryRef parent, EntryRef before, bool redrawNow)
{
    // A parent or successor that is named but not in the model cancels the whole call; the entry
    // is not moved to the top level or the end instead. An empty reference means top level, or no
    // given successor.
    Entry::Ptr parentEntry, beforeEntry;
    if (parent && !(parentEntry = m_model.findEntry(parent)))
        return;
    if (before && !(beforeEntry = m_model.findEntry(before)))
        return;
    Entry::Ptr made = makeEntry(entry, parentEntry);
    // The entry joins the model before the view port hears of it, so the view port can already
    // find it there.
    m_model.insertEntry(made, parentEntry, beforeEntry);
    m_viewPort->onEntryInserted(made.get());
    if (redrawNow)
        paintNow();
}

// Redraw now: the new picture is on the screen when the call returns.
void GraphCtrlImp::paintNow()
{
    if (!m_created)
        return;
    // Paints directly instead of waiting for the posted message. A repaint message already in the
    // queue stays there and is handled later.
    m_viewPort->repaintParams().requestPaint(true);
    m_viewPort->repaint();
}

void GraphCtrlImp::removeEntry(EntryRef entry, bool redrawNow)
{
    Entry::Ptr found = m_model.findEntry(entry);
    if (!found)
        return;
    m_viewPort->showToolTip(false, 0, 0, string());
    m_model.removeEntry(found);
    // This has to follow the removal, because holds asks the model whether an item is still there.
    forgetRemovedItems();
    if (redrawNow) {
        m_viewPort->repaintParams().requestPaint(false);
        postRepaint();
        paintNow();
    }
}

// The window may still keep the replaced wrapper in its hover lists or as capture holder.
// addConnection therefore calls forgetRemovedItems afterwards, while refreshAll starts from an
// emptied window and needs no such step.
void GraphCtrlImp::addConnectionWrapper(const ConnectionRef& client)
{
    // A client already known is replaced, its old wrapper leaving the selection.
    if (Connection::Ptr old = m_model.findConnection(client))
        m_model.dropConnection(old);
    Connection::Ptr connection(new Connection(client));
    connection->refreshPoints();
    m_model.setConnection(connection);
}

void GraphCtrlImp::addConnection(ConnectionRef connection, bool redrawNow)
{
    addConnectionWrapper(connection);
    forgetRemovedItems();
    if (redrawNow)
        paintNow();
}

void GraphCtrlImp::removeConnection(ConnectionRef connection, bool redrawNow)
{
    Connection::Ptr found = m_model.findConnection(connection);
    if (!found)
        return;
    m_model.dropConnection(found);
    forgetRemovedItems();
    if (redrawNow)
        paintNow();
}

void GraphCtrlImp::removeAll(bool repaint)
{
    // Selection and focus are cleared while their items are still in the model, so the controller
    // gets its focus report and the selection message is posted. Once the model is empty,
    // forgetRemovedItems drops whatever else the window kept.
    clearSelection(false);
    m_focus.setEntryAndValue({}, 0);
    m_model.clearEntries();
    m_model.clearConnections();
    m_viewPort->resetExtent();
    forgetRemovedItems();
    if (repaint) {
        m_viewPort->repaintParams().requestPaint(false);
        postRepaint();
    }
}

// Compares the wrapper itself and not just its client. When a client has been given a new wrapper,
// the old one counts as gone although the client is still known.
bool GraphCtrlImp::holds(const Entry::Ptr& entry) const { return entry && m_model.findEntry(entry->getClient()) == entry; }

bool GraphCtrlImp::holds(const Connection::Ptr& connection) const
{
    return connection && m_model.findConnection(connection->getClient()) == connection;
}

// Items that left the model are let go everywhere the window still keeps them.
void GraphCtrlImp::forgetRemovedItems()
{
    // Going through setEntryAndValue tells the controller that the focus was lost.
    if (m_focus.getEntry() && !holds(m_focus.getEntry()))
        m_focus.setEntryAndValue({}, 0);
    if (m_grabbed && !holds(m_grabbed))
        setGrabbed({});
    m_pointer.entries.remove_if([&](const Entry::Ptr& e) { return !holds(e); });
    std::erase_if(m_pointer.entryHits, [&](const auto& hit) { return !holds(hit.first); });
    m_pointer.connections.remove_if([&](const Connection::Ptr& c) { return !holds(c); });
    std::erase_if(m_pointer.connectionHits, [&](const auto& hit) { return !holds(hit.first); });
    HoverCursor& cursor = m_pointer.cursor;
    // The hover cursor is reset as a whole: if either its entry or its connection has gone, both
    // references and the state are cleared.
    if ((cursor.entry && !holds(cursor.entry)) || (cursor.connection && !holds(cursor.connection))) {
        cursor.state = CursorNone;
        cursor.entry.reset();
        cursor.connection.reset();
    }
    // A capture whose holder has left the model would send mouse input to a dead item, so it ends
    // here.
    if (m_capture.enabled && ((m_capture.holderIsEntry && !holds(m_capture.entry)) ||
                              (m_capture.holderIsConnection && !holds(m_capture.connection))))
        m_capture = MouseCapture{};
}

namespace {

// The client items of a list of wrappers, in its order.
template <class Wrappers, class Clients>
void clientsOf(const Wrappers& wrappers, Clients& clients)
{
    clients.clear();
    for (const auto& wrapper : wrappers)
        clients.push_back(wrapper->getClient());
}

} // namespace

void GraphCtrlImp::getEntrySelection(std::list<EntryRef>& entries)
{
    std::list<Entry::Ptr> selected;
    m_model.getSelectedEntries(selected);
    clientsOf(selected, entries);
}

void GraphCtrlImp::getConnectionSelection(std::list<ConnectionRef>& connections)
{
    std::list<Connection::Ptr> selected;
    m_model.getSelectedConnections(selected);
    clientsOf(selected, connections);
}

unsigned long GraphCtrlImp::getSelectedEntryCount() { return m_model.getSelectedEntryCount(); }

unsigned long GraphCtrlImp::getSelectedConnectionCount() { return m_model.getSelectedConnectionCount(); }

EntryRef GraphCtrlImp::getGrabbedEntry() { return m_grabbed ? m_grabbed->getClient() : EntryRef(); }

void GraphCtrlImp::getItemsAtPoint(CPoint point, std::list<EntryRef>& entries, std::list<ConnectionRef>& connections)
{
    // The pointer's last hit lists answer for the point where it stands. For any other point a
    // fresh hit test runs into local maps, so the hover state in m_pointer is not disturbed.
    Entry::List entriesAt = m_pointer.entries;
    Connection::HitList connectionsAt = m_pointer.connections;
    if (point != m_pointer.document) {
        Entry::HitMap entryHits;
        Connection::HitMap connectionHits;
        bool selected = false;
        m_viewPort->hitTestEntries(point.x, point.y, entriesAt, entryHits, selected);
        m_viewPort->hitTestConnections(point.x, point.y, connectionsAt, connectionHits, selected);
    }
    clientsOf(entriesAt, entries);
    clientsOf(connectionsAt, connections);
}

void GraphCtrlImp::setFocusEntry(EntryRef entry)
{
    // A client that the model does not know leaves the focus where it is. The pair's value is
    // kept, as only the entry is set.
    if (Entry::Ptr found = m_model.findEntry(entry))
        m_focus.setEntry(found);
}

EntryRef GraphCtrlImp::getFocusEntry() { return m_focus.getEntry() ? m_focus.getEntry()->getClient() : EntryRef(); }

void GraphCtrlImp::showToolTip(bool show, long x, long y, string text) { m_viewPort->showToolTip(show, x, y, text); }

void GraphCtrlImp::setBackgroundColor(COLORREF colour) { m_viewPort->setBackgroundColor(colour); }

void GraphCtrlImp::setZoom(unsigned long percent)
{
    // Zero would shrink the picture to nothing, and an unchanged zoom needs no repaint.
    if (percent == 0 || percent == m_zoom)
        return;
    m_zoom = percent;
    m_viewPort->setZoom(percent);
    postRepaint();
}

void GraphCtrlImp::setGrid(bool shown, long style, unsigned long stepX, unsigned long stepY, COLORREF colour,
                           bool overEntries)
{
    m_grid.shown = shown;
    // Hiding the grid keeps its last style, colour and steps; the arguments that come with shown =
    // false are ignored.
    if (shown) {
        m_grid.style = style;
        m_grid.colour = colour;
        m_grid.baseStepX = static_cast<long>(stepX);
        m_grid.baseStepY = static_cast<long>(stepY);
        m_grid.overEntries = overEntries;
    }
    m_grid.zoom = static_cast<long>(m_zoom);
    // The base step is kept unscaled so that rounding does not add up over several zooms. A base
    // step of 7 at 150 percent gives 1050 / 100 = 10. The product is formed in long long because
    // it could overflow a 32-bit long.
    m_grid.stepX = static_cast<long>(static_cast<long long>(m_zoom) * m_grid.baseStepX / 100);
    m_grid.stepY = static_cast<long>(static_cast<long long>(m_zoom) * m_grid.baseStepY / 100);
    m_viewPort->setGridSettings(m_grid);
    postRepaint();
}

void GraphCtrlImp::showRulers(bool show, const RulerSettings* top, const RulerSettings* left)
{
    // Settings reach the rulers before they are shown, and are ignored when the rulers are being
    // hidden.
    if (show)
        m_viewPort->rulers().setSettings(top, left);
    m_viewPort->showRulers(show);
}

// ---- rebuilding from the controller

void GraphCtrlImp::buildSubtree(const Entry::Ptr& entry)
{
    MainEntryParameters params;
    entry->getClient()->getMainEntryParameters(QueryChildren, params, entry->getState());
    for (const EntryRef& child : params.children) {
        // A client among its own ancestors would never end.
        bool cycle = false;
        // The walk starts at the entry itself and goes up to the root, so A with child B that
        // lists A again stops there. The same client under two separate branches is allowed, since
        // only ancestors are compared.
        for (Entry* e = entry.get(); e && !cycle; e = e->getParent())
            cycle = e->getClient() == child;
        if (cycle || !child)
            continue;
        Entry::Ptr made = makeEntry(child, entry);
        m_model.insertEntry(made, entry, {});
        // Goes depth first: the child's whole subtree is built before its next sibling is made.
        buildSubtree(made);
    }
}

void GraphCtrlImp::refreshAll()
{
    // removeAll already posts a repaint. The call at the end then posts nothing more while that
    // message is waiting, and by the time it is handled the model has been filled.
    removeAll(true);
    if (m_controller) {
        std::list<EntryRef> tops;
        std::list<EntryRef>* topList = &tops;
        m_controller->onGetListOfTopEntries(topList);
        for (const EntryRef& client : *topList) {
            Entry::Ptr made = makeEntry(client, {});
            m_model.insertEntry(made, {}, {});
            buildSubtree(made);
        }
        std::list<ConnectionRef> connections;
        std::list<ConnectionRef>* connectionList = &connections;
        m_controller->onGetListOfDocsConnections(connectionList);
        for (const ConnectionRef& client : *connectionList)
            addConnectionWrapper(client);
    }
    postRepaint();
}

void GraphCtrlImp::refreshChangedItem(EntryRef entry)
{
    // An empty reference means the whole tree: the top entries are asked for again and rebuilt,
    // and each is then refreshed by its own call. Connections stay in the model.
    if (!entry) {
        if (!m_controller)
            return;
        std::list<EntryRef> tops;
        std::list<EntryRef>* topList = &tops;
        m_controller->onGetListOfTopEntries(topList);
        m_model.clearEntries();
        m_viewPort->resetExtent();
        for (const EntryRef& client : *topList)
            m_model.insertEntry(makeEntry(client, {}), {}, {});
        forgetRemovedItems();
        // A copy is walked here because the recursive calls change the model; the copied pointers
        // also keep the entries alive meanwhile.
        Entry::List rebuilt = m_model.topEntries();
        for (const Entry::Ptr& top : rebuilt)
            refreshChangedItem(top->getClient());
        return;
    }
    Entry::Ptr found = m_model.findEntry(entry);
    if (!found)
        return;
    found->refreshGeometry();
    m_viewPort->refreshEntry(entry);
    MainEntryParameters params;
    entry->getMainEntryParameters(QueryChildren, params, found->getState());
    // The children are not compared with the old ones but thrown away and made anew. References to
    // the old wrappers are therefore stale, and forgetRemovedItems clears them before the
    // recursion goes one level down.
    found->removeAllChildren();
    for (const EntryRef& child : params.children)
        if (child && child != entry)
            m_model.insertEntry(makeEntry(child, found), found, {});
    forgetRemovedItems();
    // The list is copied because the recursive call works on the same tree.
    Entry::List children = found->children();
    for (const Entry::Ptr& child : children)
        refreshChangedItem(child->getClient());
}

void GraphCtrlImp::refreshConnection(ConnectionRef connection)
{
    if (!connection)
        return;
    if (Connection::Ptr found = m_model.findConnection(connection)) {
        found->refreshPoints();
        postRepaint();
    }
}

void GraphCtrlImp::getConnectionWay(CPoint from, long, CPoint to, long, long, std::list<CPoint>& way)
{
    m_viewPort->makePointPair(from, to, way);
}

void GraphCtrlImp::forwardItemHook(EntryRef first, EntryRef second, ConnectionRef connection, long, long, long, long,
                                   long)
{
    m_viewPort->itemHook(first, second, connection);
}

void GraphCtrlImp::setConnectionPoints(ConnectionRef connection, const std::list<CPoint>& points)
{
    if (Connection::Ptr found = m_model.findConnection(connection))
        found->setPoints(points);
}

void GraphCtrlImp::enableMouseCapture(bool on, EntryRef entry, ConnectionRef connection, bool isEntry)
{
    // Switching off clears the capture whoever holds it; the other arguments are not looked at.
    if (!on) {
        m_capture = MouseCapture{};
        return;
    }
    Entry::Ptr holderEntry;
    Connection::Ptr holderConnection;
    // isEntry decides which of the two references counts. If that item is not in the model, the
    // call changes nothing, and an earlier capture goes on.
    if (isEntry ? !(holderEntry = m_model.findEntry(entry)) : !(holderConnection = m_model.findConnection(connection)))
        return;
    m_capture.enabled = true;
    m_capture.holderIsEntry = isEntry;
    m_capture.holderIsConnection = !isEntry;
    m_capture.entry = holderEntry;
    m_capture.connection = holderConnection;
}

// ---- selection, focus and the two posted messages

void GraphCtrlImp::selectEntry(const Entry::Ptr& entry, bool keepOthers, bool repaint)
{
    if (!entry || !entry->maySelect())
        return;
    // Without keepOthers the entry's own selection is cleared as well and then set again.
    bool changed = !keepOthers && m_model.clearSelection();
    // selectEntry stands before the ||, because in the other order a cleared selection would make
    // changed true and the entry would not be selected at all.
    changed = m_model.selectEntry(entry) || changed;
    if (changed)
        postSelChanged();
    if (repaint) {
        m_viewPort->repaintParams().requestPaint(false);
        postRepaint();
    }
}

void GraphCtrlImp::unselectEntry(const Entry::Ptr& entry, bool repaint)
{
    if (m_model.unselectEntry(entry))
        postSelChanged();
    if (repaint)
        postRepaint();
}

void GraphCtrlImp::clearSelection(bool repaint)
{
    if (m_model.clearSelection())
        postSelChanged();
    if (repaint)
        postRepaint();
}

void GraphCtrlImp::setGrabbed(const Entry::Ptr& entry)
{
    // The flag moves together with the pointer, so at most one entry carries FlagGrabbed through
    // this method. Passing an empty pointer just releases the old entry.
    if (m_grabbed)
        m_grabbed->clearFlag(FlagGrabbed);
    m_grabbed = entry;
    if (m_grabbed)
        m_grabbed->setFlag(FlagGrabbed);
}

void GraphCtrlImp::focusReport(const Entry::Ptr& oldEntry, long oldValue, const Entry::Ptr& newEntry, long newValue)
{
    // Without a controller the change still takes place in the pair, only unreported.
    if ((oldEntry == newEntry && oldValue == newValue) || !m_controller)
        return;
    m_controller->onFocusChanged(oldEntry ? oldEntry->getClient() : EntryRef(),
                                 newEntry ? newEntry->getClient() : EntryRef());
}

// The flags are set only when the message went out: a change while no window exists would
// otherwise keep every later report from being posted.
void GraphCtrlImp::postRepaint()
{
    // While one message is waiting, further calls do nothing, so a burst of changes leads to a
    // single repaint.
    if (m_repaintPosted || !m_hWnd)
        return;
    m_repaintPosted = ::PostMessageA(m_hWnd, Library::repaintMessage(), 0, 0) != FALSE;
}

void GraphCtrlImp::postSelChanged()
{
    if (m_selectionPosted || !m_hWnd)
        return;
    m_selectionPosted = ::PostMessageA(m_hWnd, Library::selChangedMessage(), 0, 0) != FALSE;
}

LRESULT GraphCtrlImp::OnSelChangedMessage(WPARAM, LPARAM)
{
    m_selectionPosted = false;
    // The message may arrive when nothing is pending any more, and then the controller is not
    // called. Without a controller the pending changes are dropped all the same.
    if (m_model.hasPendingChanges()) {
        if (m_controller)
            m_controller->onSelChanged();
        m_model.clearPendingChanges();
    }
    return 0;
}

LRESULT GraphCtrlImp::OnRepaintMessage(WPARAM, LPARAM)
{
    // Cleared before painting, so that a repaint asked for during the paint posts a new message
    // instead of being lost.
    m_repaintPosted = false;
    m_viewPort->repaint();
    return 0;
}

void GraphCtrlImp::orderEntries(Entry::List& entries)
{
    if (entries.size() < 2)
        return;
    std::list<EntryRef> clients;
    for (const Entry::Ptr& entry : entries)
        clients.push_back(entry->getClient());
    bool resorted = false;
    if (m_controller)
        m_controller->onResortZOrder(clients, resorted);
    // A controller that does not sort, or none at all, leads to the plain reverse of the given
    // order.
    if (!resorted) {
        entries.reverse();
        return;
    }
    // The controller's order, each client back to its entry; entries it left out go last.
    std::map<IEntry*, std::vector<Entry::Ptr>> byClient;
    // Several entries may share a client. Filling each vector from the back of the list makes
    // pop_back hand them out in their original order: for e1 and e2 of one client the vector is
    // e2, e1, and e1 comes out first.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        byClient[(*entry)->getClient().get()].push_back(*entry);
    Entry::List ordered;
    for (const EntryRef& client : clients) {
        auto at = byClient.find(client.get());
        // Clients the controller added, or listed more often than there are entries for them, are
        // passed over.
        if (at == byClient.end() || at->second.empty())
            continue;
        ordered.push_back(at->second.back());
        at->second.pop_back();
    }
    // Entries missing from the controller's list are added in their old order, so sorting cannot
    // lose an entry.
    for (const Entry::Ptr& entry : entries)
        if (std::find(ordered.begin(), ordered.end(), entry) == ordered.end())
            ordered.push_back(entry);
    entries.swap(ordered);
}

bool GraphCtrlImp::hasEmptyArea() const
{
    // Climbs from this window through its parents, since a collapsed parent hides the diagram even
    // when its own client area has a size. With no window at all the answer is false.
    for (HWND window = m_hWnd; window; window = ::GetParent(window)) {
        RECT client{};
        ::GetClientRect(window, &client);
        if (client.right - client.left == 0 || client.bottom - client.top == 0)
            return true;
    }
    return false;
}

// ---- painting, sizing, scrolling, timers and focus

void GraphCtrlImp::OnPaint()
{
    // Constructing the CPaintDC also marks the damaged area as drawn. Without it Windows would go
    // on sending WM_PAINT.
    CPaintDC dc(this);
    m_viewPort->onPaint(&dc);
}

void GraphCtrlImp::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // The message can arrive while the window is still being created, before afterCreation has
    // run. The view port object already exists then, since the constructor made it.
    m_viewPort->onSize(type, cx, cy);
}

void GraphCtrlImp::scrollAsWheel(UINT code)
{
    int delta = (code == SB_LINEDOWN || code == SB_PAGEDOWN) ? -m_wheelStep : m_wheelStep;
    // The amount is one wheel step either way, so the count comes to 1, for instance 40 / 40 with
    // three lines set. A page code thus scrolls as far as a line code does.
    unsigned count = static_cast<unsigned>(std::abs(delta)) / static_cast<unsigned>(m_wheelStep);
    for (unsigned i = 0; i < count; ++i)
        m_viewPort->scrollByWheel(delta > 0 ? SB_LINEUP : SB_LINEDOWN);
}

namespace {

bool cursorInClient(HWND window)
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(window, &cursor);
    RECT client{};
    ::GetClientRect(window, &client);
    return ::PtInRect(&client, cursor) != FALSE;
}

} // namespace

// Scroll messages while the cursor is over the diagram count as the wheel's.
void GraphCtrlImp::OnHScroll(UINT code, UINT position, CScrollBar* bar)
{
    // Dragging the thumb is left out, because it has to follow the thumb's position and not move
    // in steps.
    if (cursorInClient(m_hWnd) && code != SB_THUMBTRACK) {
        scrollAsWheel(code);
        return;
    }
    m_viewPort->onHScroll(code, position, true);
    CWnd::OnHScroll(code, position, bar);
}

void GraphCtrlImp::OnVScroll(UINT code, UINT position, CScrollBar*)
{
    if (cursorInClient(m_hWnd) && code != SB_THUMBTRACK) {
        // Codes up to SB_PAGEDOWN are the line and page steps. Others, such as SB_ENDSCROLL after
        // a step, are swallowed here so that they do not scroll once more.
        if (code <= SB_PAGEDOWN)
            scrollAsWheel(code);
        return;
    }
    m_viewPort->onVScroll(code, position, true);
}

void GraphCtrlImp::OnTimer(UINT_PTR id)
{
    // The window keeps its auto-scroll timer to itself; any other timer is the controller's.
    if (id == autoScrollTimerId())
        autoScrollStep();
    else if (m_controller)
        m_controller->onTimer(id);
    // Default passes on the message being handled with its original parameters.
    Default();
}

void GraphCtrlImp::OnKillFocus(CWnd* other)
{
    CWnd::OnKillFocus(other);
    if (m_controller)
        m_controller->onKillFocus(other);
}

void GraphCtrlImp::OnSetFocus(CWnd* other)
{
    CWnd::OnSetFocus(other);
    if (m_controller)
        m_controller->onSetFocus(other);
}

} // namespace Zfw::Graph
