/*
 * Stateless helpers for the editors: they query selection and clipboard, read window text, draw
 * frames over a control and pass the focus to the parent.
 */
#include "EditorSupport.h"

#include "ztk/win32/clipboard.h"

// The linker places this symbol at the start of the module, so its address is the instance handle
// of the very module this code is linked into.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {
namespace support {

HINSTANCE moduleInstance()
{
    return reinterpret_cast<HINSTANCE>(&__ImageBase);
}

bool hasSelection(HWND edit)
{
    DWORD start = 0, end = 0;
    if (!edit)
        return false;
    ::SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Equal positions mean a bare caret, with nothing to copy or cut.
    return start < end;
}

bool clipboardHasText()
{
    return ztk::win32::clipboard::check_format(static_cast<unsigned int>(CF_TEXT));
}

ztk::string windowText(const CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return ztk::string(static_cast<LPCSTR>(text));
}

std::wstring windowTextW(HWND window)
{
    if (!window)
        return std::wstring();
    int length = ::GetWindowTextLengthW(window);
    // The length excludes the closing zero: "abc" gives 3 and needs 4 characters. The resize below
    // drops the zero again.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    int copied = ::GetWindowTextW(window, text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

void frameClient(CWnd& window, CBrush& brush)
{
    CRect client;
    window.GetClientRect(&client);
    HDC dc = ::GetDC(window.m_hWnd);
    if (!dc)
        return;
    ::FrameRect(dc, &client, static_cast<HBRUSH>(brush.GetSafeHandle()));
    ::ReleaseDC(window.m_hWnd, dc);
}

void paintFlatCombo(CWnd& combo, COLORREF color, int buttonWidth)
{
    CDC* dc = combo.GetDC();
    if (!dc)
        return;
    // With a client area of 100 by 20 and a button width of 17, the outer frames are (0,0,100,20)
    // and (1,1,99,19). The button then gets (81,2,98,18), (82,3,97,17), (82,2,97,18) and
    // (81,2,97,18), which together cover its three-dimensional edge.
    CRect r;
    combo.GetClientRect(&r);
    dc->Draw3dRect(&r, color, color);
    r.DeflateRect(1, 1);
    dc->Draw3dRect(&r, color, color);
    r.DeflateRect(1, 1);
    r.left = r.right - buttonWidth;
    dc->Draw3dRect(&r, color, color);
    r.DeflateRect(1, 1);
    dc->Draw3dRect(&r, color, color);
    r.top -= 1;
    r.bottom += 1;
    dc->Draw3dRect(&r, color, color);
    r.left -= 1;
    dc->Draw3dRect(&r, color, color);
    combo.ReleaseDC(dc);
}

void focusParent(CWnd& window)
{
    if (CWnd* parent = window.GetParent())
        parent->SetFocus();
}

} // namespace support
} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
