// Answers, in turn, the dialogs a test expects, whichever thread of the process shows them.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

namespace zfwmfctest {

class DialogSequence {
public:
    struct Step {
        // 0: nothing is posted (the dialog ends by itself).
        UINT button;
        // Reads the dialog before the button is posted.
        std::function<void(HWND)> inspect;
        // Runs once the dialog is gone.
        std::function<void()> afterClosed;
        // Which dialogs the step takes; any when empty.
        std::function<bool(HWND)> accepts;
    };

    // A second thread waits up to 20 s for each step's dialog (a visible "#32770" window of this
    // process other than the one before), then posts the button. The destructor pumps the
    // creating thread's messages until the second thread has ended.
    explicit DialogSequence(std::vector<Step> steps);
    ~DialogSequence();
    DialogSequence(const DialogSequence&) = delete;
    DialogSequence& operator=(const DialogSequence&) = delete;

    int answered() const { return answeredSteps; }

private:
    static DWORD WINAPI run(void* self);
    std::vector<Step> steps;
    HANDLE thread;
    volatile int answeredSteps = 0;
};

// Dispatches this thread's waiting messages.
void pumpMessages();

} // namespace zfwmfctest
