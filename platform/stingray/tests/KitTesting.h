// What the kit's window tests share: rectangles in failure messages, the message pump, points
// as mouse-message parameters.
#pragma once

#include <afxwin.h>

#include <ostream>

inline void PrintTo(const CRect& rect, std::ostream* os)
{
    *os << "(" << rect.left << "," << rect.top << ")-(" << rect.right << "," << rect.bottom << ")";
}

namespace kittest {

inline void pumpMessages()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

inline LPARAM pointParam(CPoint point) { return MAKELPARAM(point.x, point.y); }

} // namespace kittest
