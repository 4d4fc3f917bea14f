/*
 * Builds the strings that a shell registration consists of and reads class values back from the
 * registry, the user's entry first.
 */
#include "ShellClasses.h"

#include <windows.h>

#include <vector>

#include "ModuleState.h"
#include "Zfw/Interfaces.h"
#include "ztk/win32/registry_key.h"

namespace DocKeeper {
namespace ShellClasses {

using ztk::win32::registry_key;

ztk::string readValue(const ztk::string& keyPath, const ztk::string& name)
{
    // The fallback works through the exception: registry_error from the user's key leads to the
    // machine-wide view, and a second one reaches the caller.
    try {
        return registry_key(HKEY_CURRENT_USER, ztk::string(kUserClasses) + "\\" + keyPath, false).queryStringValue(name);
    } catch (const registry_key::registry_error&) {
        return registry_key(HKEY_CLASSES_ROOT, keyPath, false).queryStringValue(name);
    }
}

ztk::string applicationName()
{
    const ztk::auto_ptr<Zfw::IAppLogo> logo = findInterface<Zfw::IAppLogo>();
    return logo ? logo->getAppName() : ztk::string();
}

ztk::string progId(const ztk::string& applicationName, const ztk::string& extension)
{
    std::string name;
    // Plain ASCII ranges keep the result independent of the locale. The extension is added
    // unfiltered, so its dot stays: "My App 2" and ".aa" give "MyApp2.aa".
    for (const char c : std::string(applicationName.c_str()))
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            name += c;
    return ztk::string((name + extension.c_str()).c_str());
}

ztk::string applicationPath()
{
    std::vector<char> buffer(256);
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return "";
        // A cut-off name returns the full buffer size, so only a smaller length is complete: 300
        // characters fail at 256 and fit at 512.
        if (length < buffer.size())
            return ztk::string(buffer.data());
        buffer.resize(buffer.size() + 256);
    }
}

ztk::string openCommand(const ztk::string& applicationPath, const ztk::string& modifier, const ztk::string& suffix)
{
    // An empty modifier or suffix still leaves its blank in place.
    return ztk::string((std::string("\"") + applicationPath.c_str() + "\" " + modifier.c_str() + " " + suffix.c_str() + " ").c_str());
}

} // namespace ShellClasses
} // namespace DocKeeper
