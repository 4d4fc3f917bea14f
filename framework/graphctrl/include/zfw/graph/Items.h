#pragma once

// The interfaces through which the diagram control reaches the client's items, and the value
// records that cross them. The control never owns the client's data: a node is an IEntry, a
// line between nodes an IConnection, and both take the mouse events of the pointer over them.
#include <list>

#include <afxwin.h>

#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"
#include "zfw/graph/GraphCtrlApi.h"

class CDC;

namespace Zfw::Graph {

// The mouse button of a click or press; the control sends only the left one.
enum ENUMButton { ButtonLeft = 0, ButtonRight = 1, ButtonMiddle = 2 };

// What the control tells an item of its state at every callback.
struct EntryConnectionState {
    static constexpr unsigned long StateSelected = 0x1;
    static constexpr unsigned long StateFocused = 0x2;
    static constexpr unsigned long StateResizing = 0x4;
    static constexpr unsigned long StateMoving = 0x8;

    unsigned long stateBits = 0;
    long extra = 0;         // always 0 from the control
    bool extraFlag = false; // always false from the control
};

// The parts of an entry's description the control asks for.
enum EntryQueryFlag : unsigned long {
    QueryHandles = 0x01,
    QuerySize = 0x02,
    QueryPlace = 0x04,
    QueryChildren = 0x08,
    QueryExtra = 0x10,
    QueryPorts = 0x20,
    QueryAllButChildren = 0x37,
    QueryAll = 0x3F,
};

enum ConnectionQueryFlag : unsigned long { QueryNothing = 0 };

// Which of the eight selection handles an entry offers: 0 top-left, 1 top, 2 top-right, 3 right,
// 4 bottom-right, 5 bottom, 6 bottom-left, 7 left.
struct ConstEntryParameters {
    bool handles[8] = {true, true, true, true, true, true, true, true};
};

struct PortInfo {
    unsigned long number = 0;
    CPoint place;
    long kind = 0;
};

class IEntry;
class IConnection;

// Filled by the client with the parts the control asked for; the rest keeps its defaults.
struct MainEntryParameters {
    ConstEntryParameters handles;
    CSize size;
    CPoint place;
    std::list<ztk::auto_ptr<IEntry>> children;
    std::list<ztk::auto_ptr<ztk::ref_obj>> extra; // not read by the control
    std::list<PortInfo> ports;
};

struct ConnectionParameters {
    static constexpr ConnectionQueryFlag QueryChain = static_cast<ConnectionQueryFlag>(0x01);

    ztk::auto_ptr<IEntry> beginEntry;
    unsigned long beginPort = 0; // 0: the begin is free
    ztk::auto_ptr<IEntry> endEntry;
    unsigned long endPort = 0;
    std::list<CPoint> chain; // only with QueryChain
};

// Mouse events of the pointer over an item: entry coordinates for an entry, diagram
// coordinates for a connection; key flags are the message's MK_ word.
class IMouseAction {
public:
    virtual void onMouseMove(unsigned long keyFlags, CPoint point, EntryConnectionState state) = 0;
    virtual void onMouseClicked(unsigned long keyFlags, CPoint point, ENUMButton button,
                                EntryConnectionState state) = 0;
    virtual void onMouseDoubleClicked(unsigned long keyFlags, CPoint point, ENUMButton button,
                                      EntryConnectionState state) = 0;
    virtual void onMouseButtonDown(unsigned long keyFlags, CPoint point, ENUMButton button,
                                   EntryConnectionState state) = 0;
    virtual void onMouseButtonUp(unsigned long keyFlags, CPoint point, ENUMButton button,
                                 EntryConnectionState state) = 0;
    virtual void onMouseEnter() = 0;
    virtual void onMouseLeave() = 0;

protected:
    ~IMouseAction() = default;
};

// A node of the diagram: a rectangle that may have child nodes.
class ZFW_GRAPHCTRL_API IEntry : public ztk::ref_obj, public IMouseAction {
public:
    static constexpr unsigned long ms_HANDLE_BOX_HALF_SIZE_2 = 2;

    ~IEntry() override;
    virtual bool mayShiftPlace(long dx, long dy, EntryConnectionState state) = 0;
    // (0, 0) with the moving bit clear announces the end of a move.
    virtual void shiftPlace(long dx, long dy, EntryConnectionState state) = 0;
    virtual bool mayShiftPlaceAndSize(long dx, long dy, long dw, long dh, EntryConnectionState state) = 0;
    // All zero with the resizing bit clear announces the end of a resize.
    virtual void shiftPlaceAndSize(long dx, long dy, long dw, long dh, EntryConnectionState state) = 0;
    virtual bool maySelect() = 0;
    virtual void getMainEntryParameters(EntryQueryFlag query, MainEntryParameters& params,
                                        EntryConnectionState state) = 0;
    virtual void onDraw(CDC* dc, CPoint topLeft, CPoint bottomRight, unsigned long zoomPercent,
                        EntryConnectionState state) = 0;
    virtual void onSetFocus(EntryConnectionState state) = 0;
    virtual void onKillFocus(EntryConnectionState state) = 0;
};

// A line of points between two nodes.
class ZFW_GRAPHCTRL_API IConnection : public ztk::ref_obj, public IMouseAction {
public:
    static constexpr unsigned long ms_HANDLE_BOX_HALF_SIZE_2 = 2;

    ~IConnection() override;
    virtual void getConnectionParameters(ConnectionQueryFlag query, ConnectionParameters& params,
                                         EntryConnectionState state) = 0;
    // offset: the negated scroll position; the control passes no extra points and no drag point.
    virtual void onDraw(CDC* dc, CSize offset, unsigned long zoomPercent, const std::list<CPoint>& extra,
                        EntryConnectionState state, CPoint* dragPoint) = 0;
    virtual void onSetFocus(EntryConnectionState state) = 0;
    virtual void onKillFocus(EntryConnectionState state) = 0;
    virtual void shiftPlace(long dx, long dy, EntryConnectionState state) = 0;
    virtual void changeShape(bool flag, unsigned long index, long x, long y, EntryConnectionState state) = 0;
};

// The control's flags of an entry or a connection.
enum ItemFlag : unsigned long {
    FlagFocused = 0x001,
    FlagUpSelection = 0x002,
    FlagGrabbed = 0x010,
    FlagSelected = 0x080,
    FlagSelectionPending = 0x200,
    FlagResizing = 0x400,
    FlagMoving = 0x800,
};

// The control-side half of an entry or a connection: its flags, the state they give, and the
// forwarding of mouse events to the client (in the client's coordinates).
class ZFW_GRAPHCTRL_API GraphItem : public ztk::ref_obj {
public:
    bool hasFlag(unsigned long bits) const { return (m_flags & bits) != 0; }
    void setFlag(unsigned long bits) { m_flags |= bits; }
    void clearFlag(unsigned long bits) { m_flags &= ~bits; }
    bool isSelected() const { return hasFlag(FlagSelected); }
    unsigned long getFlags() const { return m_flags; }
    EntryConnectionState getState() const;

    void onMouseMove(unsigned long keyFlags, CPoint point);
    void onMouseClicked(unsigned long keyFlags, CPoint point, ENUMButton button);
    void onMouseDoubleClicked(unsigned long keyFlags, CPoint point, ENUMButton button);
    void onMouseButtonDown(unsigned long keyFlags, CPoint point, ENUMButton button);
    void onMouseButtonUp(unsigned long keyFlags, CPoint point, ENUMButton button);
    void onMouseEnter();
    void onMouseLeave();

protected:
    // The client's mouse interface; an empty client throws the toolkit's memory exception.
    virtual IMouseAction& mouseClient() const = 0;
    virtual CPoint toClientPoint(CPoint point) const { return point; }

    unsigned long m_flags = 0;
};

} // namespace Zfw::Graph
