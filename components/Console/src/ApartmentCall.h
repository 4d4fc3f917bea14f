// Calls made from the process's multithreaded apartment. An object handed to the core from there
// is served on the COM threads, so a free-threaded listener takes the core's calls without
// waiting for the GUI thread; the apartment lives while an MtaUsage is held.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <functional>

namespace Console {

// Keeps the multithreaded apartment alive while held, also with none of its threads running.
// Holds nothing where the system cannot do that.
class MtaUsage {
public:
    MtaUsage();
    ~MtaUsage();
    MtaUsage(const MtaUsage&) = delete;
    MtaUsage& operator=(const MtaUsage&) = delete;

    bool held() const { return m_cookie != nullptr; }

private:
    void* m_cookie = nullptr;
};

// An interface marshalled for another apartment of this process; taken there once. Marshal data
// never taken is released with the object.
class MarshalledInterface {
public:
    // Raises _com_error when the interface cannot be marshalled; an empty object gives none.
    MarshalledInterface(IUnknown* object, REFIID iid);
    ~MarshalledInterface();
    MarshalledInterface(const MarshalledInterface&) = delete;
    MarshalledInterface& operator=(const MarshalledInterface&) = delete;

    // The interface in the calling thread's apartment (a new reference), or null; raises _com_error.
    IUnknown* take();

private:
    IStream* m_stream = nullptr;
    IID m_iid;
};

// Runs the call on a new thread of the multithreaded apartment and returns once it has ended;
// meanwhile the calling thread handles its messages and COM calls. The call's exception is
// raised again here. On a thread of that apartment the call runs at once.
void callInMultithreadedApartment(const std::function<void()>& call);

} // namespace Console
