// What the dump tests share: byte arrays of a given size, handling this thread's messages until
// a condition holds, and the text of a view's edit control.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DumpView.h"
#include "kcl/VariantArray.h"

namespace dumptest {

using SafeArrayHolder = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// VT_UI1 elements 0, 1, 2, ... (mod 256), the lower bound as given.
SafeArrayHolder byteArray(long count, long lowerBound = 0);
std::vector<unsigned char> bytes(long count, unsigned char first = 0);

// Handles this thread's messages until the condition holds; false after the limit.
template <class Condition>
bool handleMessagesUntil(Condition done, DWORD limitMs = 30000)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > limitMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return true;
}

// Answers the dialogs that this thread shows modally one after the other: a second thread waits
// (up to 20 s each) for a visible "#32770" window of the thread other than the one answered
// before, lets the inspection read it and posts the button's WM_COMMAND.
class DialogsInTurn {
public:
    struct Answer {
        UINT button;
        std::function<void(HWND)> inspect;
    };
    explicit DialogsInTurn(std::vector<Answer> answers);
    ~DialogsInTurn();
    DialogsInTurn(const DialogsInTurn&) = delete;
    DialogsInTurn& operator=(const DialogsInTurn&) = delete;
    // The answers given so far.
    int answered() const { return given; }

private:
    static DWORD WINAPI run(void* self);
    DWORD guiThread;
    std::vector<Answer> answers;
    HANDLE thread;
    volatile int given = 0;
};

inline std::string textOf(Dump::DumpView& view)
{
    return static_cast<LPCSTR>(view.editControl().GetEditModel()->GetEditText());
}

} // namespace dumptest
