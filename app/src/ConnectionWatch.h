// The core project's connected state as CKavrel.exe tells it, asked every half second on a
// thread of its own (multithreaded apartment). It lets the shell follow a change nobody in the
// program made: a link that the board or the network closed disconnects the project in the
// server. A change wakes the GUI thread with WM_NULL, so that its idle work looks at it.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "CKavrel7Pointers.h"
#include "kcl/GIT_Ptr.h"

class ConnectionWatch {
public:
    ConnectionWatch() = default;
    ~ConnectionWatch();
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

    // Watches the project from now on (an empty one: none), waking the calling thread on
    // changes; the state is unknown until the first answer.
    void watch(const kcl::GIT_Ptr<IKV_Project>& project);
    // Ends the thread and waits for it; nothing is watched afterwards.
    void stop();

    // The last answer: connected or not; empty before the first one and while the calls fail.
    std::optional<bool> observed() const;

private:
    void run(DWORD wakeThread);
    // Waits the poll interval; false once asked to stop.
    bool pause();

    static constexpr int kUnknown = -1;

    // Set and let go by the owner while no watching thread runs.
    kcl::GIT_Ptr<IKV_Project> project;
    std::thread thread;
    std::mutex lock;
    std::condition_variable stopped;
    bool stopping = false;
    std::atomic<int> state{kUnknown};
};
