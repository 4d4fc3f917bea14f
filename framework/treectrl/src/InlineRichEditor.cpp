/*
 * Runs a rich edit window inside a parent for editing text in place. create() makes and subclasses
 * the window; startEdit() then fills, places and focuses it for each edit. Messages reach handle()
 * through a window property that holds the object. Enter, Escape or a loss of focus ends the edit,
 * and the parent is told by WM_COMMAND and can read the result with getText(). Line breaks are CR
 * LF in the window text, LF in what getText() returns and one character in rich edit positions, so
 * the methods convert between these forms.
 */
#include "zfw/ctrl/InlineRichEditor.h"

#include <CodePageText.h>

#include <richedit.h>

#include <string>

#include "Resource.h"
#include "ztk/win32/clipboard.h"

// The linker puts this symbol at the start of the module, so its address serves as the HINSTANCE
// of the module this code is in, even a DLL.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace Zfw::Ctrl {

namespace {

const char* const EditorProperty = "InlineRichEditorPtr";

// The rich edit library from the system directory only: a bare name could load a planted copy.
bool loadRichEditLibrary()
{
    // The static runs the load once and keeps a failure too, so later calls do not try again.
    static HMODULE module = [] {
        wchar_t folder[MAX_PATH] = {};
        UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
        // 0 means failure; MAX_PATH or more is the size that would be needed, with no usable path
        // in the buffer.
        if (length == 0 || length >= MAX_PATH)
            return static_cast<HMODULE>(nullptr);
        std::wstring path = std::wstring(folder, length) + L"\\msftedit.dll";
        return ::LoadLibraryW(path.c_str());
    }();
    return module != nullptr;
}

std::wstring toWide(const string& text) { return std::wstring(text.data(), text.size()); }

void replaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    // The search resumes behind the replacement, or turning LF into CR LF would find its own LF
    // without end. With an LF at 1, it goes on at 3.
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::wstring lfToCrLf(std::wstring text)
{
    // Existing CR LF pairs shrink to LF first; otherwise the second step would make them CR CR LF.
    replaceAll(text, L"\r\n", L"\n");
    replaceAll(text, L"\n", L"\r\n");
    return text;
}

std::wstring loadString(UINT id)
{
    // Room for 63 characters and the terminator: longer strings are cut, and a failed load gives
    // an empty one.
    wchar_t buffer[64] = {};
    int length = ::LoadStringW(reinterpret_cast<HINSTANCE>(&__ImageBase), id, buffer, 64);
    return std::wstring(buffer, static_cast<size_t>(std::max(length, 0)));
}

// Keeps the keyboard layout that was active before a call that may switch it.
class KeepKeyboardLayout {
public:
    // The 0 means the calling thread, so the object has to be created and destroyed on the same
    // thread.
    KeepKeyboardLayout() : m_layout(::GetKeyboardLayout(0)) {}
    KeepKeyboardLayout(const KeepKeyboardLayout&) = delete;
    KeepKeyboardLayout& operator=(const KeepKeyboardLayout&) = delete;
    ~KeepKeyboardLayout()
    {
        if (::GetKeyboardLayout(0) != m_layout)
            ::ActivateKeyboardLayout(m_layout, 0);
    }

private:
    HKL m_layout;
};

} // namespace

InlineRichEditor::~InlineRichEditor()
{
    // The window may outlive this object, so it gets its old procedure back and loses the
    // property, which would otherwise point to a destroyed editor.
    if (m_oldProc && ::IsWindow(m_window)) {
        ::SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldProc));
        ::RemovePropA(m_window, EditorProperty);
    }
}

bool InlineRichEditor::create(DWORD style, const RECT& rect, HWND parent, UINT id)
{
    if (!loadRichEditLibrary()) {
        ::MessageBoxA(parent, "MSFTEDIT.DLL Didn't Load", nullptr, MB_OK | MB_ICONERROR);
        return false;
    }
    HWND window = ::CreateWindowExW(WS_EX_LEFT, L"RichEdit50W", L"", style, rect.left, rect.top,
                                    rect.right - rect.left, rect.bottom - rect.top, parent,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                    reinterpret_cast<HINSTANCE>(&__ImageBase), nullptr);
    if (!window)
        return false;
    m_window = window;
    m_parent = parent;
    m_id = static_cast<int>(id);
    m_multiLine = (style & ES_MULTILINE) != 0;
    ::SetPropA(window, EditorProperty, this);
    // The property has to be set before this, as windowProc() finds the editor through it and uses
    // DefWindowProcW when there is none.
    m_oldProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&InlineRichEditor::windowProc)));
    ::SetWindowLongPtrW(window, GWL_STYLE, ::GetWindowLongPtrW(window, GWL_STYLE) | WS_BORDER);
    // Wine's rich edit may not know every style or option; none of them may fail an edit.
    send(EM_SETEDITSTYLE, 128, 128);         // SES_NOIME
    send(EM_SETEDITSTYLE, 0x10000, 0x10000); // SES_USECTF
    send(EM_SETEDITSTYLE, 4096, 4096);       // SES_BIDI
    // Only the IMF_AUTOKEYBOARD bit is cleared, which stops rich edit from switching keyboard
    // layouts by itself; the other options keep their values.
    LRESULT options = send(EM_GETLANGOPTIONS);
    send(EM_SETLANGOPTIONS, 0, options & ~static_cast<LRESULT>(IMF_AUTOKEYBOARD));
    send(EM_SETIMEOPTIONS, 2, 133); // ECOOP_OR: IMF_FORCENONE | IMF_FORCEDISABLE | IMF_FORCEINACTIVE
    return true;
}

string InlineRichEditor::prepared(const string& text) const
{
    std::wstring wide = toWide(text);
    if (m_ansiMode && !wide.empty()) {
        // The trip to ANSI and back leaves the text as that conversion can hold it, with best-fit
        // lookalikes refused.
        wide = comsupp::fromAnsi(comsupp::toAnsi(wide, comsupp::BestFit::refused));
    }
    // Typed tabs are dropped in handle(); those in set or pasted text become spaces here.
    for (wchar_t& c : wide)
        if (c == L'\t')
            c = L' ';
    return string(wide);
}

void InlineRichEditor::putText(const string& text)
{
    std::wstring wide = toWide(prepared(text));
    ::SetWindowTextW(m_window, wide.c_str());
}

void InlineRichEditor::startEdit(const RECT& rect, const string& text, bool ansiMode)
{
    // Declared first, so that it puts the layout back after the text, focus and rectangle calls
    // below.
    KeepKeyboardLayout layout;
    m_ansiMode = ansiMode;
    m_enterHandled = false;
    // Kept for Escape, which passes it to putText() again.
    m_startText = string(lfToCrLf(toWide(text)));
    putText(m_startText);
    ::SetWindowPos(m_window, HWND_TOP, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_SHOWWINDOW);
    // 0 to -1 selects the whole text, so that typing replaces it.
    send(EM_SETSEL, 0, -1);
    ::SetFocus(m_window);
    // Done once per object: the shift is added to the rectangle in force, so repeats could add up
    // from edit to edit.
    if (!m_rectAdjusted) {
        RECT format{};
        send(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        format.top += 1;
        send(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
        m_rectAdjusted = true;
    }
}

void InlineRichEditor::setFont(CFont* font)
{
    KeepKeyboardLayout layout;
    send(WM_SETFONT, font ? reinterpret_cast<WPARAM>(font->m_hObject) : 0, TRUE);
}

string InlineRichEditor::getRawText() const
{
    int length = ::GetWindowTextLengthW(m_window);
    // The extra character is for the terminator, which the resize takes off again; a failed read
    // gives an empty string.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    int got = ::GetWindowTextW(m_window, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return string(text);
}

string InlineRichEditor::getText() const
{
    std::wstring text = toWide(getRawText());
    replaceAll(text, L"\r\n", L"\n");
    return string(text);
}

int InlineRichEditor::lineCount() const
{
    return m_multiLine ? static_cast<int>(send(EM_GETLINECOUNT)) : 1;
}

bool InlineRichEditor::getWindowPlacement(WINDOWPLACEMENT* placement) const
{
    // GetWindowPlacement needs the structure's size filled in beforehand.
    placement->length = sizeof(WINDOWPLACEMENT);
    return ::GetWindowPlacement(m_window, placement) != FALSE;
}

bool InlineRichEditor::setWindowPlacement(const WINDOWPLACEMENT* placement)
{
    return ::SetWindowPlacement(m_window, placement) != FALSE;
}

void InlineRichEditor::resetFormattingRect() { send(EM_SETRECT, 0, 0); }
void InlineRichEditor::cut() { send(WM_CUT); }
void InlineRichEditor::copy() { send(WM_COPY); }
void InlineRichEditor::clear() { send(WM_CLEAR); }
// The answer packs start and end into 16 bits each, so positions above 65535 do not fit.
// hasSelection() passes pointers and gets 32 bits.
DWORD InlineRichEditor::selection() const { return static_cast<DWORD>(send(EM_GETSEL)); }

LRESULT InlineRichEditor::send(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageW(m_window, message, wParam, lParam);
}

BOOL InlineRichEditor::post(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessageW(m_window, message, wParam, lParam);
}

bool InlineRichEditor::hasSelection() const
{
    DWORD start = 0, end = 0;
    send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return start != end;
}

int InlineRichEditor::caretTextIndex() const
{
    POINT caret{};
    ::GetCaretPos(&caret);
    POINTL at{caret.x, caret.y};
    LRESULT index = send(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&at));
    DWORD start = 0, end = 0;
    send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // A caret that is not where the selection starts (not shown yet) gives way to the selection.
    if (index < 0 || static_cast<DWORD>(index) != start)
        index = static_cast<LRESULT>(start);
    LRESULT line = send(EM_LINEFROMCHAR, static_cast<WPARAM>(index));
    return static_cast<int>(index + line);
}

void InlineRichEditor::notifyParent(WORD code)
{
    ::SendMessageW(m_parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_id), code), reinterpret_cast<LPARAM>(m_window));
}

// Sets the whole text anew with the piece put in. The selection is deleted first, so that the
// index is a single point in the text that remains.
void InlineRichEditor::insertAtCaret(const string& inserted, bool lineBreak)
{
    clear();
    int at = caretTextIndex();
    std::wstring text = toWide(getRawText());
    at = std::min(at, static_cast<int>(text.size()));
    std::wstring piece = toWide(inserted);
    text.insert(static_cast<size_t>(at), piece);
    ::SetWindowTextW(m_window, text.c_str());
    // The caret goes after the inserted text; rich edit counts a line break as one character.
    std::wstring before = text.substr(0, static_cast<size_t>(at) + piece.size());
    // Pairs go first, or each would count as two. An LF added at the end of "ab" makes three
    // characters, so the caret goes to 3.
    replaceAll(before, L"\r\n", L"\r");
    replaceAll(before, L"\n", L"\r");
    auto caret = static_cast<WPARAM>(before.size());
    send(EM_SETSEL, caret, static_cast<LPARAM>(caret));
    // EN_UPDATE goes out for a break made with Ctrl+Enter, not for a paste.
    if (lineBreak)
        notifyParent(EN_UPDATE);
}

void InlineRichEditor::paste()
{
    // Windows converts among these three formats, so one of them is enough for the reads below.
    if (!::IsClipboardFormatAvailable(CF_TEXT) && !::IsClipboardFormatAvailable(CF_UNICODETEXT) &&
        !::IsClipboardFormatAvailable(CF_OEMTEXT))
        return;
    if (!::OpenClipboard(m_window))
        return;
    // The clipboard keeps ownership of its data: the handle is unlocked but not freed, and the
    // text is copied before the clipboard closes.
    std::wstring text;
    if (m_ansiMode) {
        if (HANDLE data = ::GetClipboardData(CF_TEXT))
            if (const char* bytes = static_cast<const char*>(::GlobalLock(data))) {
                // The count includes the terminator: "abc" gives 4, the string gets length 3, and
                // the terminator written by the second call lands on the string's own.
                int units = ::MultiByteToWideChar(CP_ACP, 0, bytes, -1, nullptr, 0);
                text.assign(static_cast<size_t>(std::max(units - 1, 0)), L'\0');
                if (units > 1)
                    ::MultiByteToWideChar(CP_ACP, 0, bytes, -1, text.data(), units);
                ::GlobalUnlock(data);
            }
    } else if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT))
        if (const wchar_t* units = static_cast<const wchar_t*>(::GlobalLock(data))) {
            text = units;
            ::GlobalUnlock(data);
        }
    ::CloseClipboard();
    if (text.empty())
        return;
    insertAtCaret(prepared(string(text)), false);
}

void InlineRichEditor::showContextMenu(POINT screen)
{
    HMENU menu = ::CreatePopupMenu();
    bool selected = hasSelection();
    ::AppendMenuW(menu, MF_STRING | (selected ? 0 : MF_GRAYED), CutCommand, loadString(IDS_EDIT_CUT).c_str());
    ::AppendMenuW(menu, MF_STRING | (selected ? 0 : MF_GRAYED), CopyCommand, loadString(IDS_EDIT_COPY).c_str());
    bool text = ztk::win32::clipboard::check_format(static_cast<unsigned int>(CF_TEXT));
    ::AppendMenuW(menu, MF_STRING | (text ? 0 : MF_GRAYED), PasteCommand, loadString(IDS_EDIT_PASTE).c_str());
    // With TPM_RETURNCMD the call returns the chosen id, or 0 when the menu is dismissed.
    UINT command = static_cast<UINT>(
        ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_window, nullptr));
    ::DestroyMenu(menu);
    if (command)
        OnCmdMsg(command, CN_COMMAND, nullptr, nullptr);
}

// Serves the three edit commands for the context menu and for MFC's command routing: an update
// request enables them by selection or clipboard, CN_COMMAND runs them, and other ids go to the
// base class.
BOOL InlineRichEditor::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (id != CutCommand && id != CopyCommand && id != PasteCommand)
        return CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo);
    if (code == static_cast<int>(CN_UPDATE_COMMAND_UI)) {
        if (auto* item = static_cast<CCmdUI*>(extra))
            item->Enable(id == PasteCommand ? ztk::win32::clipboard::check_format(static_cast<unsigned int>(CF_TEXT))
                                            : hasSelection());
        return TRUE;
    }
    if (code != CN_COMMAND)
        return FALSE;
    if (id == CutCommand)
        cut();
    else if (id == CopyCommand)
        copy();
    else
        paste();
    return TRUE;
}

LRESULT CALLBACK InlineRichEditor::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* editor = static_cast<InlineRichEditor*>(::GetPropA(window, EditorProperty));
    if (!editor)
        return ::DefWindowProcW(window, message, wParam, lParam);
    return editor->handle(message, wParam, lParam);
}

LRESULT InlineRichEditor::callOld(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::CallWindowProcW(m_oldProc, m_window, message, wParam, lParam);
}

// A case that returns 0 keeps the message from rich edit; one that breaks passes it to the old
// procedure.
LRESULT InlineRichEditor::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            // Set for both kinds of Enter, as the WM_CHAR that follows has to be swallowed either
            // way.
            m_enterHandled = true;
            if (::GetKeyState(VK_CONTROL) < 0) {
                insertAtCaret(string(std::wstring(L"\n")), true);
                return 0;
            }
            // The parent is told while the window still shows. Moving the focus then brings
            // WM_KILLFOCUS, which notifies again and hides the window, so the parent's handler has
            // to bear two notices.
            notifyParent(EN_KILLFOCUS);
            ::SetFocus(m_parent);
            return callOld(message, wParam, lParam);
        }
        if (wParam == VK_ESCAPE) {
            // The starting text goes back before the parent is notified, so that is what a handler
            // reads.
            putText(m_startText);
            send(WM_KILLFOCUS);
            ::SetFocus(m_parent);
            return 0;
        }
        break;
    case WM_CHAR:
        // The character of the Enter that ended or shaped the edit, and tabs, type nothing.
        if (m_enterHandled) {
            m_enterHandled = false;
            return 0;
        }
        if (wParam == L'\t')
            return 0;
        break;
    case WM_GETDLGCODE:
        // Makes a dialog's keyboard handling leave Enter, Escape and Tab to this window.
        return DLGC_WANTALLKEYS;
    case WM_KILLFOCUS: {
        if (::IsWindow(m_parent)) {
            notifyParent(EN_KILLFOCUS);
            // When the focus goes anywhere but to the parent, the parent gets a WM_KILLFOCUS of
            // its own.
            if (reinterpret_cast<HWND>(wParam) != m_parent)
                ::SendMessageW(m_parent, WM_KILLFOCUS, wParam, 0);
        }
        ::ShowWindow(m_window, SW_HIDE);
        return 0;
    }
    case WM_CONTEXTMENU: {
        // The casts to short keep the sign: on a screen left of the main one, 0xFFF6 is -10 and
        // not 65526.
        POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (at.x == -1 && at.y == -1) { // from the keyboard
            at = POINT{5, 5};
            ::ClientToScreen(m_window, &at);
        }
        showContextMenu(at);
        return 0;
    }
    default:
        break;
    }
    return callOld(message, wParam, lParam);
}

} // namespace Zfw::Ctrl
