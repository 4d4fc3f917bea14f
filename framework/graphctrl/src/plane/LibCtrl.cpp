/*
 * Sits between a document and a graph control and passes requests both ways. Calls from the
 * document end in getGraphCtrl(), while client requests and the control's callbacks are answered
 * from m_document. setDocument has to run before requests such as addNewEntry or setCurrentZoom,
 * since they use m_document directly. Deleting the selected item touches both sides, the document
 * first and then the control. A drag is handled in a local message loop that lasts until the mouse
 * button is released.
 */
#include "zfw/graph/plane/LibCtrl.h"

namespace Zfw::Graph::PlaneCtrl {

LibCtrl::~LibCtrl() { m_attachment.reset(); }

// ---- what the document asks of the control

void LibCtrl::refreshAll() { getGraphCtrl().refreshAll(); }

void LibCtrl::refreshChangedItem(EntryRef entry) { getGraphCtrl().refreshChangedItem(entry); }

// Without a window there is nothing to convert against, and the result stays in screen
// coordinates.
CPoint LibCtrl::cursorInClient()
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    if (CWnd* window = getGraphCtrl().getWnd())
        ::ScreenToClient(window->GetSafeHwnd(), &cursor);
    return CPoint(cursor.x, cursor.y);
}

CPoint LibCtrl::getCursorPos_VC()
{
    CPoint client = cursorInClient();
    return getGraphCtrl().clientToDoc(client.x, client.y);
}

void LibCtrl::getEntrySelection(std::list<EntryRef>& entries) { getGraphCtrl().getEntrySelection(entries); }

void LibCtrl::getConnectionSelection(std::list<ConnectionRef>& connections)
{
    getGraphCtrl().getConnectionSelection(connections);
}

// Takes the entry off the control and leaves m_document alone, unlike removeOnlySelectedEntry,
// which updates both.
void LibCtrl::removeUserEntry(EntryRef entry, bool redrawNow) { getGraphCtrl().removeEntry(entry, redrawNow); }

void LibCtrl::removeUserConnection(ConnectionRef connection, bool redrawNow)
{
    getGraphCtrl().removeConnection(connection, redrawNow);
}

void LibCtrl::enableMouseCapture(bool on, EntryRef entry, ConnectionRef connection, bool isEntry)
{
    getGraphCtrl().enableMouseCapture(on, entry, connection, isEntry);
}

void LibCtrl::showTT(CPoint point, string text) { getGraphCtrl().showToolTip(true, point.x, point.y, text); }

void LibCtrl::showTTfromCursorPos(long dx, long dy, string text)
{
    // The offsets are added after the conversion to document coordinates, so dx and dy are
    // document units, not screen pixels.
    CPoint p = getCursorPos_VC();
    getGraphCtrl().showToolTip(true, p.x + dx, p.y + dy, text);
}

void LibCtrl::hideTT() { getGraphCtrl().showToolTip(false, 0, 0, string()); }

// ---- what the client asks

void LibCtrl::setDocument(IDocForCtrl* document)
{
    // The link is made in both directions, so the document can call back as soon as this returns.
    // The pointer must not be null, because setCtrl is called on it at once.
    m_document = document;
    m_document->setCtrl(this);
}

void LibCtrl::removeOnlySelectedEntry()
{
    std::list<EntryRef> selection;
    getGraphCtrl().getEntrySelection(selection);
    if (selection.empty())
        return;
    // With several entries selected, just the first one in the list is removed. The reference is
    // copied out first because both the document and the control need it.
    EntryRef entry = selection.front();
    m_document->removeEntry(entry);
    getGraphCtrl().removeEntry(entry, true);
}

void LibCtrl::removeOnlySelectedConnection()
{
    std::list<ConnectionRef> selection;
    getGraphCtrl().getConnectionSelection(selection);
    if (selection.empty())
        return;
    ConnectionRef connection = selection.front();
    m_document->removeConnection(connection);
    getGraphCtrl().removeConnection(connection, true);
}

void LibCtrl::addNewEntry(CPoint point, long entryType) { m_document->addNewEntry(point, entryType); }

void LibCtrl::addNewConnection(CPoint point) { m_document->addNewConnection(point); }

void LibCtrl::bindSelectedPair()
{
    std::list<EntryRef> entries;
    std::list<ConnectionRef> connections;
    getGraphCtrl().getEntrySelection(entries);
    getGraphCtrl().getConnectionSelection(connections);
    // A pair needs one item of each kind. With more selected, the first entry is bound to the
    // first connection.
    if (entries.empty() || connections.empty())
        return;
    m_document->bindPair(entries.front(), connections.front());
}

void LibCtrl::setCurrentZoom(unsigned long zoom) { m_document->setCurrentZoom(zoom); }

unsigned long LibCtrl::getCurrentZoom() { return m_document->getCurrentZoom(); }

// ---- the control's callbacks

void LibCtrl::onGetListOfTopEntries(std::list<EntryRef>*& entries) { m_document->getListOfTopEntries(entries); }

void LibCtrl::onGetListOfDocsConnections(std::list<ConnectionRef>*& connections)
{
    m_document->getListOfDocsConnections(connections);
}

void LibCtrl::getConnectionsOfPoint(CPoint point, std::list<ConnectionRef>*& connections)
{
    m_document->getConnectionsOfPoint(point, connections);
}

bool LibCtrl::isPointOnConnection(CPoint point) { return m_document->isPointOnConnection(point); }

void LibCtrl::onMouseBUp(ENUMButton button, UINT, CPoint)
{
    if (button == ButtonLeft && m_document)
        m_document->connectToFiredPortIfNeeded();
}

void LibCtrl::beginDrag(ENUMButton button)
{
    // A button that is neither right nor middle is treated as the left one. The loop below needs a
    // virtual key code to poll.
    const int key = button == ButtonRight ? VK_RBUTTON : button == ButtonMiddle ? VK_MBUTTON : VK_LBUTTON;
    std::list<EntryRef> selection;
    getGraphCtrl().getEntrySelection(selection);
    EntryConnectionState moving;
    moving.stateBits = EntryConnectionState::StateSelected | EntryConnectionState::StateMoving;
    CPoint previous = cursorInClient();
    // The high bit of GetAsyncKeyState means the button is down now. The loop holds the caller
    // until release, waiting at most 10 ms per turn so that the release is noticed even when no
    // message arrives.
    while (::GetAsyncKeyState(key) & 0x8000) {
        MSG msg;
        // Messages are dispatched here because the caller's own loop is blocked meanwhile; without
        // this the window would not repaint during the drag.
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        CPoint now = cursorInClient();
        if (now != previous) {
            // Each step passes on the movement since the last handled position, not since the
            // start of the drag. Going from (100, 50) to (103, 48) shifts every selected entry by
            // (3, -2). The moving state tells the entries that a change is in progress.
            for (EntryRef& entry : selection)
                m_document->findEntryAndShiftPlace(entry, now.x - previous.x, now.y - previous.y, moving);
            getGraphCtrl().refreshAll();
            previous = now;
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void LibCtrl::onDrawToolTip(CDC* dc)
{
    CRect area(1, 1, 1 + 158, 1 + 78);
    dc->FillSolidRect(&area, RGB(255, 255, 255));
    dc->Ellipse(60, 20, 100, 60);
    dc->Ellipse(70, 30, 75, 35);
    dc->Ellipse(85, 30, 90, 35);
    // The default arc direction is counterclockwise, so the curve runs from the lower left through
    // the bottom to the lower right and forms a smile. Its box lies 10 units above that of the
    // face, which keeps the curve inside it.
    dc->Arc(60, 10, 100, 50, 65, 45, 95, 45);
    // The array size includes the terminating zero, so one is subtracted to pass 23 characters and
    // not 24.
    const char text[] = "I'm a User of this Ctrl";
    dc->TextOut(10, 63, text, static_cast<int>(sizeof text - 1));
}

} // namespace Zfw::Graph::PlaneCtrl
