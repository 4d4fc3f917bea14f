// Test-only in-process server on the dll module: classes of three threading models, and one
// that is in the map without a class object.
#include <atlcom.h>

#include "AtlTestFirstImpl.h"
#include "TestDllIdentity.h"

namespace {

// T is the derived class itself, so each class gets its own CComCoClass with its own CLSID, while
// the COM map and the dispatch base are written once here.
template <class T, const CLSID* clsid>
class ATL_NO_VTABLE DllObject
    : public CComObjectRootEx<CComMultiThreadModel>,
      public CComCoClass<T, clsid>,
      public atltest::AtlTestFirstDispatch {
public:
    BEGIN_COM_MAP(DllObject)
        COM_INTERFACE_ENTRY(IAtlTestFirst)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
};

class ATL_NO_VTABLE FreeObject : public DllObject<FreeObject, &CLSID_AtlTestFree> {
public:
    // Of the three registered classes this one alone sets appIdValue; the others leave it at its
    // default.
    static constexpr ATL::ClassRegistration registration{.description = L"AtlTestFree Class",
                                                         .progId = atltest::kFreeProgId,
                                                         .versionIndependentProgId = atltest::kFreeVersionIndependentProgId,
                                                         .threadingModel = L"Free",
                                                         .appIdValue = true};
};

class ATL_NO_VTABLE BothObject : public DllObject<BothObject, &CLSID_AtlTestBoth> {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"AtlTestBoth Class",
                                                         .progId = atltest::kBothProgId,
                                                         .versionIndependentProgId = atltest::kBothVersionIndependentProgId,
                                                         .threadingModel = L"Both"};
};

class ATL_NO_VTABLE NeutralObject : public DllObject<NeutralObject, &CLSID_AtlTestNeutral> {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"AtlTestNeutral Class",
                                                         .progId = atltest::kNeutralProgId,
                                                         .versionIndependentProgId = atltest::kNeutralVersionIndependentProgId,
                                                         .threadingModel = L"Neutral"};
};

// Made only inside the library: no class object, nothing registered.
class ATL_NO_VTABLE HiddenObject : public DllObject<HiddenObject, &CLSID_AtlTestHidden> {};

// HiddenObject has no registration member of its own, which is why it takes the non-createable
// entry. The other three need both their CLSID and that member.
BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_AtlTestFree, FreeObject)
    OBJECT_ENTRY(CLSID_AtlTestBoth, BothObject)
    OBJECT_ENTRY(CLSID_AtlTestNeutral, NeutralObject)
    OBJECT_ENTRY_NON_CREATEABLE(CLSID_AtlTestHidden, HiddenObject)
END_OBJECT_MAP()

constexpr ATL::AppIdRegistration kAppId{&atltest::kDllAppId, atltest::kDllAppName, atltest::kDllModuleKey};

class TestDllModule : public ATL::CAtlDllModuleT<TestDllModule> {
public:
    // The module is given addresses, and the object map, library id and kAppId all have static
    // storage, so they stay valid as long as the module does.
    TestDllModule() : CAtlDllModuleT({ObjectMap, &LIBID_AtlTestObjectsLib, &kAppId}) {}
};

// The runtime constructs this global while the dll is being loaded, before it calls DllMain, so
// the entry points below find it ready. They hold no state of their own and pass each call on to
// it.
TestDllModule _AtlModule;

} // namespace

// On process attach a FALSE result makes the load fail, so the module's answer must be returned
// unchanged.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    return _AtlModule.DllMain(reason, reserved);
}

// COM asks this before it frees an idle dll: S_OK permits the unload, S_FALSE keeps the code
// mapped while something still uses it.
STDAPI DllCanUnloadNow()
{
    return _AtlModule.DllCanUnloadNow();
}

// COM calls this export to get a class's factory, so a CLSID has to be in ObjectMap to be served.
STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    return _AtlModule.DllGetClassObject(clsid, iid, out);
}

// regsvr32 calls this export, and the one below when started with /u.
STDAPI DllRegisterServer()
{
    return _AtlModule.DllRegisterServer();
}

STDAPI DllUnregisterServer()
{
    return _AtlModule.DllUnregisterServer();
}
