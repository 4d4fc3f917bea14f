/*
 * Joins the diagram's parts: one LibDoc object serves the control, the entries and the connections
 * as their document. Searches go to m_model, questions about port types to m_library, and requests
 * to the view to m_controller, which setCtrl supplies. The snap target in m_firedPort links
 * several calls: the fire methods choose a port for a dragged connection end,
 * connectToFiredPortIfNeeded turns the choice into a binding, and
 * extinguishFiredPortAndRemoveIfTemporaryIfNeeded drops it.
 */
#pragma once

#include <vector>

#include "ztk/path.h"
#include "zfw/graph/plane/DataModel.h"

namespace Zfw::Graph::PlaneCtrl {

class LibEntry;

// The chip types a document can create entries from.
class ZFW_GRAPHCTRL_API LibNodeLibrary {
public:
    LibNodeLibrary() = default;
    LibNodeLibrary(const LibNodeLibrary&) = default;
    LibNodeLibrary& operator=(const LibNodeLibrary&) = default;
    virtual ~LibNodeLibrary();

    virtual unsigned long getNumberOfTypes() { return static_cast<unsigned long>(m_types.size()); }
    // Positions of the chips already held do not change: with three chips the new one goes to
    // index 3. Equal names are not looked for.
    virtual void addNewChipType(LibChipInfo chip) { m_types.push_back(chip); }
    virtual void getChipInfo(unsigned long index, LibChipInfo& out);
    // A missing or malformed file leaves the library empty.
    virtual void getTypesFromFile(const ztk::path& path);
    virtual LibPortType getRecommendedCorrespondingTypeForType(LibPortType type) { return type; }
    // Accepts each pairing, even two ports of the same direction or of different types; LibDoc
    // passes the answer on unchanged.
    virtual bool mayConnectTwoPorts(LibPortType, PortDirection, LibPortType, PortDirection) { return true; }

private:
    std::vector<LibChipInfo> m_types;
};

// The port a dragged connection end would snap to.
struct ZFW_GRAPHCTRL_API FiredPort {
    PlaneEntryRef entry;
    unsigned long port = 0;
    bool temporary = false; // made only to show the target; goes when extinguished
    PlaneConnectionRef connection;
    bool firstEnd = true;
};

// The document of one block diagram: its items, node library, zoom and snap target.
class ZFW_GRAPHCTRL_API LibDoc : public IDocForCtrl, public IDocForEntry, public IDocForConnection {
public:
    static const unsigned long ms_PORT_SEARCHING_SQUARE_HALF_SIZE_5;

    LibDoc() = default;
    // The copy also takes the raw m_controller pointer, so both documents address the same
    // controller until setCtrl is called on one of them.
    LibDoc(const LibDoc&) = default;
    LibDoc& operator=(const LibDoc&) = default;
    ~LibDoc() override;

    // IDocForEntryAndConnection
    void releaseMouse() override;
    void showTT(CPoint point, string text) override;
    void showTTfromCursorPos(long dx, long dy, string text) override;
    void hideTT() override;
    CPoint getCursorPos_VC() override;
    // IDocForEntry
    void captureMouseForEntry(EntryRef entry) override;
    void refreshMe(EntryRef entry) override;
    // IDocForConnection
    void captureMouseForConnection(ConnectionRef connection) override;
    void fireCorrespondingPortIfNeeded(ConnectionRef connection) override;
    void refreshMe(ConnectionRef connection) override;

    // IDocForCtrl
    void setCtrl(ICtrlForDoc* controller) override { m_controller = controller; }
    void findEntryAndShiftPlace(EntryRef entry, long dx, long dy, EntryConnectionState state) override;
    void connectToFiredPortIfNeeded() override;
    void getListOfTopEntries(std::list<EntryRef>*& entries) override { m_model.getListOfTopEntries(entries); }
    void getListOfDocsConnections(std::list<ConnectionRef>*& connections) override
    {
        m_model.getListOfDocsConnections(connections);
    }
    void getConnectionsOfPoint(CPoint point, std::list<ConnectionRef>*& connections) override
    {
        m_model.getConnectionsOfPoint(point, connections);
    }
    bool isPointOnConnection(CPoint point) override { return m_model.isPointOnConnection(point); }
    void insertCreatedLibEntry(EntryRef entry) override;
    void removeEntry(EntryRef entry) override;
    // Goes straight to the model and asks m_controller for no redraw, so a caller that wants the
    // line gone from the screen has to request it.
    void removeConnection(ConnectionRef connection) override { m_model.removeConnection(connection); }
    PlaneEntryRef addNewEntry(unsigned long chipType, CPoint point, long entryType) override;
    PlaneEntryRef addNewEntry(CPoint point, long entryType) override;
    PlaneConnectionRef addNewConnection(CPoint point) override;
    // Leaves the list as it is and only reports whether its order needs no sorting: true for no
    // entry or one, false from two up.
    void resortZOrder(std::list<EntryRef>& entries, bool& result) override { result = entries.size() < 2; }
    void bindPair(EntryRef entry, ConnectionRef connection) override;
    // Kept for getCurrentZoom to read back; no range is checked, so even 0 is stored, and the
    // controller is not told.
    void setCurrentZoom(unsigned long zoom) override { m_currentZoom = zoom; }
    unsigned long getCurrentZoom() override { return m_currentZoom; }
    void traceOutAllDataCounters() override {}
    PlaneEntryRef findEntry(EntryRef entry) override { return m_model.findEntry(entry); }
    // The model takes at by non-const reference, so EntryIterator must be the very type
    // DataModel::EntryList::iterator. Changing the container in DataModel means changing the
    // interface too.
    PlaneEntryRef findEntry(EntryRef entry, EntryIterator& at) override { return m_model.findEntry(entry, at); }
    PlaneEntryRef findEntryByNumber(unsigned long number) override { return m_model.findEntryByNumber(number); }
    PlaneConnectionRef findConnection(ConnectionRef connection, ConnectionIterator& at) override
    {
        return m_model.findConnection(connection, at);
    }
    PlaneConnectionRef findConnection(ConnectionRef connection) override { return m_model.findConnection(connection); }
    void extinguishFiredPortAndRemoveIfTemporaryIfNeeded() override;
    void removeAllEntries() override;
    void removeAllConnections() override { m_model.removeAllConnections(); }
    void removeAll() override;
    void bindPair(PlaneEntryRef entry, PlaneConnectionRef connection) override;
    ICtrlForDoc* findActiveCtrl() override { return m_controller; }
    void fireCorrespondingPortIfPossible(PlaneConnectionRef connection, bool freeEndIsFirst) override;
    void fireCorrespondingPortOfClosestEndIfPossible(PlaneConnectionRef connection) override;
    PlaneEntryRef findClosestEntryToPoint(CPoint point, unsigned long radius, unsigned long& distance) override
    {
        return m_model.findClosestEntryToPoint(point, radius, distance);
    }
    void fireOrCreateAndFireFreeEntryPort(PlaneEntryRef entry, bool fixed, unsigned long port,
                                          PlaneConnectionRef connection, bool firstEnd, CPoint place) override;
    void bindFreeConnectionToEntry(PlaneConnectionRef connection, PlaneEntryRef entry) override;
    void bindFreeConnectionToFixedPortsEntry(PlaneConnectionRef connection, PlaneEntryRef entry) override;
    void bindFreeConnectionToFloatPortsEntry(PlaneConnectionRef connection, PlaneEntryRef entry) override;
    // Looks among the ports that exist, whereas createClosestCorrespondingFreePortForPort below
    // may add one. Use port only when the result is true.
    bool findClosestCorrespondingFreePortForPort(PlaneEntryRef entry, CPoint p, PortDirection direction,
                                                 LibPortType type, unsigned long& port) override;
    bool createClosestCorrespondingFreePortForPort(PlaneEntryRef entry, CPoint p, PortDirection direction,
                                                   LibPortType type, unsigned long& port) override;
    void registerPairBinding(PlaneEntryRef entry, unsigned long port, PlaneConnectionRef connection,
                             bool firstEnd) override;
    // firstBound names the occupied end, so true means the second end is to be bound.
    // fireCorrespondingPortIfPossible counts the other way: its freeEndIsFirst names the free end.
    void bindOneEndBoundConnectionToEntry(PlaneEntryRef entry, PlaneConnectionRef connection,
                                          bool firstBound) override;
    bool mayConnectTwoPorts(LibPortType type1, PortDirection direction1, LibPortType type2,
                            PortDirection direction2) override
    {
        return m_library.mayConnectTwoPorts(type1, direction1, type2, direction2);
    }
    bool getRecommendedCorrespondingTypeDirectionForTypeDirection(PlaneEntryRef entry, LibPortType type,
                                                                  PortDirection direction, LibPortType& outType,
                                                                  PortDirection& outDirection) override;
    void getRecommendedTypeDirectionForNewFloatPort(PlaneEntryRef entry, LibPortType& type,
                                                    PortDirection& direction) override;

    void getListOfLibEntryConnections(const ztk::auto_ptr<LibEntry>& entry, DataModel::ConnectionList& list);
    // Changes made through this reference bypass the document: removing an entry here, for
    // example, does not run LibDoc::removeEntry.
    DataModel& model() { return m_model; }
    LibNodeLibrary& library() { return m_library; }
    // Refers to the live member, so a later firing or extinguishing shows through; copy it to keep
    // a target.
    const FiredPort& firedPort() const { return m_firedPort; }

private:
    DataModel m_model;
    // Null until setCtrl is called, and findActiveCtrl hands it out as it is, so its callers must
    // expect null.
    ICtrlForDoc* m_controller = nullptr;
    unsigned long m_currentZoom = 100;
    // Held by value, so its virtual methods run in the LibNodeLibrary versions, and a derived
    // library assigned here would be sliced. Other connection rules need an override of
    // LibDoc::mayConnectTwoPorts.
    LibNodeLibrary m_library;
    FiredPort m_firedPort;
};

} // namespace Zfw::Graph::PlaneCtrl
