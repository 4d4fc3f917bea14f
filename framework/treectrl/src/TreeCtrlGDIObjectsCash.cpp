/*
 * Keeps one library-wide stock of drawing objects: cursors, plus boxes, check boxes, hierarchy
 * lines, fonts and measuring contexts. Sized objects are created on first request and reused
 * afterwards, and the pointers handed out stay the property of the cache.
 */
#include "zfw/ctrl/TreeCtrlGDIObjectsCash.h"

#include <utility>

#include "Zfw/Mfc/ResSwitcher.h"
#include "Resource.h"

namespace Zfw::Ctrl {

namespace {

struct CursorResource {
    TreeCtrlGDIObjectsCash::Cursor slot;
    int id;
    int width;
    int height;
};

// Ties each cursor slot to its resource and the exact pixel size requested from LoadImageA.
const CursorResource cursorResources[] = {
    {TreeCtrlGDIObjectsCash::Cursor2016, IDC_CURSOR_21X17, 21, 17},
    {TreeCtrlGDIObjectsCash::Cursor2015, IDC_CURSOR_12X12, 12, 12},
    {TreeCtrlGDIObjectsCash::Cursor2014, IDC_CURSOR_9X12, 9, 12},
    {TreeCtrlGDIObjectsCash::Cursor2013, IDC_CURSOR_12X9, 12, 9},
};

// Built at library load, before the cache that draws from it, and gone after it.
unsizedCheckBox g_unsizedCheckBox;
TreeCtrlGDIObjectsCash g_cache;

} // namespace

TreeCtrlGDIObjectsCash& TreeCtrlGDIObjectsCash::instance() { return g_cache; }

TreeCtrlGDIObjectsCash::~TreeCtrlGDIObjectsCash()
{
    for (HCURSOR& cursor : m_cursors)
        if (cursor)
            ::DestroyCursor(std::exchange(cursor, nullptr));
}

void TreeCtrlGDIObjectsCash::loadCursors()
{
    if (m_cursorsLoaded)
        return;
    // Set before loading, so a cursor that fails to load stays null and is not tried again.
    m_cursorsLoaded = true;
    Zfw::Mfc::ResSwitcher own;
    for (const auto& resource : cursorResources)
        m_cursors[resource.slot] = static_cast<HCURSOR>(::LoadImageA(AfxGetResourceHandle(),
                                                                     MAKEINTRESOURCEA(resource.id), IMAGE_CURSOR,
                                                                     resource.width, resource.height, LR_DEFAULTCOLOR));
    // getCheckBox passes this object to new entries, so loadCursors belongs before the first
    // request for a check box.
    g_unsizedCheckBox.load();
}

CDC* TreeCtrlGDIObjectsCash::getPlusBox(int size, bool collapsed)
{
    // try_emplace constructs the entry just when the size is new; otherwise the existing one is
    // used.
    return m_plusBoxes.try_emplace(size, size).first->second.get(collapsed);
}

CDC* TreeCtrlGDIObjectsCash::getCheckBox(int size, bool checked, bool grayed)
{
    return m_checkBoxes.try_emplace(size, size, g_unsizedCheckBox).first->second.get(checked, grayed);
}

CDC* TreeCtrlGDIObjectsCash::getLines(int lineHeight, bool vertical, bool windowBackground, COLORREF background)
{
    // The background is part of the key, so the same line height can exist in several colours.
    auto [place, made] = m_hierarchyLines.try_emplace({lineHeight, background}, lineHeight);
    // Recolouring is needed once, when the entry is made, and not for the system window colour.
    if (made && background != ::GetSysColor(COLOR_WINDOW))
        place->second.recolorLines(background);
    return place->second.get(vertical, windowBackground);
}

CFont* TreeCtrlGDIObjectsCash::getFont(const TCLOGFONT& description, bool bold, bool italic)
{
    return m_fonts.getFont(description, bold, italic);
}

CDC* TreeCtrlGDIObjectsCash::getMeasureDC(const TCLOGFONT& description, bool bold, bool italic)
{
    return m_fonts.getMeasureDC(description, bold, italic);
}

} // namespace Zfw::Ctrl
