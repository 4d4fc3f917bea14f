// The view port's painting: a full redraw into an off-screen image, copied to the back buffer
// that WM_PAINT blits to the window beside the rulers.
#include "zfw/graph/GraphCtrlViewPort.h"

#include <algorithm>

#include "zfw/graph/GraphCtrlImp.h"
#include "zfw/graph/PenFactory.h"

namespace Zfw::Graph {

namespace {

// The pen comes from the factory, so the callers here select it and do not delete it.
HPEN penOf(COLORREF colour) { return *Pens::PenFactory::getPen(Pens::LOGPen(0, 1, colour)); }

void fill(HDC dc, const RECT& rect, COLORREF colour)
{
    // An opaque text output without text paints the rectangle in the background colour, so no
    // brush is needed. The rectangle's right and bottom edges are left out.
    COLORREF previous = ::SetBkColor(dc, colour);
    ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    ::SetBkColor(dc, previous);
}

// LineTo leaves out its end pixel, but the next line starts there, so the right and bottom edges
// are part of the frame.
void outline(HDC dc, long left, long top, long right, long bottom)
{
    ::MoveToEx(dc, left, top, nullptr);
    ::LineTo(dc, right, top);
    ::LineTo(dc, right, bottom);
    ::LineTo(dc, left, bottom);
    ::LineTo(dc, left, top);
}

const std::list<CPoint> g_noPoints;

} // namespace

void GraphCtrlViewPort::ensureImage()
{
    // Each side is at least 1, since a bitmap with a zero side would come out as a 1 by 1
    // monochrome one. A client area of 0 by 300 gives an image of 1 by 300.
    CSize size(std::max(1, m_clientRect.Width()), std::max(1, m_clientRect.Height()));
    if (m_imageDC.GetSafeHdc() && size == m_imageSize)
        return;
    HDC screen = ::GetDC(nullptr);
    if (!m_imageDC.GetSafeHdc())
        m_imageDC.Attach(::CreateCompatibleDC(screen));
    // Made from the screen's context: a fresh memory context holds a monochrome bitmap, and a
    // bitmap compatible with it would have no colours.
    HBITMAP fresh = ::CreateCompatibleBitmap(screen, size.cx, size.cy);
    ::ReleaseDC(nullptr, screen);
    // The new bitmap is selected before the old one is deleted, because GDI does not delete a
    // bitmap that is still selected. The first selection yields the context's own bitmap, which is
    // kept in m_firstImageBitmap.
    HGDIOBJ previous = ::SelectObject(m_imageDC, fresh);
    if (!m_firstImageBitmap)
        m_firstImageBitmap = previous;
    m_imageBitmap.DeleteObject();
    m_imageBitmap.Attach(fresh);
    m_imageSize = size;
}

// A window that its parent took with it leaves nothing to paint: without a handle, the window
// context would be the screen's.
void GraphCtrlViewPort::repaint()
{
    if (!m_created || !m_window.GetSafeHwnd())
        return;
    if (m_window.hasEmptyArea()) {
        m_repaintPending = true; // the next paint repaints
        return;
    }
    m_repaintPending = false;
    // Updating the bars can resize the client area and so call onSize. The flag makes onSize renew
    // the back buffer only, instead of starting a second repaint inside this one.
    m_repainting = true;
    updateVertScrollBar();
    updateHorzScrollBar();
    m_repainting = false;
    // Comes after the bars, whose showing or hiding can change the client size that the image
    // follows.
    ensureImage();
    HDC dc = m_imageDC;
    // The whole image is drawn anew in layers: background, entries, connections, then the band.
    // DrawFocusRect inverts pixels, so the band relies on a fresh image; drawn twice on the same
    // one it would vanish.
    fill(dc, CRect(CPoint(0, 0), m_imageSize), m_background);
    paintEntries(dc);
    paintConnections(dc);
    if (m_bandShown)
        ::DrawFocusRect(dc, &m_bandView);
    ::BitBlt(m_backDC, 0, 0, m_imageSize.cx, m_imageSize.cy, dc, 0, 0, SRCCOPY);
    ::InvalidateRect(m_window.GetSafeHwnd(), nullptr, TRUE);
    // m_repaintPending is already false here, so onPaint copies the buffer and does not come back
    // to repaint.
    if (m_repaint.paintNow)
        onPaint();
    m_repaint.reset();
}

void GraphCtrlViewPort::onPaint(CDC* windowDC)
{
    if (!m_created || !m_window.GetSafeHwnd())
        return;
    // An earlier repaint was put off because the window had an empty area. repaint does the
    // drawing now, or puts it off again if that is still so.
    if (m_repaintPending) {
        m_repaint.requestPaint(true);
        repaint();
        return;
    }
    HWND window = m_window.GetSafeHwnd();
    // The buffer's origin lands at (m_rulerSize, m_rulerSize), which leaves the strips at the top
    // and left to the rulers.
    HDC dc = windowDC ? windowDC->GetSafeHdc() : ::GetDC(window);
    ::BitBlt(dc, m_rulerSize, m_rulerSize, m_clientRect.Width() - m_rulerSize, m_clientRect.Height() - m_rulerSize,
             m_backDC, 0, 0, SRCCOPY);
    CDC target;
    target.Attach(dc);
    m_rulers.draw(&target);
    // Without the detach the CDC destructor would delete a context that belongs to the caller or
    // still has to be released.
    target.Detach();
    // Only a context fetched here is released; one passed in stays with its owner.
    if (!windowDC)
        ::ReleaseDC(window, dc);
}

void GraphCtrlViewPort::onSize(UINT, int cx, int cy)
{
    ::GetClientRect(m_window.GetSafeHwnd(), &m_clientRect);
    updateWorkRect();
    // Without a back buffer context there is nothing to resize yet; only the rectangles are
    // brought up to date.
    if (!m_backDC.GetSafeHdc())
        return;
    // A back buffer of the work area's size; the old image stays at its top left.
    HDC screen = ::GetDC(nullptr);
    HBITMAP fresh = ::CreateCompatibleBitmap(screen, m_workRect.Width(), m_workRect.Height());
    ::ReleaseDC(nullptr, screen);
    // The new buffer is filled through m_resizeDC while m_backDC still holds the old image to copy
    // from. A bitmap can be selected into one context at a time, so it is taken out of m_resizeDC
    // before m_backDC gets it.
    HGDIOBJ old = ::SelectObject(m_resizeDC, fresh);
    // The first time there is no earlier image to carry over, so the background is enough.
    if (m_firstFill) {
        fill(m_resizeDC, m_workRect, m_background);
        m_firstFill = false;
    } else {
        fill(m_resizeDC, m_workRect, m_background);
        ::BitBlt(m_resizeDC, 0, 0, m_workRect.Width(), m_workRect.Height(), m_backDC, 0, 0, SRCCOPY);
    }
    ::SelectObject(m_resizeDC, old);
    ::SelectObject(m_backDC, fresh);
    // The old bitmap left m_backDC with the selection above and can be deleted now.
    m_backBitmap.DeleteObject();
    m_backBitmap.Attach(fresh);
    m_rulers.resize(cx, cy);
    if (m_repainting)
        return; // the repaint that showed or hid a bar goes on with the new size
    m_repaint.requestPaint(true);
    repaint();
}

// ---- entries

void GraphCtrlViewPort::paintEntries(HDC dc)
{
    if (!m_grid.overEntries)
        drawGrid(dc);
    // The ordered copy comes topmost first: paint from its end.
    Entry::List order(m_model.topEntries());
    m_window.orderEntries(order);
    for (auto top = order.rbegin(); top != order.rend(); ++top) {
        paintEntry(dc, **top);
        // Children follow their own parent at once: they cover it, but the next top entry can
        // cover them.
        for (const Entry::Ptr& child : (*top)->children())
            paintEntry(dc, *child);
    }
    // Handles come after all entries, so that no entry painted later hides them.
    std::list<Entry::Ptr> selected;
    m_model.getSelectedEntries(selected);
    for (const Entry::Ptr& entry : selected)
        paintHandles(dc, *entry);
    if (m_grid.overEntries)
        drawGrid(dc);
}

void GraphCtrlViewPort::paintEntry(HDC dc, Entry& entry)
{
    CPoint place = entry.getPlace();
    CSize size = entry.getSize();
    CPoint view = docToView(place.x, place.y);
    CSize zoomed = scaleToView(size.cx, size.cy);
    // The second corner is the last pixel inside the entry: view (10,10) with a zoomed size of 50
    // by 20 gives (59,29). The client draws on m_imageDC, so dc has to be the same context, as it
    // is when repaint calls.
    entry.getClient()->onDraw(&m_imageDC, view, CPoint(view.x + zoomed.cx - 1, view.y + zoomed.cy - 1), m_zoom,
                              entry.getState());
    if (!entry.isSelected())
        return;
    HGDIOBJ previous = ::SelectObject(dc, penOf(RGB(0, 0, 0)));
    // The selection frame runs one pixel outside the entry, from (9,9) to (60,30) in that example,
    // and leaves the client's drawing uncovered.
    outline(dc, view.x - 1, view.y - 1, view.x + zoomed.cx, view.y + zoomed.cy);
    ::SelectObject(dc, previous);
}

// Handles keep their pixel size at every zoom; the grabbed entry's are filled black.
void GraphCtrlViewPort::paintHandles(HDC dc, Entry& entry)
{
    ConstEntryParameters handles;
    entry.getHandles(handles);
    bool grabbed = entry.hasFlag(FlagGrabbed);
    HGDIOBJ previousPen = ::SelectObject(dc, penOf(RGB(0, 0, 0)));
    COLORREF previousBack = ::SetBkColor(dc, 0);
    for (int handle = 0; handle < 8; ++handle) {
        if (!handles.handles[handle])
            continue;
        // Only the centre is converted to view coordinates; the box around it is set in pixels.
        CPoint centre = entry.getHandleRect(handle).CenterPoint();
        CPoint view = docToView(centre.x, centre.y);
        CRect box(view.x - 2, view.y - 2, view.x + 2, view.y + 2);
        if (grabbed) {
            // fill leaves out the right and bottom edges while outline includes them. The extra
            // pixel gives both kinds of handle the same 5 by 5 size.
            fill(dc, CRect(box.left, box.top, box.right + 1, box.bottom + 1), RGB(0, 0, 0));
        } else {
            fill(dc, box, m_background);
            outline(dc, box.left, box.top, box.right, box.bottom);
        }
    }
    ::SetBkColor(dc, previousBack);
    ::SelectObject(dc, previousPen);
}

void GraphCtrlViewPort::paintConnections(HDC)
{
    // Connections get the scroll offset and the zoom and scale their own points, whereas entries
    // are handed finished view coordinates.
    CSize offset(-m_hScroll, -m_vScroll);
    for (const auto& [client, connection] : m_model.connections())
        client->onDraw(&m_imageDC, offset, m_zoom, g_noPoints, connection->getState(), nullptr);
}

// ---- the grid

void GraphCtrlViewPort::drawGrid(HDC dc)
{
    // Steps of zero or less must stop here: they would divide by zero below or keep the loops from
    // advancing. Style 3 draws nothing.
    if (!m_grid.shown || m_grid.style == 3 || m_grid.stepX <= 0 || m_grid.stepY <= 0)
        return;
    long width = m_workRect.Width(), height = m_workRect.Height();
    long stepX = m_grid.stepX, stepY = m_grid.stepY;
    // First grid position inside the view. With a step of 10 and a scroll of 25 it is (10 - 5) %
    // 10 = 5, which is document position 30. The outer modulo turns a full step into 0 when the
    // scroll is a multiple of the step.
    long firstX = (stepX - m_hScroll % stepX) % stepX, firstY = (stepY - m_vScroll % stepY) % stepY;
    HGDIOBJ previous = ::SelectObject(dc, penOf(m_grid.colour));
    // Style 0 draws full lines, style 2 single pixels, and other styles small crosses at the grid
    // points.
    switch (m_grid.style) {
    case 0:
        for (long x = firstX; x < width; x += stepX) {
            ::MoveToEx(dc, x, 0, nullptr);
            ::LineTo(dc, x, height);
        }
        for (long y = firstY; y < height; y += stepY) {
            ::MoveToEx(dc, 0, y, nullptr);
            ::LineTo(dc, width, y);
        }
        break;
    case 2:
        for (long x = firstX; x < width; x += stepX)
            for (long y = firstY; y < height; y += stepY)
                ::SetPixelV(dc, x, y, m_grid.colour);
        break;
    default:
        for (long x = firstX; x < width; x += stepX) {
            for (long y = firstY; y < height; y += stepY) {
                ::MoveToEx(dc, x - 5, y, nullptr);
                ::LineTo(dc, x + 5, y);
                ::MoveToEx(dc, x, y - 5, nullptr);
                ::LineTo(dc, x, y + 5);
            }
        }
        break;
    }
    ::SelectObject(dc, previous);
}

} // namespace Zfw::Graph
