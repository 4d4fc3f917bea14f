#pragma once

#include <stingray/SecApi.h>

// A window's off-screen canvas, kept between paints: a paint draws into it, clipped to what
// needs painting, and copies that part to the screen in one step.
class SEC_API SECPaintBuffer
{
public:
    SECPaintBuffer() = default;
    ~SECPaintBuffer();
    SECPaintBuffer(const SECPaintBuffer&) = delete;
    SECPaintBuffer& operator=(const SECPaintBuffer&) = delete;

    // The canvas for a client of that size (grown when smaller), clipped to rcPaint; null when
    // no canvas could be made (the caller paints on screen).
    CDC* Begin(CPaintDC& target, CSize size);
    void End(CPaintDC& target);

private:
    CDC m_dc;
    CBitmap m_bitmap;
    CSize m_size{0, 0};
    HGDIOBJ m_oldBitmap = nullptr;
};
