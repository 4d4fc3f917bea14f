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
// for the idle time-out with neither another drop nor an incoming call; then it leaves in the
// safe order of a local server: it stops taking activations, waits the pause, and looks again.
// An activation or call that came in between keeps the process: the class objects come back and
// the countdown starts anew. Otherwise the process leaves, and a class object asked for an
// object from then on refuses with CO_E_SERVER_STOPPING; no client that got an object sees its
// server leave under it. So a server that nobody uses (COM started it for a client that went,
// or a user by hand) leaves.
//
// Wine holds no activation back for REGCLS_SUSPENDED or CoSuspendClassObjects (both are taken
// and do nothing; CoResumeClassObjects is a stub), and fails an activation whose class object
// was revoked between its look-up and its first call with E_FAIL, nor does it try another server
// for CO_E_SERVER_STOPPING. So here:
// - the shutdown event exists before the class objects are registered, so a client that comes
//   and goes before CoResumeClassObjects still starts the countdown;
// - to stop taking activations the class objects are revoked (a client arriving from then on
//   starts a fresh server), and the incoming-call gate holds every call that reaches the process
//   during the pause (atl/AtlIncomingCalls.h): a client that found the class objects before they
//   went is held at its first call, which keeps the process, and goes on once they are back.
#pragma once

#include "atl/AtlCommandLine.h"
#include "atl/AtlIncomingCalls.h"
#include "atl/AtlModule.h"

#include "ErrorInfoHook.h"

#include <algorithm>
#include <atomic>

namespace ATL {

// Makes the marshalling's allocator ready on the calling thread (AtlExeModule.cpp): under Wine
// rpcrt4 looks CoTaskMemAlloc up on its first use and publishes its module handle before the
// function, so two calls arriving together at a server just started could call a null pointer.
void prepareMarshallingAllocator() noexcept;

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
        // Before the first call can come.
        prepareMarshallingAllocator();
        incomingCalls::watch();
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
        // Leaving on idle paused after the revocation already.
        if (m_bDelayShutdown && !m_bLeftOnIdle)
            Sleep(m_dwPause);
        return hr;
    }

    // The idle exit's steps on the class objects; a server adds its own to them.
    HRESULT SuspendActivations() noexcept { return CAtlModule::RevokeClassObjects(); }
    HRESULT ResumeActivations() noexcept
    {
        const HRESULT hr = CAtlModule::RegisterClassObjects(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE | REGCLS_SUSPENDED);
        return FAILED(hr) ? hr : CoResumeClassObjects();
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
            waitForQuiet();
            if (!m_bActivity && this->GetLockCount() == 0 && tryToLeave())
                break;
        }
        m_bLeftOnIdle = true;
        PostThreadMessageW(m_dwMainThreadID, WM_QUIT, 0, 0);
    }

    DWORD m_dwMainThreadID;
    HANDLE m_hEventShutdown = nullptr; // auto-reset, signalled at start-up and when the lock count drops to 0
    DWORD m_dwTimeOut = 5000;          // quiet time before the server leaves
    DWORD m_dwPause = 1000;            // after the class objects are revoked, for a client that found them before
    bool m_bDelayShutdown = true;      // false only when nothing was registered
    std::atomic<bool> m_bActivity{false};
    bool m_bComInitialized = false;

private:
    // Returns once the idle time passed with neither a drop of the lock count to 0 nor a call.
    void waitForQuiet() noexcept
    {
        ULONGLONG quietSince = GetTickCount64();
        m_bActivity = false;
        for (;;) {
            quietSince = (std::max)(quietSince, incomingCalls::lastCallTick());
            const ULONGLONG quiet = GetTickCount64() - quietSince;
            if (quiet >= m_dwTimeOut)
                return;
            if (WaitForSingleObject(m_hEventShutdown, static_cast<DWORD>(m_dwTimeOut - quiet)) == WAIT_OBJECT_0) {
                quietSince = GetTickCount64();
                m_bActivity = false;
            }
        }
    }

    // The safe order: no activations taken (the class objects revoked, incoming calls held), the
    // pause for a client that found the class objects just before, then a second look. true when
    // the process leaves; otherwise it serves again and counts down anew.
    bool tryToLeave() noexcept
    {
        T* self = static_cast<T*>(this);
        if (!incomingCalls::closeGate(m_dwTimeOut)) {
            SetEvent(m_hEventShutdown);
            return false;
        }
        self->SuspendActivations();
        incomingCalls::waitForHeldCall(m_dwPause);
        if (!m_bActivity && incomingCalls::openForLeaving(this->m_nLockCnt))
            return true;
        if (FAILED(self->ResumeActivations()))
            self->RevokeClassObjects(); // serves its clients on, takes no new ones
        incomingCalls::openGate();
        SetEvent(m_hEventShutdown);
        return false;
    }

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
    bool m_bLeftOnIdle = false;
};

} // namespace ATL
