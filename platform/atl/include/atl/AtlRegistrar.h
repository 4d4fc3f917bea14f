// Registration written as tables: what a server writes under HKEY_CLASSES_ROOT, and the calls
// that write and remove it. Every call stops at the first failure and returns its HRESULT.
#pragma once

#include "atl/AtlDefines.h"

#include <string>

namespace ATL {

// One class's record. A null text leaves its keys out.
struct ClassRegistration {
    const wchar_t* description = nullptr;              // "X Class": default value of every key below
    const wchar_t* progId = nullptr;                   // versioned, e.g. "Vendor.X.1"
    const wchar_t* versionIndependentProgId = nullptr; // e.g. "Vendor.X", with CurVer = progId
    const wchar_t* threadingModel = nullptr;           // InprocServer32 only: "Free", "Both", "Neutral", ...
    bool appIdValue = false;                           // the CLSID key names the module's AppID
};

// The module's AppID: HKCR\AppID\{appId} = name, and HKCR\AppID\<moduleKey> with value AppID.
struct AppIdRegistration {
    const GUID* appId = nullptr;
    const wchar_t* name = nullptr;
    const wchar_t* moduleKey = nullptr; // e.g. "Server.EXE"
};

enum class ServerKind { localServer, inprocServer };

// Where a class is served from and what its CLSID key refers to.
struct ServerLocation {
    ServerKind kind;
    std::wstring modulePath;  // the exe or dll, full path
    const GUID* libid;        // the TypeLib value; may be null
    const GUID* appId;        // the AppID value of classes that ask for it; may be null
};

// The CLSID key (removed and rewritten) and the ProgID keys of one class. The CLSID root stays.
HRESULT registerClass(const ServerLocation& server, REFCLSID clsid, const ClassRegistration& record);
HRESULT unregisterClass(REFCLSID clsid, const ClassRegistration& record);

// The AppID keys; the AppID root stays.
HRESULT registerAppId(const AppIdRegistration& record);
HRESULT unregisterAppId(const AppIdRegistration& record);

// A type library loaded from path (a module path, optionally followed by "\n" for TYPELIB
// resource n, or a .tlb file), registered for that path.
HRESULT registerTypeLib(const std::wstring& path);
HRESULT unregisterTypeLib(const std::wstring& path);

// The LocalServer32 value for an exe: quoted when the path holds a blank, so that the command
// cannot be read as a shorter program path followed by arguments.
std::wstring localServerCommand(const std::wstring& exePath);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
std::wstring guidText(REFGUID guid);

// The full path of a loaded module; of the module that holds this code when module is null.
std::wstring moduleFileName(HMODULE module = nullptr);
HMODULE currentModule();

// Sets the calling thread's locale for its lifetime and restores the previous one.
class ScopedThreadLocale {
public:
    explicit ScopedThreadLocale(LCID locale) noexcept : m_previous(GetThreadLocale()) { SetThreadLocale(locale); }
    ~ScopedThreadLocale() { SetThreadLocale(m_previous); }
    ScopedThreadLocale(const ScopedThreadLocale&) = delete;
    ScopedThreadLocale& operator=(const ScopedThreadLocale&) = delete;

private:
    LCID m_previous;
};

} // namespace ATL
