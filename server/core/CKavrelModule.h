// The core server's executable module: the steps around the message loop that belong to the
// server (presence, plug-ins, heaps, the published tray handle) on top of the COM start-up,
// class objects and idle shutdown of the exe module.
#pragma once

#include <atlcom.h>

#include <atomic>

namespace CKavrel {

// What the program runs around the message loop beside the object model: the plug-in host.
struct ServerExtensions {
    // Before the class objects are registered.
    void (*start)() noexcept = nullptr;
    // First thing after the message loop.
    void (*stop)() noexcept = nullptr;
};

class CCKavrel6Module : public ATL::CAtlExeModuleT<CCKavrel6Module> {
public:
    explicit CCKavrel6Module(ServerExtensions extensions = {});
    ~CCKavrel6Module();

    LONG Lock() noexcept override;
    HRESULT PreMessageLoop(int showCommand) noexcept;
    HRESULT PostMessageLoop() noexcept;
    // Gives up the presence first, so that the next activation starts a server that serves.
    HRESULT RevokeClassObjects() noexcept;
    // The idle exit's pause keeps the presence: a server that COM starts meanwhile waits until
    // this one serves again or leaves.
    HRESULT SuspendActivations() noexcept;
    HRESULT ResumeActivations() noexcept;

private:
    ServerExtensions m_extensions;
    DWORD m_testIdleTimeOut;
    std::atomic<bool> m_served{false};
};

} // namespace CKavrel
