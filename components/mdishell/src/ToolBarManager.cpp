/*
 * Manages the toolbars of one frame, from the catalogue of bars to the buttons on them. The
 * constructor turns the catalogue into default toolbar definitions without buttons and records
 * each name's id in barIds, through which later calls find a toolbar by name. Resetting a toolbar
 * empties it and fills it from its catalogue entry. The manager also passes control messages to
 * the frame's buttons and asks the frame for a save when a bar changes.
 */
#include "ToolBarManager.h"

#include <algorithm>

#include "Resource.h"
#include "Zfw/Mfc/ResSwitcher.h"
#include "Zfw/Stingray/DockState.h"
#include "Zfw/Stingray/PostOfice.h"

namespace Mdx {

using Zfw::Stingray::CustomToolBar;
using Zfw::Stingray::PostOfice;

namespace {

// A copy the kit's bitmap manager may own: the component's object keeps its own.
HBITMAP kitCopy(HBITMAP bitmap, CSize& size)
{
    BITMAP info = {};
    if (!bitmap || !::GetObjectA(bitmap, sizeof info, &info))
        return nullptr;
    size = CSize(info.bmWidth, info.bmHeight);
    return static_cast<HBITMAP>(::CopyImage(bitmap, IMAGE_BITMAP, 0, 0, 0));
}

} // namespace

ToolBarManager::ToolBarManager(CFrameWnd* frame, const ztk::auto_ptr<ztk::iprofile>& profile)
    : MenuBarManager(frame), ZMsg::Recipient(PostOfice::getSender()), profile(profile), busy(false)
{
    SetToolBarClass(RUNTIME_CLASS(CustomToolBar));
    addID(PostOfice::getBarsUID());
    {
        // The block limits the switch to the component's own resources to the two calls that
        // follow.
        Zfw::Mfc::ResSwitcher ownResources;
        LoadToolBar(IDR_SHELL_TOOLBAR);
        defineDefaultToolBars();
    }
    m_dwDefaultExStyle = kCoolLook;
    setToolBarButtonMap(BarInfoContainer::get().getButtonMap());
}

// The recipient's own destructor ends the subscription.
ToolBarManager::~ToolBarManager() = default;

// Ids run on from kFirstToolBarId in catalogue order, and each toolbar names the one before as its
// dock neighbour; the first names 0, for none. Three entries get the first id, plus 1 and plus 2.
// No buttons are given here; setButtonsFromCatalogue adds them.
void ToolBarManager::defineDefaultToolBars()
{
    const BarInfoContainer& catalogue = BarInfoContainer::get();
    UINT id = kFirstToolBarId;
    UINT previous = 0;
    for (auto toolBar = catalogue.toolBarsBegin(); toolBar != catalogue.toolBarsEnd(); ++toolBar, ++id) {
        const ztk::string& name = (*toolBar)->getName();
        barIds[name] = id;
        DefineDefaultToolBar(id, name.c_str(), 0, nullptr, CBRS_ALIGN_ANY, AFX_IDW_DOCKBAR_TOP, previous, TRUE, TRUE);
        previous = id;
    }
}

// Collects what the handlers know about their commands: the texts, the images and the groups that
// the customisation sheet offers. An id that comes up again in a group is listed once, and a
// command without a usable icon still gets its texts and its place in the group.
void ToolBarManager::registerCommandImages()
{
    for (const ztk::auto_ptr<Zfw::Mfc::IMenuHandler>& handler : ShellModule::menuHandlers()) {
        const unsigned long count = handler->getBitmapsNumber();
        for (unsigned long index = 0; index < count; ++index) {
            const ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> bitmap = handler->getBitmap(index);
            if (!bitmap)
                continue;
            const UINT id = bitmap->getMessID();
            setStatusText(id, bitmap->getStatusString());
            setTooltip(id, bitmap->getTooltip());
            std::vector<UINT>& group = buttonGroups[bitmap->getButtonGroup()];
            if (std::find(group.begin(), group.end(), id) == group.end())
                group.push_back(id);
            CSize size;
            if (HBITMAP image = kitCopy(bitmap->getIcon(), size))
                GetBmpMgr()->AddImage(id, image, size);
        }
    }
}

// Null for an unknown name, for a toolbar not created yet and for one of another class.
CustomToolBar* ToolBarManager::toolBarByName(const ztk::string& name) const
{
    const auto found = barIds.find(name);
    return found == barIds.end() ? nullptr : dynamic_cast<CustomToolBar*>(GetToolBar(found->second));
}

void ToolBarManager::lockAllToolBars(bool lock)
{
    for (const auto& [name, id] : barIds)
        if (SECCustomToolBar* toolBar = GetToolBar(id))
            toolBar->LockToolBar(lock ? TRUE : FALSE);
}

void ToolBarManager::setButtonsFromCatalogue(const ztk::string& name)
{
    CustomToolBar* toolBar = toolBarByName(name);
    const BarInfoContainer& catalogue = BarInfoContainer::get();
    const auto entry = catalogue.findByName(name);
    if (!toolBar || entry == catalogue.toolBarsEnd())
        return;
    // Counts just the items really added, so an item of another type leaves no gap. Filling starts
    // at 0, so the toolbar should be empty, as resetToolBar leaves it. The frame's layout is
    // recalculated once, after the last item.
    int position = 0;
    for (auto item = (*entry)->getItemsBegin(); item != (*entry)->getItemsEnd(); ++item) {
        const auto type = (*item)->getType();
        if (type == Zfw::Mfc::ToolBar::Item::button)
            toolBar->AddButton(position++, (*item)->getMessageID(), TRUE, TRUE);
        else if (type == Zfw::Mfc::ToolBar::Item::separator || type == Zfw::Mfc::ToolBar::Item::combo ||
                 type == Zfw::Mfc::ToolBar::Item::slider)
            toolBar->AddButton(position++, (*item)->getMessageID(), FALSE, TRUE);
    }
    if (CFrameWnd* parent = toolBar->GetDockSite())
        parent->RecalcLayout();
    toolBar->Invalidate(TRUE);
}

void ToolBarManager::resetToolBar(const ztk::string& name)
{
    CustomToolBar* toolBar = toolBarByName(name);
    if (!toolBar)
        return;
    // Taking the first button each time needs no index. The break ends the loop when a removal
    // fails, as the count would then never reach 0.
    while (toolBar->GetBtnCount() > 0)
        if (!toolBar->RemoveButton(0, TRUE))
            break;
    setButtonsFromCatalogue(name);
}

void ToolBarManager::ResetAllToolBars()
{
    lockAllToolBars(true);
    const BarInfoContainer& catalogue = BarInfoContainer::get();
    for (auto toolBar = catalogue.toolBarsBegin(); toolBar != catalogue.toolBarsEnd(); ++toolBar)
        resetToolBar((*toolBar)->getName());
    lockAllToolBars(false);
}

void ToolBarManager::resetToolBarById(UINT id)
{
    // Walks a copy of the map, so the reset can't upset the iteration. An id not in it does
    // nothing.
    for (const auto& [name, barId] : BarIds(barIds))
        if (barId == id)
            resetToolBar(name);
}

void ToolBarManager::zOrderBars()
{
    if (!m_pFrameWnd)
        return;
    for (POSITION position = m_pFrameWnd->m_listControlBars.GetHeadPosition(); position;) {
        auto* bar = static_cast<CControlBar*>(m_pFrameWnd->m_listControlBars.GetNext(position));
        if (!bar->m_hWnd)
            continue;
        // Framework toolbars go to the top of the z-order and other bars, such as the dock bars,
        // to the bottom. The flags keep position, size and activation as they are.
        const HWND place = dynamic_cast<CustomToolBar*>(bar) ? HWND_TOP : HWND_BOTTOM;
        ::SetWindowPos(bar->m_hWnd, place, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    }
}

void ToolBarManager::broadcastToButtons(UINT commandId, UINT informCode, Zfw::Stingray::CustomToolbarBtn::InformData* data,
                                        LRESULT* result)
{
    if (!m_pFrameWnd)
        return;
    // The bars first: a button's handling may change the frame's bars.
    std::vector<CustomToolBar*> bars;
    for (POSITION position = m_pFrameWnd->m_listControlBars.GetHeadPosition(); position;) {
        auto* bar = static_cast<CControlBar*>(m_pFrameWnd->m_listControlBars.GetNext(position));
        if (auto* toolBar = dynamic_cast<CustomToolBar*>(bar))
            bars.push_back(toolBar);
    }
    for (CustomToolBar* bar : bars)
        bar->informBtns(commandId, informCode, data, result, false);
}

CObject* ToolBarManager::CreateControlBarInfoEx(SECControlBarInfo* info)
{
    // Layout records of toolbars and menu bars get the framework's extended info; other types, and
    // a null info, are left to the base class.
    if (info && (info->m_dwTypeID == SEC_TYPEID_CUSTOMTOOLBAR || info->m_dwTypeID == SEC_TYPEID_MENUBAR))
        return new Zfw::Stingray::ControlBarInfoEx;
    return MenuBarManager::CreateControlBarInfoEx(info);
}

// Takes the bars message and leaves others alone. While the manager itself changes the bars, the
// message still counts as handled, but no save is scheduled.
bool ToolBarManager::receive(const ztk::auto_ptr<ZMsg::Message>& message, ZMsg::ResultRecipient*)
{
    if (!message || !(message->getUID() == PostOfice::getBarsUID()))
        return false;
    if (!busy)
        if (FrameInterface* frame = frameInterface())
            frame->scheduleSave();
    return true;
}

ToolBarManager::FrameInterface* ToolBarManager::frameInterface() const
{
    // Null without a frame, or with one that does not implement the interface, so callers test it.
    return dynamic_cast<FrameInterface*>(m_pFrameWnd);
}

} // namespace Mdx
