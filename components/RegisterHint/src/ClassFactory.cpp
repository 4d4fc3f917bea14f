/*
 * Connects the help bar to the shell: it builds the bar, adds a checkable entry to a menu and
 * hands out interface objects by id. The menu command and the event handler don't call this
 * module's IKavrelHelp implementation directly but request it from the component manager.
 * createComponentInstance therefore has to store that manager before either of them runs. The bar
 * comes later, with the notice that bars can be created.
 */
#include "ClassFactory.h"

#include "HelpBar.h"
#include "ModuleState.h"
#include "RegisterHintResources.h"

#include "Zcm/NewInterface.h"
#include "Zfw/Mfc/MenuItem.h"
#include "Zfw/Mfc/ResSwitcher.h"

namespace RegisterHint {

namespace {

// Asks the manager anew on each call and keeps nothing between calls. The result is null when
// nothing is found or the found object is not an IKavrelHelp, so callers test it.
ztk::auto_ptr<FrameCommon::IKavrelHelp> servedHelp()
{
    const ztk::auto_ptr<Zcm::Interface> found = componentManager()->createInterface(FrameCommon::IKavrelHelp::ID);
    return ztk::auto_ptr<FrameCommon::IKavrelHelp>(dynamic_cast<FrameCommon::IKavrelHelp*>(found.get()));
}

// The target of the menu entry's command and user-interface update.
class CommandTarget : public CCmdTarget {
protected:
    afx_msg void OnEnableHelpBar();
    afx_msg void OnUpdateEnableHelpBar(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandTarget, CCmdTarget)
    ON_COMMAND(MID_ENABLE_HELP_BAR, OnEnableHelpBar)
    ON_UPDATE_COMMAND_UI(MID_ENABLE_HELP_BAR, OnUpdateEnableHelpBar)
END_MESSAGE_MAP()

void CommandTarget::OnEnableHelpBar()
{
    try {
        // The new state is the opposite of the one read here: a visible bar is hidden, a hidden
        // one shown. Without a served help the command does nothing.
        if (const ztk::auto_ptr<FrameCommon::IKavrelHelp> help = servedHelp())
            help->showHelpBar(!help->isHelpBarVisible());
    } catch (...) {
        // A failing toggle never reaches the shell.
    }
}

void CommandTarget::OnUpdateEnableHelpBar(CCmdUI* pCmdUI)
{
    try {
        const ztk::auto_ptr<FrameCommon::IKavrelHelp> help = servedHelp();
        // A missing help counts as a hidden bar and clears the check mark, since && binds tighter
        // than the conditional.
        pCmdUI->SetCheck(help && help->isHelpBarVisible() ? 1 : 0);
    } catch (...) {
    }
}

} // namespace

CCmdTarget& RegisterHintModule::commandTarget()
{
    // Built on the first call and kept from then on, so the returned reference stays valid between
    // calls.
    static CommandTarget target;
    return target;
}

ztk::auto_ptr<Zcm::Interface> ImpClassFactory::createInterface(unsigned long id)
{
    return Zcm::newInterface<
        ImpIComponentInfo, ImpINotifyRecipient, ImpIMenuHandler, ImpIKavrelHelp, ImpIEventHandler>(id);
}

ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager)
{
    setComponentManager(componentManager);
    return ztk::auto_ptr<Zcm::ClassFactory>(new ImpClassFactory);
}

void createHelpBar()
{
    const ztk::auto_ptr<Zfw::Mfc::IBarManager> bars = barManager();
    const ztk::auto_ptr<Zfw::Mfc::ControlBar> bar(
        new Zfw::Mfc::SimpleCtrlBar(new HelpBar, kHelpBarId, kHelpBarName, kHelpBarStyle, 0));
    bar->setDefaultDock(kHelpBarDockSide);
    bars->addBar(bar, kHelpBarWidthShare, kHelpBarSize);
    bar->setVisible(true);
}

bool ImpClassFactory::ImpINotifyRecipient::notify(unsigned long code, const char*)
{
    // True is reached only once createHelpBar has returned; an exception from it passes on to the
    // caller.
    if (code != kNotifyCreateBars)
        return false;
    createHelpBar();
    return true;
}

void ImpClassFactory::ImpIMenuHandler::getMenuItemList(Zfw::Mfc::MenuItemList& list, const ztk::string& popupName)
{
    if (popupName != Zfw::Mfc::moduleString(IDS_REGISTERHINT_VIEW_MENU))
        return;
    const Zfw::Mfc::ResSwitcher resources;
    list.push_back(ztk::auto_ptr<Zfw::Mfc::MenuItem>(
        new Zfw::Mfc::MenuItem::Button(MID_ENABLE_HELP_BAR, IDS_REGISTERHINT_HELP_BAR, 55)));
}

void ImpClassFactory::ImpIKavrelHelp::showHelp(kcl::GIT_Ptr<IUnknown> object)
{
    // Without a bar the request is dropped and not kept for a bar created later.
    if (HelpBar* bar = findHelpBar())
        bar->showHelp(object);
}

void ImpClassFactory::ImpIKavrelHelp::showHelpBar(bool show)
{
    if (const ztk::auto_ptr<Zfw::Mfc::ControlBar> record = helpBarRecord())
        record->setVisible(show);
}

bool ImpClassFactory::ImpIKavrelHelp::isHelpBarVisible()
{
    const ztk::auto_ptr<Zfw::Mfc::ControlBar> record = helpBarRecord();
    return record && record->isVisible();
}

void ImpClassFactory::ImpIEventHandler::onEvent(ztk::auto_ptr<FrameCommon::Event> event)
{
    try {
        // The null test comes first because getType needs an event.
        if (!event || event->getType() != FrameCommon::Event::ProjectReleased)
            return;
        if (const ztk::auto_ptr<FrameCommon::IKavrelHelp> help = servedHelp())
            help->showHelp(kcl::GIT_Ptr<IUnknown>());
    } catch (...) {
        // A configuration without the bar raises nothing.
    }
}

} // namespace RegisterHint
