/*
 * Implements the diagram block that answers the document's and the control's calls from its own
 * place, sizes, children and port list. While it is being moved or resized it works on a second
 * set of place and sizes; the private current accessors choose between the two sets, and between
 * opened and closed size, so geometry should be read and written through them. Points named _VC
 * and _EC differ by the block's current place, and the two convert methods apply that offset.
 * Ports are addressed by number rather than by position in the list. The images of the plus and
 * minus boxes are held once for all blocks.
 */
#pragma once

#include "zfw/graph/FontFactory.h"
#include "zfw/graph/plane/LibPort.h"

namespace Zfw::Graph::PlaneCtrl {

// The two 9 by 9 boxes an entry with children shows: a minus on opened entries, a plus on
// closed ones, each in its own memory context compatible with the screen.
class ZFW_GRAPHCTRL_API TwoPlusBoxDC {
public:
    // Gets its value outside the class, so code including this header can read it but can't use it
    // as a constant expression, such as an array bound.
    static const long ms_PlusBoxSize_9;

    TwoPlusBoxDC();
    // The object holds raw GDI handles. A copy would leave two objects responsible for the same
    // contexts and bitmaps, so copying doesn't compile.
    TwoPlusBoxDC(const TwoPlusBoxDC&) = delete;
    TwoPlusBoxDC& operator=(const TwoPlusBoxDC&) = delete;
    ~TwoPlusBoxDC();

    // Lends the handle: the context stays with this object, and the caller must not delete it.
    HDC minusBox() const { return m_minus; }
    HDC plusBox() const { return m_plus; }

private:
    HDC m_minus = nullptr, m_plus = nullptr;
    HBITMAP m_minusBitmap = nullptr, m_plusBitmap = nullptr;
    // GDI won't delete a bitmap that is still selected into a context, so the object it displaced
    // has to be selected back first, and its handle kept until then.
    HGDIOBJ m_minusDisplaced = nullptr, m_plusDisplaced = nullptr;
};

// A block of the diagram: a named rectangle with ports on its border and optional children,
// an opened and a closed size, a storing number unique in the process.
class ZFW_GRAPHCTRL_API LibEntry : public IEntryForDocAndGraphCtrl {
public:
    // One counter for the whole process in a plain integer: changing it from two threads at once
    // needs a lock outside this class.
    static unsigned long ms_NextStoringNumber;
    static const Fonts::LOGFont ms_ChipNameLF;
    // A static object with a constructor of its own: its construction order against statics in
    // other source files isn't fixed, so a static elsewhere must not count on the boxes while it
    // is being constructed.
    static TwoPlusBoxDC ms_TwoPlusBoxDC;

    LibEntry(IDocForEntry* document, long entryType);
    LibEntry(IDocForEntry* document, string name, long entryType);
    ~LibEntry() override;

    // IEntry
    bool mayShiftPlace(long dx, long dy, EntryConnectionState state) override;
    void shiftPlace(long dx, long dy, EntryConnectionState state) override;
    bool mayShiftPlaceAndSize(long dx, long dy, long dw, long dh, EntryConnectionState state) override;
    void shiftPlaceAndSize(long dx, long dy, long dw, long dh, EntryConnectionState state) override;
    bool maySelect() override { return true; }
    void getMainEntryParameters(EntryQueryFlag query, MainEntryParameters& params,
                                EntryConnectionState state) override;
    void onDraw(CDC* dc, CPoint topLeft, CPoint bottomRight, unsigned long zoom, EntryConnectionState state) override;
    void onSetFocus(EntryConnectionState state) override;
    void onKillFocus(EntryConnectionState state) override;

    // IMouseAction
    void onMouseMove(unsigned long keyFlags, CPoint point, EntryConnectionState state) override;
    void onMouseClicked(unsigned long keyFlags, CPoint point, ENUMButton button, EntryConnectionState state) override;
    void onMouseDoubleClicked(unsigned long keyFlags, CPoint point, ENUMButton button,
                              EntryConnectionState state) override;
    void onMouseButtonDown(unsigned long keyFlags, CPoint point, ENUMButton button, EntryConnectionState state) override;
    void onMouseButtonUp(unsigned long keyFlags, CPoint point, ENUMButton button, EntryConnectionState state) override;
    void onMouseEnter() override {}
    void onMouseLeave() override {}

    // IEntryForDocAndGraphCtrl
    long getApplicationDefinedEntryType() override { return m_entryType; }
    void setApplicationDefinedEntryType(long type) override { m_entryType = type; }
    unsigned long getUniqStoringNumber() override { return m_storingNumber; }
    ZXml::NodePtr toXmlNode() override;
    void fromXmlNode(IDocForEntry* document, ZXml::NodePtr node) override;
    // Writes through currentPlace, so during a change only the working copy moves. With m_place at
    // (10, 20) and m_changing set, passing (30, 40) makes getPlace_VC report (30, 40) while
    // m_place still holds (10, 20).
    void setPlace_VC(CPoint place) override { currentPlace() = place; }
    void setName(string name) override { m_name = name; }
    // Sets the stored size directly, unlike setPlace_VC; while m_changing is set, getBoundRect
    // goes on reporting the working copy.
    void setRectOpened(CSize size) override { m_openedSize = size; }
    void setRectClosed(CSize size) override { m_closedSize = size; }
    void setChipInfo(const LibChipInfo& chip) override;
    void getBoundRect_VC(CRect& rect) override;
    bool arePortsDetermined() override { return m_portsDetermined; }
    CPoint getPortPlace_VC(unsigned long number) override;
    unsigned long choosePlaceAndInsertConnectedPort(CPoint p_VC, CPoint& place_VC) override;
    bool findClosestFreeFixedPortToPoint_VC(CPoint p, unsigned long& number, unsigned long& distance) override;
    bool findClosestFreeFixedPortToPoint_VC(CPoint p, unsigned long half, unsigned long& number,
                                            unsigned long& distance) override;
    bool findClosestFreeFixedPortToPoint_VC(CPoint p, unsigned long half, LibPortType type, PortDirection direction,
                                            unsigned long& number, unsigned long& distance) override;
    bool findWayToFreeFixedPortOrNewFloatPort_VC(CPoint p, unsigned long half, bool& fixed, unsigned long& number,
                                                 CPoint& place_VC, unsigned long& distance) override;
    // On 64-bit Windows size() is wider than unsigned long, so the cast makes the narrowing
    // explicit.
    unsigned long getPortsNumber() override { return static_cast<unsigned long>(m_ports.size()); }
    PortRef findPortPtr(unsigned long number) override;
    unsigned long convertPortOrderNumberToUniq(unsigned long index) override;
    unsigned long convertPortUniqNumberToOrder(unsigned long number) override;
    unsigned long getWayFromPointToPort_VC(CPoint p_VC, unsigned long number) override;
    void setPortTypeDirection(unsigned long number, LibPortType type, PortDirection direction) override;
    void bindConnection(unsigned long number, IConnectionForDocAndGraphCtrl* connection, bool firstEnd) override;
    void rebindIfConnected(unsigned long number) override;
    void firePort(unsigned long number) override;
    void extinguishPort(unsigned long number) override;
    void addPort(CPoint p_VC, LibPortType type, PortDirection direction, unsigned long& number) override;
    void removePort(unsigned long number) override;
    void getPortDirectionType(unsigned long number, PortDirection& direction, LibPortType& type) override;
    EntryRef getData() override { return EntryRef(this); }
    // Appends without searching the list first, so a child added twice is iterated twice and
    // counted twice.
    void addChild(PlaneEntryRef child) override { m_children.push_back(child); }
    // Walks the children, so a range-based for over an entry visits blocks; for the ports use
    // beginPort and endPort.
    ChildIterator begin() override { return m_children.begin(); }
    ChildIterator end() override { return m_children.end(); }
    unsigned long getNumberOfChildren() override { return static_cast<unsigned long>(m_children.size()); }
    bool getOneByOneMeAndAllChildren(bool (*callback)(PlaneEntryRef)) override;
    // Does nothing here, so a derived block can override it without calling this version.
    void onEndOfChanging() override {}
    void onOpenChanged() override {}
    void fillInfoList(std::list<PortInfo>& list) override;
    ConstEntryParameters getConstEntryParameters() override { return {}; }
    bool choosePlaceForFloatPort_VC(CPoint p, unsigned long half, CPoint& place_VC, unsigned long& distance) override;
    PortRef addEmptyPort(unsigned long& number) override;
    bool choosePointForPort_EC(CPoint p, CPoint centre, unsigned long half, CPoint& out,
                               unsigned long& distance) override;
    CPoint choosePointForPort_EC(CPoint p) override;
    std::list<PortRef>::iterator findPortItr(unsigned long number) override;
    bool isPortPlaceOccupied_EC(CPoint p) override;
    bool findClosestFreePointForPort_EC(CPoint p, unsigned long step, bool clockwise, CPoint& out) override;
    void getBoundRect(CSize& size) override { size = currentSize(); }
    void getBoundRect_EC(CRect& rect) override;
    unsigned long getPerimetr() override;
    CPoint convertDistantPointToEdgePoint_EC(CPoint p, unsigned long distance, bool clockwise) override;
    // Uses the current place, so during a move the result follows the working copy. On a block at
    // (100, 200) the point (50, 20) becomes (150, 220).
    CPoint convertECtoVC(CPoint p) override { return p + currentPlace(); }
    // Inverse of convertECtoVC: (150, 220) on a block at (100, 200) gives (50, 20). Subtracting
    // two CPoint values yields a CSize, which CPoint's constructor turns back into a point.
    CPoint convertVCtoEC(CPoint p) override { return p - currentPlace(); }
    void getPlace_VC(CPoint& place) override { place = currentPlace(); }
    void shiftAllConnectionsEndsAt(long dx, long dy) override;
    void rearrangeAllPortsAndConnectionsEnds(CSize oldSize, CSize newSize) override;
    void shiftPortPlaceProportional(PortRef port, CSize oldSize, CSize newSize, long& dx, long& dy) override;
    void rearrangeAllPortsAndConnectionsEndsEvenly() override;

    virtual void drawPlusBox(CDC* dc, CPoint origin, unsigned long zoom);
    virtual void drawNameInTheCenter(CDC* dc, CPoint origin, CRect rect, unsigned long zoom);
    // Forwards to the virtual fillInfoList, so overriding that one changes both calls, while
    // overriding only this one leaves users of the interface with the old result.
    virtual void getPortInfo(std::list<PortInfo>& list) { fillInfoList(list); }

    bool isOpened() const { return m_opened; }
    bool isItChangingNow() const { return m_changing; }
    bool isPointOnMe_VC(CPoint p);
    std::list<PortRef>::iterator beginPort() { return m_ports.begin(); }
    std::list<PortRef>::iterator endPort() { return m_ports.end(); }
    const string& getName() const { return m_name; }
    IDocForEntry* getDocument() const { return m_document; }

private:
    // Enters or leaves the working copies by the state's moving and resizing bits; true when a
    // change ended.
    bool correctChangingAndPlaceSizeValuesIfNeeded(EntryConnectionState state);
    void bookkeeping(EntryConnectionState state);
    // Returns a reference so that callers can write through it too. Don't keep it across a switch
    // of m_changing: it would still name the copy that was current before.
    CSize& currentOpenedSize() { return m_changing ? m_changingOpenedSize : m_openedSize; }
    CSize& currentClosedSize() { return m_changing ? m_changingClosedSize : m_closedSize; }
    CPoint& currentPlace() { return m_changing ? m_changingPlace : m_place; }
    // Two flags pick one of four fields: closed and changing gives m_changingClosedSize, opened
    // and at rest gives m_openedSize.
    CSize& currentSize() { return m_opened ? currentOpenedSize() : currentClosedSize(); }
    bool isInSquare(CPoint p, CPoint centre, unsigned long half) const;
    // The free port closest to p among those the filter takes; a later port must be closer.
    template <class Filter>
    bool findClosestFreePort(CPoint p, Filter takes, unsigned long& number, unsigned long& distance);

    string m_name;
    // Both sizes start equal, so switching between opened and closed leaves the outline the same
    // until one of them is set.
    CSize m_openedSize{50, 40};
    CSize m_closedSize{50, 40};
    CPoint m_place{0, 0};
    bool m_changing = false;
    // Given no starting value here, so they and m_changingPlace must be filled from the stored
    // values before m_changing turns true, as the accessors read them from then on.
    CSize m_changingOpenedSize, m_changingClosedSize;
    CPoint m_changingPlace;
    // In a std::list, adding or removing one port leaves iterators to the others valid, which
    // matters to holders of a findPortItr result.
    std::list<PortRef> m_ports;
    bool m_portsDetermined = false;
    bool m_opened = false;
    // A borrowed pointer that must outlive its use here. IDocForEntry's destructor is protected,
    // so the block couldn't delete the document through it.
    IDocForEntry* m_document;
    Children m_children;
    // Like m_document and m_entryType it has no default value, so each constructor has to set it.
    unsigned long m_storingNumber;
    long m_entryType;
};

} // namespace Zfw::Graph::PlaneCtrl
