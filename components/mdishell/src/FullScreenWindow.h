#pragma once

#include <afxwin.h>

#include <utility>

namespace Mdx {

// A frame that can cover its whole monitor without caption or sizing border and go back to the
// placement it had. T: a shell frame window class.
template <class T>
class FullScreenWindow : public T {
public:
    template <class... Args>
    explicit FullScreenWindow(Args&&... args) : T(std::forward<Args>(args)...), fullScreen(false), savedStyle(0)
    {
        savedPlacement = {};
        savedPlacement.length = sizeof(WINDOWPLACEMENT);
        fullScreenRect = {};
    }

    // Called before entering and before leaving; false cancels.
    virtual bool onEnterFullScreen() { return true; }
    virtual bool onLeaveFullScreen() { return true; }

    // False when cancelled or already full screen.
    bool enterFullScreen()
    {
        if (fullScreen || !this->m_hWnd || !onEnterFullScreen())
            return false;
        savedPlacement.length = sizeof(WINDOWPLACEMENT);
        this->GetWindowPlacement(&savedPlacement);
        CRect window;
        this->GetWindowRect(&window);
        CRect monitor = monitorRect(window.CenterPoint());
        savedStyle = this->GetStyle();
        this->ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
        ::AdjustWindowRectEx(&monitor, this->GetStyle(), FALSE, this->GetExStyle());
        fullScreenRect = monitor;
        WINDOWPLACEMENT placement = savedPlacement;
        placement.showCmd = SW_SHOWNORMAL;
        placement.rcNormalPosition = fullScreenRect;
        fullScreen = true;
        this->SetWindowPlacement(&placement);
        return true;
    }
    // False when cancelled or not full screen.
    bool leaveFullScreen()
    {
        if (!fullScreen || !onLeaveFullScreen())
            return false;
        this->ModifyStyle(0, savedStyle);
        fullScreen = false;
        this->SetWindowPlacement(&savedPlacement);
        return true;
    }
    bool isFullScreen() const { return fullScreen; }
    const RECT& getFullScreenRect() const { return fullScreenRect; }

protected:
    // Full screen may be larger than the work area.
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info)
    {
        T::OnGetMinMaxInfo(info);
        if (!fullScreen)
            return;
        const POINT size = {fullScreenRect.right - fullScreenRect.left, fullScreenRect.bottom - fullScreenRect.top};
        info->ptMaxSize = size;
        info->ptMaxTrackSize = size;
    }
    DECLARE_MESSAGE_MAP()

private:
    // The monitor nearest to point; the primary screen when the system has no monitor functions.
    static CRect monitorRect(CPoint point)
    {
        typedef HMONITOR(WINAPI * FromPoint)(POINT, DWORD);
        typedef BOOL(WINAPI * GetInfo)(HMONITOR, LPMONITORINFO);
        CRect rect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
        HMODULE user = ::GetModuleHandleA("User32.dll");
        if (!user)
            return rect;
        auto fromPoint = reinterpret_cast<FromPoint>(reinterpret_cast<void*>(::GetProcAddress(user, "MonitorFromPoint")));
        auto getInfo = reinterpret_cast<GetInfo>(reinterpret_cast<void*>(::GetProcAddress(user, "GetMonitorInfoA")));
        if (!fromPoint || !getInfo)
            return rect;
        MONITORINFO info = {};
        info.cbSize = sizeof info;
        if (HMONITOR monitor = fromPoint(point, MONITOR_DEFAULTTONEAREST); monitor && getInfo(monitor, &info))
            rect = info.rcMonitor;
        return rect;
    }

    bool fullScreen;
    WINDOWPLACEMENT savedPlacement;
    DWORD savedStyle;
    RECT fullScreenRect;
};

BEGIN_TEMPLATE_MESSAGE_MAP(FullScreenWindow, T, T)
    ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

} // namespace Mdx
