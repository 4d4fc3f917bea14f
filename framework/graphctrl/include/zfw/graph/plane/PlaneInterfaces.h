/*
 * Splits the diagram layer into abstract views, so that ports, blocks, lines, document and
 * controller can call each other without knowing the concrete classes. A binding has two sides:
 * the connection is given an entry and a port number, and the port is given the connection and
 * which of its ends it holds, so both must change together. Entries, connections and the
 * controller each see the document through an interface of their own, and the controller in turn
 * shows one to the document and another to the view. Port arguments called number are the ports'
 * own numbers, to be converted from and to list order where a loop needs it.
 */
#pragma once

// The block-diagram layer over the diagram control: entries with ports, connections bound to
// ports, the document that owns them and the controller that ties document and control. The
// interfaces reference each other, so they are declared together here.
#include <list>

#include <afxwin.h>

#include "ZXml/Node.h"
#include "zfw/graph/Items.h"
#include "zfw/graph/String.h"

namespace Zfw::Graph {

// 1 both ways, 2 out of the entry, 4 into it.
enum PortDirection : long { DirectionBoth = 1, DirectionOut = 2, DirectionIn = 4 };

// 2 dotted, 3 dashed, anything else solid.
using LineStyle = long;

namespace PlaneCtrl {

using LibPortType = long; // the application's; passed through
using EntryRef = ztk::auto_ptr<IEntry>;
using ConnectionRef = ztk::auto_ptr<IConnection>;

// Declared ahead because the reference aliases and the port interface name these types before they
// are defined. LibPortInfo and LibChipInfo stay incomplete in this header, which is enough for
// passing them by reference; code that reads LibPortInfo's fields needs LibPort.h, which itself
// includes this header.
class IConnectionForDocAndGraphCtrl;
class IEntryForDocAndGraphCtrl;
struct LibPortInfo;
struct LibChipInfo;

using PlaneEntryRef = ztk::auto_ptr<IEntryForDocAndGraphCtrl>;
using PlaneConnectionRef = ztk::auto_ptr<IConnectionForDocAndGraphCtrl>;

// A connection point on an entry's border, in entry coordinates, with at most one attached
// connection end (a plain pointer: the connection owns its entries, not the other way).
class ZFW_GRAPHCTRL_API IPortForEntry : public ztk::ref_obj {
public:
    // The base destructor is virtual, as override requires, so deleting through a ztk::ref_obj
    // pointer destroys the whole port.
    ~IPortForEntry() override;
    virtual void setTypeDirection(LibPortType type, PortDirection direction) = 0;
    virtual void setPortInfo(const LibPortInfo& info) = 0;
    // Compare with the named values instead of testing bits: DirectionBoth is 1, not 2 and 4
    // combined, so DirectionBoth & DirectionOut is 0 although such a port also lets lines go out.
    virtual PortDirection getDirection() = 0;
    virtual bool isConnected() = 0;
    virtual IConnectionForDocAndGraphCtrl* getConnection() = 0;
    // Takes a difference, not a position, and names no end: the port has to know from connect
    // which end it holds, because shiftEndAt on the connection asks for it.
    virtual void shiftConnectionEndAt(long dx, long dy) = 0;
    // Stays the same when the whole entry moves. A port at (50, 20) on an entry going from (100,
    // 200) to (110, 200) keeps that place, but its line end has to go from (150, 220) to (160,
    // 220), so the connection must be shifted separately.
    virtual CPoint getPlace_EC() = 0;
    virtual void setPlace_EC(CPoint place) = 0;
    virtual void drawPort(CDC* dc, CPoint origin, CSize entrySize, CSize drawnSize, unsigned long zoom) = 0;
    virtual unsigned long getNumber() = 0;
    virtual void setNumber(unsigned long number) = 0;
    virtual ZXml::NodePtr toXmlNode() = 0;
    virtual void fromXmlNode(ZXml::NodePtr node) = 0;
    virtual void fire() = 0;
    virtual void extinguish() = 0;
    virtual LibPortType getType() = 0;
    virtual bool isPlaceValid() = 0;
    virtual void connect(IConnectionForDocAndGraphCtrl* connection, bool firstEnd) = 0;
    virtual void rebindIfConnected() = 0;
};

using PortRef = ztk::auto_ptr<IPortForEntry>;

// ---- what the items ask of their document

class ZFW_GRAPHCTRL_API IDocForEntryAndConnection {
public:
    // Takes no item, so unlike the two capture calls it can't tell whose capture is to end; an
    // item should call it only for a capture of its own.
    virtual void releaseMouse() = 0;
    virtual void showTT(CPoint point, string text) = 0;
    virtual void showTTfromCursorPos(long dx, long dy, string text) = 0;
    virtual void hideTT() = 0;
    virtual CPoint getCursorPos_VC() = 0;

protected:
    // Protected and not virtual: entries and connections can use the document through this
    // interface but can't delete it, so its lifetime is decided elsewhere.
    ~IDocForEntryAndConnection() = default;
};

// The virtual base lets one document class implement this and IDocForConnection with a single set
// of the shared mouse and tooltip methods. In return, a cast from that base down to this interface
// has to be a dynamic_cast.
class ZFW_GRAPHCTRL_API IDocForEntry : public virtual IDocForEntryAndConnection {
public:
    virtual void captureMouseForEntry(EntryRef entry) = 0;
    virtual void refreshMe(EntryRef entry) = 0;

protected:
    ~IDocForEntry() = default;
};

class ZFW_GRAPHCTRL_API IDocForConnection : public virtual IDocForEntryAndConnection {
public:
    virtual void captureMouseForConnection(ConnectionRef connection) = 0;
    virtual void fireCorrespondingPortIfNeeded(ConnectionRef connection) = 0;
    // Same name as in IDocForEntry with another parameter type. A class deriving from both has to
    // declare both versions itself, since a call that finds the name in two separate bases is
    // ambiguous even when the argument would fit just one.
    virtual void refreshMe(ConnectionRef connection) = 0;

protected:
    ~IDocForConnection() = default;
};

// ---- a block of the diagram as the document and the connections see it

class ZFW_GRAPHCTRL_API IEntryForDocAndGraphCtrl : public IEntry {
public:
    using Children = std::list<PlaneEntryRef>;
    using ChildIterator = Children::iterator;

    ~IEntryForDocAndGraphCtrl() override;
    virtual long getApplicationDefinedEntryType() = 0;
    virtual void setApplicationDefinedEntryType(long type) = 0;
    // Lets saved connections refer to entries: a connection's fromXmlNode hands back entries as
    // numbers, and the document's findEntryByNumber turns a number into an entry.
    virtual unsigned long getUniqStoringNumber() = 0;
    virtual ZXml::NodePtr toXmlNode() = 0;
    virtual void fromXmlNode(IDocForEntry* document, ZXml::NodePtr node) = 0;
    virtual void setPlace_VC(CPoint place) = 0;
    virtual void setName(string name) = 0;
    virtual void setRectOpened(CSize size) = 0;
    virtual void setRectClosed(CSize size) = 0;
    virtual void setChipInfo(const LibChipInfo& chip) = 0;
    virtual void getBoundRect_VC(CRect& rect) = 0;
    virtual bool arePortsDetermined() = 0;
    virtual CPoint getPortPlace_VC(unsigned long number) = 0;
    virtual unsigned long choosePlaceAndInsertConnectedPort(CPoint p_VC, CPoint& place_VC) = 0;
    virtual bool findClosestFreeFixedPortToPoint_VC(CPoint p, unsigned long& number, unsigned long& distance) = 0;
    // Narrows the search by half, and the next overload also by port type and direction. As number
    // and distance are outputs, use them only after a true result.
    virtual bool findClosestFreeFixedPortToPoint_VC(CPoint p, unsigned long half, unsigned long& number,
                                                    unsigned long& distance) = 0;
    virtual bool findClosestFreeFixedPortToPoint_VC(CPoint p, unsigned long half, LibPortType type,
                                                    PortDirection direction, unsigned long& number,
                                                    unsigned long& distance) = 0;
    // Covers two outcomes in one call, so look at fixed before using number or place_VC. The
    // document's fireOrCreateAndFireFreeEntryPort takes the same three values.
    virtual bool findWayToFreeFixedPortOrNewFloatPort_VC(CPoint p, unsigned long half, bool& fixed,
                                                         unsigned long& number, CPoint& place_VC,
                                                         unsigned long& distance) = 0;
    virtual unsigned long getPortsNumber() = 0;
    virtual PortRef findPortPtr(unsigned long number) = 0;
    // Order is a position and changes when ports are removed; the number stays with the port. With
    // ports 3, 7 and 9, removing 7 moves port 9 one position forward, yet it is still number 9, so
    // keep numbers, not positions, across changes.
    virtual unsigned long convertPortOrderNumberToUniq(unsigned long index) = 0;
    virtual unsigned long convertPortUniqNumberToOrder(unsigned long number) = 0;
    virtual unsigned long getWayFromPointToPort_VC(CPoint p_VC, unsigned long number) = 0;
    virtual void setPortTypeDirection(unsigned long number, LibPortType type, PortDirection direction) = 0;
    // The port's half of a binding; the connection's bind is the other half. Setting just one
    // leaves a line that doesn't follow its block or a port that looks free.
    virtual void bindConnection(unsigned long number, IConnectionForDocAndGraphCtrl* connection, bool firstEnd) = 0;
    virtual void rebindIfConnected(unsigned long number) = 0;
    virtual void firePort(unsigned long number) = 0;
    virtual void extinguishPort(unsigned long number) = 0;
    // The number is an output: keep it, as later calls for this port, removePort included, ask for
    // it.
    virtual void addPort(CPoint p_VC, LibPortType type, PortDirection direction, unsigned long& number) = 0;
    virtual void removePort(unsigned long number) = 0;
    virtual void getPortDirectionType(unsigned long number, PortDirection& direction, LibPortType& type) = 0;
    virtual EntryRef getData() = 0;
    virtual void addChild(PlaneEntryRef child) = 0;
    virtual ChildIterator begin() = 0;
    virtual ChildIterator end() = 0;
    virtual unsigned long getNumberOfChildren() = 0;
    // Takes a plain function pointer, so a lambda fits only if it captures nothing.
    virtual bool getOneByOneMeAndAllChildren(bool (*callback)(PlaneEntryRef)) = 0;
    virtual void onEndOfChanging() = 0;
    virtual void onOpenChanged() = 0;
    virtual void fillInfoList(std::list<PortInfo>& list) = 0;
    virtual ConstEntryParameters getConstEntryParameters() = 0;
    virtual bool choosePlaceForFloatPort_VC(CPoint p, unsigned long half, CPoint& place_VC,
                                            unsigned long& distance) = 0;
    virtual PortRef addEmptyPort(unsigned long& number) = 0;
    virtual bool choosePointForPort_EC(CPoint p, CPoint centre, unsigned long half, CPoint& out,
                                       unsigned long& distance) = 0;
    virtual CPoint choosePointForPort_EC(CPoint p) = 0;
    // The return type obliges an implementer to keep its ports in a std::list of PortRef.
    virtual std::list<PortRef>::iterator findPortItr(unsigned long number) = 0;
    virtual bool isPortPlaceOccupied_EC(CPoint p) = 0;
    virtual bool findClosestFreePointForPort_EC(CPoint p, unsigned long step, bool clockwise, CPoint& out) = 0;
    // Gives the size alone; the _EC and _VC variants give a rectangle in their own coordinates.
    virtual void getBoundRect(CSize& size) = 0;
    virtual void getBoundRect_EC(CRect& rect) = 0;
    virtual unsigned long getPerimetr() = 0;
    virtual CPoint convertDistantPointToEdgePoint_EC(CPoint p, unsigned long distance, bool clockwise) = 0;
    virtual CPoint convertECtoVC(CPoint p) = 0;
    // Must undo convertECtoVC exactly, or port places would drift when points go back and forth
    // between the two systems.
    virtual CPoint convertVCtoEC(CPoint p) = 0;
    virtual void getPlace_VC(CPoint& place) = 0;
    virtual void shiftAllConnectionsEndsAt(long dx, long dy) = 0;
    virtual void rearrangeAllPortsAndConnectionsEnds(CSize oldSize, CSize newSize) = 0;
    // Hands back in dx and dy how far the port went, so that the caller can shift the attached
    // line end by the same amount.
    virtual void shiftPortPlaceProportional(PortRef port, CSize oldSize, CSize newSize, long& dx, long& dy) = 0;
    virtual void rearrangeAllPortsAndConnectionsEndsEvenly() = 0;
};

// ---- a line of the diagram as the document and the ports see it

class ZFW_GRAPHCTRL_API IConnectionForDocAndGraphCtrl : public IConnection {
public:
    ~IConnectionForDocAndGraphCtrl() override;
    virtual ConnectionRef getData() = 0;
    // Throughout this interface the flag first selects the end: true for the first, false for the
    // second.
    virtual void shiftEndAt(bool first, long dx, long dy) = 0;
    virtual bool isThePointNear(CPoint point) = 0;
    virtual ZXml::NodePtr toXmlNode() = 0;
    // The reader binds nothing: it hands back the stored end bindings.
    virtual void fromXmlNode(ZXml::NodePtr node, unsigned long& firstEntry, unsigned long& firstPort,
                             unsigned long& secondEntry, unsigned long& secondPort) = 0;
    virtual void addPoint(CPoint point) = 0;
    virtual void bind(bool first, PlaneEntryRef entry, unsigned long port) = 0;
    // Pass a real PlaneEntryRef here. A raw entry pointer would pick the bool overload below,
    // because C++ prefers the built-in conversion from pointer to bool over one through a class
    // constructor, and the call would then mean the first end.
    virtual void rebindIfConnected(PlaneEntryRef entry) = 0;
    virtual void rebindIfConnected(bool first) = 0;
    virtual void rebindIfConnected() = 0;
    // The two flags are independent, so no end, either end or both may be bound; the document has
    // separate binding calls for a free line and for one with an end already bound.
    virtual void getEndsBounding(bool& first, bool& second) = 0;
    virtual void getEnd(bool first, PlaneEntryRef& entry, unsigned long& port) = 0;
    virtual CPoint getEndPoint_VC(bool first) = 0;
    virtual void touchToPortPoint_HV(CRect entryRect, CPoint port, bool first) = 0;
    virtual void getEndsMouseMoved(bool& first, bool& second) = 0;
};

// ---- the controller as the document and the client see it

class ZFW_GRAPHCTRL_API ICtrlForDocView {
public:
    virtual void refreshAll() = 0;
    // Takes the control's general entry type, which an entry's getData supplies.
    virtual void refreshChangedItem(EntryRef entry) = 0;
    virtual CPoint getCursorPos_VC() = 0;

protected:
    ~ICtrlForDocView() = default;
};

// Shares ICtrlForDocView with ICtrlForView through a virtual base, so a controller implementing
// both has one refreshAll and not two.
class ZFW_GRAPHCTRL_API ICtrlForDoc : public virtual ICtrlForDocView {
public:
    virtual void getEntrySelection(std::list<EntryRef>& entries) = 0;
    virtual void getConnectionSelection(std::list<ConnectionRef>& connections) = 0;
    // The flag leaves the time of the redraw to the caller: when removing several items, pass
    // false until the last one to avoid repainting after each.
    virtual void removeUserEntry(EntryRef entry, bool redrawNow) = 0;
    virtual void removeUserConnection(ConnectionRef connection, bool redrawNow) = 0;
    // One call serves both kinds of item, and isEntry says which of the two references is meant.
    virtual void enableMouseCapture(bool on, EntryRef entry, ConnectionRef connection, bool isEntry) = 0;
    virtual void showTT(CPoint point, string text) = 0;
    virtual void showTTfromCursorPos(long dx, long dy, string text) = 0;
    virtual void hideTT() = 0;

protected:
    ~ICtrlForDoc() = default;
};

// Controller and document refer to each other, so one of them has to be named before its
// definition; a pointer parameter needs no more than this.
class IDocForCtrl;

class ZFW_GRAPHCTRL_API ICtrlForView : public virtual ICtrlForDocView {
public:
    // Counterpart of the document's setCtrl. Both links are plain pointers, so whichever side goes
    // first has to be detached from the other.
    virtual void setDocument(IDocForCtrl* document) = 0;
    virtual void removeOnlySelectedEntry() = 0;
    virtual void removeOnlySelectedConnection() = 0;
    virtual void move(unsigned char* state, CPoint point) = 0;
    virtual void addNewEntry(CPoint point, long entryType) = 0;
    virtual void addNewConnection(CPoint point) = 0;
    virtual void bindSelectedPair() = 0;
    virtual void setCurrentZoom(unsigned long zoom) = 0;
    virtual unsigned long getCurrentZoom() = 0;

protected:
    ~ICtrlForView() = default;
};

// ---- the document as the controller sees it

class ZFW_GRAPHCTRL_API IDocForCtrl {
public:
    using EntryIterator = std::list<PlaneEntryRef>::iterator;
    using ConnectionIterator = std::list<PlaneConnectionRef>::iterator;

    virtual void setCtrl(ICtrlForDoc* controller) = 0;
    virtual void findEntryAndShiftPlace(EntryRef entry, long dx, long dy, EntryConnectionState state) = 0;
    virtual void connectToFiredPortIfNeeded() = 0;
    // Sets the caller's pointer to a list instead of filling a list the caller supplies, as
    // getEntrySelection does.
    virtual void getListOfTopEntries(std::list<EntryRef>*& entries) = 0;
    virtual void getListOfDocsConnections(std::list<ConnectionRef>*& connections) = 0;
    virtual void getConnectionsOfPoint(CPoint point, std::list<ConnectionRef>*& connections) = 0;
    virtual bool isPointOnConnection(CPoint point) = 0;
    virtual void insertCreatedLibEntry(EntryRef entry) = 0;
    virtual void removeEntry(EntryRef entry) = 0;
    virtual void removeConnection(ConnectionRef connection) = 0;
    virtual PlaneEntryRef addNewEntry(unsigned long chipType, CPoint point, long entryType) = 0;
    virtual PlaneEntryRef addNewEntry(CPoint point, long entryType) = 0;
    virtual PlaneConnectionRef addNewConnection(CPoint point) = 0;
    virtual void resortZOrder(std::list<EntryRef>& entries, bool& result) = 0;
    virtual void bindPair(EntryRef entry, ConnectionRef connection) = 0;
    virtual void setCurrentZoom(unsigned long zoom) = 0;
    virtual unsigned long getCurrentZoom() = 0;
    // Public and virtual, unlike the destructors of the other document and controller interfaces,
    // so a document may be deleted through a pointer to this one.
    virtual ~IDocForCtrl();
    virtual void traceOutAllDataCounters() = 0;
    virtual PlaneEntryRef findEntry(EntryRef entry) = 0;
    // Also hands back the position in a list of entries, sparing a caller that wants to erase the
    // entry a second search. Erasing makes that iterator invalid.
    virtual PlaneEntryRef findEntry(EntryRef entry, EntryIterator& at) = 0;
    virtual PlaneEntryRef findEntryByNumber(unsigned long number) = 0;
    virtual PlaneConnectionRef findConnection(ConnectionRef connection, ConnectionIterator& at) = 0;
    virtual PlaneConnectionRef findConnection(ConnectionRef connection) = 0;
    virtual void extinguishFiredPortAndRemoveIfTemporaryIfNeeded() = 0;
    virtual void removeAllEntries() = 0;
    virtual void removeAllConnections() = 0;
    virtual void removeAll() = 0;
    // Same operation as the overload above for callers that already hold the diagram layer's own
    // types and need no lookup through findEntry and findConnection.
    virtual void bindPair(PlaneEntryRef entry, PlaneConnectionRef connection) = 0;
    virtual ICtrlForDoc* findActiveCtrl() = 0;
    virtual void fireCorrespondingPortIfPossible(PlaneConnectionRef connection, bool freeEndIsFirst) = 0;
    virtual void fireCorrespondingPortOfClosestEndIfPossible(PlaneConnectionRef connection) = 0;
    virtual PlaneEntryRef findClosestEntryToPoint(CPoint point, unsigned long radius, unsigned long& distance) = 0;
    virtual void fireOrCreateAndFireFreeEntryPort(PlaneEntryRef entry, bool fixed, unsigned long port,
                                                  PlaneConnectionRef connection, bool firstEnd, CPoint place) = 0;
    virtual void bindFreeConnectionToEntry(PlaneConnectionRef connection, PlaneEntryRef entry) = 0;
    virtual void bindFreeConnectionToFixedPortsEntry(PlaneConnectionRef connection, PlaneEntryRef entry) = 0;
    virtual void bindFreeConnectionToFloatPortsEntry(PlaneConnectionRef connection, PlaneEntryRef entry) = 0;
    virtual bool findClosestCorrespondingFreePortForPort(PlaneEntryRef entry, CPoint p, PortDirection direction,
                                                         LibPortType type, unsigned long& port) = 0;
    virtual bool createClosestCorrespondingFreePortForPort(PlaneEntryRef entry, CPoint p, PortDirection direction,
                                                           LibPortType type, unsigned long& port) = 0;
    // Carries what both halves of a binding need: entry, port number, connection and end.
    virtual void registerPairBinding(PlaneEntryRef entry, unsigned long port, PlaneConnectionRef connection,
                                     bool firstEnd) = 0;
    // The flag names the end that is already bound, so the end to bind now is the other one: true
    // means the second. In fireCorrespondingPortIfPossible the flag names the free end instead, so
    // don't pass one on as the other.
    virtual void bindOneEndBoundConnectionToEntry(PlaneEntryRef entry, PlaneConnectionRef connection,
                                                  bool firstBound) = 0;
    virtual bool mayConnectTwoPorts(LibPortType type1, PortDirection direction1, LibPortType type2,
                                    PortDirection direction2) = 0;
    // Inputs and outputs are separate here, so the given type and direction survive the call; in
    // getRecommendedTypeDirectionForNewFloatPort below, the references are the results themselves.
    virtual bool getRecommendedCorrespondingTypeDirectionForTypeDirection(PlaneEntryRef entry, LibPortType type,
                                                                          PortDirection direction,
                                                                          LibPortType& outType,
                                                                          PortDirection& outDirection) = 0;
    virtual void getRecommendedTypeDirectionForNewFloatPort(PlaneEntryRef entry, LibPortType& type,
                                                            PortDirection& direction) = 0;
};

} // namespace PlaneCtrl
} // namespace Zfw::Graph
