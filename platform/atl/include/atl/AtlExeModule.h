// The module of a local server exe: COM start-up, the command line, class-object registration,
// the message loop and the idle shutdown.
//
//   class CMyModule : public ATL::CAtlExeModuleT<CMyModule> {
//   public:
//       CMyModule() : CAtlExeModuleT({ObjectMap, &LIBID_MyLib, &kAppId}) {}
//       HRESULT PreMessageLoop(int show);   // own steps, then CAtlExeModuleT::PreMessageLoop
//   };
//   CMyModule _AtlModule;
//   int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int show) { return _AtlModule.WinMain(show); }
//
// Idle shutdown: from start-up and whenever the lock count drops to 0 the monitor thread waits
// for a quiet idle time-out, then revokes the class objects and posts WM_QUIT to the main
// thread; a count that rose again in between keeps the process serving the objects it has. So
// a server that nobody uses (COM started it for a client that went, or a user by hand) leaves.
//
// Two things differ from a server that relies on suspended class objects, because Wine does
// not hold activations back for REGCLS_SUSPENDED (its CoResumeClassObjects is a stub):
// - the shutdown event exists before the class objects are registered, so a client that comes
//   and goes before CoResumeClassObjects still starts the countdown;
// - leaving on idle revokes the class objects at once, so a client arriving while the process
//   ends starts a fresh server instead of reaching the dying one.
#pragma once

#include "atl/AtlCommandLine.h"
#include "atl/AtlModule.h"

#include "ErrorInfoHook.h"

#include <atomic>

namespace ATL {

template <class T>
class CAtlExeModuleT : public CAtlModuleT<T> {
public:
    explicit CAtlExeModuleT(const ModuleDescription& description) noexcept
        : CAtlModuleT<T>(description), m_dwMainThreadID(GetCurrentThreadId())
    {
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(hr)) {
            m_bComInitialized = true;
        } else if (hr != RPC_E_CHANGED_MODE || !GetModuleHandleW(L"Mscoree.dll")) {
            // The runtime loader may have put this thread in another apartment first; that is
            // the one failure that leaves a usable process.
            this->m_bInitFailed = true;
            return;
        }
        comsupp::installErrorInfoHook();
        this->notifyClasses(true);
    }

    ~CAtlExeModuleT()
    {
        if (m_hMonitorThread) {
            // A monitor still waiting (the loop ended otherwise) keeps its event to the end.
            if (WaitForSingleObject(m_hMonitorThread, 0) == WAIT_OBJECT_0 && m_hEventShutdown) {
                CloseHandle(m_hEventShutdown);
                m_hEventShutdown = nullptr;
            }
            CloseHandle(m_hMonitorThread);
        } else if (m_hEventShutdown) {
            CloseHandle(m_hEventShutdown);
        }
        this->RevokeClassObjects();
        if (!this->m_bInitFailed)
            this->notifyClasses(false);
        this->releaseClassObjects();
        this->Term();
        if (m_bComInitialized)
            CoUninitialize();
    }

    LONG Unlock() noexcept override
    {
        const LONG count = CAtlModule::Unlock();
        if (count == 0) {
            if (m_bDelayShutdown) {
                m_bActivity = true;
                SetEvent(m_hEventShutdown);
            } else {
                PostThreadMessageW(m_dwMainThreadID, WM_QUIT, 0, 0);
            }
        }
        return count;
    }

    // The process's exit code: the HRESULT of the work done, -1 when COM could not start.
    int WinMain(int showCommand) noexcept
    {
        if (this->m_bInitFailed)
            return -1;
        T* self = static_cast<T*>(this);
        HRESULT hr = S_OK;
        if (self->ParseCommandLine(GetCommandLineW(), &hr))
            hr = self->Run(showCommand);
        return static_cast<int>(hr);
    }

    // false when the command line was a registration, whose result is in *result.
    bool ParseCommandLine(LPCWSTR commandLine, HRESULT* result) noexcept
    {
        T* self = static_cast<T*>(this);
        *result = S_OK;
        switch (scanServerCommandLine(commandLine)) {
        case ServerCommand::unregisterServer:
            *result = self->UnregisterServer(TRUE);
            if (SUCCEEDED(*result))
                *result = self->UpdateRegistryAppId(FALSE);
            return false;
        case ServerCommand::registerServer:
            *result = self->UpdateRegistryAppId(TRUE);
            if (SUCCEEDED(*result))
                *result = self->RegisterServer(TRUE);
            return false;
        case ServerCommand::run:
            break;
        }
        return true;
    }

    HRESULT Run(int showCommand = SW_HIDE) noexcept
    {
        T* self = static_cast<T*>(this);
        HRESULT hr = self->PreMessageLoop(showCommand);
        if (hr == S_OK)
            self->RunMessageLoop();
        if (SUCCEEDED(hr))
            hr = self->PostMessageLoop();
        return hr;
    }

    HRESULT PreMessageLoop(int) noexcept
    {
        T* self = static_cast<T*>(this);
        // The thread's queue must exist before anyone posts WM_QUIT to it.
        MSG msg;
        PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        if (m_bDelayShutdown && !m_hEventShutdown) {
            // Signalled from the start: the countdown runs until the first client comes.
            m_hEventShutdown = CreateEventW(nullptr, FALSE, TRUE, nullptr);
            if (!m_hEventShutdown)
                return E_FAIL;
        }
        HRESULT hr = self->RegisterClassObjects(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE | REGCLS_SUSPENDED);
        if (FAILED(hr))
            return hr;
        if (hr != S_OK) {
            m_bDelayShutdown = false; // nothing to serve: the loop is skipped
            return hr;
        }
        if (m_bDelayShutdown && !startMonitor()) {
            this->RevokeClassObjects();
            return E_FAIL;
        }
        hr = CoResumeClassObjects();
        if (FAILED(hr)) {
            if (m_hEventShutdown)
                SetEvent(m_hEventShutdown);
            if (m_hMonitorThread)
                WaitForSingleObject(m_hMonitorThread, m_dwTimeOut * 2);
            this->RevokeClassObjects();
        }
        return hr;
    }

    void RunMessageLoop() noexcept
    {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    HRESULT PostMessageLoop() noexcept
    {
        const HRESULT hr = static_cast<T*>(this)->RevokeClassObjects();
        if (m_bDelayShutdown)
            Sleep(m_dwPause);
        return hr;
    }

    HRESULT RegisterServer(BOOL registerTypeLib = FALSE, const CLSID* pCLSID = nullptr) noexcept
    {
        return this->registerServer(ServerKind::localServer, registerTypeLib, pCLSID);
    }
    HRESULT UnregisterServer(BOOL unregisterTypeLib, const CLSID* pCLSID = nullptr) noexcept
    {
        return this->unregisterServer(unregisterTypeLib, pCLSID);
    }

    // The monitor thread's body.
    void MonitorShutdown() noexcept
    {
        comsupp::ScopedComInit com(COINIT_MULTITHREADED);
        for (;;) {
            WaitForSingleObject(m_hEventShutdown, INFINITE);
            DWORD wait;
            do {
                m_bActivity = false;
                wait = WaitForSingleObject(m_hEventShutdown, m_dwTimeOut);
            } while (wait == WAIT_OBJECT_0);
            if (!m_bActivity && this->GetLockCount() == 0) {
                CoSuspendClassObjects();
                static_cast<T*>(this)->RevokeClassObjects();
                if (this->GetLockCount() == 0)
                    break;
            }
        }
        PostThreadMessageW(m_dwMainThreadID, WM_QUIT, 0, 0);
    }

    DWORD m_dwMainThreadID;
    HANDLE m_hEventShutdown = nullptr; // auto-reset, signalled at start-up and when the lock count drops to 0
    DWORD m_dwTimeOut = 5000;          // quiet time before the server leaves
    DWORD m_dwPause = 1000;            // sleep after the class objects are revoked
    bool m_bDelayShutdown = true;      // false only when nothing was registered
    std::atomic<bool> m_bActivity{false};
    bool m_bComInitialized = false;

private:
    static DWORD WINAPI monitorThread(void* module)
    {
        static_cast<T*>(module)->MonitorShutdown();
        return 0;
    }
    bool startMonitor() noexcept
    {
        m_hMonitorThread = CreateThread(nullptr, 0, &monitorThread, static_cast<T*>(this), 0, nullptr);
        return m_hMonitorThread != nullptr;
    }

    HANDLE m_hMonitorThread = nullptr;
};

} // namespace ATL
