/*
 * Wraps a Win32 control made with the wide API, replacing its window procedure and tying the
 * window to the editor object by a property. createWindow sets up the link, editorOf leads from a
 * window back to its object, and callPrevious passes messages on to the control's old procedure.
 * windowDestroyed takes the link down while the window is going; the destructor does so if the
 * object goes first. Both work on window and previousProc, which are null when no window is
 * attached.
 */
#include "Zfw/Ctrl/InlineEditors/RawEditor.h"

#include "EditorSupport.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {

RawEditor::RawEditor(const wchar_t* property)
    : window(nullptr), parentWindow(nullptr), previousProc(nullptr), controlId(0), property(property)
{
}

// The window itself is not destroyed, just handed back to its old procedure, so that no later
// message reaches a dead object.
RawEditor::~RawEditor()
{
    if (window && ::IsWindow(window)) {
        if (previousProc)
            ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc));
        ::RemovePropW(window, property);
    }
}

BOOL RawEditor::createWindow(const wchar_t* className, unsigned long style, const RECT& rect, CWnd* parent,
                             unsigned int id, WNDPROC procedure)
{
    parentWindow = parent ? parent->GetSafeHwnd() : nullptr;
    window = ::CreateWindowExW(0, className, L"", style, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, parentWindow, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                               support::moduleInstance(), nullptr);
    if (!window)
        return FALSE;
    // Messages sent during creation have gone to the control's own procedure; from here the
    // property must be set before the new procedure starts looking for it.
    controlId = id;
    ::SetPropW(window, property, this);
    previousProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
    return TRUE;
}

RawEditor* RawEditor::editorOf(HWND window, const wchar_t* property)
{
    // The property holds a void pointer made from a RawEditor pointer, so it is cast back to
    // exactly that type.
    return static_cast<RawEditor*>(::GetPropW(window, property));
}

LRESULT RawEditor::callPrevious(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!window || !::IsWindow(window) || !previousProc)
        return 0;
    return ::CallWindowProcW(previousProc, window, message, wParam, lParam);
}

LRESULT RawEditor::windowDestroyed(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The members are cleared before the last call, so callPrevious answers 0 from then on and the
    // destructor skips the window; the locals still carry what that call needs.
    HWND gone = window;
    WNDPROC previous = previousProc;
    ::SetWindowLongPtrW(gone, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    ::RemovePropW(gone, property);
    window = nullptr;
    previousProc = nullptr;
    return ::CallWindowProcW(previous, gone, message, wParam, lParam);
}

void RawEditor::show(unsigned long x, unsigned long y, unsigned long width, unsigned long height)
{
    ::SetWindowPos(window, HWND_TOP, static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                   static_cast<int>(height), SWP_SHOWWINDOW);
}

bool RawEditor::isShown() const
{
    return window && (::GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

void RawEditor::sendCommand(UINT code)
{
    ::SendMessageW(parentWindow, WM_COMMAND, MAKEWPARAM(controlId, code), reinterpret_cast<LPARAM>(window));
}

void RawEditor::Copy() { ::SendMessageW(window, WM_COPY, 0, 0); }
void RawEditor::Cut() { ::SendMessageW(window, WM_CUT, 0, 0); }

void RawEditor::GetSel(long& start, long& end) const
{
    DWORD first = 0, last = 0;
    ::SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
    start = static_cast<long>(first);
    end = static_cast<long>(last);
}

CWnd* RawEditor::GetParent() const
{
    // FromHandle may return a temporary object, so callers should not keep the pointer.
    return parentWindow ? CWnd::FromHandle(parentWindow) : nullptr;
}

void RawEditor::SetParent(CWnd* parent)
{
    if (window && parent && parent->GetSafeHwnd())
        ::SetParent(window, parent->GetSafeHwnd());
}

void RawEditor::SetFont(CFont* font)
{
    ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->GetSafeHandle() : nullptr), TRUE);
}

void RawEditor::OnUpdateEditCopy(CCmdUI* pCmdUI) { pCmdUI->Enable(support::hasSelection(window)); }
void RawEditor::OnUpdateEditCut(CCmdUI* pCmdUI) { pCmdUI->Enable(support::hasSelection(window)); }
void RawEditor::OnUpdateEditPaste(CCmdUI* pCmdUI) { pCmdUI->Enable(support::clipboardHasText()); }

} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
