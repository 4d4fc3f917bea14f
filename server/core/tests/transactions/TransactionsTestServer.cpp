// Test-only local server: one fake project that every client process of the tests shares, so
// that the callbacks of one client hear the transactions of another through COM.
#include "FakeProject.h"
#include "TransactionsTestIdentity.h"

#include <atlcom.h>

#include <mutex>

namespace {

// Written once in wWinMain, then read by Leave to address the thread that runs the message loop.
DWORD g_mainThread = 0;
// Guards g_shared, which calls from several clients may reach on different threads.
std::mutex g_sharedLock;
ATL::CComPtr<IKV_TransactionManager2> g_shared;

// Instances hold no state of their own. The project lives in g_shared, so each client gets the
// same one even though it created a separate server object.
class ATL_NO_VTABLE TestServer
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<TestServer, &CLSID_TransactionsTestServer>,
      public ATL::IDispatchImpl<ITransactionsTestServer, &IID_ITransactionsTestServer, &LIBID_TransactionsTestLib> {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"TransactionsTestServer Class",
                                                         .progId = txtest::kServerProgId,
                                                         .versionIndependentProgId = txtest::kServerVersionIndependentProgId,
                                                         .appIdValue = true};
    DECLARE_NOT_AGGREGATABLE(TestServer)
    BEGIN_COM_MAP(TestServer)
        COM_INTERFACE_ENTRY(ITransactionsTestServer)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHODIMP SharedProject(IKV_TransactionManager2** project) override
    {
        if (!project)
            return E_POINTER;
        // Held until after the AddRef, so that a concurrent DropSharedProject cannot release the
        // project between copying the pointer and taking the caller's reference.
        std::lock_guard<std::mutex> lock(g_sharedLock);
        if (!g_shared)
            g_shared = txtest::FakeProject::create();
        *project = g_shared;
        if (!*project)
            return E_OUTOFMEMORY;
        (*project)->AddRef();
        return S_OK;
    }
    STDMETHODIMP DropSharedProject() override
    {
        // Declared before the lock and so destroyed after it: the reference is released with the
        // mutex already free. The move leaves g_shared null, and the next SharedProject makes a
        // new project.
        ATL::CComPtr<IKV_TransactionManager2> dropped;
        std::lock_guard<std::mutex> lock(g_sharedLock);
        dropped = std::move(g_shared);
        return S_OK;
    }
    STDMETHODIMP ProcessId(LONG* pid) override
    {
        if (!pid)
            return E_POINTER;
        *pid = static_cast<LONG>(GetCurrentProcessId());
        return S_OK;
    }
    STDMETHODIMP Leave() override
    {
        // WM_QUIT ends the main thread's message loop and with it the server; a failed post is
        // reported as E_FAIL.
        return PostThreadMessageW(g_mainThread, WM_QUIT, 0, 0) ? S_OK : E_FAIL;
    }
};

BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_TransactionsTestServer, TestServer)
END_OBJECT_MAP()

constexpr ATL::AppIdRegistration kAppId{&txtest::kServerAppId, txtest::kServerAppName, txtest::kServerExeKey};

class TestServerModule : public ATL::CAtlExeModuleT<TestServerModule> {
public:
    TestServerModule() : CAtlExeModuleT({ObjectMap, &LIBID_TransactionsTestLib, &kAppId}) {}
};

TestServerModule _AtlModule;

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int show)
{
    // Must precede WinMain, since clients can call Leave as soon as the class is registered.
    g_mainThread = GetCurrentThreadId();
    return _AtlModule.WinMain(show);
}
