// Answers a dialog that the test's own (GUI) thread shows modally.
#pragma once

#include <windows.h>

#include <functional>

namespace kvtest {

// A second thread waits up to 20 s for a visible top-level "#32770" window of the thread that
// made the object, lets inspect read it, then posts the button's WM_COMMAND to it. The
// destructor pumps the creating thread's messages until the second thread has ended.
class DialogAnswerer {
public:
    explicit DialogAnswerer(UINT button, std::function<void(HWND)> inspect = {});
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;
    bool answered() const { return done; }

private:
    static DWORD WINAPI run(void* self);
    DWORD guiThread;
    UINT button;
    std::function<void(HWND)> inspect;
    HANDLE thread;
    volatile bool done = false;
};

} // namespace kvtest
