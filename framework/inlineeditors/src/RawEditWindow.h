// Raw Unicode edit windows that an editor object subclasses and finds again through a window
// property.
#pragma once

#include <afxwin.h>

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {
namespace raw {

HWND create(const wchar_t* className, unsigned long style, const RECT& rect, HWND parent, unsigned int id);
// Puts the editor under the property and the procedure in place; returns the previous one.
WNDPROC subclass(HWND window, const wchar_t* property, void* editor, WNDPROC procedure);
// Puts the previous procedure back and removes the property (nothing for no window).
void unsubclass(HWND window, const wchar_t* property, WNDPROC previous);

template <class Editor>
Editor* editorOf(HWND window, const wchar_t* property)
{
    return static_cast<Editor*>(::GetPropW(window, property));
}

// Moves the window to the top of the z-order at the place and shows it.
void show(HWND window, unsigned long x, unsigned long y, unsigned long width, unsigned long height);
// The window's own visible style, whatever its parents show.
bool isShown(HWND window);
void selection(HWND window, long& start, long& end);
void setFont(HWND window, CFont* font);
// WM_COMMAND to the parent: the id in the low word, the code in the high word, the window.
void sendEndCommand(HWND parent, unsigned int id, UINT code, HWND window);

} // namespace raw
} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
