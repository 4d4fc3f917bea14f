#pragma once

#include <windows.h>

namespace zfwstingraytest {

// Dispatches what the thread's windows have queued, a few rounds apart.
inline void pumpMessages()
{
    MSG msg;
    for (int round = 0; round < 3; ++round) {
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(20);
    }
}

// A point as the parameter of a mouse message.
inline LPARAM pointParam(int x, int y)
{
    return MAKELPARAM(x, y);
}

} // namespace zfwstingraytest
