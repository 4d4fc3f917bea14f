/*
 * Implements a rectangular entry of the plane graph that carries ports on its border and may hold
 * children, shown or hidden through a plus box. Port places are kept relative to the entry (the
 * _EC methods), while callers mostly pass plane coordinates (_VC), so points are converted on the
 * way in and out. The state given to the event methods drives a small bookkeeping step that marks
 * where a move or resize begins and ends. Moving, resizing or opening the entry also moves the
 * attached connection ends. Port searches compare squared distances.
 */
#include "zfw/graph/plane/LibEntry.h"

#include <algorithm>

#include "zfw/graph/Geom.h"
#include "zfw/graph/TextGeometryEngine.h"
#include "zfw/graph/plane/DataModel.h"

namespace Zfw::Graph::PlaneCtrl {

namespace {

// Focus and selection bits do not count; just resizing or moving makes an entry busy.
bool busy(EntryConnectionState state)
{
    return (state.stateBits & (EntryConnectionState::StateResizing | EntryConnectionState::StateMoving)) != 0;
}

// Squared distances are computed in 64 bits and capped here, because unsigned long has 32 bits on
// Windows. A huge distance then stays the largest value instead of wrapping round to a small one
// that would win a comparison.
unsigned long clampDistance(unsigned long long squared)
{
    return static_cast<unsigned long>(std::min<unsigned long long>(squared, 0xFFFFFFFFull));
}

} // namespace

IEntryForDocAndGraphCtrl::~IEntryForDocAndGraphCtrl() = default;

// ---- the plus boxes

TwoPlusBoxDC::TwoPlusBoxDC()
{
    // Both pictures are drawn once into memory contexts, so painting an entry later needs no more
    // than a copy from one of them.
    const int size = static_cast<int>(ms_PlusBoxSize_9);
    HDC screen = ::GetDC(nullptr);
    m_minus = ::CreateCompatibleDC(screen);
    m_plus = ::CreateCompatibleDC(screen);
    m_minusBitmap = ::CreateCompatibleBitmap(screen, size, size);
    m_plusBitmap = ::CreateCompatibleBitmap(screen, size, size);
    ::ReleaseDC(nullptr, screen);
    // The displaced bitmaps are kept because a bitmap must not be deleted while it is selected
    // into a context. The destructor selects them back before it deletes anything.
    m_minusDisplaced = ::SelectObject(m_minus, m_minusBitmap);
    m_plusDisplaced = ::SelectObject(m_plus, m_plusBitmap);

    RECT all{0, 0, size, size};
    ::FillRect(m_minus, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    // Corners at 0 and 8 outline a square of nine pixels. LineTo leaves out its end point, so the
    // stroke from 2 to 7 covers pixels 2 to 6 and is centred on 4. The plus picture is a copy of
    // the minus with the same stroke added vertically.
    const POINT outline[5] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {0, 0}};
    ::Polyline(m_minus, outline, 5);
    ::MoveToEx(m_minus, 2, 4, nullptr);
    ::LineTo(m_minus, 7, 4);
    ::BitBlt(m_plus, 0, 0, size, size, m_minus, 0, 0, SRCCOPY);
    ::MoveToEx(m_plus, 4, 2, nullptr);
    ::LineTo(m_plus, 4, 7);
}

TwoPlusBoxDC::~TwoPlusBoxDC()
{
    ::SelectObject(m_minus, m_minusDisplaced);
    ::SelectObject(m_plus, m_plusDisplaced);
    ::DeleteDC(m_minus);
    ::DeleteDC(m_plus);
    ::DeleteObject(m_minusBitmap);
    ::DeleteObject(m_plusBitmap);
}

// ---- construction

LibEntry::LibEntry(IDocForEntry* document, long entryType) : LibEntry(document, string(), entryType) {}

// The storing number comes from a counter shared by all entries and advanced on each construction
// here. The shorter constructor delegates to this one, so it uses up one number, not two.
LibEntry::LibEntry(IDocForEntry* document, string name, long entryType)
    : m_name(name), m_document(document), m_storingNumber(ms_NextStoringNumber++), m_entryType(entryType)
{
}

LibEntry::~LibEntry() = default;

// ---- change bookkeeping

bool LibEntry::correctChangingAndPlaceSizeValuesIfNeeded(EntryConnectionState state)
{
    // The first busy call copies the settled sizes and place into the m_changing fields; the first
    // call that is no longer busy copies them back. Repeated calls with the same kind of state do
    // nothing, so every event method may call this. True is returned once per change, at its end.
    if (busy(state) && !m_changing) {
        m_changingOpenedSize = m_openedSize;
        m_changingClosedSize = m_closedSize;
        m_changingPlace = m_place;
        m_changing = true;
        return false;
    }
    if (!busy(state) && m_changing) {
        m_openedSize = m_changingOpenedSize;
        m_closedSize = m_changingClosedSize;
        m_place = m_changingPlace;
        m_changing = false;
        return true;
    }
    return false;
}

void LibEntry::bookkeeping(EntryConnectionState state)
{
    if (correctChangingAndPlaceSizeValuesIfNeeded(state))
        onEndOfChanging();
}

// ---- IEntry

bool LibEntry::mayShiftPlace(long, long, EntryConnectionState state)
{
    // No move is refused here, but the question itself carries a state and may therefore begin or
    // end a change.
    bookkeeping(state);
    return true;
}

bool LibEntry::mayShiftPlaceAndSize(long, long, long, long, EntryConnectionState state)
{
    bookkeeping(state);
    return true;
}

void LibEntry::shiftPlace(long dx, long dy, EntryConnectionState state)
{
    // This has to come before the shift. On a first busy call the working copy must start from the
    // old place, and on the closing call the copy back would otherwise overwrite the shift just
    // added.
    bool ended = correctChangingAndPlaceSizeValuesIfNeeded(state);
    currentPlace() += CPoint(dx, dy);
    shiftAllConnectionsEndsAt(dx, dy);
    // The notification waits until place and connection ends agree again.
    if (ended)
        onEndOfChanging();
}

void LibEntry::shiftPlaceAndSize(long dx, long dy, long dw, long dh, EntryConnectionState state)
{
    // Doing the bookkeeping here means that the nested shiftPlace finds nothing left to switch.
    // The end of the change is thus reported once, after the resize, and not halfway through with
    // the old size.
    bool ended = correctChangingAndPlaceSizeValuesIfNeeded(state);
    shiftPlace(dx, dy, state);
    // The old size must be taken before the new one is stored, since ports are moved in proportion
    // between the two. Connection ends move twice: with the entry in shiftPlace, then by each
    // port's own displacement.
    CSize old = currentSize();
    currentSize() += CSize(dw, dh);
    rearrangeAllPortsAndConnectionsEnds(old, currentSize());
    if (ended)
        onEndOfChanging();
}

void LibEntry::getMainEntryParameters(EntryQueryFlag query, MainEntryParameters& params, EntryConnectionState state)
{
    // Only the fields asked for in query are written; the rest of params keeps what the caller had
    // in it.
    bookkeeping(state);
    if (query & QueryHandles)
        params.handles = getConstEntryParameters();
    if (query & QuerySize)
        params.size = currentSize();
    if (query & QueryPlace)
        params.place = currentPlace();
    if (query & QueryChildren) {
        // A closed entry reports an empty list even when it has children, which is why the list is
        // cleared before m_opened is tested.
        params.children.clear();
        if (m_opened)
            for (auto& child : m_children)
                params.children.push_back(child->getData());
    }
    if (query & QueryPorts)
        getPortInfo(params.ports);
}

void LibEntry::onSetFocus(EntryConnectionState state) { bookkeeping(state); }

void LibEntry::onKillFocus(EntryConnectionState state) { bookkeeping(state); }

void LibEntry::onMouseMove(unsigned long, CPoint, EntryConnectionState state) { bookkeeping(state); }

void LibEntry::onMouseButtonDown(unsigned long, CPoint, ENUMButton, EntryConnectionState state) { bookkeeping(state); }

void LibEntry::onMouseDoubleClicked(unsigned long, CPoint, ENUMButton, EntryConnectionState state)
{
    bookkeeping(state);
}

void LibEntry::onMouseButtonUp(unsigned long keyFlags, CPoint point, ENUMButton button, EntryConnectionState state)
{
    bookkeeping(state);
    // Every button release counts as a click, whichever button it was. The bookkeeping in
    // onMouseClicked then sees the same state again and does nothing.
    onMouseClicked(keyFlags, point, button, state);
}

void LibEntry::onMouseClicked(unsigned long, CPoint point, ENUMButton, EntryConnectionState state)
{
    bookkeeping(state);
    if (m_children.empty())
        return;
    // The point is relative to the entry's top left corner, and the rectangle matches the nine
    // pixel plus box drawn there. Clicks elsewhere do not open or close the entry.
    if (!Geom::isPointInRect(point, CRect(0, 0, 8, 8)))
        return;
    // The flag flips first, so that the port layout, onOpenChanged and the refresh all work with
    // the new state.
    m_opened = !m_opened;
    rearrangeAllPortsAndConnectionsEndsEvenly();
    onOpenChanged();
    if (m_document)
        m_document->refreshMe(getData());
}

// ---- drawing

void LibEntry::onDraw(CDC* dc, CPoint topLeft, CPoint bottomRight, unsigned long zoom, EntryConnectionState state)
{
    bookkeeping(state);
    bool focused = (state.stateBits & EntryConnectionState::StateFocused) != 0;
    bool selected = (state.stateBits & EntryConnectionState::StateSelected) != 0;
    // COLORREF stores blue in the high byte and red in the low one: cyan for focused and selected,
    // green for focused, blue for selected, grey otherwise.
    COLORREF fill = focused && selected ? 0xFFFF00 : focused ? 0x00FF00 : selected ? 0xFF0000 : 0xBFBFBF;
    // FillSolidRect changes the background colour of the context, so the old one is saved and put
    // back.
    COLORREF background = dc->GetBkColor();
    // bottomRight is the last pixel of the entry, while a filled rectangle excludes its right and
    // bottom edge. From (10, 10) to (19, 19) the rectangle becomes (10, 10, 20, 20) and covers ten
    // pixels each way, the same size as drawn below.
    CRect body(topLeft.x, topLeft.y, bottomRight.x + 1, bottomRight.y + 1);
    dc->FillSolidRect(&body, fill);
    dc->SetBkColor(background);
    drawNameInTheCenter(dc, topLeft, CRect(topLeft, bottomRight), zoom);
    CSize drawn(bottomRight.x - topLeft.x + 1, bottomRight.y - topLeft.y + 1);
    for (auto& port : m_ports)
        port->drawPort(dc, topLeft, currentSize(), drawn, zoom);
    drawPlusBox(dc, topLeft, zoom);
}

void LibEntry::drawNameInTheCenter(CDC* dc, CPoint origin, CRect rect, unsigned long)
{
    CFont* oldFont = dc->SelectObject(Fonts::FontFactory::getFont(ms_ChipNameLF));
    CSize text = TextSize::TextGeometryEngine::getTextSize(dc, nullptr, m_name);
    // Text that fits is centred: 40 wide in a width of 100 starts 30 to the right. Longer text
    // starts at the origin, so its beginning stays readable and clipping cuts off the end.
    long x = text.cx < rect.Width() ? origin.x + (rect.Width() - text.cx) / 2 : origin.x;
    long y = text.cy < rect.Height() ? origin.y + (rect.Height() - text.cy) / 2 : origin.y;
    int oldMode = dc->SetBkMode(TRANSPARENT);
    std::wstring units(m_name.data() ? m_name.data() : L"", m_name.size());
    ::ExtTextOutW(dc->GetSafeHdc(), x, y, ETO_CLIPPED, &rect, units.c_str(), static_cast<UINT>(units.size()), nullptr);
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldFont);
}

void LibEntry::drawPlusBox(CDC* dc, CPoint origin, unsigned long zoom)
{
    if (m_children.empty())
        return;
    CSize size = currentSize();
    // The box is not scaled with the zoom, just cut off so that it does not spill over a small
    // entry. At zoom 10 a width of 60 gives 10 * 59 / 100 = 5 pixels instead of 9. The product is
    // taken in 64 bits to avoid overflow, and a size of zero gives no negative width.
    long long width = static_cast<long long>(zoom) * std::max(size.cx - 1, 0L) / 100;
    long long height = static_cast<long long>(zoom) * std::max(size.cy - 1, 0L) / 100;
    int cx = static_cast<int>(std::min<long long>(TwoPlusBoxDC::ms_PlusBoxSize_9, width));
    int cy = static_cast<int>(std::min<long long>(TwoPlusBoxDC::ms_PlusBoxSize_9, height));
    HDC box = m_opened ? ms_TwoPlusBoxDC.minusBox() : ms_TwoPlusBoxDC.plusBox();
    ::BitBlt(dc->GetSafeHdc(), origin.x, origin.y, cx, cy, box, 0, 0, SRCCOPY);
}

// ---- geometry

void LibEntry::getBoundRect_VC(CRect& rect)
{
    CPoint p = currentPlace();
    CSize s = currentSize();
    // The right and bottom values are the last cells inside the entry: place (10, 20) with size
    // (30, 15) gives (10, 20, 39, 34). The drawing code adds one again where it needs an exclusive
    // edge.
    rect = CRect(p.x, p.y, p.x + s.cx - 1, p.y + s.cy - 1);
}

void LibEntry::getBoundRect_EC(CRect& rect)
{
    CSize s = currentSize();
    rect = CRect(0, 0, s.cx - 1, s.cy - 1);
}

bool LibEntry::isPointOnMe_VC(CPoint p)
{
    CRect r;
    getBoundRect_VC(r);
    return Geom::isPointInRect(p, r);
}

unsigned long LibEntry::getPerimetr()
{
    // The result is two less than the border cell count, so 48 cells give 46. Fewer than two cells
    // give 0, as the unsigned result would otherwise wrap to a huge number.
    long cells = Geom::getBorderCellCount(currentSize());
    return cells >= 2 ? static_cast<unsigned long>(cells - 2) : 0;
}

CPoint LibEntry::convertDistantPointToEdgePoint_EC(CPoint p, unsigned long distance, bool clockwise)
{
    return Geom::convertRectDistantPointToEdgePoint(currentSize(), p, distance, clockwise);
}

bool LibEntry::isInSquare(CPoint p, CPoint centre, unsigned long half) const
{
    // The cast keeps the arithmetic signed; subtracting an unsigned half from a small or negative
    // coordinate would wrap. A half of 5 around (20, 20) spans 15 to 25 both ways.
    long h = static_cast<long>(half);
    return Geom::isPointInRect(p, CRect(centre.x - h, centre.y - h, centre.x + h, centre.y + h));
}

// ---- ports by number

std::list<PortRef>::iterator LibEntry::findPortItr(unsigned long number)
{
    return std::find_if(m_ports.begin(), m_ports.end(), [&](const PortRef& p) { return p->getNumber() == number; });
}

// An unknown number gives an empty reference. Methods such as firePort, bindConnection and
// getPortPlace_VC use the result directly, so their callers must pass the number of an existing
// port.
PortRef LibEntry::findPortPtr(unsigned long number)
{
    auto it = findPortItr(number);
    return it == m_ports.end() ? PortRef() : *it;
}

unsigned long LibEntry::convertPortOrderNumberToUniq(unsigned long index)
{
    // 0xFFFF stands for "no such port" in both conversions between list position and port number.
    if (index >= m_ports.size())
        return 0xFFFF;
    return (*std::next(m_ports.begin(), static_cast<long>(index)))->getNumber();
}

unsigned long LibEntry::convertPortUniqNumberToOrder(unsigned long number)
{
    auto it = findPortItr(number);
    return it == m_ports.end() ? 0xFFFF : static_cast<unsigned long>(std::distance(m_ports.begin(), it));
}

CPoint LibEntry::getPortPlace_VC(unsigned long number) { return findPortPtr(number)->getPlace_EC() + currentPlace(); }

unsigned long LibEntry::getWayFromPointToPort_VC(CPoint p_VC, unsigned long number)
{
    // The result is the squared distance: 3 across and 4 down give 25. That is enough for finding
    // the nearest port and needs no root.
    return clampDistance(Geom::getEvcklidSquare(convertVCtoEC(p_VC), findPortPtr(number)->getPlace_EC()));
}

void LibEntry::setPortTypeDirection(unsigned long number, LibPortType type, PortDirection direction)
{
    findPortPtr(number)->setTypeDirection(type, direction);
}

void LibEntry::bindConnection(unsigned long number, IConnectionForDocAndGraphCtrl* connection, bool firstEnd)
{
    findPortPtr(number)->connect(connection, firstEnd);
}

void LibEntry::rebindIfConnected(unsigned long number)
{
    if (PortRef port = findPortPtr(number))
        port->rebindIfConnected();
}

void LibEntry::firePort(unsigned long number) { findPortPtr(number)->fire(); }

void LibEntry::extinguishPort(unsigned long number) { findPortPtr(number)->extinguish(); }

void LibEntry::getPortDirectionType(unsigned long number, PortDirection& direction, LibPortType& type)
{
    PortRef port = findPortPtr(number);
    direction = port->getDirection();
    type = port->getType();
}

PortRef LibEntry::addEmptyPort(unsigned long& number)
{
    // The number is the port count before the insertion: with ports 0 to 2 present, the new one
    // becomes 3. removePort closes gaps so that this does not produce a duplicate.
    number = getPortsNumber();
    PortRef port(new LibPort(CString(), DirectionBoth, number, 0));
    m_ports.push_back(port);
    return port;
}

void LibEntry::addPort(CPoint p_VC, LibPortType type, PortDirection direction, unsigned long& number)
{
    PortRef port = addEmptyPort(number);
    port->setTypeDirection(type, direction);
    port->setPlace_EC(convertVCtoEC(p_VC));
}

void LibEntry::removePort(unsigned long number)
{
    auto it = findPortItr(number);
    if (it == m_ports.end())
        return;
    // Ports behind the removed one move down by one to keep the numbering dense. Removing 1 from
    // 0, 1, 2, 3 turns 2 into 1 and 3 into 2, so numbers kept by a caller may be out of date
    // afterwards.
    for (auto after = std::next(it); after != m_ports.end(); ++after)
        (*after)->setNumber((*after)->getNumber() - 1);
    // This reference keeps the port alive past the erase. Its connection is rebound last, when the
    // port is out of the list and the others have their new numbers.
    PortRef removed = *it;
    m_ports.erase(it);
    removed->rebindIfConnected();
}

void LibEntry::fillInfoList(std::list<PortInfo>& list)
{
    for (auto& port : m_ports)
        list.push_back(PortInfo{port->getNumber(), port->getPlace_EC(), static_cast<long>(port->getDirection())});
}

bool LibEntry::isPortPlaceOccupied_EC(CPoint p)
{
    // Ports without a valid place are skipped, so a port added but not yet positioned blocks no
    // point.
    return std::any_of(m_ports.begin(), m_ports.end(),
                       [&](const PortRef& port) { return port->isPlaceValid() && port->getPlace_EC() == p; });
}

// ---- choosing a free border point

bool LibEntry::findClosestFreePointForPort_EC(CPoint p, unsigned long step, bool clockwise, CPoint& out)
{
    // A free p wins whatever the step is. Otherwise the one point at that step along the border is
    // tried, and out is written even when it turns out to be occupied and false is returned.
    if (!isPortPlaceOccupied_EC(p)) {
        out = p;
        return true;
    }
    out = convertDistantPointToEdgePoint_EC(p, step, clockwise);
    return !isPortPlaceOccupied_EC(out);
}

CPoint LibEntry::choosePointForPort_EC(CPoint p)
{
    if (!isPortPlaceOccupied_EC(p))
        return p;
    unsigned long n = getPerimetr();
    if (n < 2)
        return CPoint(0, 0);
    CPoint out;
    // The search widens from p in both directions at once, so half the perimeter per side is
    // enough; clockwise wins a tie. With a perimeter of 46, i runs from 1 to 23. If nothing is
    // free the result is (0, 0), occupied or not.
    for (unsigned long i = 1; i <= n / 2; ++i)
        if (findClosestFreePointForPort_EC(p, i, true, out) || findClosestFreePointForPort_EC(p, i, false, out))
            return out;
    return CPoint(0, 0);
}

bool LibEntry::choosePointForPort_EC(CPoint p, CPoint centre, unsigned long half, CPoint& out, unsigned long& distance)
{
    if (!isInSquare(p, centre, half))
        return false;
    // A point found on the border can still lie outside the square, so it is tested again. The
    // distance is measured from centre, not from p, and out is set even on a refusal.
    auto accept = [&](CPoint found) {
        out = found;
        if (!isInSquare(out, centre, half))
            return false;
        distance = clampDistance(Geom::getEvcklidSquare(centre, out));
        return true;
    };
    if (!isPortPlaceOccupied_EC(p))
        return accept(p);
    unsigned long n = getPerimetr();
    CPoint found;
    // The first free point decides: if it lies outside the square the search ends with false, and
    // larger steps are not tried.
    for (unsigned long i = 1; i <= n / 2; ++i)
        if (findClosestFreePointForPort_EC(p, i, true, found) || findClosestFreePointForPort_EC(p, i, false, found))
            return accept(found);
    return false;
}

bool LibEntry::choosePlaceForFloatPort_VC(CPoint p, unsigned long half, CPoint& place_VC, unsigned long& distance)
{
    CRect bound;
    getBoundRect_VC(bound);
    CPoint closest;
    // The given point is first moved to the nearest border point, and that one must lie within
    // half of the original. Nothing is inserted here; place_VC is written on success alone.
    Geom::findRectClosestPointForPoint(bound, p, closest);
    CPoint e = convertVCtoEC(closest);
    CPoint centre = convertVCtoEC(p);
    if (!isInSquare(e, centre, half))
        return false;
    CPoint out;
    if (!choosePointForPort_EC(e, centre, half, out, distance))
        return false;
    place_VC = convertECtoVC(out);
    return true;
}

unsigned long LibEntry::choosePlaceAndInsertConnectedPort(CPoint p_VC, CPoint& place_VC)
{
    CRect bound;
    getBoundRect_VC(bound);
    CPoint closest;
    Geom::findRectClosestPointForPoint(bound, p_VC, closest);
    // Unlike choosePlaceForFloatPort_VC, there is no distance limit, and a port is added in every
    // case. No connection is attached here; the returned number lets the caller do that with
    // bindConnection.
    CPoint q = choosePointForPort_EC(convertVCtoEC(closest));
    unsigned long number = 0;
    PortRef port = addEmptyPort(number);
    port->setPlace_EC(q);
    place_VC = convertECtoVC(q);
    return number;
}

// ---- finding a free fixed port

template <class Filter>
bool LibEntry::findClosestFreePort(CPoint p, Filter takes, unsigned long& number, unsigned long& distance)
{
    bool found = false;
    for (auto& port : m_ports) {
        if (port->isConnected() || !takes(*port))
            continue;
        unsigned long d = getWayFromPointToPort_VC(p, port->getNumber());
        // distance is read only after found is set, so its initial value does not matter. The
        // strict comparison lets the earlier port win a tie. With no match, number and distance
        // stay untouched.
        if (!found || d < distance) {
            found = true;
            distance = d;
            number = port->getNumber();
        }
    }
    return found;
}

bool LibEntry::findClosestFreeFixedPortToPoint_VC(CPoint p, unsigned long& number, unsigned long& distance)
{
    return findClosestFreePort(p, [](IPortForEntry&) { return true; }, number, distance);
}

bool LibEntry::findClosestFreeFixedPortToPoint_VC(CPoint p, unsigned long half, unsigned long& number,
                                                  unsigned long& distance)
{
    // Port places are relative to the entry, so the centre is converted once instead of every port
    // being converted back.
    CPoint centre = convertVCtoEC(p);
    auto inSquare = [&](IPortForEntry& port) { return isInSquare(port.getPlace_EC(), centre, half); };
    return findClosestFreePort(p, inSquare, number, distance);
}

bool LibEntry::findClosestFreeFixedPortToPoint_VC(CPoint p, unsigned long half, LibPortType type,
                                                  PortDirection direction, unsigned long& number,
                                                  unsigned long& distance)
{
    CPoint centre = convertVCtoEC(p);
    auto matches = [&](IPortForEntry& port) {
        // Type and direction must match exactly; a port with DirectionBoth is not accepted when
        // another direction is asked for.
        return port.getType() == type && port.getDirection() == direction &&
               isInSquare(port.getPlace_EC(), centre, half);
    };
    return findClosestFreePort(p, matches, number, distance);
}

bool LibEntry::findWayToFreeFixedPortOrNewFloatPort_VC(CPoint p, unsigned long half, bool& fixed,
                                                       unsigned long& number, CPoint& place_VC,
                                                       unsigned long& distance)
{
    // fixed tells the caller which output to read after a success: number for an existing port,
    // place_VC for a place where a port could be added. The other one is not written.
    if (m_portsDetermined) {
        fixed = true;
        return findClosestFreeFixedPortToPoint_VC(p, half, number, distance);
    }
    fixed = false;
    return choosePlaceForFloatPort_VC(p, half, place_VC, distance);
}

// ---- moving and resizing with the connections

void LibEntry::shiftAllConnectionsEndsAt(long dx, long dy)
{
    // When the whole entry moves, the relative port places stay valid, and just the ends of
    // attached connections have to follow.
    for (auto& port : m_ports)
        if (port->isConnected())
            port->shiftConnectionEndAt(dx, dy);
}

void LibEntry::shiftPortPlaceProportional(PortRef port, CSize oldSize, CSize newSize, long& dx, long& dy)
{
    CPoint old = port->getPlace_EC();
    CPoint q = Geom::shiftRectEdgePointProportional(old, oldSize, newSize);
    // The displacement goes back to the caller, which moves the connection end by the same amount
    // to keep it on the port.
    dx = q.x - old.x;
    dy = q.y - old.y;
    port->setPlace_EC(q);
}

void LibEntry::rearrangeAllPortsAndConnectionsEnds(CSize oldSize, CSize newSize)
{
    for (auto& port : m_ports) {
        long dx = 0, dy = 0;
        shiftPortPlaceProportional(port, oldSize, newSize, dx, dy);
        if (port->isConnected())
            port->shiftConnectionEndAt(dx, dy);
    }
}

void LibEntry::rearrangeAllPortsAndConnectionsEndsEvenly()
{
    unsigned long n = getPortsNumber();
    if (n == 0)
        return;
    // Integer division rounds down: 46 over 4 ports gives a step of 11, and the remainder is left
    // as a wider gap. The early return above keeps n from being zero here.
    unsigned long step = getPerimetr() / n;
    CSize size = currentSize();
    // The walk starts on the right edge, at mid height for one or two ports and higher up for
    // more. With size (30, 15) and 4 ports it starts at (29, 15 / 3) = (29, 5). The loop steps
    // before it places, so the first port lands one step clockwise from there.
    CPoint point = n - 1 > 1 ? CPoint(size.cx - 1, size.cy / static_cast<long>(n / 2 + 1))
                             : CPoint(size.cx - 1, size.cy / 2);
    for (auto& port : m_ports) {
        point = convertDistantPointToEdgePoint_EC(point, step, true);
        CPoint old = port->getPlace_EC();
        port->setPlace_EC(point);
        if (port->isConnected())
            port->shiftConnectionEndAt(point.x - old.x, point.y - old.y);
    }
}

// ---- children and chip types

bool LibEntry::getOneByOneMeAndAllChildren(bool (*callback)(PlaneEntryRef))
{
    // The entry itself comes before its children, depth first. A callback returning true stops the
    // walk, and the true is handed up through every level so that no further siblings are visited.
    if (callback(PlaneEntryRef(this)))
        return true;
    for (auto& child : m_children)
        if (child->getOneByOneMeAndAllChildren(callback))
            return true;
    return false;
}

void LibEntry::setChipInfo(const LibChipInfo& chip)
{
    m_name = chip.name;
    // These are the settled sizes. Call this outside a move or resize, because the end of such a
    // change copies the working sizes over them.
    m_openedSize = CSize(chip.openedSizeX, chip.openedSizeY);
    m_closedSize = CSize(chip.closedSizeX, chip.closedSizeY);
    m_portsDetermined = chip.determinedPorts;
    // Ports are appended to those already there, so applying a second chip adds its ports and does
    // not replace the earlier ones.
    for (const LibPortInfo& info : chip.ports) {
        unsigned long number = 0;
        addEmptyPort(number)->setPortInfo(info);
    }
}

} // namespace Zfw::Graph::PlaneCtrl
