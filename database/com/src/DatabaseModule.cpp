// The chip database library's module, its named mutex and its entry points.
#include "DatabaseImp.h"
#include "DatabaseObjectCopyImp.h"
#include "LibraryMutex.h"
#include "MutableDatabaseObjectImp.h"

namespace dbo {
namespace {

// {F782089F-F071-4D1E-BCFC-1CACFF17CD4B}
constexpr GUID kAppId = {0xf782089f, 0xf071, 0x4d1e, {0xbc, 0xfc, 0x1c, 0xac, 0xff, 0x17, 0xcd, 0x4b}};
constexpr ATL::AppIdRegistration kAppIdRegistration{&kAppId, L"CKavrelDatabase7", L"Database.DLL"};

// The shared library "CKavrel7", whose interfaces the objects' IDispatch reads, travels in the
// library as TYPELIB resource 2 next to the library's own (resource 1).
constexpr wchar_t kSharedTypeLibResource[] = L"2";

// DatabaseObject is made only inside the library: it has no class object and no registration.
// The unmarshaller of its packets is created by COM in the process a copy arrives in.
BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_Database, DatabaseImp)
    OBJECT_ENTRY(CLSID_MutableDatabaseObject, MutableDatabaseObjectImp)
    OBJECT_ENTRY(CLSID_DatabaseObjectCopy, DatabaseObjectUnmarshalImp)
END_OBJECT_MAP()

class CDatabaseModule : public ATL::CAtlDllModuleT<CDatabaseModule> {
public:
    CDatabaseModule() : CAtlDllModuleT({ObjectMap, &LIBID_CKavrelDatabase7, &kAppIdRegistration, kSharedTypeLibResource})
    {
        LibraryMutex::instance();
    }
};

CDatabaseModule _AtlModule;

} // namespace
} // namespace dbo

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    return dbo::_AtlModule.DllMain(reason, reserved);
}

STDAPI DllCanUnloadNow()
{
    return dbo::_AtlModule.DllCanUnloadNow();
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    return dbo::_AtlModule.DllGetClassObject(clsid, iid, out);
}

STDAPI DllRegisterServer()
{
    return dbo::_AtlModule.DllRegisterServer();
}

STDAPI DllUnregisterServer()
{
    return dbo::_AtlModule.DllUnregisterServer();
}
