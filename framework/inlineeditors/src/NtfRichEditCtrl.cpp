/*
 * Runs a Unicode rich edit window as an in-place editor with plain-text paste, completion from a
 * sorted list and line breaks on Ctrl+Enter. mainProc receives the window's messages and sends
 * keys to processKeyDown and onChar, which share enterPressed: the first sets it, the second uses
 * it up. Enter, Escape or a focus loss all lead to onKillFocus, which hides the window and informs
 * listener and parent. Text changes made here replace the whole window text and then set the caret
 * again.
 */
#include "Zfw/Ctrl/InlineEditors/NtfRichEditCtrl.h"

#include <richedit.h>

#include <algorithm>

#include "EditorSupport.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {

namespace {

const wchar_t kEditorProperty[] = L"NtfRichEditCtrlPtr";

// Codes for Notify, given after the event has taken effect: kCharTyped follows the control's own
// handling of the character, and kEnded the hiding of the window.
enum Notification : unsigned long {
    kKeyProcessed = 0x100,
    kCharTyped = 0x102,
    kEnded = EN_KILLFOCUS,
    kCut = 0x300,
    kCopied = 0x301,
    kPasted = 0x302,
};

bool controlDown()
{
    // GetKeyState sets the top bit for a pressed key, which makes the value negative.
    return ::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_LCONTROL) < 0 || ::GetKeyState(VK_RCONTROL) < 0;
}

} // namespace

BEGIN_MESSAGE_MAP(NtfRichEditCtrl, RawEditor)
    ZFW_INLINE_EDIT_COMMANDS()
END_MESSAGE_MAP()

NtfRichEditCtrl::NtfRichEditCtrl()
    : RawEditor(kEditorProperty), enterPressed(false), rectangleAdjusted(false), autoComplete(false)
{
}

BOOL NtfRichEditCtrl::Create(unsigned long style, const RECT& rect, CWnd* parent, unsigned int id)
{
    // Windows knows this class only after Riched20.dll has been loaded. The border is added to the
    // finished window, and SWP_FRAMECHANGED makes it take effect.
    if (!createWindow(L"RICHEDIT20W", style, rect, parent, id, &NtfRichEditCtrl::mainProc))
        return FALSE;
    ::SetWindowLongPtrW(window, GWL_STYLE, ::GetWindowLongPtrW(window, GWL_STYLE) | WS_BORDER);
    ::SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ::SendMessageW(window, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(3, 0));
    return TRUE;
}

void NtfRichEditCtrl::runEditor(const CRect& rect, const std::wstring& text)
{
    runEditor(rect.left, rect.top, rect.Width(), rect.Height(), text);
}

void NtfRichEditCtrl::runEditor(unsigned long x, unsigned long y, unsigned long width, unsigned long height,
                                const std::wstring& text)
{
    setKillFocusCode(eFocusLost);
    // A flag left over from an earlier Enter would swallow the first character typed now.
    enterPressed = false;
    startText = text;
    setText(text);
    if (!window)
        return;
    show(x, y, width, height);
    ::SendMessageW(window, EM_SETSEL, 0, -1);
    ::SetFocus(window);
    // Moves the text area down by one pixel, once per editor object. Repeating it at every run
    // would let the text sink further, from top 1 to 2, then to 3.
    if (!rectangleAdjusted) {
        RECT format = {};
        ::SendMessageW(window, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        format.top += 1;
        ::SendMessageW(window, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
        rectangleAdjusted = true;
    }
}

std::wstring NtfRichEditCtrl::getText()
{
    return getNotCorrectedText();
}

void NtfRichEditCtrl::setText(const std::wstring& text)
{
    setNotCorrectedText(text);
}

std::wstring NtfRichEditCtrl::getNotCorrectedText()
{
    return support::windowTextW(window);
}

void NtfRichEditCtrl::setNotCorrectedText(const std::wstring& text)
{
    if (window)
        ::SetWindowTextW(window, text.c_str());
}

void NtfRichEditCtrl::setAutoCompleteStrings(std::vector<std::wstring> strings)
{
    // doAutoComplete takes the first match, so the order decides: for "ab" the entries "abd" and
    // "abc" yield "abc".
    std::sort(strings.begin(), strings.end());
    completions = std::move(strings);
}

void NtfRichEditCtrl::clear() { ::SendMessageW(window, WM_CLEAR, 0, 0); }

void NtfRichEditCtrl::Paste()
{
    // Nothing is deleted unless the clipboard yields text, so a failed paste leaves the selection
    // alone.
    std::wstring text;
    if (!getTextFromClipboard(text))
        return;
    if (getIndexOfCaretChar() == 0xFFFF)
        ::SendMessageW(window, EM_SCROLLCARET, 0, 0);
    // Removing the selection first makes the pasted text replace it, and gives insertBeforeCaret
    // the caret position that is valid afterwards.
    clear();
    insertBeforeCaret(text);
}

bool NtfRichEditCtrl::getTextFromClipboard(std::wstring& text)
{
    // Any of the three formats will do, because Windows converts between them when CF_UNICODETEXT
    // is requested.
    if (!::IsClipboardFormatAvailable(CF_TEXT) && !::IsClipboardFormatAvailable(CF_UNICODETEXT) &&
        !::IsClipboardFormatAvailable(CF_OEMTEXT))
        return false;
    if (!::OpenClipboard(nullptr))
        return false;
    text.clear();
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (auto* locked = static_cast<const wchar_t*>(::GlobalLock(data))) {
            // Copied while locked, as the memory belongs to the clipboard and must be neither kept
            // nor freed.
            text = locked;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    // An empty text counts as a failure, like a clipboard that can't be opened.
    return !text.empty();
}

void NtfRichEditCtrl::moveCaretToSymbol(unsigned long index)
{
    ::SendMessageW(window, EM_SETSEL, index, index);
}

unsigned long NtfRichEditCtrl::getIndexOfCaretChar()
{
    POINT caret = {};
    // 0xFFFF stands for an unknown caret position; callers test for it or limit it to the text
    // length.
    if (!::GetCaretPos(&caret))
        return 0xFFFF;
    // A rich edit control expects a pointer to the point here, where a plain edit field takes
    // packed coordinates.
    POINTL at = {caret.x, caret.y};
    LRESULT index = ::SendMessageW(window, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&at));
    return static_cast<unsigned long>(index) & 0xFFFF;
}

void NtfRichEditCtrl::insertBeforeCaret(std::wstring& text)
{
    std::wstring current = getNotCorrectedText();
    // Limiting the index keeps substr in range: for a short text an unknown position becomes its
    // end. Inserting "XY" at 2 in "abcd" gives "abXYcd" with the caret at 4.
    unsigned long caret = std::min<unsigned long>(getIndexOfCaretChar(), static_cast<unsigned long>(current.size()));
    setText(current.substr(0, caret) + text + current.substr(caret));
    moveCaretToSymbol(caret + static_cast<unsigned long>(text.size()));
}

void NtfRichEditCtrl::insertLineBreakBeforeCaret()
{
    // As in Paste, the selection goes first, so the line break replaces it.
    clear();
    std::wstring current = getNotCorrectedText();
    unsigned long caret = std::min<unsigned long>(getIndexOfCaretChar(), static_cast<unsigned long>(current.size()));
    current.insert(caret, L"\r\n");
    setNotCorrectedText(current);
    moveCaretToSymbol(caret + 2);
    if (parentWindow)
        sendCommand(EN_UPDATE);
    if (getIndexOfCaretChar() == 0xFFFF)
        ::SendMessageW(window, EM_SCROLLCARET, 0, 0);
}

void NtfRichEditCtrl::doAutoComplete()
{
    long start = 0, end = 0;
    GetSel(start, end);
    std::wstring text = getText();
    // With a selection, just the part before it counts as typed, since the rest may be an earlier
    // completion. Without one, the whole text counts wherever the caret is.
    size_t typed = start == end ? text.size() : static_cast<size_t>(start);
    std::wstring prefix = text.substr(0, std::min(typed, text.size()));
    for (const std::wstring& entry : completions) {
        // An entry equal to the typed text is passed over so that a longer one can match. With
        // "al" typed, "alpha" is filled in and "pha" selected, so the next key replaces the
        // suggestion.
        if (entry.size() >= typed && entry.compare(0, typed, prefix) == 0 && entry != prefix) {
            setText(entry);
            ::SendMessageW(window, EM_SETSEL, typed, -1);
            return;
        }
    }
}

LRESULT NtfRichEditCtrl::sendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(window, message, wParam, lParam);
}

BOOL NtfRichEditCtrl::postMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(window, message, wParam, lParam);
}

bool NtfRichEditCtrl::isWindowVisible()
{
    return ::IsWindowVisible(window) != FALSE;
}

bool NtfRichEditCtrl::getWindowPlacement(WINDOWPLACEMENT* placement)
{
    // Windows needs the structure's size in length, so it is set here whatever the caller passed.
    placement->length = sizeof(WINDOWPLACEMENT);
    return ::GetWindowPlacement(window, placement) != FALSE;
}

bool NtfRichEditCtrl::setWindowPlacement(const WINDOWPLACEMENT* placement)
{
    // The caller's structure is const, so the size is set in a copy.
    WINDOWPLACEMENT copy = *placement;
    copy.length = sizeof(WINDOWPLACEMENT);
    return ::SetWindowPlacement(window, &copy) != FALSE;
}

void NtfRichEditCtrl::OnEditCopy()
{
    Copy();
    Notify(kCopied);
}

void NtfRichEditCtrl::OnEditCut()
{
    Cut();
    Notify(kCut);
}

void NtfRichEditCtrl::OnEditPaste()
{
    // Inserts plain text through Paste; a WM_PASTE message goes to the control instead and is
    // followed by completion.
    Paste();
    Notify(kPasted);
}

LRESULT CALLBACK NtfRichEditCtrl::mainProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* editor = static_cast<NtfRichEditCtrl*>(editorOf(hWnd, kEditorProperty));
    if (!editor)
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    switch (message) {
    case WM_KILLFOCUS:
        return editor->onKillFocus(reinterpret_cast<HWND>(wParam));
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        return editor->processKeyDown(wParam, lParam);
    case WM_CHAR:
        return editor->onChar(wParam, lParam);
    case WM_PASTE: {
        LRESULT result = editor->callPrevious(message, wParam, lParam);
        editor->doAutoComplete();
        return result;
    }
    case WM_NCDESTROY:
        return editor->windowDestroyed(message, wParam, lParam);
    default:
        if (LOWORD(wParam) == editor->controlId)
            editor->Notify(message);
        return editor->callPrevious(message, wParam, lParam);
    }
}

// Hiding the focused window moves the focus once more; only the first loss ends the edit.
LRESULT NtfRichEditCtrl::onKillFocus(HWND newFocus)
{
    if (!isShown())
        return 0;
    ::ShowWindow(window, SW_HIDE);
    // Without a parent the window just hides, and no one is notified.
    if (parentWindow) {
        Notify(kEnded);
        sendCommand(EN_KILLFOCUS);
        // When the focus goes to a third window, the parent gets a WM_KILLFOCUS as well. It gets
        // none if it takes the focus itself or the new window is unknown.
        if (newFocus && newFocus != parentWindow)
            ::SendMessageW(parentWindow, WM_KILLFOCUS, 0, 0);
    }
    return 0;
}

LRESULT NtfRichEditCtrl::onChar(WPARAM wParam, LPARAM lParam)
{
    // The Enter key has been handled in processKeyDown; the character that follows it is dropped,
    // or the control would insert another line break.
    if (enterPressed) {
        enterPressed = false;
        return 0;
    }
    if (wParam == VK_TAB)
        return 0;
    LRESULT result = callPrevious(WM_CHAR, wParam, lParam);
    // After Backspace a completion would at once put back what was deleted.
    if (autoComplete && wParam != VK_BACK)
        doAutoComplete();
    Notify(kCharTyped);
    return result;
}

LRESULT NtfRichEditCtrl::processKeyDown(WPARAM wParam, LPARAM lParam)
{
    if (wParam == VK_RETURN) {
        setKillFocusCode(eAccept);
        enterPressed = true;
        // Ctrl+Enter adds a line and keeps the editor open; Enter alone ends the edit.
        if (controlDown()) {
            insertLineBreakBeforeCaret();
            return 0;
        }
        if (parentWindow) {
            // Sent before the focus moves, while the window is still visible; SetFocus then leads
            // to onKillFocus.
            sendCommand(EN_KILLFOCUS);
            ::SetFocus(parentWindow);
        }
        LRESULT result = callPrevious(WM_KEYDOWN, wParam, lParam);
        Notify(kKeyProcessed);
        return result;
    }
    if (wParam == VK_ESCAPE) {
        setKillFocusCode(eCancel);
        // The old text must be back before WM_KILLFOCUS is sent, since that ends the edit and
        // informs the listener. The message names no new window, so the parent gets no
        // WM_KILLFOCUS, and the later real loss finds the window hidden.
        setText(startText);
        ::SendMessageW(window, WM_KILLFOCUS, 0, 0);
        if (parentWindow)
            ::SetFocus(parentWindow);
        return 0;
    }
    LRESULT result = callPrevious(WM_KEYDOWN, wParam, lParam);
    Notify(kKeyProcessed);
    return result;
}

} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
