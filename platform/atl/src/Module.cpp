/*
 * Runs a COM server's module from its description: it makes the class objects of the object map on
 * demand, hands them to clients or registers them with COM, and writes or removes the registry
 * entries. m_classObjects runs parallel to the object map, one slot for each entry, holding the
 * class object and its registration cookie. GetClassObject and RegisterClassObjects both get their
 * objects through classObjectAt. The module's section guards the making of class objects and the
 * list of termination functions, while the lock count uses interlocked operations.
 */
#include "atl/AtlModule.h"

#include "GatedClassObject.h"
#include "TypeLibraryPins.h"

namespace ATL {

// Holds the module's section when it could be set up (a module whose set-up failed never runs).
class CAtlModule::SectionLock {
public:
    explicit SectionLock(CAtlModule& module) : m_module(module)
    {
        // Constructor and destructor test the same flag, so Lock and Unlock stay paired.
        if (m_module.m_sectionReady)
            m_module.m_csModule.Lock();
    }
    ~SectionLock()
    {
        if (m_module.m_sectionReady)
            m_module.m_csModule.Unlock();
    }
    SectionLock(const SectionLock&) = delete;
    SectionLock& operator=(const SectionLock&) = delete;

private:
    CAtlModule& m_module;
};

CAtlModule::CAtlModule(const ModuleDescription& description) noexcept
    : m_description(description), m_hInstance(currentModule())
{
    m_sectionReady = SUCCEEDED(m_csModule.Init());
    m_bInitFailed = !m_sectionReady;
    if (description.libid)
        m_libid = *description.libid;
    size_t classes = 0;
    // The map ends at the first entry without a pclsid.
    for (const _ATL_OBJMAP_ENTRY* entry = description.objectMap; entry && entry->pclsid; ++entry)
        ++classes;
    try {
        // If this fails, the vector stays empty and the loops over it touch no entry of the map.
        m_classObjects.resize(classes);
        m_termFuncs.reserve(8);
    } catch (...) {
        m_bInitFailed = true;
    }
    // The first module becomes the global one; a later one leaves it in place, and the destructor
    // clears it only for its own module.
    if (!_pAtlModule)
        _pAtlModule = this;
}

CAtlModule::~CAtlModule()
{
    // Termination functions run while _pAtlModule and the class objects still stand, so they can
    // still reach the module.
    Term();
    releaseClassObjects();
    if (_pAtlModule == this)
        _pAtlModule = nullptr;
    if (m_sectionReady)
        m_csModule.Term();
}

LONG CAtlModule::Lock() noexcept
{
    return InterlockedIncrement(&m_nLockCnt);
}

LONG CAtlModule::Unlock() noexcept
{
    return InterlockedDecrement(&m_nLockCnt);
}

HRESULT CAtlModule::AddTermFunc(void (*func)(void*), void* data) noexcept
{
    SectionLock lock(*this);
    try {
        m_termFuncs.emplace_back(func, data);
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

void CAtlModule::Term() noexcept
{
    std::vector<std::pair<void (*)(void*), void*>> funcs;
    {
        SectionLock lock(*this);
        // Taken out under the lock but run outside it, so that a function can call AddTermFunc;
        // what it adds waits for the next Term. A second Term does not run the same functions
        // again.
        funcs.swap(m_termFuncs);
    }
    // Last added, first run.
    for (auto it = funcs.rbegin(); it != funcs.rend(); ++it)
        it->first(it->second);
}

void CAtlModule::pinOwnTypeLibraries() noexcept
{
    // Pinning is an aid only: an exception is dropped and the class object is still served.
    try {
        std::vector<std::wstring> paths;
        if (m_description.libid)
            paths.push_back(typeLibPath(nullptr));
        if (m_description.sharedTypeLibResource)
            paths.push_back(typeLibPath(m_description.sharedTypeLibResource));
        pinTypeLibraries(*this, paths);
    } catch (...) {
    }
}

HRESULT CAtlModule::classObjectAt(size_t index, IUnknown** out) noexcept
{
    // The first class object a client asks for: its proxies and stubs will load the libraries.
    pinOwnTypeLibraries();
    // Callers have checked that index is in range and pfnGetClassObject is set.
    const _ATL_OBJMAP_ENTRY& entry = m_description.objectMap[index];
    ClassObjectSlot& slot = m_classObjects[index];
    // Held while the class object is made, so two threads do not both fill the slot.
    SectionLock lock(*this);
    if (!slot.classObject) {
        const HRESULT hr = entry.pfnGetClassObject(entry.pfnCreateInstance, IID_IUnknown,
                                                   reinterpret_cast<void**>(&slot.classObject));
        if (FAILED(hr))
            return hr;
    }
    // The slot keeps its own reference until releaseClassObjects; this one is the caller's.
    slot.classObject->AddRef();
    *out = slot.classObject;
    return S_OK;
}

HRESULT CAtlModule::GetClassObject(REFCLSID clsid, REFIID iid, void** out) noexcept
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    for (size_t i = 0; i < m_classObjects.size(); ++i) {
        const _ATL_OBJMAP_ENTRY& entry = m_description.objectMap[i];
        if (!entry.pfnGetClassObject || *entry.pclsid != clsid)
            continue;
        IUnknown* classObject = nullptr;
        HRESULT hr = classObjectAt(i, &classObject);
        if (SUCCEEDED(hr)) {
            hr = classObject->QueryInterface(iid, out);
            classObject->Release();
        }
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CAtlModule::RegisterClassObjects(DWORD context, DWORD flags) noexcept
{
    bool registered = false;
    for (size_t i = 0; i < m_classObjects.size(); ++i) {
        const _ATL_OBJMAP_ENTRY& entry = m_description.objectMap[i];
        if (!entry.pfnGetClassObject)
            continue;
        IUnknown* classObject = nullptr;
        HRESULT hr = classObjectAt(i, &classObject);
        // Classes registered so far stay registered; their cookies let RevokeClassObjects withdraw
        // them.
        if (FAILED(hr))
            return hr;
        // A local server's class objects make objects only while it takes activations.
        if (context & CLSCTX_LOCAL_SERVER) {
            IUnknown* gated = gatedClassObject(classObject, *this);
            // gatedClassObject returned a reference of its own, even when it gave back the same
            // object.
            classObject->Release();
            classObject = gated;
        }
        DWORD cookie = 0;
        hr = CoRegisterClassObject(*entry.pclsid, classObject, context, flags, &cookie);
        classObject->Release();
        if (FAILED(hr))
            return hr;
        SectionLock lock(*this);
        m_classObjects[i].cookie = cookie;
        registered = true;
    }
    return registered ? S_OK : S_FALSE;
}

HRESULT CAtlModule::RevokeClassObjects() noexcept
{
    HRESULT result = S_OK;
    SectionLock lock(*this);
    for (ClassObjectSlot& slot : m_classObjects) {
        if (!slot.cookie)
            continue;
        const HRESULT hr = CoRevokeClassObject(slot.cookie);
        // Zero marks the slot as not registered, so a second call skips it, also after a failure.
        slot.cookie = 0;
        // The first failure is reported, but the remaining classes are still revoked.
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    }
    return result;
}

void CAtlModule::releaseClassObjects() noexcept
{
    SectionLock lock(*this);
    for (ClassObjectSlot& slot : m_classObjects) {
        if (slot.classObject) {
            slot.classObject->Release();
            // Cleared so that a second release skips the slot and classObjectAt would make a new
            // object.
            slot.classObject = nullptr;
        }
    }
}

void CAtlModule::notifyClasses(bool starting) noexcept
{
    for (size_t i = 0; i < m_classObjects.size(); ++i) {
        if (m_description.objectMap[i].pfnObjectMain)
            m_description.objectMap[i].pfnObjectMain(starting);
    }
}

HRESULT CAtlModule::UpdateRegistryAppId(BOOL doRegister) noexcept
{
    if (!m_description.appId)
        return S_OK;
    return doRegister ? registerAppId(*m_description.appId) : unregisterAppId(*m_description.appId);
}

std::wstring CAtlModule::typeLibPath(const wchar_t* index) const
{
    std::wstring path = GetModulePath();
    // An index of 2 adds \2 to the module's path, the form in which LoadTypeLib names a type
    // library resource; null or empty leaves the path alone.
    if (index && *index)
        path.append(L"\\").append(index);
    return path;
}

HRESULT CAtlModule::RegisterTypeLib(const wchar_t* index) noexcept
{
    try {
        return registerTypeLib(typeLibPath(index));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CAtlModule::UnRegisterTypeLib(const wchar_t* index) noexcept
{
    try {
        return unregisterTypeLib(typeLibPath(index));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CAtlModule::registerServer(ServerKind kind, BOOL registerTypeLib, const CLSID* pCLSID) noexcept
{
    try {
        const ServerLocation server{kind, GetModulePath(), m_description.libid,
                                    m_description.appId ? m_description.appId->appId : nullptr};
        for (size_t i = 0; i < m_classObjects.size(); ++i) {
            const _ATL_OBJMAP_ENTRY& entry = m_description.objectMap[i];
            // A null pCLSID selects every class that has registration data.
            if (!entry.registration || (pCLSID && *pCLSID != *entry.pclsid))
                continue;
            const HRESULT hr = registerClass(server, *entry.pclsid, *entry.registration);
            if (FAILED(hr))
                return hr;
        }
        if (!registerTypeLib)
            return S_OK;
        // The shared library is registered even when the module has no libid, but not after a
        // failure of the first.
        HRESULT hr = m_description.libid ? RegisterTypeLib() : S_OK;
        if (SUCCEEDED(hr) && m_description.sharedTypeLibResource)
            hr = RegisterTypeLib(m_description.sharedTypeLibResource);
        return hr;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CAtlModule::unregisterServer(BOOL unregisterTypeLib, const CLSID* pCLSID) noexcept
{
    for (size_t i = 0; i < m_classObjects.size(); ++i) {
        const _ATL_OBJMAP_ENTRY& entry = m_description.objectMap[i];
        if (!entry.registration || (pCLSID && *pCLSID != *entry.pclsid))
            continue;
        const HRESULT hr = unregisterClass(*entry.pclsid, *entry.registration);
        if (FAILED(hr))
            return hr;
    }
    // Removes only the library under libid; the shared one stays registered.
    return unregisterTypeLib && m_description.libid ? UnRegisterTypeLib() : S_OK;
}

} // namespace ATL
