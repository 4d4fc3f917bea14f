// The module: lock count, the module's own section, its object map with the class objects made
// from it, termination functions and registration. Every COM object of the module holds one
// lock from construction to destruction.
#pragma once

#include "atl/AtlCriticalSection.h"
#include "atl/AtlObjectMap.h"

#include <utility>
#include <vector>

namespace ATL {

class CAtlModule;

// The module of this binary (exe or dll); set by its constructor.
inline CAtlModule* _pAtlModule = nullptr;

struct ModuleDescription {
    const _ATL_OBJMAP_ENTRY* objectMap = nullptr; // ends with an empty entry; null: no classes
    const GUID* libid = nullptr;                  // the module's TYPELIB resource 1
    const AppIdRegistration* appId = nullptr;
    // Another TYPELIB resource (e.g. a type library several deliverables share) registered with
    // the module's own; unregistering keeps it, since other programs use it.
    const wchar_t* sharedTypeLibResource = nullptr;
};

class CAtlModule {
public:
    explicit CAtlModule(const ModuleDescription& description = {}) noexcept;
    virtual ~CAtlModule();
    CAtlModule(const CAtlModule&) = delete;
    CAtlModule& operator=(const CAtlModule&) = delete;

    // Both return the new count.
    virtual LONG Lock() noexcept;
    virtual LONG Unlock() noexcept;
    LONG GetLockCount() const noexcept { return m_nLockCnt; }

    HINSTANCE GetModuleInstance() const noexcept { return m_hInstance; }
    std::wstring GetModulePath() const { return moduleFileName(m_hInstance); }

    // Functions run once, last added first, when the module ends (type information is released so).
    HRESULT AddTermFunc(void (*func)(void* data), void* data) noexcept;
    void Term() noexcept;

    // The class object of a class of the map, made on the first request.
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out) noexcept;
    // S_FALSE when the map has no class object to register.
    HRESULT RegisterClassObjects(DWORD context, DWORD flags) noexcept;
    // Revoking twice is harmless.
    HRESULT RevokeClassObjects() noexcept;

    HRESULT UpdateRegistryAppId(BOOL doRegister) noexcept;
    // index: null for TYPELIB resource 1, else the resource number as text.
    HRESULT RegisterTypeLib(const wchar_t* index = nullptr) noexcept;
    HRESULT UnRegisterTypeLib(const wchar_t* index = nullptr) noexcept;

    bool m_bInitFailed = false; // the module's section (or its tables) could not be set up
    LONG m_nLockCnt = 0;
    GUID m_libid = GUID_NULL;

protected:
    // The classes of the map (only pCLSID when given), then the type library.
    HRESULT registerServer(ServerKind kind, BOOL registerTypeLib, const CLSID* pCLSID) noexcept;
    HRESULT unregisterServer(BOOL unregisterTypeLib, const CLSID* pCLSID) noexcept;
    // The per-class start or end notification, in map order.
    void notifyClasses(bool starting) noexcept;
    void releaseClassObjects() noexcept;

    const ModuleDescription m_description;

private:
    struct ClassObjectSlot {
        IUnknown* classObject = nullptr;
        DWORD cookie = 0;
    };

    class SectionLock;

    HRESULT classObjectAt(size_t index, IUnknown** out) noexcept;
    // The module's TYPELIB resources stay loaded from the first class object to the module's end.
    void pinOwnTypeLibraries() noexcept;
    std::wstring typeLibPath(const wchar_t* index) const;

    HINSTANCE m_hInstance;
    CComCriticalSection m_csModule;
    bool m_sectionReady = false;
    std::vector<ClassObjectSlot> m_classObjects;
    std::vector<std::pair<void (*)(void*), void*>> m_termFuncs;
};

// The bare module of a binary that only counts its objects' locks.
template <class T>
class CAtlModuleT : public CAtlModule {
public:
    using CAtlModule::CAtlModule;
};

} // namespace ATL
