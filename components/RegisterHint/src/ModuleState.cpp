/*
 * Keeps the module's link to its host: the component manager it was handed and the bar manager
 * fetched through it. The lookups build on each other, from bar manager to bar record to the
 * hosted HelpBar, and a missing bar manager ends as an empty result there.
 */
#include "ModuleState.h"

#include "HelpBar.h"

#include "Zfw/Msg.h"
#include "ztk/exception.h"

namespace RegisterHint {

const unsigned int MID_ENABLE_HELP_BAR = Zfw::Msg::requestWindowMessage("MID_ENABLE_HELP_BAR");

namespace {

ztk::auto_ptr<Zfw::Mfc::IBarManager> g_barManager;

} // namespace

void setComponentManager(const ztk::auto_ptr<Zcm::CompMgrImp>& manager)
{
    RegisterHintState::setComponentManager(manager);
    // The kept bar manager came from the previous component manager, so it is fetched anew on the
    // next request.
    g_barManager.reset();
}

ztk::auto_ptr<Zfw::Mfc::IBarManager> barManager()
{
    // An empty answer is not remembered; the next call asks again.
    if (!g_barManager)
        g_barManager = RegisterHintState::served<Zfw::Mfc::IBarManager>(Zfw::Mfc::IBarManager::ID);
    if (!g_barManager)
        throw ztk::memory_exception(ztk::memory_exception::null_pointer, "auto_ptr::operator->");
    return g_barManager;
}

ztk::auto_ptr<Zfw::Mfc::ControlBar> helpBarRecord()
{
    try {
        return barManager()->getBar(kHelpBarId);
    } catch (const ztk::memory_exception&) {
        return {}; // no bar manager, so no bar
    }
}

HelpBar* findHelpBar()
{
    const ztk::auto_ptr<Zfw::Mfc::ControlBar> record = helpBarRecord();
    // Gives null as well when the record hosts a bar of another class.
    return record ? dynamic_cast<HelpBar*>(record->getBar()) : nullptr;
}

ztk::auto_ptr<FrameCommon::IAppSettings> appSettings()
{
    if (!componentManager())
        return {};
    return RegisterHintState::served<FrameCommon::IAppSettings>(FrameCommon::IAppSettings::ID);
}

void releaseModuleState()
{
    g_barManager.reset();
    RegisterHintState::setComponentManager({});
}

} // namespace RegisterHint
