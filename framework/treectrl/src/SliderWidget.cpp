/*
 * Shows a slider in a tree cell and, while it is active, lays a child window over the cell that
 * passes painting, mouse and key input to it. The window deletes itself in PostNcDestroy, and its
 * OnDestroy first breaks the link on both sides. Drawing goes through drawCell both ways: called
 * from outside it makes the active window repaint, and called from that window's paint it draws.
 */
#include "zfw/ctrl/SliderWidget.h"

#include <utility>

namespace Zfw::Ctrl {

// ---- the active window

BEGIN_MESSAGE_MAP(ActiveControlWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_KEYDOWN()
    ON_WM_MOUSEWHEEL()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

void ActiveControlWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (m_slider)
        m_slider->paintFromWindow(&dc, client);
}

void ActiveControlWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_slider)
        return;
    // setActive captures the mouse, so moves outside the window arrive here too and count as
    // leaving.
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point))
        m_slider->onMouseMove(nFlags, point);
    else
        m_slider->onMouseLeave();
}

void ActiveControlWnd::OnLButtonUp(UINT, CPoint)
{
    if (m_slider)
        m_slider->onMouseClicked(ButtonLeft);
}

void ActiveControlWnd::OnRButtonUp(UINT, CPoint)
{
    if (m_slider)
        m_slider->onMouseClicked(ButtonRight);
}

void ActiveControlWnd::OnLButtonDblClk(UINT, CPoint)
{
    if (m_slider)
        m_slider->onMouseDoubleClicked(ButtonLeft);
}

void ActiveControlWnd::OnRButtonDblClk(UINT, CPoint)
{
    if (m_slider)
        m_slider->onMouseDoubleClicked(ButtonRight);
}

void ActiveControlWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_slider)
        m_slider->onKeyDown(nChar, nRepCnt, nFlags);
}

BOOL ActiveControlWnd::OnMouseWheel(UINT, short, CPoint) { return FALSE; }

void ActiveControlWnd::PostNcDestroy()
{
    // Tells setActive that the object is gone, so that it does not delete it a second time.
    if (m_freed)
        *m_freed = true;
    delete this;
}

void ActiveControlWnd::OnDestroy()
{
    CWnd::OnDestroy();
    // The pointer is cleared before the slider is told, so messages that still follow find no
    // slider.
    if (m_slider)
        std::exchange(m_slider, nullptr)->forgetWindow();
}

// ---- the slider

slider::~slider() { setActive(false, nullptr, nullptr); }

CWnd* slider::getWnd() { return m_active ? m_window : nullptr; }

void slider::forgetWindow()
{
    m_window = nullptr;
    m_active = false;
}

void slider::setActive(bool active, CWnd* parent, CRect* cell)
{
    // Returns before parent and cell are used, and deactivating does not need them either, so the
    // destructor can pass null.
    if (active == m_active)
        return;
    if (!active) {
        if (m_window)
            m_window->DestroyWindow(); // its WM_DESTROY makes the slider forget it
        forgetWindow();
        return;
    }
    m_lastCell = *cell;
    m_lastOffset = cell->TopLeft();
    auto* window = new ActiveControlWnd(this);
    // A failed Create may already have destroyed the window and so freed the object. The flag
    // tells the two cases apart, and the object is deleted exactly once.
    bool freed = false;
    window->reportFreeing(&freed);
    if (!window->Create(nullptr, "", WS_CHILD | WS_VISIBLE, *cell, parent, 0)) {
        if (!freed)
            delete window;
        return;
    }
    // The flag is a local variable, so its address must be withdrawn before this method returns.
    window->reportFreeing(nullptr);
    m_window = window;
    m_active = true;
    m_window->SetCapture();
}

void slider::drawCell(CDC* dc, CRect* cell, CSize* offset)
{
    bool changed = false;
    CPoint newOffset = offset ? CPoint(offset->cx, offset->cy) : m_lastOffset;
    // A cell that has moved at the same size counts as changed if an offset is given and differs
    // from the last one.
    if (cell->Size() != m_lastCell.Size() || (offset && newOffset != m_lastOffset)) {
        m_lastCell = *cell;
        if (offset) {
            // Moves the rectangle to the origin and then to the offset: 40,10 to 140,30 with
            // offset 5,60 becomes 0,0 to 100,20 and then 5,60 to 105,80.
            m_lastCell.OffsetRect(-cell->left, -cell->top);
            m_lastCell.OffsetRect(offset->cx, offset->cy);
            m_lastOffset = newOffset;
        }
        changed = true;
    }
    // During the window's own paint the flag skips this branch; asking for another redraw from
    // there would recurse.
    if (m_active && !m_drawingFromWindow && m_window) {
        if (changed)
            m_window->MoveWindow(&m_lastCell, TRUE);
        m_window->RedrawWindow();
        return;
    }
    dc->FillSolidRect(cell, m_active ? activeColor : inactiveColor);
    m_bar.drawScaleAndMarker(dc, *cell);
}

void slider::paintFromWindow(CDC* dc, const CRect& client)
{
    m_drawingFromWindow = true;
    CRect cell = client;
    drawCell(dc, &cell, nullptr);
    if (m_focused)
        dc->DrawFocusRect(&client);
    m_drawingFromWindow = false;
}

} // namespace Zfw::Ctrl
