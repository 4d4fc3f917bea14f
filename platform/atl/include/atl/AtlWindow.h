// Windows of our ATL layer: the handle wrapper CWindow, message maps, CWindowImpl (a window of
// a class registered for it, e.g. a hidden message window) and CDialogImpl (a modal dialog from
// a dialog resource of this binary).
//
//   class CMyWindow : public ATL::CWindowImpl<CMyWindow> {
//   public:
//       DECLARE_WND_CLASS(L"MyWindowClass")
//       BEGIN_MSG_MAP(CMyWindow)
//           MESSAGE_HANDLER(WM_USER, OnUser)
//       END_MSG_MAP()
//       LRESULT OnUser(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
//   };
//
// Handlers that leave `handled` FALSE pass the message on to the default processing.
#pragma once

#include "atl/AtlDefines.h"
#include "atl/AtlRegistrar.h"

#include <functional>
#include <string>

namespace ATL {

class CWindow {
public:
    explicit CWindow(HWND window = nullptr) noexcept : m_hWnd(window) {}

    operator HWND() const noexcept { return m_hWnd; }
    bool IsWindow() const noexcept { return m_hWnd && ::IsWindow(m_hWnd); }

    BOOL DestroyWindow() noexcept;
    HWND GetDlgItem(int id) const noexcept { return ::GetDlgItem(m_hWnd, id); }
    BOOL SetDlgItemText(int id, LPCWSTR text) noexcept { return ::SetDlgItemTextW(m_hWnd, id, text); }
    std::wstring GetDlgItemText(int id) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const noexcept
    {
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const noexcept
    {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const noexcept
    {
        return ::SendDlgItemMessageW(m_hWnd, id, message, wParam, lParam);
    }
    // Centres the window on `centre`; when that is null, on the owner; without a visible
    // owner, on the work area of the screen. The window is kept inside the work area.
    BOOL CenterWindow(HWND centre = nullptr) noexcept;

    BOOL SetWindowText(LPCWSTR text) noexcept { return ::SetWindowTextW(m_hWnd, text); }
    std::wstring GetWindowText() const;
    BOOL EnableWindow(BOOL enable = TRUE) noexcept { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const noexcept { return ::IsWindowEnabled(m_hWnd); }
    BOOL ShowWindow(int command) noexcept { return ::ShowWindow(m_hWnd, command); }
    BOOL IsWindowVisible() const noexcept { return ::IsWindowVisible(m_hWnd); }
    BOOL GetClientRect(RECT* rect) const noexcept { return ::GetClientRect(m_hWnd, rect); }
    BOOL GetWindowRect(RECT* rect) const noexcept { return ::GetWindowRect(m_hWnd, rect); }
    // A rectangle in screen coordinates moved to this window's client coordinates.
    BOOL ScreenToClient(RECT* rect) const noexcept
    {
        auto* corners = reinterpret_cast<POINT*>(rect);
        return ::ScreenToClient(m_hWnd, &corners[0]) && ::ScreenToClient(m_hWnd, &corners[1]);
    }
    BOOL SetWindowPos(HWND after, int x, int y, int width, int height, UINT flags) noexcept
    {
        return ::SetWindowPos(m_hWnd, after, x, y, width, height, flags);
    }
    BOOL MoveWindow(const RECT& place, BOOL repaint = TRUE) noexcept
    {
        return ::MoveWindow(m_hWnd, place.left, place.top, place.right - place.left, place.bottom - place.top, repaint);
    }
    HFONT GetFont() const noexcept { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }

    HWND m_hWnd;
};

// A control of another window subclassed by this object: each message goes to the handler
// first (when there is one) and, unless it handled the message, on to the control's own
// procedure. The subclass ends with the window or with UnsubclassWindow.
class CContainedWindow : public CWindow {
public:
    using Handler = std::function<BOOL(HWND, UINT, WPARAM, LPARAM, LRESULT&)>;

    explicit CContainedWindow(Handler handler = {}) : m_handler(std::move(handler)) {}
    ~CContainedWindow() { UnsubclassWindow(); }
    CContainedWindow(const CContainedWindow&) = delete;
    CContainedWindow& operator=(const CContainedWindow&) = delete;

    BOOL SubclassWindow(HWND window) noexcept;
    // The window given back its own procedure; null when none was subclassed.
    HWND UnsubclassWindow() noexcept;
    // The control's own procedure.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) noexcept
    {
        return ::CallWindowProcW(m_previous, m_hWnd, message, wParam, lParam);
    }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    Handler m_handler;
    WNDPROC m_previous = nullptr;
};

// Windows and dialogs find their resources in the binary that holds this code.
inline HINSTANCE resourceInstance() noexcept
{
    return currentModule();
}

namespace detail {

// The class of CWindowImpl<T>, registered on the first call; 0 when registration fails.
ATOM registerWindowClass(LPCWSTR className, WNDPROC procedure) noexcept;
// The generated class name of a window class that declares none.
std::wstring generatedClassName(const void* procedure);

} // namespace detail

template <class T>
class CWindowImpl : public CWindow {
public:
    // A class without DECLARE_WND_CLASS gets a generated name.
    static LPCWSTR GetWndClassName() noexcept { return nullptr; }

    // Null on failure (the class could not be registered or the window not created).
    HWND Create(HWND parent, LPCWSTR windowName = nullptr, DWORD style = 0, DWORD exStyle = 0,
                const RECT* rect = nullptr) noexcept
    {
        const std::wstring name = className();
        if (!detail::registerWindowClass(name.c_str(), &WindowProc))
            return nullptr;
        const RECT place = rect ? *rect : RECT{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
        const int width = rect ? place.right - place.left : CW_USEDEFAULT;
        const int height = rect ? place.bottom - place.top : CW_USEDEFAULT;
        return ::CreateWindowExW(exStyle, name.c_str(), windowName, style, place.left, place.top, width, height,
                                 parent, nullptr, resourceInstance(), static_cast<T*>(this));
    }

    // Called after the last message of the window (WM_NCDESTROY); m_hWnd is null then.
    virtual void OnFinalMessage(HWND) {}

protected:
    // A window that outlives its object is detached first, so none of its last messages
    // reaches the half-destroyed object.
    ~CWindowImpl()
    {
        if (IsWindow()) {
            ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
            ::DestroyWindow(m_hWnd);
        }
    }

private:
    static std::wstring className()
    {
        if (LPCWSTR name = T::GetWndClassName())
            return name;
        return detail::generatedClassName(reinterpret_cast<const void*>(&WindowProc));
    }

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE) {
            auto* created = reinterpret_cast<CREATESTRUCTW*>(lParam);
            auto* self = static_cast<T*>(created->lpCreateParams);
            self->m_hWnd = window;
            ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        T* self = reinterpret_cast<T*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        LRESULT result = 0;
        if (!self || !self->ProcessWindowMessage(window, message, wParam, lParam, result, 0))
            result = ::DefWindowProcW(window, message, wParam, lParam);
        if (self && message == WM_NCDESTROY) {
            ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            self->m_hWnd = nullptr;
            self->OnFinalMessage(window);
        }
        return result;
    }
};

// A modal dialog: T names its resource with `enum { IDD = ... };`.
template <class T>
class CDialogImpl : public CWindow {
public:
    // The value given to EndDialog, or -1 when the dialog could not be made.
    INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM initParam = 0) noexcept
    {
        m_initParam = initParam;
        return ::DialogBoxParamW(resourceInstance(), MAKEINTRESOURCEW(T::IDD), owner, &DialogProc,
                                 reinterpret_cast<LPARAM>(static_cast<T*>(this)));
    }
    BOOL EndDialog(INT_PTR result) noexcept { return ::EndDialog(m_hWnd, result); }

protected:
    LPARAM m_initParam = 0;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_INITDIALOG) {
            auto* self = reinterpret_cast<T*>(lParam);
            self->m_hWnd = window;
            ::SetWindowLongPtrW(window, DWLP_USER, lParam);
            lParam = self->m_initParam;
        }
        T* self = reinterpret_cast<T*>(::GetWindowLongPtrW(window, DWLP_USER));
        if (!self)
            return FALSE;
        LRESULT result = 0;
        const BOOL handled = self->ProcessWindowMessage(window, message, wParam, lParam, result, 0);
        if (message == WM_NCDESTROY) {
            ::SetWindowLongPtrW(window, DWLP_USER, 0);
            self->m_hWnd = nullptr;
        }
        if (!handled)
            return FALSE;
        // WM_INITDIALOG answers through its return value (TRUE: default focus); the others
        // through the dialog's message result.
        if (message == WM_INITDIALOG)
            return static_cast<INT_PTR>(result);
        ::SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
        return TRUE;
    }
};

} // namespace ATL

#define DECLARE_WND_CLASS(name) \
    static LPCWSTR GetWndClassName() noexcept { return name; }

#define BEGIN_MSG_MAP(theClass)                                                                  \
public:                                                                                          \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, \
                              DWORD dwMsgMapID = 0)                                              \
    {                                                                                            \
        (void)hWnd;                                                                              \
        (void)dwMsgMapID;                                                                        \
        BOOL bHandled = TRUE;                                                                    \
        (void)bHandled;

#define MESSAGE_HANDLER(msg, func)                              \
    if (uMsg == (msg)) {                                        \
        bHandled = TRUE;                                        \
        lResult = func(uMsg, wParam, lParam, bHandled);         \
        if (bHandled)                                           \
            return TRUE;                                        \
    }

#define COMMAND_ID_HANDLER(id, func)                                                              \
    if (uMsg == WM_COMMAND && LOWORD(wParam) == (id)) {                                           \
        bHandled = TRUE;                                                                          \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled)                                                                             \
            return TRUE;                                                                          \
    }

#define COMMAND_HANDLER(id, code, func)                                                           \
    if (uMsg == WM_COMMAND && LOWORD(wParam) == (id) && HIWORD(wParam) == (code)) {               \
        bHandled = TRUE;                                                                          \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled)                                                                             \
            return TRUE;                                                                          \
    }

// func(int id, NMHDR* header, BOOL& handled)
#define NOTIFY_HANDLER(id, notifyCode, func)                                                      \
    if (uMsg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->idFrom == static_cast<UINT_PTR>(id) && \
        reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(notifyCode)) {                \
        bHandled = TRUE;                                                                          \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<NMHDR*>(lParam), bHandled);     \
        if (bHandled)                                                                             \
            return TRUE;                                                                          \
    }

#define END_MSG_MAP() \
    return FALSE;     \
    }
