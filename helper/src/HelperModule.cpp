// The helper library's module, its named mutex and its entry points.
#include "BufferAccessorImp.h"
#include "ParameterConvertorImp.h"
#include "PrintLogger.h"
#include "ProjectSettingsImp.h"
#include "SettingsImp.h"

namespace CKavrel {
namespace {

// {4135475D-C91E-47DB-A13B-E8FE69451843}
constexpr GUID kAppId = {0x4135475d, 0xc91e, 0x47db, {0xa1, 0x3b, 0xe8, 0xfe, 0x69, 0x45, 0x18, 0x43}};
constexpr ATL::AppIdRegistration kAppIdRegistration{&kAppId, L"CKavrelHelper7", L"CKavrelHelper.DLL"};

// Marks that the library is loaded in some process; held, never released, until the process ends.
constexpr wchar_t kLoadedMutexName[] = L"e19406ed-3d16-41bc-b05f-aa76242c9e0e";

// The shared library "CKavrel7", whose interfaces the classes' IDispatch reads, travels in the
// library as TYPELIB resource 2 next to the library's own (resource 1).
constexpr wchar_t kSharedTypeLibResource[] = L"2";

BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_BufferAccessor, BufferAccessorImp)
    OBJECT_ENTRY(CLSID_ParameterConvertor, ParameterConvertorImp)
    OBJECT_ENTRY(CLSID_PrintLogger, CPrintLogger)
    OBJECT_ENTRY(CLSID_ProjectSettings, CProjectSettings)
    OBJECT_ENTRY(CLSID_Settings, CSettings)
END_OBJECT_MAP()

class CCKavrel6HelperModule : public ATL::CAtlDllModuleT<CCKavrel6HelperModule> {
public:
    CCKavrel6HelperModule() : CAtlDllModuleT({ObjectMap, &LIBID_CKavrelHelper7, &kAppIdRegistration, kSharedTypeLibResource})
    {
        CreateMutexW(nullptr, TRUE, kLoadedMutexName);
    }
};

CCKavrel6HelperModule _AtlModule;

} // namespace
} // namespace CKavrel

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    return CKavrel::_AtlModule.DllMain(reason, reserved);
}

STDAPI DllCanUnloadNow()
{
    return CKavrel::_AtlModule.DllCanUnloadNow();
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    return CKavrel::_AtlModule.DllGetClassObject(clsid, iid, out);
}

STDAPI DllRegisterServer()
{
    return CKavrel::_AtlModule.DllRegisterServer();
}

STDAPI DllUnregisterServer()
{
    return CKavrel::_AtlModule.DllUnregisterServer();
}
