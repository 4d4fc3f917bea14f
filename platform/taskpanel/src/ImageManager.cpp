/*
 * Holds icon copies in a flat vector keyed by id, state and size, and picks the nearest width on a
 * look-up. Handles returned by GetIcon still belong to the manager: they become invalid when the
 * same key is set again or the manager is cleared or destroyed.
 */
#include <taskpanel/ImageManager.h>

#include <cstdlib>

namespace {

CSize iconSize(HICON icon)
{
    ICONINFO info{};
    if (!::GetIconInfo(icon, &info))
        return CSize(0, 0);
    BITMAP bitmap{};
    ::GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
    // A monochrome icon stacks its two masks in one bitmap, so a 32x64 mask means a 32x32 icon.
    CSize size(bitmap.bmWidth, info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2);
    // GetIconInfo creates these bitmaps for the caller, so they would leak if not deleted here.
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    return size;
}

} // namespace

CXTPImageManager::CXTPImageManager() = default;

CXTPImageManager::~CXTPImageManager() { RemoveAll(); }

BOOL CXTPImageManager::SetIcon(HICON hIcon, UINT nIDCommand, CSize szIcon, XTPImageState imageState)
{
    if (!hIcon)
        return FALSE;
    if (szIcon.cx == 0 || szIcon.cy == 0)
        szIcon = iconSize(hIcon);
    if (szIcon.cx <= 0 || szIcon.cy <= 0)
        return FALSE;
    // Copying before the old entry is touched means that a failure leaves the icon kept so far in
    // place.
    auto copy = static_cast<HICON>(::CopyImage(hIcon, IMAGE_ICON, szIcon.cx, szIcon.cy, 0));
    if (!copy)
        return FALSE;
    for (Entry& entry : m_icons)
    {
        if (entry.id == nIDCommand && entry.state == imageState && entry.size == szIcon)
        {
            ::DestroyIcon(entry.icon);
            entry.icon = copy;
            return TRUE;
        }
    }
    m_icons.push_back(Entry{nIDCommand, szIcon, imageState, copy});
    return TRUE;
}

HICON CXTPImageManager::GetIcon(UINT nIDCommand, int nWidth, XTPImageState imageState) const
{
    const Entry* best = nullptr;
    for (const Entry& entry : m_icons)
    {
        if (entry.id != nIDCommand || entry.state != imageState)
            continue;
        // The strict comparison keeps the earlier entry on a tie: with widths 16 and 32 stored in
        // that order, a request for 24 gives 16.
        if (!best || std::abs(entry.size.cx - nWidth) < std::abs(best->size.cx - nWidth))
            best = &entry;
    }
    return best ? best->icon : nullptr;
}

void CXTPImageManager::RemoveAll()
{
    for (Entry& entry : m_icons)
        ::DestroyIcon(entry.icon);
    m_icons.clear();
}
