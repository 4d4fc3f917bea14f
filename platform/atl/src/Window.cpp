/*
 * Implements window helpers for text, centring and destruction, the subclassing of existing
 * windows, and the registration of window classes. A subclassed window carries a pointer to its
 * C++ object as a window property, which the shared window procedure reads on each message to find
 * the handler. The object remembers the former procedure, passes unhandled messages on to it and
 * detaches itself when the window goes. The CContainedWindow object must therefore stay at its
 * address while it is attached.
 */
#include "atl/AtlWindow.h"

#include <cwchar>
#include <mutex>
#include <set>

namespace ATL {

// The handle is cleared only on success, so after a failure the object still refers to the living
// window.
BOOL CWindow::DestroyWindow() noexcept
{
    if (!::DestroyWindow(m_hWnd))
        return FALSE;
    m_hWnd = nullptr;
    return TRUE;
}

std::wstring CWindow::GetDlgItemText(int id) const
{
    HWND item = GetDlgItem(id);
    const int length = item ? ::GetWindowTextLengthW(item) : 0;
    // One more character for the null that GetWindowTextW writes. A missing item gives length 0
    // and in the end an empty string.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = item ? ::GetWindowTextW(item, text.data(), length + 1) : 0;
    text.resize(static_cast<size_t>(copied));
    return text;
}

std::wstring CWindow::GetWindowText() const
{
    const int length = ::GetWindowTextLengthW(m_hWnd);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(m_hWnd, text.data(), length + 1);
    // The reported length may exceed the text actually copied, so the string is cut to what
    // arrived: a length of 10 with 7 copied gives 7 characters.
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

namespace {

constexpr wchar_t kContainedProperty[] = L"ATL.CContainedWindow";

} // namespace

BOOL CContainedWindow::SubclassWindow(HWND window) noexcept
{
    // One object serves one window at a time, so it must be detached before it is attached again.
    if (m_hWnd || !::IsWindow(window))
        return FALSE;
    // The property has to be there before the procedure is swapped, because WindowProc finds its
    // object through it.
    if (!::SetPropW(window, kContainedProperty, this))
        return FALSE;
    m_hWnd = window;
    m_previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CContainedWindow::WindowProc)));
    return TRUE;
}

// Returns the window it was attached to, even if that window is already destroyed, or null when
// there was none.
HWND CContainedWindow::UnsubclassWindow() noexcept
{
    HWND window = m_hWnd;
    if (!window)
        return nullptr;
    if (::IsWindow(window)) {
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
        ::RemovePropW(window, kContainedProperty);
    }
    m_hWnd = nullptr;
    m_previous = nullptr;
    return window;
}

// Without the property there is no object and no known former procedure, so the default one
// answers.
LRESULT CALLBACK CContainedWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = static_cast<CContainedWindow*>(::GetPropW(window, kContainedProperty));
    if (!self)
        return ::DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;
    // A handler that returns true has dealt with the message, and its result goes back without the
    // former procedure seeing it.
    if (self->m_handler && self->m_handler(window, message, wParam, lParam, result))
        return result;
    // Copied first because UnsubclassWindow clears m_previous, and the former procedure must still
    // receive WM_NCDESTROY, the last message of a window.
    const WNDPROC previous = self->m_previous;
    if (message == WM_NCDESTROY)
        self->UnsubclassWindow();
    return ::CallWindowProcW(previous, window, message, wParam, lParam);
}

namespace {

RECT workAreaOf(HWND window)
{
    RECT area{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // rcWork leaves out the taskbar. If the monitor cannot be queried, the primary monitor's work
    // area serves.
    if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor))
        area = monitor.rcWork;
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// The start of a span of `size` centred on [low, high), moved inside [areaLow, areaHigh).
LONG centredStart(LONG low, LONG high, LONG size, LONG areaLow, LONG areaHigh)
{
    // For a target 100 to 500 and size 200 this gives 100 + (400 - 200) / 2 = 200.
    LONG start = low + (high - low - size) / 2;
    if (start + size > areaHigh)
        start = areaHigh - size;
    // Tested last so that the low edge wins when the span is larger than the area: size 1200 in 0
    // to 1000 starts at -100, moves to -200, and ends at 0, keeping the title bar or left edge in
    // view.
    if (start < areaLow)
        start = areaLow;
    return start;
}

} // namespace

BOOL CWindow::CenterWindow(HWND centre) noexcept
{
    // Without a given window the owner is used, and without a usable owner the work area.
    if (!centre)
        centre = ::GetWindow(m_hWnd, GW_OWNER);
    const RECT area = workAreaOf(m_hWnd);
    RECT target = area;
    // A minimized or hidden window has no useful position on screen, so target stays the work
    // area.
    if (centre && ::IsWindowVisible(centre) && !::IsIconic(centre))
        ::GetWindowRect(centre, &target);
    RECT own{};
    if (!::GetWindowRect(m_hWnd, &own))
        return FALSE;
    const LONG width = own.right - own.left;
    const LONG height = own.bottom - own.top;
    const LONG x = centredStart(target.left, target.right, width, area.left, area.right);
    const LONG y = centredStart(target.top, target.bottom, height, area.top, area.bottom);
    // The zero sizes are ignored because of SWP_NOSIZE; the other flags keep the stacking order
    // and the active window.
    return ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace detail {

ATOM registerWindowClass(LPCWSTR className, WNDPROC procedure) noexcept
{
    // Covers the lookup and the registration together; otherwise two threads could both miss the
    // class and the second registration would fail.
    static std::mutex lock;
    std::lock_guard guard(lock);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    // An existing class is returned as it is, with the procedure it was registered with; the one
    // passed in is then not used.
    if (ATOM atom = static_cast<ATOM>(::GetClassInfoExW(resourceInstance(), className, &existing)))
        return atom;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = resourceInstance();
    windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    // A system colour used as a class brush is given as its index plus one, so that index 0 is not
    // taken for a null brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = className;
    return ::RegisterClassExW(&windowClass);
}

// The procedure's address makes the name, so the same procedure gets the same class again and
// different ones do not collide within the process.
std::wstring generatedClassName(const void* procedure)
{
    wchar_t name[40];
    std::swprintf(name, 40, L"ATL:%p", procedure);
    return name;
}

} // namespace detail

} // namespace ATL
