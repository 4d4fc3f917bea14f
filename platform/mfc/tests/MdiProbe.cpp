// The MDI program of the tests on a display of their own (OtherDisplayTest.cpp): a main window
// "Kavrel MDI probe" with one child "Registers". "-win32" makes both with the system's procedures
// alone (DefFrameProc, DefMDIChildProc); else they are the layer's CMDIFrameWnd and CMDIChildWnd.
// The child counts the ends of its move and size loops (WM_EXITSIZEMOVE) in its property
// "kv.sizeMoveEnds". "-after <name>" opens the X11 driver's display of the process (the device
// context of the screen) before any window, sets the event "<name>.ready" and waits for the event
// "<name>.go": the window's connection, the thread's display, is opened once that is set.
#include <afxwin.h>

#include "NamedEvent.h"

#include <cstring>
#include <string>

namespace {

constexpr char frameTitle[] = "Kavrel MDI probe";
constexpr char childTitle[] = "Registers";
constexpr char endsProperty[] = "kv.sizeMoveEnds";
const RECT frameRect{40, 40, 680, 520};
const RECT childRect{20, 20, 340, 260};  // in the MDI client

void countEnd(HWND child)
{
    const auto ends = reinterpret_cast<UINT_PTR>(::GetPropA(child, endsProperty));
    ::SetPropA(child, endsProperty, reinterpret_cast<HANDLE>(ends + 1));
}

// The system's procedures alone ------------------------------------------------------------------

HWND systemClient = nullptr;

LRESULT CALLBACK systemFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        ::PostQuitMessage(0);
    return ::DefFrameProcA(window, systemClient, message, wParam, lParam);
}

LRESULT CALLBACK systemChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_EXITSIZEMOVE)
        countEnd(window);
    return ::DefMDIChildProcA(window, message, wParam, lParam);
}

int runWithSystemProcedures(HINSTANCE instance)
{
    WNDCLASSA windowClass{};
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpfnWndProc = systemFrameProc;
    windowClass.lpszClassName = "KvProbeFrame";
    ::RegisterClassA(&windowClass);
    windowClass.lpfnWndProc = systemChildProc;
    windowClass.lpszClassName = "KvProbeChild";
    ::RegisterClassA(&windowClass);
    HWND frame = ::CreateWindowExA(0, "KvProbeFrame", frameTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, frameRect.left,
                                   frameRect.top, frameRect.right - frameRect.left, frameRect.bottom - frameRect.top,
                                   nullptr, nullptr, instance, nullptr);
    CLIENTCREATESTRUCT clientCreate{nullptr, 0xFF00};
    RECT client;
    ::GetClientRect(frame, &client);
    systemClient = ::CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                     client.right, client.bottom, frame, nullptr, instance, &clientCreate);
    ::ShowWindow(frame, SW_SHOW);
    ::CreateWindowExA(WS_EX_MDICHILD, "KvProbeChild", childTitle, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                      childRect.left, childRect.top, childRect.right - childRect.left, childRect.bottom - childRect.top,
                      systemClient, nullptr, instance, nullptr);
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return 0;
}

// The layer's frames ---------------------------------------------------------------------------------

class ProbeChild : public CMDIChildWnd
{
protected:
    afx_msg LRESULT OnExitSizeMove(WPARAM, LPARAM)
    {
        countEnd(m_hWnd);
        return Default();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ProbeChild, CMDIChildWnd)
    ON_MESSAGE(WM_EXITSIZEMOVE, OnExitSizeMove)
END_MESSAGE_MAP()

class ProbeApp : public CWinApp
{
public:
    ProbeApp() : CWinApp("Kavrel MDI probe") {}

    BOOL InitInstance() override
    {
        auto* frame = new CMDIFrameWnd;
        m_pMainWnd = frame;
        if (!frame->Create(nullptr, frameTitle, WS_OVERLAPPEDWINDOW, frameRect))
            return FALSE;
        frame->ShowWindow(SW_SHOW);
        auto* child = new ProbeChild;
        return child->Create(nullptr, childTitle, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, childRect, frame);
    }
};

ProbeApp theApp;

// "-after <name>": the process's display first, then the go of the test's. False when no go came.
bool waitedForTheGo(const char* commandLine)
{
    const char* after = commandLine ? std::strstr(commandLine, "-after ") : nullptr;
    if (!after)
        return true;
    std::string name(after + std::strlen("-after "));
    name = name.substr(0, name.find(' '));
    if (HDC screen = ::GetDC(nullptr))
        ::ReleaseDC(nullptr, screen);
    return NamedEvent(name + ".ready").set() && NamedEvent(name + ".go").waitFor(30000);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    if (!waitedForTheGo(commandLine))
        return 1;
    if (commandLine && std::strstr(commandLine, "-win32"))
        return runWithSystemProcedures(instance);
    return AfxWinMain(instance, previous, commandLine, show);
}
