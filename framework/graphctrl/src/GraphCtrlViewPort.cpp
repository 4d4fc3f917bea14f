// The view port's coordinates, document extent, scroll bars, queries and tooltip.
#include "zfw/graph/GraphCtrlViewPort.h"

#include <algorithm>

#include "Library.h"
#include "zfw/common/TrackedToolTip.h"
#include "zfw/graph/GraphCtrlController.h"
#include "zfw/graph/GraphCtrlImp.h"
#include "zfw/graph/TCToolTip.h"

namespace Zfw::Graph {

namespace {

using Wide = long long;

// The product is formed in 64 bits, so a large coordinate times the zoom cannot overflow a 32-bit
// long. The division cuts toward zero: 7 at 150 percent gives 1050 / 100 = 10.
long scaled(long v, unsigned long zoom) { return static_cast<long>(Wide(v) * Wide(zoom) / 100); }

// Inverse of scaled only up to rounding: 10 at 150 percent gives 1000 / 150 = 6, not the 7 it came
// from. A zoom of zero returns the value as it is instead of dividing by it.
long unscaled(long v, unsigned long zoom) { return zoom ? static_cast<long>(Wide(v) * 100 / Wide(zoom)) : v; }

} // namespace

// Only stores the references and picks the system window colour; the drawing buffers and the
// tooltip need a window handle and are made in create().
GraphCtrlViewPort::GraphCtrlViewPort(GraphCtrlImp& window, RealGraphCtrlModel& model, PointerState& pointer)
    : m_window(window), m_model(model), m_pointer(pointer), m_background(::GetSysColor(COLOR_WINDOW))
{
}

GraphCtrlViewPort::~GraphCtrlViewPort()
{
    destroyBuffers();
    m_tip.reset();
}

// Needs an existing window, since the buffer size is taken from its client area. The work
// rectangle comes next, and the rulers come last because they are handed the reference DC.
void GraphCtrlViewPort::create()
{
    HWND window = m_window.GetSafeHwnd();
    ::GetClientRect(window, &m_clientRect);
    updateWorkRect();
    HDC screen = ::GetDC(nullptr);
    m_referenceDC.Attach(::CreateCompatibleDC(screen));
    m_referenceBitmap.Attach(::CreateCompatibleBitmap(screen, 10, 10));
    // The bitmap a DC starts with is kept for each of the three DCs, because destroyBuffers() must
    // select it back before the own bitmap can be deleted.
    m_firstReferenceBitmap = ::SelectObject(m_referenceDC, m_referenceBitmap);
    m_backDC.Attach(::CreateCompatibleDC(screen));
    // The bitmap is made compatible with the screen, not with the memory DC, which still holds its
    // monochrome start bitmap. The minimum of 1 keeps a window with an empty client area from
    // asking for a zero-sized bitmap.
    m_backBitmap.Attach(
        ::CreateCompatibleBitmap(screen, std::max(1, m_clientRect.Width()), std::max(1, m_clientRect.Height())));
    m_firstBackBitmap = ::SelectObject(m_backDC, m_backBitmap);
    RECT whole{0, 0, std::max(1, m_clientRect.Width()), std::max(1, m_clientRect.Height())};
    // ExtTextOut with ETO_OPAQUE and no text just fills the rectangle with the background colour,
    // so the new bitmap holds no undefined pixels. The DC's former colour is put back afterwards.
    COLORREF previous = ::SetBkColor(m_backDC, m_background);
    ::ExtTextOutA(m_backDC, 0, 0, ETO_OPAQUE, &whole, nullptr, 0, nullptr);
    ::SetBkColor(m_backDC, previous);
    m_firstFill = false;
    m_resizeDC.Attach(::CreateCompatibleDC(screen));
    m_placeholder.Attach(::CreateCompatibleBitmap(screen, 10, 10));
    m_firstResizeBitmap = ::SelectObject(m_resizeDC, m_placeholder);
    ::ReleaseDC(nullptr, screen);
    createToolTip();
    m_rulers.create(&m_referenceDC);
    m_rulers.setZoom(m_zoom);
    m_rulers.resize(m_clientRect.Width(), m_clientRect.Height());
    // Set last: destroyBuffers() does nothing until this flag is true.
    m_created = true;
}

// A failed creation leaves m_tip null, which showToolTip() takes as having no tooltip. On success
// the tip starts parked, and its hidden flag says so.
void GraphCtrlViewPort::createToolTip()
{
    m_tip = std::make_unique<TCToolTip>();
    m_tip->owner = &m_window;
    if (!m_tip->Create(&m_window, WS_POPUP | WS_CHILD | TTS_ALWAYSTIP)) {
        m_tip.reset();
        return;
    }
    HWND tip = m_tip->GetSafeHwnd();
    Common::TrackedToolTip::addTool(tip, m_window.GetSafeHwnd(), Library::module(), Library::defaultToolText(), m_tool);
    Common::TrackedToolTip::park(tip, m_tool);
    m_tip->hidden = true;
}

void GraphCtrlViewPort::destroyBuffers()
{
    // Makes a second call harmless, for instance from the destructor after the buffers are already
    // gone.
    if (!m_created)
        return;
    ::SelectObject(m_referenceDC, m_firstReferenceBitmap);
    ::SelectObject(m_backDC, m_firstBackBitmap);
    ::SelectObject(m_resizeDC, m_firstResizeBitmap);
    // The image DC has a start bitmap to restore only if an image bitmap was selected into it;
    // create() does not do that.
    if (m_firstImageBitmap)
        ::SelectObject(m_imageDC, m_firstImageBitmap);
    // The DCs go before the bitmaps. GDI does not delete a bitmap that is still selected into a
    // DC, hence the selections above.
    m_referenceDC.DeleteDC();
    m_backDC.DeleteDC();
    m_resizeDC.DeleteDC();
    m_imageDC.DeleteDC();
    m_backBitmap.DeleteObject();
    m_referenceBitmap.DeleteObject();
    m_placeholder.DeleteObject();
    m_imageBitmap.DeleteObject();
    m_firstImageBitmap = nullptr;
    m_imageSize = CSize();
    m_created = false;
}

// ---- coordinates

CPoint GraphCtrlViewPort::docToView(long x, long y) const
{
    // Scroll positions are in zoomed pixels, so the zoom is applied first and the scroll
    // subtracted after. With x 200, zoom 150 and scroll 40 the result is 300 - 40 = 260.
    return CPoint(scaled(x, m_zoom) - m_hScroll, scaled(y, m_zoom) - m_vScroll);
}

// A size has no origin, so neither scroll nor ruler offset enters.
CSize GraphCtrlViewPort::scaleToView(long w, long h) const { return CSize(scaled(w, m_zoom), scaled(h, m_zoom)); }

CPoint GraphCtrlViewPort::docToClient(long x, long y) const
{
    CPoint view = docToView(x, y);
    // View coordinates start after the ruler strip, client coordinates at the window's corner.
    // With a ruler of 20, view x 260 becomes client x 280.
    return CPoint(view.x + m_rulerSize, view.y + m_rulerSize);
}

CPoint GraphCtrlViewPort::clientToScrolled(long x, long y) const
{
    // The result is still zoomed, but counted from the document's origin: client x 280 with scroll
    // 40 and ruler 20 gives 300.
    return CPoint(m_hScroll + x - m_rulerSize, m_vScroll + y - m_rulerSize);
}

CPoint GraphCtrlViewPort::clientToDoc(long x, long y) const
{
    CPoint scrolled = clientToScrolled(x, y);
    // Undoes docToClient() apart from rounding: the scrolled 300 at zoom 150 gives document x 200.
    return CPoint(unscaled(scrolled.x, m_zoom), unscaled(scrolled.y, m_zoom));
}

// Takes a view value, with the ruler already removed; a client value must go through clientToDoc()
// instead.
long GraphCtrlViewPort::viewToDoc(long v, bool horizontal) const
{
    return unscaled(v + (horizontal ? m_hScroll : m_vScroll), m_zoom);
}

CPoint GraphCtrlViewPort::clientToWork(long x, long y) const { return CPoint(x - m_rulerSize, y - m_rulerSize); }

void GraphCtrlViewPort::setZoom(unsigned long percent)
{
    m_zoom = percent;
    // Passing the stored settings back in recomputes the grid steps, so m_zoom must be set before
    // this call. No repaint is requested here.
    setGridSettings(m_grid);
    m_rulers.setZoom(percent);
}

void GraphCtrlViewPort::setGridSettings(const GridSettings& settings)
{
    m_grid = settings;
    m_grid.zoom = static_cast<long>(m_zoom);
    // The steps always derive from the base steps, never from the previous scaled ones, so
    // rounding does not add up over zoom changes. A base step of 10 at 75 percent gives 7.
    m_grid.stepX = scaled(m_grid.baseStepX, m_zoom);
    m_grid.stepY = scaled(m_grid.baseStepY, m_zoom);
}

void GraphCtrlViewPort::showRulers(bool show)
{
    if (m_rulers.isShown() == show)
        return;
    m_rulers.setShown(show);
    // The ruler size has to be set before updateWorkRect(), which subtracts it from the client
    // area.
    m_rulerSize = show ? m_rulers.getThickness() : 0;
    updateWorkRect();
    m_repaint.requestPaint(true);
    m_window.postRepaint();
}

void GraphCtrlViewPort::updateWorkRect()
{
    // The work area is the client area less the ruler strip, at origin zero. It is held to at
    // least 1 pixel each way, so the scroll page taken from it is never zero or negative.
    m_workRect = CRect(0, 0, std::max(1L, m_clientRect.Width() - m_rulerSize),
                       std::max(1L, m_clientRect.Height() - m_rulerSize));
}

void GraphCtrlViewPort::setRubberBandX(long x1, long x2)
{
    // The view values are kept as given, and the document values are fixed with the scroll and
    // zoom of this moment. A later scroll does not update them here.
    m_bandView.left = x1;
    m_bandView.right = x2;
    m_bandDocument.left = viewToDoc(x1, true);
    m_bandDocument.right = viewToDoc(x2, true);
}

void GraphCtrlViewPort::setRubberBandY(long y1, long y2)
{
    m_bandView.top = y1;
    m_bandView.bottom = y2;
    m_bandDocument.top = viewToDoc(y1, false);
    m_bandDocument.bottom = viewToDoc(y2, false);
}

// ---- the document extent: the largest right and bottom edges of all entries

void GraphCtrlViewPort::onEntryChanged(Entry* entry, EntryChangeKind kind, long oldRight, long oldBottom,
                                       long newRight, long newBottom)
{
    updateExtent(m_extentWidth, oldRight, newRight, kind, entry, true);
    updateExtent(m_extentHeight, oldBottom, newBottom, kind, entry, false);
}

void GraphCtrlViewPort::updateExtent(long& extent, long oldEdge, long newEdge, EntryChangeKind kind, Entry* entry,
                                     bool horizontal)
{
    // Whether another entry has the edge; else the largest edge of the others.
    auto otherHas = [&](long edge, long& largest) {
        // Cleared once per search and then handed from one top entry to the next, so it covers all
        // of them. It stays 0 when there is no other entry.
        largest = 0;
        for (const Entry::Ptr& top : m_model.topEntries()) {
            bool found = horizontal ? top->hasOtherWithRightEdge(entry, edge, largest)
                                    : top->hasOtherWithBottomEdge(entry, edge, largest);
            if (found)
                return true;
        }
        return false;
    };
    long largest = 0;
    if (kind == EntryRemoved) {
        // Removing an entry matters only if it reached the extent. With extent 500, a removed edge
        // at 500 and the others at 300 and 420, the extent falls to 420.
        if (oldEdge >= extent && !otherHas(oldEdge, largest)) {
            extent = largest;
            extentChanged();
        }
        return;
    }
    if (oldEdge == newEdge)
        return;
    // Growth needs no search: an edge beyond the extent is the new largest one.
    if (newEdge > extent) {
        extent = newEdge;
        extentChanged();
        return;
    }
    // Past this point the entry did reach the extent and now ends short of it, the one case of a
    // change that needs the search.
    if (newEdge == extent || oldEdge < extent)
        return;
    // The entry defined the extent and shrank: it stays while another entry still reaches it.
    if (otherHas(oldEdge, largest))
        return;
    // If the edge moves from 500 to 350 and the others reach 420, the extent is 420; if they reach
    // only 300, it is 350.
    extent = std::max(newEdge, largest);
    extentChanged();
}

// Setting a bar costs a redraw of the window's frame under Wine (tens of milliseconds): the
// bars follow a changed extent with the posted repaint, once for any number of changes.
void GraphCtrlViewPort::extentChanged() { m_window.postRepaint(); }

void GraphCtrlViewPort::resetExtent()
{
    // The scroll positions are left alone here; updateScrollBar() sets them to zero once it sees
    // that the document fits the page.
    m_extentWidth = m_extentHeight = 0;
    extentChanged();
}

void GraphCtrlViewPort::refreshEntry(const ztk::auto_ptr<IEntry>& client)
{
    if (m_model.findEntry(client))
        m_window.postRepaint();
}

void GraphCtrlViewPort::onEntryInserted(Entry*) {}

// ---- scroll bars and scrolling

bool GraphCtrlViewPort::updateHorzScrollBar() { return updateScrollBar(true); }

bool GraphCtrlViewPort::updateVertScrollBar() { return updateScrollBar(false); }

// Returns true when the bar's visibility stayed the same, and also before the window exists. False
// means the bar appeared or vanished, which changes the size of the client area.
bool GraphCtrlViewPort::updateScrollBar(bool horizontal)
{
    if (!m_window.isCreated())
        return true;
    long& position = horizontal ? m_hScroll : m_vScroll;
    long& rangeEnd = horizontal ? m_hMax : m_vMax;
    bool& shown = horizontal ? m_hShown : m_vShown;
    // Holds the values last given to the bar; a cbSize of zero means none have been given yet.
    SCROLLINFO& last = horizontal ? m_hInfo : m_vInfo;
    long document = scaled(horizontal ? m_extentWidth : m_extentHeight, m_zoom);
    long page = horizontal ? m_workRect.Width() : m_workRect.Height();
    bool wasShown = shown;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS | SIF_PAGE | SIF_RANGE, 0, 0, 0, 0, 0};
    if (page < document) {
        // The range is inclusive. A document of 1000 with a page of 300 gives nMax 999 and a last
        // position of 700.
        info.nMax = document - 1;
        info.nPage = static_cast<UINT>(page);
        // Pulls the position back when the document shrank or the page grew; otherwise the view
        // would stay beyond the document's end.
        position = std::min(position, document - page);
        info.nPos = position;
        shown = true;
    } else {
        position = 0;
        shown = false;
    }
    rangeEnd = info.nMax;
    HWND window = m_window.GetSafeHwnd();
    int bar = horizontal ? SB_HORZ : SB_VERT;
    // Setting a bar redraws it even when nothing changed: set it only when something did.
    if (last.cbSize == 0 || last.nMax != info.nMax || last.nPage != info.nPage || last.nPos != info.nPos) {
        ::SetScrollInfo(window, bar, &info, shown);
        last = info;
    }
    if (shown != wasShown)
        ::ShowScrollBar(window, bar, shown);
    m_rulers.setOffset(horizontal, position);
    return shown == wasShown;
}

void GraphCtrlViewPort::onHScroll(UINT code, UINT position, bool notify)
{
    if (!m_scrollingEnabled)
        return;
    long pos = m_hScroll, max = m_hMax, page = m_workRect.Width(), width = m_clientRect.Width();
    switch (code) {
    case SB_LINELEFT:
        if (pos > 0)
            --pos;
        break;
    case SB_LINERIGHT:
        // Steps only while the page still ends before the document does: with max 999 and page
        // 300, position 699 moves to 700, and 700 stays.
        if (!(max < pos + page))
            ++pos;
        break;
    case SB_PAGELEFT:
        pos = pos < width ? 0 : pos - width;
        break;
    case SB_PAGERIGHT:
        if (width + pos < max)
            pos = pos + page > max ? pos + 1 : pos + page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        pos = static_cast<long>(position);
        break;
    // Other codes, such as the end of a scroll, return without notifying the controller or
    // repainting.
    default:
        return;
    }
    scrolled(true, code, pos, notify);
}

void GraphCtrlViewPort::onVScroll(UINT code, UINT position, bool notify)
{
    if (!m_scrollingEnabled || !m_vShown)
        return;
    long pos = m_vScroll, max = m_vMax, page = m_workRect.Height();
    switch (code) {
    case SB_LINEUP:
        if (pos > 0)
            --pos;
        break;
    case SB_LINEDOWN:
        if (pos < max)
            ++pos;
        break;
    case SB_PAGEUP:
        pos = std::max(pos - page, 0L);
        break;
    case SB_PAGEDOWN:
        // May pass the last page: position 600 with page 300 and max 999 gives 900, which
        // scrolled() cuts to 700.
        pos = std::min(pos + page, max);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        // The scroll message carries only 16 bits of the thumb position, so the full value is read
        // from the bar and the position argument is not used.
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        ::GetScrollInfo(m_window.GetSafeHwnd(), SB_VERT, &info);
        pos = info.nTrackPos;
        break;
    }
    default:
        return;
    }
    scrolled(false, code, pos, notify);
}

void GraphCtrlViewPort::scrolled(bool horizontal, UINT code, long position, bool notify)
{
    long& current = horizontal ? m_hScroll : m_vScroll;
    long document = scaled(horizontal ? m_extentWidth : m_extentHeight, m_zoom);
    long page = horizontal ? m_workRect.Width() : m_workRect.Height();
    // The bar's own limit: the last page ends at the document's end.
    position = std::clamp(position, 0L, std::max(0L, document - page));
    // Taken after the clamp, so it is the distance really moved, and zero when the view was
    // already at the end.
    long delta = position - current;
    current = position;
    // The bar takes the position with the posted repaint: a burst of line steps moves it once.
    if (notify && m_controller) {
        if (horizontal)
            m_controller->onHScroll(code, static_cast<UINT>(position));
        else
            m_controller->onVScroll(code, static_cast<UINT>(position));
    }
    if (m_tracking && delta != 0)
        m_window.onScrolledWhileTracking(horizontal, delta);
    m_rulers.setOffset(horizontal, position);
    m_repaint.requestPaint(true);
    m_window.postRepaint();
}

// The vertical bar takes the wheel when it is shown, the horizontal one only in its absence. One
// code serves both, since the line and page codes of the two directions have equal values.
void GraphCtrlViewPort::scrollByWheel(UINT code)
{
    if (m_vShown)
        onVScroll(code, static_cast<UINT>(m_vScroll), true);
    else if (m_hShown)
        onHScroll(code, static_cast<UINT>(m_hScroll), true);
}

bool GraphCtrlViewPort::needsAutoScroll(long x, long y, bool& horizontal, bool& toLeft, bool& vertical,
                                        bool& toTop) const
{
    // The coordinates are client ones. The pointer counts as outside beyond the last pixel on the
    // right or bottom, or on the ruler strip at the left or top; toLeft and toTop are set only
    // together with their axis.
    horizontal = toLeft = vertical = toTop = false;
    if (m_hShown) {
        if (x > m_clientRect.Width() - 1 && m_hScroll < m_hMax)
            horizontal = true;
        else if (x <= m_rulerSize && m_hScroll > 0)
            horizontal = toLeft = true;
    }
    if (m_vShown) {
        if (y > m_clientRect.Height() - 1 && m_vScroll < m_vMax)
            vertical = true;
        else if (y <= m_rulerSize && m_vScroll > 0)
            vertical = toTop = true;
    }
    return horizontal || vertical;
}

// ---- queries

void GraphCtrlViewPort::hitTestEntries(long x, long y, Entry::List& list, Entry::HitMap& map, bool& anySelected)
{
    list.clear();
    map.clear();
    anySelected = false;
    // Once a selected entry was hit, the remaining top entries need only the plain hit test, as
    // the flag is already settled.
    for (const Entry::Ptr& top : m_model.topEntries()) {
        if (anySelected)
            top->hitTest(x, y, list, map);
        else
            top->hitTestMarkSelected(x, y, list, map, anySelected);
    }
    m_window.orderEntries(list);
}

void GraphCtrlViewPort::hitTestConnections(long x, long y, Connection::HitList& list, Connection::HitMap& map,
                                           bool& anySelected)
{
    list.clear();
    map.clear();
    anySelected = false;
    // The hit test stands first in the condition so that it runs for each connection and fills the
    // list; the selection counts only for those hit.
    for (const auto& [client, connection] : m_model.connections())
        if (connection->hitTest(x, y, list, map) && connection->isSelected())
            anySelected = true;
}

void GraphCtrlViewPort::collectAtPoint(long x, long y, Entry::List& list)
{
    list.clear();
    for (const Entry::Ptr& top : m_model.topEntries())
        top->collectAtPoint(x, y, list);
}

// Appends to the list without clearing it, as collectInside() does and unlike collectAtPoint(), so
// the caller decides what it starts with.
void GraphCtrlViewPort::collectTouching(const CRect& rect, Entry::List& list)
{
    for (const Entry::Ptr& top : m_model.topEntries())
        top->collectTouching(rect.left, rect.top, rect.right, rect.bottom, list);
}

void GraphCtrlViewPort::collectInside(const CRect& rect, Entry::List& list)
{
    for (const Entry::Ptr& top : m_model.topEntries())
        top->collectInside(rect.left, rect.top, rect.right, rect.bottom, list);
}

Entry::Ptr GraphCtrlViewPort::findClosestSelected(long x, long y)
{
    std::list<Entry::Ptr> selected;
    m_model.getSelectedEntries(selected);
    Entry::Ptr best;
    bool bestInside = false;
    unsigned long bestDistance = 0;
    for (const Entry::Ptr& entry : selected) {
        bool inside = false;
        unsigned long distance = entry->distanceToPoint(x, y, false, inside);
        // An entry containing the point beats one that does not, whatever the distances: inside at
        // 5 wins over outside at 2. Between equals the smaller distance wins, and a tie keeps the
        // earlier entry. With nothing selected the result is null.
        if (!best || (inside && !bestInside) || (inside == bestInside && distance < bestDistance)) {
            best = entry;
            bestInside = inside;
            bestDistance = distance;
        }
    }
    return best;
}

void GraphCtrlViewPort::makePointPair(const CPoint& from, const CPoint& to, std::list<CPoint>& way) const
{
    way.clear();
    way.push_back(from);
    way.push_back(to);
}

// ---- the tooltip

void GraphCtrlViewPort::showToolTip(bool show, long x, long y, const string& text)
{
    if (!m_tip)
        return;
    HWND tip = m_tip->GetSafeHwnd();
    if (!show) {
        Common::TrackedToolTip::park(tip, m_tool);
        m_tip->hidden = true;
        return;
    }
    // The position arrives in document coordinates and passes through client to screen
    // coordinates, which the tracked tip is placed in.
    CPoint at = docToClient(x, y);
    ::ClientToScreen(m_window.GetSafeHwnd(), &at);
    // The text goes first: a tip whose tracking starts again is sized and drawn with it.
    std::string ansi = text.convertToANSI();
    // The text goes into a copy of m_tool, so that the member does not keep a pointer into the
    // local string after the return.
    TOOLINFOA tool = m_tool;
    tool.lpszText = ansi.data();
    ::SendMessageA(tip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    Common::TrackedToolTip::moveTo(tip, m_tool, at.x, at.y);
    ::SendMessageA(tip, TTM_UPDATE, 0, 0);
    ::RedrawWindow(tip, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    m_tip->hidden = false;
}

} // namespace Zfw::Graph
