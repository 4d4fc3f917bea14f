#include "CKavrelModule.h"

#include "BigIntegerImp.h"
#include "CKavrelExe7.h"
#include "CVbsHelper.h"
#include "PluginProxy.h"
#include "properties/PropertyRefImp.h"
#include "ProcessSetup.h"
#include "ServerIdentity.h"
#include "TrayWindowHandle.h"
#include "ValueDescriptionImp.h"

namespace CKavrel {
namespace {

// The externally creatable classes, in registration order. The application class joins, first,
// as it is built.
BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_PropertyRef, PropertyRefImp)
    OBJECT_ENTRY(CLSID_ValueDescription, ValueDescriptionImp)
    OBJECT_ENTRY(CLSID_VbsHelper, CVbsHelper)
    OBJECT_ENTRY(CLSID_BigInteger, BigIntegerImp)
END_OBJECT_MAP()

constexpr ATL::AppIdRegistration kAppIdRegistration{&kAppId, kAppName, kExecutableKey};

} // namespace

CCKavrel6Module::CCKavrel6Module() : CAtlExeModuleT({ObjectMap, &LIBID_CKavrelExe7, &kAppIdRegistration}) {}

HRESULT CCKavrel6Module::PreMessageLoop(int showCommand) noexcept
{
    createPresenceMutex();
    // The tray icon is not shown yet: its handle stays null for the objects that read it.
    publishTrayWindow(nullptr);
    PluginProxy::loadAll();
    switchHeapsToLowFragmentation();
    return CAtlExeModuleT::PreMessageLoop(showCommand);
}

HRESULT CCKavrel6Module::PostMessageLoop() noexcept
{
    PluginProxy::unloadAll();
    publishTrayWindow(nullptr);
    return CAtlExeModuleT::PostMessageLoop();
}

HRESULT CCKavrel6Module::RegisterServer(BOOL registerTypeLib, const CLSID* clsid) noexcept
{
    HRESULT hr = CAtlExeModuleT::RegisterServer(registerTypeLib, clsid);
    if (SUCCEEDED(hr) && registerTypeLib)
        hr = RegisterTypeLib(kSharedTypeLibResource);
    return hr;
}

} // namespace CKavrel
