#include "CKavrelModule.h"

#include "BigIntegerImp.h"
#include "CKavrelExe7.h"
#include "CVbsHelper.h"
#include "project/CKavrelAppImp.h"
#include "properties/PropertyRefImp.h"
#include "ProcessSetup.h"
#include "ServerIdentity.h"
#include "ServerPresence.h"
#include "ServerTray.h"
#include "TrayWindowHandle.h"
#include "ValueDescriptionImp.h"

#include <cwchar>

namespace CKavrel {
namespace {

// The externally creatable classes, in registration order.
BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_CKavrelApp, CKavrelAppImp)
    OBJECT_ENTRY(CLSID_PropertyRef, PropertyRefImp)
    OBJECT_ENTRY(CLSID_ValueDescription, ValueDescriptionImp)
    OBJECT_ENTRY(CLSID_VbsHelper, CVbsHelper)
    OBJECT_ENTRY(CLSID_BigInteger, BigIntegerImp)
END_OBJECT_MAP()

constexpr ATL::AppIdRegistration kAppIdRegistration{&kAppId, kAppName, kExecutableKey};

// A test setting: the tests of the idle exit shorten the idle time-out with it (milliseconds,
// 1 to 60000; anything else keeps the standard one), from the first object on. Before it the
// standard one holds: COM looks for a started server's class objects once a second.
constexpr wchar_t kTestIdleTimeoutVariable[] = L"KAVREL_TEST_IDLE_TIMEOUT_MS";

DWORD idleTimeout(DWORD standard) noexcept
{
    wchar_t text[16] = {};
    const DWORD length = GetEnvironmentVariableW(kTestIdleTimeoutVariable, text, 16);
    if (length == 0 || length >= 16)
        return standard;
    wchar_t* end = nullptr;
    const unsigned long value = std::wcstoul(text, &end, 10);
    return *end == L'\0' && value >= 1 && value <= 60000 ? static_cast<DWORD>(value) : standard;
}

} // namespace

CCKavrel6Module::CCKavrel6Module(ServerExtensions extensions)
    : CAtlExeModuleT({ObjectMap, &LIBID_CKavrelExe7, &kAppIdRegistration, kSharedTypeLibResource}), m_extensions(extensions)
{
    m_testIdleTimeOut = idleTimeout(m_dwTimeOut);
}

LONG CCKavrel6Module::Lock() noexcept
{
    if (!m_served.exchange(true))
        m_dwTimeOut = m_testIdleTimeOut;
    return CAtlExeModuleT::Lock();
}

CCKavrel6Module::~CCKavrel6Module()
{
    // Still held when the steps before the loop failed.
    removeTrayIcon();
}

HRESULT CCKavrel6Module::PreMessageLoop(int showCommand) noexcept
{
    // One server per session: a second one registers nothing and leaves.
    if (!takePresence())
        return kAnotherServerServes;
    showTrayIcon();
    if (m_extensions.start)
        m_extensions.start();
    switchHeapsToLowFragmentation();
    const HRESULT hr = CAtlExeModuleT::PreMessageLoop(showCommand);
    if (hr == S_OK)
        announceServing();
    else if (FAILED(hr))
        withdrawPresence();
    return hr;
}

HRESULT CCKavrel6Module::PostMessageLoop() noexcept
{
    // Revoked before the plug-ins unload: a client arriving meanwhile starts a fresh server, and
    // a server that hangs or dies while unloading leaves no class object behind in the session.
    RevokeClassObjects();
    if (m_extensions.stop)
        m_extensions.stop();
    publishTrayWindow(nullptr);
    removeTrayIcon();
    return CAtlExeModuleT::PostMessageLoop();
}

HRESULT CCKavrel6Module::RevokeClassObjects() noexcept
{
    withdrawPresence();
    return CAtlExeModuleT::RevokeClassObjects();
}

HRESULT CCKavrel6Module::SuspendActivations() noexcept
{
    pauseServing();
    return CAtlExeModuleT::SuspendActivations();
}

HRESULT CCKavrel6Module::ResumeActivations() noexcept
{
    const HRESULT hr = CAtlExeModuleT::ResumeActivations();
    if (SUCCEEDED(hr))
        announceServing();
    return hr;
}

} // namespace CKavrel
