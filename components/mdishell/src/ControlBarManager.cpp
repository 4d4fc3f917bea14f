/*
 * Keeps one registry of docked bars behind a function-local static pointer, which get fills and
 * release empties. A bar passes through addBar, which has its window made, docks it and then
 * records it under its id. Hiding and showing work through a second list holding the bars
 * themselves, so showAgain needs no lookup by id.
 */
#include "ControlBarManager.h"

#include <stingray.h>

namespace Mdx {

namespace {

ztk::auto_ptr<ControlBarManager>& instance()
{
    static ztk::auto_ptr<ControlBarManager> manager;
    return manager;
}

// Ids from 0x80000000 up turn negative and sort before the small ones: 0xFFFFFFFF becomes -1.
// Lookups must go through here too.
std::int32_t key(UINT id)
{
    return static_cast<std::int32_t>(id);
}

} // namespace

ztk::auto_ptr<ControlBarManager> ControlBarManager::get()
{
    if (!instance())
        instance() = new ControlBarManager;
    return instance();
}

void ControlBarManager::release()
{
    instance().reset();
}

// Compares the whole value, not single bits: 5 (left and right together) matches no case and gives
// the top dock bar.
UINT ControlBarManager::dockBarFor(UINT defaultDock)
{
    switch (defaultDock) {
    case 1:
        return AFX_IDW_DOCKBAR_LEFT;
    case 4:
        return AFX_IDW_DOCKBAR_RIGHT;
    case 8:
        return AFX_IDW_DOCKBAR_BOTTOM;
    default:
        return AFX_IDW_DOCKBAR_TOP;
    }
}

// Here the bits combine: 5 gives left and right, 0 gives no side at all, and bits above 8 are
// ignored.
DWORD ControlBarManager::alignmentFor(UINT dockableFlags)
{
    DWORD alignment = 0;
    if (dockableFlags & 1)
        alignment |= CBRS_ALIGN_LEFT;
    if (dockableFlags & 2)
        alignment |= CBRS_ALIGN_TOP;
    if (dockableFlags & 4)
        alignment |= CBRS_ALIGN_RIGHT;
    if (dockableFlags & 8)
        alignment |= CBRS_ALIGN_BOTTOM;
    return alignment;
}

bool ControlBarManager::addBar(CFrameWnd& frame, const ztk::auto_ptr<Zfw::Mfc::ControlBar>& bar, float widthShare, long height)
{
    // A second bar under a registered id would be docked but out of reach (never returned, never
    // hidden with the others): it is refused before anything is made.
    if (!bar || bars.count(key(bar->getID())))
        return false;
    bar->initialize(&frame);
    Zfw::Mfc::BaseControlBar* base = bar->getBar();
    CControlBar* window = base ? base->getControlBar() : nullptr;
    if (window && window->m_hWnd) {
        base->enableDocking(alignmentFor(bar->getDockableFlags()));
        SECDockControlBarEx(frame, window, dockBarFor(bar->getDefaultDock()), 0, 0, widthShare, int(height));
        base->invalidate(true);
        base->updateWindow();
    }
    // Reached even when there was no window to dock, so the id is then taken and the result is
    // still true.
    bars[key(bar->getID())] = bar;
    return true;
}

bool ControlBarManager::removeBar(UINT id, CFrameWnd* frame)
{
    if (!bars.erase(key(id)))
        return false;
    // The bar is already unregistered here; a null frame or one without a window only skips the
    // new layout.
    if (frame && frame->m_hWnd)
        frame->RecalcLayout();
    return true;
}

ztk::auto_ptr<Zfw::Mfc::ControlBar> ControlBarManager::getBar(UINT id) const
{
    const auto found = bars.find(key(id));
    return found == bars.end() ? ztk::auto_ptr<Zfw::Mfc::ControlBar>() : found->second;
}

void ControlBarManager::hideAll()
{
    hidden.clear();
    // Walks a copy, so a bar that is added or removed while setVisible runs cannot invalidate the
    // loop.
    for (const auto& [id, bar] : std::map<std::int32_t, ztk::auto_ptr<Zfw::Mfc::ControlBar>>(bars)) {
        if (!bar->isVisible())
            continue;
        bar->setVisible(false);
        hidden.push_back(bar);
    }
}

void ControlBarManager::showAgain()
{
    // The list is copied for the same reason and is not emptied, so a repeated call shows the same
    // bars again.
    for (const ztk::auto_ptr<Zfw::Mfc::ControlBar>& bar : std::vector<ztk::auto_ptr<Zfw::Mfc::ControlBar>>(hidden))
        bar->setVisible(true);
}

} // namespace Mdx
