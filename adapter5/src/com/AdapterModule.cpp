// The adapter's module, its named mutex and its entry points.
#include "com/BufferObject.h"
#include "com/I2C.h"
#include "com/I2C2.h"
#include "com/InMemorySettings.h"
#include "com/KavrelEngine.h"
#include "com/Record.h"
#include "com/Settings.h"
#include "com/Util.h"

namespace Kavrel {
namespace {

// Marks that the adapter is loaded in some process; held until the process ends.
constexpr wchar_t kLoadedMutexName[] = L"972e405d-1c45-4ebd-b839-c15132de324f";

// Classes in their registration order.
BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_Util, CUtil)
    OBJECT_ENTRY(CLSID_buffer, CBuffer)
    OBJECT_ENTRY(CLSID_Record, CRecord)
    OBJECT_ENTRY(CLSID_KavrelEngine, CKavrelEngine)
    OBJECT_ENTRY(CLSID_i2c, CI2C)
    OBJECT_ENTRY(CLSID_I2C2Connection, CI2C2Connection)
    OBJECT_ENTRY(CLSID_InMemorySettings, CInMemorySettings)
    OBJECT_ENTRY(CLSID_Settings, CSettings)
END_OBJECT_MAP()

class CCKavrel5AdapterModule : public ATL::CAtlDllModuleT<CCKavrel5AdapterModule> {
public:
    CCKavrel5AdapterModule() : CAtlDllModuleT({ObjectMap, &LIBID_CKAVRELLib})
    {
        CreateMutexW(nullptr, TRUE, kLoadedMutexName);
    }
};

CCKavrel5AdapterModule _AtlModule;

} // namespace
} // namespace Kavrel

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    return Kavrel::_AtlModule.DllMain(reason, reserved);
}

STDAPI DllCanUnloadNow()
{
    return Kavrel::_AtlModule.DllCanUnloadNow();
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    return Kavrel::_AtlModule.DllGetClassObject(clsid, iid, out);
}

STDAPI DllRegisterServer()
{
    return Kavrel::_AtlModule.DllRegisterServer();
}

STDAPI DllUnregisterServer()
{
    const HRESULT hr = Kavrel::_AtlModule.DllUnregisterServer();
    return SUCCEEDED(hr) ? S_OK : hr;
}
