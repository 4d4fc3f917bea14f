// Waiting on a condition while the test thread handles its window messages and the calls COM
// brings to its apartment.
#pragma once

#include <windows.h>

namespace kvtest {

// Handles this thread's messages until `done` holds; false when it does not within the limit.
template <class Condition>
bool handleMessagesUntil(Condition done, DWORD limitMs = 30000)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > limitMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

} // namespace kvtest
