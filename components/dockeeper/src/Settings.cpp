/*
 * Reads and writes strings and integers in the application's profile, all in one section named by
 * a string resource. Each call looks the application up again through profile(), so no profile
 * pointer is held between calls, and a missing application is handled on the spot.
 */
#include "Settings.h"

#include "../res/DocKeeperResources.h"
#include "ModuleState.h"
#include "Zfw/Interfaces.h"
#include "ztk/iprofile.h"

namespace DocKeeper {
namespace Settings {

namespace {

ztk::auto_ptr<ztk::iprofile> profile()
{
    const ztk::auto_ptr<Zfw::IApplication> app = findInterface<Zfw::IApplication>();
    // The null result is what the four functions below test before they touch the profile.
    return app ? app->getAppProfile() : ztk::auto_ptr<ztk::iprofile>();
}

ztk::string section()
{
    return moduleString(IDS_DOCKEEPER_NAME);
}

} // namespace

ztk::string readString(const char* key, const ztk::string& defaultValue)
{
    const ztk::auto_ptr<ztk::iprofile> settings = profile();
    return settings ? settings->read_string(section(), key, defaultValue) : defaultValue;
}

void writeString(const char* key, const ztk::string& value)
{
    if (const ztk::auto_ptr<ztk::iprofile> settings = profile())
        settings->write_string(section(), key, value);
}

long readInt(const char* key, long defaultValue)
{
    const ztk::auto_ptr<ztk::iprofile> settings = profile();
    return settings ? settings->read_int(section(), key, defaultValue) : defaultValue;
}

void writeInt(const char* key, long value)
{
    if (const ztk::auto_ptr<ztk::iprofile> settings = profile())
        settings->write_int(section(), key, value);
}

} // namespace Settings
} // namespace DocKeeper
