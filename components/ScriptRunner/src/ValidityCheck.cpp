#include "ValidityCheck.h"

#include "DetachableDispatch.h"
#include "ScriptProperty.h"

#include <objbase.h>

#include <atomic>
#include <memory>
#include <utility>

namespace ScriptRunner {

namespace {

// What the caller and the worker share; the worker keeps it alive after a time-out. The
// component reaches the worker as a packet of the caller's forwarder, which the worker takes.
struct Check {
    _bstr_t source;
    IStream* component = nullptr;
    std::atomic<bool> offered{false};
};

IDispatch* takeComponent(Check& check)
{
    IDispatch* component = nullptr;
    IStream* packet = std::exchange(check.component, nullptr);
    if (packet && FAILED(::CoGetInterfaceAndReleaseStream(packet, IID_IDispatch, reinterpret_cast<void**>(&component))))
        component = nullptr;
    return component;
}

// A packet the worker never took: its references go back to the forwarder.
void releasePacket(IStream* packet)
{
    if (!packet)
        return;
    const LARGE_INTEGER start{};
    packet->Seek(start, STREAM_SEEK_SET, nullptr);
    ::CoReleaseMarshalData(packet);
    packet->Release();
}

DWORD WINAPI runCheck(void* parameter)
{
    const std::unique_ptr<std::shared_ptr<Check>> held(static_cast<std::shared_ptr<Check>*>(parameter));
    const std::shared_ptr<Check>& check = *held;
    if (SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        try {
            const DispatchPtr component(takeComponent(*check), false);
            const _variant_t result = runScriptSource(L"ScriptIsValidScript", check->source, component);
            check->offered = V_VT(&result) == VT_BOOL && V_BOOL(&result) == VARIANT_TRUE;
        } catch (...) {
            // Hidden.
        }
        ::CoUninitialize();
    }
    return 0;
}

// The window through which COM brings calls from other apartments into this thread's.
HWND apartmentWindow()
{
    for (HWND window = ::FindWindowExA(HWND_MESSAGE, nullptr, "OleMainThreadWndClass", nullptr); window;
         window = ::FindWindowExA(HWND_MESSAGE, window, "OleMainThreadWndClass", nullptr))
        if (::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId())
            return window;
    return nullptr;
}

// Waits for the thread up to the limit. Meanwhile it handles the calls that COM brings into this
// apartment (the worker's calls through the forwarder) and sent messages, nothing else:
// the task panel is not re-entered. False when the time ran out.
bool waitServingCalls(HANDLE thread, unsigned long limitMs)
{
    const HWND calls = apartmentWindow();
    const DWORD start = ::GetTickCount();
    for (;;) {
        const DWORD spent = ::GetTickCount() - start;
        if (spent >= limitMs)
            return false;
        const DWORD woken = ::MsgWaitForMultipleObjectsEx(1, &thread, limitMs - spent, QS_POSTMESSAGE | QS_SENDMESSAGE,
                                                          MWMO_INPUTAVAILABLE);
        if (woken == WAIT_OBJECT_0)
            return true;
        if (woken != WAIT_OBJECT_0 + 1)
            return false;
        MSG message;
        bool served = false;
        while (calls && ::PeekMessageA(&message, calls, 0, 0, PM_REMOVE)) {
            ::DispatchMessageA(&message);
            served = true;
        }
        ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        if (!served)
            ::Sleep(1);  // other messages wait for the panel's own loop
    }
}

} // namespace

Validity checkValidity(const _bstr_t& source, IKV_ElectronicComponent* component, unsigned long limitMs)
{
    auto check = std::make_shared<Check>();
    check->source = source;
    // Released on every way out: detached, its proxy in a worker that never ends holds nothing.
    const std::unique_ptr<DetachableDispatch, void (*)(DetachableDispatch*)> forwarder(
        new DetachableDispatch(component), [](DetachableDispatch* held) {
            held->detach();
            held->Release();
        });
    if (FAILED(::CoMarshalInterThreadInterfaceInStream(IID_IDispatch, forwarder.get(), &check->component)))
        return Validity::Hidden;
    auto* shared = new std::shared_ptr<Check>(check);
    const HANDLE worker = ::CreateThread(nullptr, 0, runCheck, shared, 0, nullptr);
    if (!worker) {
        delete shared;
        releasePacket(std::exchange(check->component, nullptr));
        return Validity::Hidden;
    }
    const bool ended = waitServingCalls(worker, limitMs);
    if (!ended)
        ::SetThreadPriority(worker, THREAD_PRIORITY_IDLE);
    ::CloseHandle(worker);
    if (!ended)
        return Validity::TimedOut;
    return check->offered ? Validity::Offered : Validity::Hidden;
}

} // namespace ScriptRunner
