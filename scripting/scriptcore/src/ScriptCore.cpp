// The ScriptCore library's module and entry points.
#include <DllServerExports.h>

#include "InterfaceRegistration.h"
#include "ScriptInterpreterImpl.h"

namespace {

// {0B27DF55-3E67-43A7-94C6-E1A67C5D3F8E}
constexpr GUID kAppId = {0x0b27df55, 0x3e67, 0x43a7, {0x94, 0xc6, 0xe1, 0xa6, 0x7c, 0x5d, 0x3f, 0x8e}};
// Holds the address of kAppId, which therefore has to be an object of static lifetime.
constexpr ATL::AppIdRegistration kAppIdRegistration{&kAppId, L"ScriptCore", L"ScriptCore.DLL"};

BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_ScriptInterpreter, ScriptCore::CScriptInterpreter)
END_OBJECT_MAP()

class CScriptCoreModule : public ATL::CAtlDllModuleT<CScriptCoreModule> {
public:
    CScriptCoreModule() : CAtlDllModuleT({ObjectMap, &LIBID_ScriptCoreLib, &kAppIdRegistration}) {}

    // The class and type library, then the interface's marshaller.
    HRESULT RegisterServer(BOOL registerTypeLib = FALSE, const CLSID* pCLSID = nullptr) noexcept
    {
        HRESULT hr = CAtlDllModuleT::RegisterServer(registerTypeLib, pCLSID);
        // The marshaller entries refer to the type library by its LIBID, so they are written only
        // once the base registration has succeeded.
        if (SUCCEEDED(hr))
            hr = ScriptCore::registerInterfaceMarshalling(IID_IScriptInterpreter, L"IScriptInterpreter",
                                                          LIBID_ScriptCoreLib);
        return hr;
    }
    HRESULT UnregisterServer(BOOL unregisterTypeLib, const CLSID* pCLSID = nullptr) noexcept
    {
        HRESULT hr = CAtlDllModuleT::UnregisterServer(unregisterTypeLib, pCLSID);
        // The interface's entries are removed only after the base class has succeeded; otherwise
        // its error is returned and they stay.
        if (SUCCEEDED(hr))
            hr = ScriptCore::unregisterInterfaceMarshalling(IID_IScriptInterpreter);
        return hr;
    }
};

// The object map and the app ID data stand above this object because its constructor takes their
// addresses.
CScriptCoreModule _AtlModule;

} // namespace

SCRIPTING_DLL_SERVER_EXPORTS(_AtlModule)
