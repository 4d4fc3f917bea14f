/*
 * Keeps toolbar images as cells in bitmaps and draws them by command id. AddBitmap and AddImage
 * take over a bitmap and point ids at cells in it; Draw and CreateImageBitmap look the cell up. A
 * bitmap lives until the destructor even when a later image replaces one of its ids, since other
 * ids may still use it.
 */
#include <stingray/ToolBarManager.h>

SECBmpMgr::SECBmpMgr() : m_sizeImage(16, 15) {}

SECBmpMgr::~SECBmpMgr()
{
    for (HBITMAP bitmap : m_bitmaps)
        ::DeleteObject(bitmap);
}

void SECBmpMgr::AddBitmap(HBITMAP hBitmap, CSize sizeImage, const std::vector<UINT>& ids)
{
    if (!hBitmap)
        return;
    m_bitmaps.push_back(hBitmap);
    m_sizeImage = sizeImage;
    int cell = 0;
    for (UINT id : ids)
    {
        if (id == 0)
            continue;  // a separator has no cell
        // With cells 16 wide, the ids 10, 0, 11 give 10 the cell at x = 0 and 11 the one at x =
        // 16.
        m_images[id] = Cell{hBitmap, CPoint(cell * sizeImage.cx, 0), sizeImage};
        ++cell;
    }
}

void SECBmpMgr::AddImage(UINT nID, HBITMAP hBitmap, CSize sizeImage)
{
    if (!hBitmap)
        return;
    m_bitmaps.push_back(hBitmap);
    m_images[nID] = Cell{hBitmap, CPoint(0, 0), sizeImage};
}

BOOL SECBmpMgr::Draw(CDC& dc, UINT nID, CPoint point, BOOL bDisabled) const
{
    auto found = m_images.find(nID);
    if (found == m_images.end())
        return FALSE;
    const Cell& cell = found->second;
    HDC source = ::CreateCompatibleDC(dc.m_hDC);
    HGDIOBJ old = ::SelectObject(source, cell.bitmap);
    if (!bDisabled)
    {
        ::BitBlt(dc.m_hDC, point.x, point.y, cell.size.cx, cell.size.cy, source, cell.origin.x, cell.origin.y, SRCCOPY);
    }
    else
    {
        // Disabled: the cell's shape embossed in the system's disabled look.
        HBITMAP copy = ::CreateCompatibleBitmap(dc.m_hDC, cell.size.cx, cell.size.cy);
        HDC target = ::CreateCompatibleDC(dc.m_hDC);
        // A bitmap can be selected into only one DC at a time, so the copy leaves target before
        // DrawStateA uses it.
        HGDIOBJ oldTarget = ::SelectObject(target, copy);
        ::BitBlt(target, 0, 0, cell.size.cx, cell.size.cy, source, cell.origin.x, cell.origin.y, SRCCOPY);
        ::SelectObject(target, oldTarget);
        ::DeleteDC(target);
        ::DrawStateA(dc.m_hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(copy), 0, point.x, point.y, cell.size.cx,
                     cell.size.cy, DST_BITMAP | DSS_DISABLED);
        ::DeleteObject(copy);
    }
    ::SelectObject(source, old);
    ::DeleteDC(source);
    return TRUE;
}

HBITMAP SECBmpMgr::CreateImageBitmap(UINT nID) const
{
    auto found = m_images.find(nID);
    if (found == m_images.end())
        return nullptr;
    HDC screen = ::GetDC(nullptr);
    // Made from the screen DC: a fresh memory DC holds a monochrome bitmap, and one compatible
    // with that would lose the colours.
    HBITMAP image = ::CreateCompatibleBitmap(screen, found->second.size.cx, found->second.size.cy);
    CDC target;
    target.Attach(::CreateCompatibleDC(screen));
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(target.m_hDC, image);
    Draw(target, nID, CPoint(0, 0), FALSE);
    ::SelectObject(target.m_hDC, old);
    ::DeleteDC(target.Detach());
    return image;
}
