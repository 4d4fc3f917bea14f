/*
 * Gives window painting an off-screen canvas that is kept from one paint to the next. Begin
 * readies the memory DC and clips it to the paint rectangle, the caller draws on the DC it
 * returns, and End copies that rectangle to the window.
 */
#include <stingray/PaintBuffer.h>

#include <algorithm>

SECPaintBuffer::~SECPaintBuffer()
{
    if (m_oldBitmap && m_dc.m_hDC)
        ::SelectObject(m_dc.m_hDC, m_oldBitmap);
}

CDC* SECPaintBuffer::Begin(CPaintDC& target, CSize size)
{
    if (size.cx <= 0 || size.cy <= 0)
        return nullptr;
    if (!m_dc.m_hDC && !m_dc.CreateCompatibleDC(&target))
        return nullptr;
    if (size.cx > m_size.cx || size.cy > m_size.cy)
    {
        // Grown in steps, so a window widening by a few pixels at a time does not make a new
        // canvas each paint.
        CSize grown(std::max(size.cx, m_size.cx + m_size.cx / 4), std::max(size.cy, m_size.cy + m_size.cy / 4));
        // GDI does not delete a bitmap that is still selected into a DC, so the first one goes
        // back before DeleteObject.
        if (m_oldBitmap)
            ::SelectObject(m_dc.m_hDC, m_oldBitmap);
        m_oldBitmap = nullptr;
        m_bitmap.DeleteObject();
        if (!m_bitmap.CreateCompatibleBitmap(&target, grown.cx, grown.cy))
        {
            // With a size of zero the next Begin finds the canvas too small and tries again.
            m_size = CSize(0, 0);
            return nullptr;
        }
        m_size = grown;
        m_oldBitmap = ::SelectObject(m_dc.m_hDC, m_bitmap.m_hObject);
    }
    ::SelectClipRgn(m_dc.m_hDC, nullptr);
    m_dc.IntersectClipRect(&target.m_ps.rcPaint);
    return &m_dc;
}

void SECPaintBuffer::End(CPaintDC& target)
{
    const RECT& paint = target.m_ps.rcPaint;
    target.BitBlt(paint.left, paint.top, paint.right - paint.left, paint.bottom - paint.top, &m_dc, paint.left,
                  paint.top, SRCCOPY);
}
