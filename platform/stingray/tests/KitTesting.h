// What the kit's window tests share: rectangles in failure messages, the message pump, points
// as mouse-message parameters, a toolbar's button ids.
#pragma once

#include <afxwin.h>
#include <stingray/CustomToolBar.h>

#include <ostream>
#include <vector>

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

inline std::vector<UINT> buttonIds(const SECCustomToolBar& bar)
{
    std::vector<UINT> ids;
    for (int i = 0; i < bar.GetBtnCount(); ++i)
        ids.push_back(bar.GetItemID(i));
    return ids;
}

} // namespace kittest
