/*
 * Runs the calling thread's message loop until a condition holds or time runs out.
 */
#include "Pump.h"

#include <afxwin.h>

namespace MdiShellTest {

bool pumpUntil(const std::function<bool()>& done)
{
    const DWORD start = ::GetTickCount();
    for (;;) {
        MSG msg;
        // The queue is emptied before the condition is tested, so even a condition that is true at
        // once lets waiting messages through.
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (AfxGetThread()->PreTranslateMessage(&msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        if (done())
            return true;
        if (::GetTickCount() - start > 10000)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

} // namespace MdiShellTest
