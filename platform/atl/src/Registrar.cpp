/*
 * Writes and removes the HKEY_CLASSES_ROOT entries through which COM finds a class, its ProgIDs
 * and its AppID. Each public registration call builds key paths from GUID text, then goes through
 * a small owning key wrapper. Every step runs only while the previous HRESULT is a success, so the
 * first failure is what the caller receives. Keys written before a failure stay in place.
 * Registration and removal build the same paths, so a change to one side's layout has to be made
 * on the other too.
 */
#include "atl/AtlRegistrar.h"

namespace ATL {
namespace {

// Registry calls return Win32 codes, while the callers here test HRESULTs. For example
// ERROR_ACCESS_DENIED (5) becomes 0x80070005.
HRESULT fromStatus(LSTATUS status)
{
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
}

// A key under HKEY_CLASSES_ROOT, created (with its parents) when opened.
class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    // The destructor closes the handle, so a copy would close it a second time.
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Meant for an object that holds no key yet: the call overwrites m_key without closing a
    // former handle.
    HRESULT create(HKEY parent, const std::wstring& path)
    {
        return fromStatus(RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                          KEY_READ | KEY_WRITE, nullptr, &m_key, nullptr));
    }
    // name null: the default value.
    HRESULT setText(const wchar_t* name, const std::wstring& value)
    {
        // The registry counts bytes and expects the terminating null to be included: "Both" gives
        // (4 + 1) * 2 = 10 bytes.
        return fromStatus(RegSetValueExW(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))));
    }
    // A subkey whose default value is value.
    HRESULT setSubkey(const std::wstring& path, const std::wstring& value)
    {
        // The subkey handle lives only for this call, so a subkey that needs further values is
        // opened separately, as writeInprocServer does.
        RegistryKey sub;
        HRESULT hr = sub.create(m_key, path);
        return SUCCEEDED(hr) ? sub.setText(nullptr, value) : hr;
    }
    HRESULT addSubkey(const std::wstring& path)
    {
        RegistryKey sub;
        return sub.create(m_key, path);
    }

private:
    HKEY m_key = nullptr;
};

// A tree that is already gone counts as removed.
HRESULT removeTree(const std::wstring& path)
{
    const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
    // This lets a first registration, which clears the class key before writing it, and a repeated
    // unregistration both succeed.
    return status == ERROR_FILE_NOT_FOUND ? S_OK : fromStatus(status);
}

std::wstring clsidKeyPath(REFCLSID clsid)
{
    return L"CLSID\\" + guidText(clsid);
}

// "ProgID" = description, CLSID, and for the version-independent form CurVer.
HRESULT registerProgId(const std::wstring& progId, const ClassRegistration& record, REFCLSID clsid,
                       const wchar_t* currentVersion)
{
    RegistryKey key;
    HRESULT hr = key.create(HKEY_CLASSES_ROOT, progId);
    if (SUCCEEDED(hr))
        hr = key.setText(nullptr, record.description ? record.description : L"");
    // The CLSID subkey leads from the readable name to the class; the CLSID key's ProgID subkey
    // leads back.
    if (SUCCEEDED(hr))
        hr = key.setSubkey(L"CLSID", guidText(clsid));
    // currentVersion is null for the versioned ProgID, and also for the version-independent one
    // when the record has no progId; no CurVer is written then.
    if (SUCCEEDED(hr) && currentVersion)
        hr = key.setSubkey(L"CurVer", currentVersion);
    return hr;
}

HRESULT writeInprocServer(const std::wstring& clsidPath, const std::wstring& dllPath, const wchar_t* threadingModel)
{
    // Opened by its full path from the root because two values go into the same key: the dll path
    // as default and ThreadingModel beside it.
    RegistryKey key;
    HRESULT hr = key.create(HKEY_CLASSES_ROOT, clsidPath + L"\\InprocServer32");
    if (SUCCEEDED(hr))
        hr = key.setText(nullptr, dllPath);
    // Without a ThreadingModel value COM keeps the class in the process's main single-threaded
    // apartment, so a null model is left out and not written as empty text.
    if (SUCCEEDED(hr) && threadingModel)
        hr = key.setText(L"ThreadingModel", threadingModel);
    return hr;
}

// CLSID\{clsid}, removed first: whatever an earlier registration left under it goes.
HRESULT writeClassKey(const ServerLocation& server, REFCLSID clsid, const ClassRegistration& record)
{
    const std::wstring path = clsidKeyPath(clsid);
    // The removal has to come before the key is opened: deleting the tree afterwards would leave
    // the handle on a deleted key, and the writes below would fail.
    HRESULT hr = removeTree(path);
    RegistryKey key;
    if (SUCCEEDED(hr))
        hr = key.create(HKEY_CLASSES_ROOT, path);
    if (SUCCEEDED(hr))
        hr = key.setText(nullptr, record.description ? record.description : L"");
    if (SUCCEEDED(hr) && record.progId)
        hr = key.setSubkey(L"ProgID", record.progId);
    if (SUCCEEDED(hr) && record.versionIndependentProgId)
        hr = key.setSubkey(L"VersionIndependentProgID", record.versionIndependentProgId);
    if (SUCCEEDED(hr))
        hr = key.addSubkey(L"Programmable");
    // An executable is registered as a command line, quoted where needed, a dll as a plain path
    // with its threading model.
    if (SUCCEEDED(hr))
        hr = server.kind == ServerKind::localServer
                 ? key.setSubkey(L"LocalServer32", localServerCommand(server.modulePath))
                 : writeInprocServer(path, server.modulePath, record.threadingModel);
    if (SUCCEEDED(hr) && server.libid)
        hr = key.setSubkey(L"TypeLib", guidText(*server.libid));
    // Both are needed: the record asks for the value and the server supplies the id.
    if (SUCCEEDED(hr) && record.appIdValue && server.appId)
        hr = key.setText(L"AppID", guidText(*server.appId));
    return hr;
}

} // namespace

std::wstring guidText(REFGUID guid)
{
    // The text form with braces takes 38 characters plus the null, 39 in all, so it fits in 40.
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

std::wstring localServerCommand(const std::wstring& exePath)
{
    // front() is reached only when a blank was found, so the path is not empty there. A path that
    // already starts with a quote is returned as it is, which keeps quotes from being doubled.
    if (exePath.find_first_of(L" \t") == std::wstring::npos || exePath.front() == L'"')
        return exePath;
    return L"\"" + exePath + L"\"";
}

// The ProgIDs are written first and the class key last. Either ProgID may be null and is then
// skipped; the class key is written in any case.
HRESULT registerClass(const ServerLocation& server, REFCLSID clsid, const ClassRegistration& record)
{
    try {
        HRESULT hr = S_OK;
        if (record.progId)
            hr = registerProgId(record.progId, record, clsid, nullptr);
        if (SUCCEEDED(hr) && record.versionIndependentProgId)
            hr = registerProgId(record.versionIndependentProgId, record, clsid, record.progId);
        return SUCCEEDED(hr) ? writeClassKey(server, clsid, record) : hr;
    } catch (...) {
        // Building the key paths can throw, and the caller expects an HRESULT.
        return E_OUTOFMEMORY;
    }
}

HRESULT unregisterClass(REFCLSID clsid, const ClassRegistration& record)
{
    try {
        HRESULT hr = S_OK;
        if (record.progId)
            hr = removeTree(record.progId);
        if (SUCCEEDED(hr) && record.versionIndependentProgId)
            hr = removeTree(record.versionIndependentProgId);
        if (SUCCEEDED(hr))
            hr = removeTree(clsidKeyPath(clsid));
        return hr;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// record.appId is dereferenced at once and must not be null.
HRESULT registerAppId(const AppIdRegistration& record)
{
    try {
        const std::wstring appId = guidText(*record.appId);
        RegistryKey key;
        HRESULT hr = key.create(HKEY_CLASSES_ROOT, L"AppID\\" + appId);
        if (SUCCEEDED(hr))
            hr = key.setText(nullptr, record.name ? record.name : L"");
        // The second key is named after the module and its AppID value points to the GUID key, so
        // the id can be found from the module's name.
        if (SUCCEEDED(hr) && record.moduleKey) {
            RegistryKey moduleKey;
            hr = moduleKey.create(HKEY_CLASSES_ROOT, std::wstring(L"AppID\\") + record.moduleKey);
            if (SUCCEEDED(hr))
                hr = moduleKey.setText(L"AppID", appId);
        }
        return hr;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT unregisterAppId(const AppIdRegistration& record)
{
    try {
        HRESULT hr = removeTree(L"AppID\\" + guidText(*record.appId));
        if (SUCCEEDED(hr) && record.moduleKey)
            hr = removeTree(std::wstring(L"AppID\\") + record.moduleKey);
        return hr;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

} // namespace ATL
