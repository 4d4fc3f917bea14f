/*
 * Builds the catalogue of toolbars that the menu handlers offer, together with the button map for
 * their combo and slider controls. Construction runs in three steps: gather the toolbars and merge
 * those of the same name, derive the map from their items, then normalise and sort the bars by
 * priority. The map is made from the items as gathered, so the steps cannot be swapped. The result
 * is shared through get().
 */
#include <algorithm>

#include "ShellModule.h"
#include "ToolBarManager.h"
#include "Zfw/Stingray/ToolbarControls.h"

namespace Mdx {

using Zfw::Mfc::ToolBar;

namespace {

UINT_PTR word(DWORD value)
{
    return static_cast<UINT_PTR>(value);
}

} // namespace

// Built on the first call from the handlers known at that moment; later calls return the same
// catalogue and do not ask the handlers again.
ToolBarManager::BarInfoContainer& ToolBarManager::BarInfoContainer::get()
{
    static const ztk::auto_ptr<BarInfoContainer> catalogue(new BarInfoContainer(ShellModule::menuHandlers()));
    return *catalogue;
}

ToolBarManager::BarInfoContainer::BarInfoContainer(const MenuHandlerList& handlers) : controlManager(new TBCtrlManager)
{
    gather(handlers);
    buildButtonMap();  // before normalising: the map holds the items as gathered
    normalize();
}

ToolBarManager::BarInfoContainer::~BarInfoContainer() = default;

ToolBarManager::BarInfoContainer::const_iterator ToolBarManager::BarInfoContainer::findByName(const ztk::string& name) const
{
    return std::find_if(toolBars.begin(), toolBars.end(),
                        [&name](const ztk::auto_ptr<ToolBar>& toolBar) { return toolBar->getName() == name; });
}

void ToolBarManager::BarInfoContainer::gather(const MenuHandlerList& handlers)
{
    for (const ztk::auto_ptr<Zfw::Mfc::IMenuHandler>& handler : handlers) {
        Zfw::Mfc::ToolBarList collected;
        handler->getToolBarList(collected);
        for (const ztk::auto_ptr<ToolBar>& toolBar : collected) {
            if (!toolBar)
                continue;
            // The first toolbar of a name is kept and later ones are joined to it, so the order of
            // the handlers decides the order of the items.
            const auto known = findByName(toolBar->getName());
            if (known != toolBars.end())
                (*known)->concatenate(*toolBar);
            else
                toolBars.push_back(toolBar);
        }
    }
}

// An item that is neither combo nor slider returns before the push and leaves no entry.
void ToolBarManager::BarInfoContainer::appendControlEntry(ToolBar::Item& item)
{
    SECBtnMapEntry entry{};
    entry.m_nID = item.getMessageID();
    entry.m_nStyle = kControlButtonStyle;
    if (auto* combo = dynamic_cast<ToolBar::Combo*>(&item)) {
        // Without a control for this id the proxy is left alone, but the map entry is still added.
        const ztk::auto_ptr<ToolBarCombo> control = controlManager->getCombo(item.getMessageID());
        if (control)
            combo->setProxy(control.get());
        const CRect rect = combo->getItemRect();
        entry.m_pBtnClass = &Zfw::Stingray::CustomComboBtn::classCustomComboBtn;
        entry.m_data[0] = combo->getComboID();
        entry.m_data[1] = word(combo->getStyle());
        entry.m_data[2] = word(MAKELONG(rect.Width(), rect.Width()));
        entry.m_data[3] = word(static_cast<DWORD>(rect.Height()));
    } else if (auto* slider = dynamic_cast<ToolBar::Slider*>(&item)) {
        const ztk::auto_ptr<ToolBarSlider> control = controlManager->getSlider(item.getMessageID());
        if (control)
            slider->setProxy(control.get());
        const CRect rect = slider->getItemRect();
        entry.m_pBtnClass = &Zfw::Stingray::CustomSliderBtn::classCustomSliderBtn;
        entry.m_data[0] = slider->getSliderID();
        entry.m_data[1] = word(slider->getStyle() | static_cast<DWORD>(kSliderWindowStyle));
        entry.m_data[2] = word(MAKELONG(rect.Width(), kSliderVerticalWidth));
        entry.m_data[3] = word(static_cast<DWORD>(rect.Height()));
    } else {
        return;
    }
    buttonMap.push_back(entry);
}

void ToolBarManager::BarInfoContainer::buildButtonMap()
{
    for (const ztk::auto_ptr<ToolBar>& toolBar : toolBars)
        for (auto item = toolBar->getItemsBegin(); item != toolBar->getItemsEnd(); ++item)
            if ((*item)->getType() == ToolBar::Item::combo || (*item)->getType() == ToolBar::Item::slider)
                appendControlEntry(**item);
    // Being stable, the sort keeps entries of equal id in gathered order, so unique() retains the
    // first: ids 7, 5, 7 become 5 and the first 7.
    std::stable_sort(buttonMap.begin(), buttonMap.end(),
                     [](const SECBtnMapEntry& a, const SECBtnMapEntry& b) { return a.m_nID < b.m_nID; });
    buttonMap.erase(std::unique(buttonMap.begin(), buttonMap.end(),
                                [](const SECBtnMapEntry& a, const SECBtnMapEntry& b) { return a.m_nID == b.m_nID; }),
                    buttonMap.end());
    // The zeroed end entry is added after sorting; its id 0 would otherwise move to the front.
    buttonMap.push_back(SECBtnMapEntry{});
}

void ToolBarManager::BarInfoContainer::normalize()
{
    for (const ztk::auto_ptr<ToolBar>& toolBar : toolBars)
        toolBar->normalize();
    // Stable again, so bars of equal priority stay in the order they were gathered.
    std::stable_sort(toolBars.begin(), toolBars.end(), [](const ztk::auto_ptr<ToolBar>& a, const ztk::auto_ptr<ToolBar>& b) {
        return a->getPriority() < b->getPriority();
    });
}

} // namespace Mdx
