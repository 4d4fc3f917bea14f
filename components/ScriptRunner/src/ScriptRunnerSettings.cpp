/*
 * Gets the runner's settings by going from the manager to the application to its start-up profile;
 * a null on the way reaches settingsFrom as a null profile and gives the defaults.
 */
#include "ScriptRunnerSettings.h"

#include "Zfw/Interfaces.h"

namespace ScriptRunner {

ScriptRunnerSettings readSettings(const ztk::auto_ptr<Zcm::CompMgrImp>& manager)
{
    const ztk::auto_ptr<Zcm::Interface> found = manager ? manager->createInterface(Zfw::IApplication::ID)
                                                        : ztk::auto_ptr<Zcm::Interface>();
    auto* application = dynamic_cast<Zfw::IApplication*>(found.get());
    const ztk::auto_ptr<ztk::iprofile> startup = application ? application->getAppStartupProfile()
                                                             : ztk::auto_ptr<ztk::iprofile>();
    return settingsFrom(startup.get());
}

ScriptRunnerSettings settingsFrom(ztk::iprofile* startup)
{
    ScriptRunnerSettings settings;
    if (!startup)
        return settings;
    settings.databaseScripts = startup->read_int("ScriptRunner", "DatabaseScripts", 1) != 0;
    const long limit = startup->read_int("ScriptRunner", "ValidityTimeLimit", 5000);
    // Zero or a negative limit leaves the default of 5000. Without this test the cast would turn
    // -1 into 4294967295 ms.
    if (limit > 0)
        settings.validityTimeLimitMs = static_cast<unsigned long>(limit);
    return settings;
}

} // namespace ScriptRunner
