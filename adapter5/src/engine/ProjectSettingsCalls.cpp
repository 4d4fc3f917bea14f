/*
 * Wraps the helper library's connection dialog and settings files as plain functions. Each call
 * creates its own helper object, requires it to exist, and has the result checked with the
 * helper's interface, so no state is kept between calls.
 */
#include "engine/ProjectSettingsCalls.h"

#include "engine/ComCalls.h"

#include "CKavrelHelper7.h"

_COM_SMARTPTR_TYPEDEF(IProjectSettings, __uuidof(IProjectSettings));

namespace Kavrel::projectsettings {
namespace {

// Null when the class is unknown.
IProjectSettingsPtr created()
{
    CLSID clsid{};
    IProjectSettingsPtr settings;
    // A failed creation is not reported here: the pointer just stays null, and require() in the
    // callers turns that into the error.
    if (SUCCEEDED(CLSIDFromProgID(L"CKavrelHelper7.ProjectSettings", &clsid)))
        CoCreateInstance(clsid, nullptr, CLSCTX_ALL, __uuidof(IProjectSettings), reinterpret_cast<void**>(&settings));
    return settings;
}

} // namespace

IKV_ProjectPtr editConnection(HWND owner, const IKV_ProjectPtr& start)
{
    const IProjectSettingsPtr settings = created();
    IKV_ProjectPtr chosen;
    // Window handles have only 32 significant bits, even in a 64-bit process, so the narrowing to
    // long loses nothing.
    check(require(settings)->EditConnection(HandleToLong(owner), start, &chosen), settings, __uuidof(IProjectSettings));
    return chosen;
}

IKV_ProjectPtr load(const std::string& path)
{
    const IProjectSettingsPtr settings = created();
    IKV_ProjectPtr loaded;
    check(require(settings)->LoadConnectionSettings(0, _bstr_t(path.c_str()), &loaded), settings,
          __uuidof(IProjectSettings));
    return loaded;
}

void save(const IKV_ProjectPtr& project, const std::string& path)
{
    const IProjectSettingsPtr settings = created();
    check(require(settings)->SaveConnectionSettings(0, project, _bstr_t(path.c_str()), VARIANT_TRUE), settings,
          __uuidof(IProjectSettings));
}

} // namespace Kavrel::projectsettings
