// The module of an in-process server dll. The dll's exports forward to it:
//   extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
//   { return _AtlModule.DllMain(reason, reserved); }
//   STDAPI DllCanUnloadNow() { return _AtlModule.DllCanUnloadNow(); }
//   STDAPI DllGetClassObject(REFCLSID c, REFIID i, void** o) { return _AtlModule.DllGetClassObject(c, i, o); }
//   STDAPI DllRegisterServer() { return _AtlModule.DllRegisterServer(); }
//   STDAPI DllUnregisterServer() { return _AtlModule.DllUnregisterServer(); }
#pragma once

#include "atl/AtlModule.h"

namespace ATL {

template <class T>
class CAtlDllModuleT : public CAtlModuleT<T> {
public:
    explicit CAtlDllModuleT(const ModuleDescription& description) noexcept : CAtlModuleT<T>(description)
    {
        if (!this->m_bInitFailed)
            this->notifyClasses(true);
    }
    ~CAtlDllModuleT()
    {
        if (!this->m_bInitFailed)
            this->notifyClasses(false);
        this->releaseClassObjects();
        this->Term();
    }

    // Refuses to load only when the module's section could not be set up.
    BOOL DllMain(DWORD reason, LPVOID) noexcept
    {
        return reason == DLL_PROCESS_ATTACH && this->m_bInitFailed ? FALSE : TRUE;
    }
    HRESULT DllCanUnloadNow() noexcept { return this->GetLockCount() == 0 ? S_OK : S_FALSE; }
    HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) noexcept
    {
        return this->GetClassObject(clsid, iid, out);
    }

    // Both run with the thread locale set to the system default, as registration expects.
    HRESULT DllRegisterServer(BOOL registerTypeLib = TRUE) noexcept
    {
        T* self = static_cast<T*>(this);
        ScopedThreadLocale locale(MAKELCID(LANG_SYSTEM_DEFAULT, SORT_DEFAULT));
        HRESULT hr = self->UpdateRegistryAppId(TRUE);
        if (SUCCEEDED(hr))
            hr = self->RegisterServer(registerTypeLib);
        return hr;
    }
    HRESULT DllUnregisterServer(BOOL unregisterTypeLib = TRUE) noexcept
    {
        T* self = static_cast<T*>(this);
        ScopedThreadLocale locale(MAKELCID(LANG_SYSTEM_DEFAULT, SORT_DEFAULT));
        HRESULT hr = self->UnregisterServer(unregisterTypeLib);
        if (SUCCEEDED(hr))
            hr = self->UpdateRegistryAppId(FALSE);
        return hr;
    }

    HRESULT RegisterServer(BOOL registerTypeLib = FALSE, const CLSID* pCLSID = nullptr) noexcept
    {
        return this->registerServer(ServerKind::inprocServer, registerTypeLib, pCLSID);
    }
    HRESULT UnregisterServer(BOOL unregisterTypeLib, const CLSID* pCLSID = nullptr) noexcept
    {
        return this->unregisterServer(unregisterTypeLib, pCLSID);
    }
};

} // namespace ATL
