// Test-only local server on the exe module: two classes, and named events that let the client
// see the moments of its life that matter to the tests.
#include <atlcom.h>

#include <atomic>
#include <cwchar>

#include "AtlTestServer.h"
#include "TestServerIdentity.h"

namespace {

// Set once by PreMessageLoop and read by each object's FinalConstruct, possibly on another thread,
// hence atomic.
std::atomic<bool> g_resumed{false};

// Signalled events stay open until the process ends, so a client that opens one late still sees it.
void signalEvent(const wchar_t* what)
{
    // Manual reset keeps the event set for every waiter. The process id in the name keeps servers
    // running side by side apart, and CreateEventW opens the event if the client has already
    // created it.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, atltest::serverEventName(what, GetCurrentProcessId()).c_str());
    if (event)
        SetEvent(event);
}

template <class T, const CLSID* clsid>
class ATL_NO_VTABLE ServerObject
    : public CComObjectRootEx<CComMultiThreadModel>,
      public CComCoClass<T, clsid>,
      public IDispatchImpl<IAtlTestServerObject, &IID_IAtlTestServerObject, &LIBID_AtlTestServerLib> {
public:
    // The flag is sampled at creation and not when the client asks, so an object made before the
    // resume keeps answering VARIANT_FALSE.
    HRESULT FinalConstruct()
    {
        m_createdAfterResume = g_resumed;
        return S_OK;
    }

    // The id returned is the one serverEventName needs, so it also leads a client to this
    // process's events.
    STDMETHODIMP ProcessId(LONG* pid) override
    {
        if (!pid)
            return E_POINTER;
        *pid = static_cast<LONG>(GetCurrentProcessId());
        return S_OK;
    }
    STDMETHODIMP CreatedAfterResume(VARIANT_BOOL* resumed) override
    {
        if (!resumed)
            return E_POINTER;
        *resumed = m_createdAfterResume ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

private:
    bool m_createdAfterResume = false;
};

class ATL_NO_VTABLE ServerApp : public ServerObject<ServerApp, &CLSID_AtlTestServerApp> {
public:
    static constexpr ATL::ClassRegistration registration{.description = atltest::kAppDescription,
                                                         .progId = atltest::kAppProgId,
                                                         .versionIndependentProgId = atltest::kAppVersionIndependentProgId,
                                                         .appIdValue = true};
    BEGIN_COM_MAP(ServerApp)
        COM_INTERFACE_ENTRY(IAtlTestServerObject)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
};

class ATL_NO_VTABLE ServerHelper : public ServerObject<ServerHelper, &CLSID_AtlTestServerHelper> {
public:
    static constexpr ATL::ClassRegistration registration{
        .description = atltest::kHelperDescription,
        .progId = atltest::kHelperProgId,
        .versionIndependentProgId = atltest::kHelperVersionIndependentProgId};
    // Unlike ServerApp, which keeps the aggregatable default of CComCoClass.
    DECLARE_NOT_AGGREGATABLE(ServerHelper)
    BEGIN_COM_MAP(ServerHelper)
        COM_INTERFACE_ENTRY(IAtlTestServerObject)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
};

BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_AtlTestServerApp, ServerApp)
    OBJECT_ENTRY(CLSID_AtlTestServerHelper, ServerHelper)
END_OBJECT_MAP()

constexpr ATL::AppIdRegistration kAppId{&atltest::kServerAppId, atltest::kServerAppName, atltest::kServerExeKey};

class TestServerModule : public ATL::CAtlExeModuleT<TestServerModule> {
public:
    TestServerModule() : CAtlExeModuleT({ObjectMap, &LIBID_AtlTestServerLib, &kAppId}) {}

    // Hides the base method and calls it by its qualified name. The event is set before the wait,
    // so a client has 3000 ms in which the class objects are registered but the server has not
    // moved on. The switch is looked for anywhere in the command line, and a result other than
    // S_OK skips the hold.
    HRESULT RegisterClassObjects(DWORD context, DWORD flags) noexcept
    {
        const HRESULT hr = CAtlExeModuleT::RegisterClassObjects(context, flags);
        if (hr == S_OK && std::wcsstr(GetCommandLineW(), atltest::kHoldResumeSwitch)) {
            signalEvent(atltest::kRegisteredEvent);
            Sleep(atltest::kHoldResumeMs);
        }
        return hr;
    }
    // The flag must be set before the event: a client woken by Ready may create an object at once,
    // and that object has to see true.
    HRESULT PreMessageLoop(int show) noexcept
    {
        const HRESULT hr = CAtlExeModuleT::PreMessageLoop(show);
        g_resumed = true;
        signalEvent(atltest::kReadyEvent);
        return hr;
    }
    // Signalled after the base call, so a client that wakes finds the suspension already behind
    // it. Setting an event twice changes nothing, so it marks the first suspension.
    HRESULT SuspendActivations() noexcept
    {
        const HRESULT hr = CAtlExeModuleT::SuspendActivations();
        signalEvent(atltest::kSuspendedEvent);
        return hr;
    }
    // A real server has its own steps after the loop (plug-ins, tray) before the base revokes;
    // a client must not reach the process while they run.
    HRESULT PostMessageLoop() noexcept
    {
        // Signalled before the sleep, which gives the client a full second to try an activation
        // before the base's own clean-up starts.
        signalEvent(atltest::kLeavingEvent);
        Sleep(atltest::kPostLoopStepsMs);
        return CAtlExeModuleT::PostMessageLoop();
    }
};

TestServerModule _AtlModule;

} // namespace

// The command line parameter is not needed here, since RegisterClassObjects reads GetCommandLineW
// itself.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int show)
{
    return _AtlModule.WinMain(show);
}
