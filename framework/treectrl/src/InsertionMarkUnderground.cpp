/*
 * Keeps the pixels that a drawn mark will cover and puts them back: attach() makes the memory DC,
 * save() copies a rectangle into it, and restore() blits that to the same place.
 */
#include "zfw/ctrl/InsertionMarkUnderground.h"

#include <utility>

namespace Zfw::Ctrl {

InsertionMarkUnderground::~InsertionMarkUnderground() { dropSaved(); }

void InsertionMarkUnderground::attach(CWnd* window)
{
    dropSaved();
    m_dc.DeleteDC();
    HDC windowDC = ::GetDC(window->GetSafeHwnd());
    m_dc.Attach(::CreateCompatibleDC(windowDC));
    ::ReleaseDC(window->GetSafeHwnd(), windowDC);
}

void InsertionMarkUnderground::dropSaved()
{
    // A bitmap can't be deleted while selected, so the DC's first one goes back in.
    if (m_firstBitmap)
        m_dc.SelectObject(std::exchange(m_firstBitmap, nullptr));
    m_saved.DeleteObject();
}

void InsertionMarkUnderground::save(CDC* dc, int left, int top, int right, int bottom)
{
    dropSaved();
    // Right and bottom are inclusive: 10 to 12 is 3 pixels.
    m_saved.CreateCompatibleBitmap(dc, right - left + 1, bottom - top + 1);
    m_firstBitmap = m_dc.SelectObject(m_saved.GetSafeHandle());
    m_dc.BitBlt(0, 0, right - left + 1, bottom - top + 1, dc, left, top, SRCCOPY);
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
}

void InsertionMarkUnderground::restore(CDC* dc)
{
    dc->BitBlt(m_left, m_top, m_right - m_left + 1, m_bottom - m_top + 1, &m_dc, 0, 0, SRCCOPY);
}

} // namespace Zfw::Ctrl
