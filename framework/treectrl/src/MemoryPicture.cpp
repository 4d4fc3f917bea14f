/*
 * Pairs a memory DC with a screen-compatible bitmap, selected in at construction and swapped back
 * out for the DC's former bitmap at destruction.
 */
#include "zfw/ctrl/MemoryPicture.h"

namespace Zfw::Ctrl {

MemoryPicture::MemoryPicture(int width, int height) : m_width(width), m_height(height)
{
    HDC screen = ::GetDC(nullptr);
    m_dc.Attach(::CreateCompatibleDC(screen));
    // Made from the screen DC, because a fresh memory DC holds a monochrome bitmap and would yield
    // another.
    m_bitmap.Attach(::CreateCompatibleBitmap(screen, width, height));
    ::ReleaseDC(nullptr, screen);
    m_previous = m_dc.SelectObject(m_bitmap.GetSafeHandle());
}

MemoryPicture::~MemoryPicture()
{
    if (m_previous)
        m_dc.SelectObject(m_previous);
}

} // namespace Zfw::Ctrl
