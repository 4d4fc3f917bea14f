/*
 * Creates windows through the wide Win32 API and lets a C++ editor take over their window
 * procedure. The editor's pointer lives in a window property; subclass stores it and returns the
 * old procedure, which the caller must keep and hand back to unsubclass. The remaining helpers
 * need just a window handle and hold no state.
 */
#include "RawEditWindow.h"

#include "EditorSupport.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {
namespace raw {

HWND create(const wchar_t* className, unsigned long style, const RECT& rect, HWND parent, unsigned int id)
{
    return ::CreateWindowExW(0, className, L"", style, rect.left, rect.top, rect.right - rect.left,
                             rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                             support::moduleInstance(), nullptr);
}

// The property goes in before the procedure, so the first message the new procedure gets can
// already find its editor.
WNDPROC subclass(HWND window, const wchar_t* property, void* editor, WNDPROC procedure)
{
    ::SetPropW(window, property, editor);
    return reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

void unsubclass(HWND window, const wchar_t* property, WNDPROC previous)
{
    if (!window || !::IsWindow(window))
        return;
    // A null previous leaves the procedure alone; the property still goes.
    if (previous)
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    ::RemovePropW(window, property);
}

void show(HWND window, unsigned long x, unsigned long y, unsigned long width, unsigned long height)
{
    ::SetWindowPos(window, HWND_TOP, static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                   static_cast<int>(height), SWP_SHOWWINDOW);
}

bool isShown(HWND window)
{
    return (::GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

void selection(HWND window, long& start, long& end)
{
    // EM_GETSEL also returns the positions packed in 16 bits apiece; the pointers give them in
    // full.
    DWORD first = 0, last = 0;
    ::SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
    start = static_cast<long>(first);
    end = static_cast<long>(last);
}

void setFont(HWND window, CFont* font)
{
    ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->GetSafeHandle() : nullptr), TRUE);
}

void sendEndCommand(HWND parent, unsigned int id, UINT code, HWND window)
{
    ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(window));
}

} // namespace raw
} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
