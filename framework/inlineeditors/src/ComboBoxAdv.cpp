/*
 * Wraps a raw Unicode combo box window and remembers whether characters were typed into its edit
 * field. Both ways of creating the box set a default font and then subclass the edit field, if
 * there is one. The typing note lives in a block hung on that field as a window property, so the
 * window procedure and the object's methods reach the same state through the edit's handle.
 */
#include "Zfw/Ctrl/InlineEditors/ComboBoxAdv.h"

#include <cwchar>

#include "EditorSupport.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {

namespace {

const wchar_t kEditStateProperty[] = L"ZfwComboBoxAdvEdit";

// What the subclassed edit field of one box keeps: its previous procedure and the note.
struct EditState {
    WNDPROC previous;
    bool typed;
};

EditState* editState(HWND edit)
{
    return edit ? static_cast<EditState*>(::GetPropW(edit, kEditStateProperty)) : nullptr;
}

LRESULT CALLBACK editProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    EditState* state = editState(edit);
    // Without the block the previous procedure is unknown, so default handling is all that is
    // left.
    if (!state)
        return ::DefWindowProcW(edit, message, wParam, lParam);
    // Backspace arrives as WM_CHAR too, but it leaves the note as it was.
    if (message == WM_CHAR && wParam != VK_BACK)
        state->typed = true;
    // Read before the block can be deleted below, because the final call still needs it.
    WNDPROC previous = state->previous;
    // This is the last message a window gets, so the block can be freed once the procedure and the
    // property are taken back.
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        ::RemovePropW(edit, kEditStateProperty);
        delete state;
    }
    return ::CallWindowProcW(previous, edit, message, wParam, lParam);
}

} // namespace

ComboBoxAdv::ComboBoxAdv() : window(nullptr) {}
ComboBoxAdv::~ComboBoxAdv() = default;
// A copy holds the same window handle and shares the font, so both objects then drive one box.
ComboBoxAdv::ComboBoxAdv(const ComboBoxAdv& other) = default;
ComboBoxAdv& ComboBoxAdv::operator=(const ComboBoxAdv& other) = default;

bool ComboBoxAdv::create(unsigned long style, const CRect& rect, CWnd* parent, unsigned long id)
{
    window = ::CreateWindowExW(0, L"COMBOBOX", L"", style | WS_CHILD, rect.left, rect.top, rect.Width(),
                               rect.Height(), parent ? parent->GetSafeHwnd() : nullptr,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), support::moduleInstance(), nullptr);
    if (!window)
        return false;
    setDefaultFont();
    makeEditSubclassing();
    return true;
}

bool ComboBoxAdv::createUsingTemplate(unsigned long style, CWnd* placeholder, unsigned long id)
{
    if (!placeholder || !placeholder->GetSafeHwnd())
        return false;
    HWND parent = ::GetParent(placeholder->m_hWnd);
    // A child window is placed in its parent's coordinates, so both corners of the screen
    // rectangle are mapped.
    RECT place = {};
    ::GetWindowRect(placeholder->m_hWnd, &place);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    // The height of a drop-down box includes its open list, hence the extra 100: a placeholder 20
    // high gives a window 120 high.
    window = ::CreateWindowExW(0, L"COMBOBOX", L"", style | WS_CHILD, place.left, place.top, place.right - place.left,
                               place.bottom - place.top + 100, parent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), support::moduleInstance(), nullptr);
    if (!window)
        return false;
    ::SetWindowPos(window, placeholder->m_hWnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    setDefaultFont();
    makeEditSubclassing();
    return true;
}

void ComboBoxAdv::setDefaultFont()
{
    LOGFONTW description = {};
    std::wcscpy(description.lfFaceName, L"Arial Unicode MS");
    // A negative height asks for the character height, without the internal leading that a
    // positive cell height includes.
    description.lfHeight = -11;
    setFont(::CreateFontIndirectW(&description));
}

void ComboBoxAdv::setFont(HFONT newFont)
{
    // The deleter frees the font once no object holds it, so the caller hands newFont over and
    // must not delete it.
    font.reset(newFont, [](void* held) {
        if (held)
            ::DeleteObject(static_cast<HFONT>(held));
    });
    ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(newFont), TRUE);
}

HWND ComboBoxAdv::editWindow() const
{
    return window ? ::FindWindowExW(window, nullptr, L"EDIT", nullptr) : nullptr;
}

void ComboBoxAdv::makeEditSubclassing()
{
    HWND edit = editWindow();
    // Subclassing twice would store editProc as its own previous procedure, and it would then call
    // itself without end.
    if (!edit || editState(edit))
        return;
    // The property goes in before the procedure is swapped, so editProc finds its block from the
    // first message on.
    auto* state = new EditState{nullptr, false};
    ::SetPropW(edit, kEditStateProperty, state);
    state->previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&editProc)));
}

bool ComboBoxAdv::getCharFlag() const
{
    EditState* state = editState(editWindow());
    return state && state->typed;
}

void ComboBoxAdv::resetCharFlag()
{
    if (EditState* state = editState(editWindow()))
        state->typed = false;
}

void ComboBoxAdv::addString(std::wstring text)
{
    ::SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void ComboBoxAdv::addString(ztk::string text)
{
    std::wstring wide;
    wide.reserve(text.size());
    // Each byte is widened by itself under the current C locale, so the result has as many
    // characters as the text has bytes.
    for (unsigned char byte : text)
        wide.push_back(static_cast<wchar_t>(std::btowc(byte)));
    addString(wide);
}

void ComboBoxAdv::deleteString(unsigned long index)
{
    ::SendMessageW(window, CB_DELETESTRING, index, 0);
}

void ComboBoxAdv::setCurSel(unsigned long index)
{
    ::SendMessageW(window, CB_SETCURSEL, index, 0);
}

void ComboBoxAdv::getEditBoxSel(unsigned long& start, unsigned long& end) const
{
    // Both stay 0 when the box has no edit field to answer.
    DWORD first = 0, last = 0;
    ::SendMessageW(editWindow(), EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
    start = first;
    end = last;
}

void ComboBoxAdv::setEditBoxSel(unsigned long start, unsigned long end)
{
    ::SendMessageW(editWindow(), EM_SETSEL, start, end);
}

std::wstring ComboBoxAdv::getWindowText() const
{
    return support::windowTextW(window);
}

void ComboBoxAdv::setWindowText(const std::wstring& text)
{
    ::SetWindowTextW(window, text.c_str());
}

long ComboBoxAdv::getWindowTextLength() const
{
    return window ? ::GetWindowTextLengthW(window) : 0;
}

} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
