/*
 * Holds the document side of the plane graph: a list of chip types read from XML, and a document
 * that changes its entries and connections through m_model. Services an item asks for, such as
 * tooltips and mouse capture, are forwarded to m_controller when one is set. New entries can take
 * their description from the loaded library by type index. The document also remembers a fired
 * port, which it resets when the entry owning it is removed.
 */
#include "zfw/graph/plane/LibDoc.h"

#include "ZXml/Document.h"
#include "zfw/graph/plane/LibEntry.h"

namespace Zfw::Graph::PlaneCtrl {

IDocForCtrl::~IDocForCtrl() = default;

LibNodeLibrary::~LibNodeLibrary() = default;

void LibNodeLibrary::getChipInfo(unsigned long index, LibChipInfo& out)
{
    // An index out of range leaves out as the caller passed it, so the caller has to check the
    // index or fill in defaults beforehand.
    if (index < m_types.size())
        out = m_types[index];
}

void LibNodeLibrary::getTypesFromFile(const ztk::path& path)
{
    // The old types go before the file is read, so a file that cannot be parsed or has no root
    // leaves the library empty and not with stale types.
    m_types.clear();
    ZXml::DocumentPtr document;
    try {
        document = ZXml::Document::makeFromFile(ztk::string(path.c_str()));
    } catch (const ZXml::Exception&) {
        return;
    }
    ZXml::NodePtr root = document->root();
    if (!root)
        return;
    // Types are gathered in a local vector and swapped in at the end. If reading a child throws,
    // m_types stays empty instead of half filled.
    std::vector<LibChipInfo> types;
    for (auto it = root->childBegin(); it != root->childEnd(); ++it) {
        // Text and comment nodes between the elements, such as line breaks and indentation,
        // describe no chip.
        if ((*it)->getType() != ZXml::Node::element_node)
            continue;
        LibChipInfo chip;
        chip.fromXmlNode(*it);
        types.push_back(chip);
    }
    m_types.swap(types);
}

LibDoc::~LibDoc() = default;

// ---- the items' services, through the controller

// Without a controller (a document not yet in a view) the services do nothing.
void LibDoc::releaseMouse()
{
    if (m_controller)
        m_controller->enableMouseCapture(false, {}, {}, false);
}

void LibDoc::showTT(CPoint point, string text)
{
    if (m_controller)
        m_controller->showTT(point, text);
}

void LibDoc::showTTfromCursorPos(long dx, long dy, string text)
{
    if (m_controller)
        m_controller->showTTfromCursorPos(dx, dy, text);
}

void LibDoc::hideTT()
{
    if (m_controller)
        m_controller->hideTT();
}

CPoint LibDoc::getCursorPos_VC() { return m_controller ? m_controller->getCursorPos_VC() : CPoint(0, 0); }

void LibDoc::captureMouseForEntry(EntryRef entry)
{
    // The last argument says which of the two references counts: true for the entry, false for the
    // connection. The other one is passed empty.
    if (m_controller)
        m_controller->enableMouseCapture(true, entry, {}, true);
}

void LibDoc::captureMouseForConnection(ConnectionRef connection)
{
    if (m_controller)
        m_controller->enableMouseCapture(true, {}, connection, false);
}

void LibDoc::refreshMe(EntryRef) {}

void LibDoc::refreshMe(ConnectionRef) {}

// ---- the controller's requests

void LibDoc::findEntryAndShiftPlace(EntryRef entry, long dx, long dy, EntryConnectionState state)
{
    // An entry that the model does not know is skipped silently.
    if (PlaneEntryRef found = m_model.findEntry(entry))
        found->shiftPlace(dx, dy, state);
}

void LibDoc::insertCreatedLibEntry(EntryRef entry)
{
    // An entry that does not implement the plane interface is ignored, and the caller gets no sign
    // of it.
    if (auto* plane = dynamic_cast<IEntryForDocAndGraphCtrl*>(entry.get()))
        m_model.push_backEntry(PlaneEntryRef(plane));
}

void LibDoc::removeEntry(EntryRef entry)
{
    // The fired port is forgotten before its entry leaves the model; otherwise m_firedPort would
    // go on referring to a removed entry.
    if (m_firedPort.entry && m_firedPort.entry->getData() == entry)
        m_firedPort = FiredPort();
    m_model.removeEntry(entry);
}

PlaneEntryRef LibDoc::addNewEntry(unsigned long chipType, CPoint point, long entryType)
{
    PlaneEntryRef entry = m_model.addNewEntry(this, point, entryType);
    // With three types loaded, indexes 0 to 2 are accepted. For any other index the entry is still
    // created and returned, just without chip data.
    if (chipType < m_library.getNumberOfTypes()) {
        LibChipInfo chip;
        m_library.getChipInfo(chipType, chip);
        entry->setChipInfo(chip);
    }
    return entry;
}

PlaneEntryRef LibDoc::addNewEntry(CPoint point, long entryType) { return m_model.addNewEntry(this, point, entryType); }

PlaneConnectionRef LibDoc::addNewConnection(CPoint point)
{
    // The connection starts out horizontal and 40 units long: a click at (10, 20) gives ends at
    // (10, 20) and (50, 20).
    return m_model.addNewConnection(this, point, CPoint(point.x + 40, point.y));
}

void LibDoc::removeAllEntries()
{
    m_firedPort = FiredPort();
    m_model.removeAllEntries();
}

void LibDoc::removeAll()
{
    removeAllEntries();
    removeAllConnections();
}

void LibDoc::getListOfLibEntryConnections(const ztk::auto_ptr<LibEntry>& entry, DataModel::ConnectionList& list)
{
    m_model.getListOfEntryConnections(PlaneEntryRef(entry.get()), list);
}

} // namespace Zfw::Graph::PlaneCtrl
