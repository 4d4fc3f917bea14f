/*
 * Editors that pass their events on through Notify and hide when the focus leaves. The MFC-based
 * ones receive their own WM_COMMAND notifications back in OnChildNotify; returning TRUE there
 * stops the parent from handling them, so Notify is the way out for those events. NtfEditCtrlW
 * works on a Unicode window with its own window procedure, which finds the object through a window
 * property. In each the kill-focus code and text are set before the focus moves, as listeners may
 * read them at once.
 */
#include "Zfw/Ctrl/InlineEditors/NtfEditors.h"

#include "EditorSupport.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {

// NtfComboCtrl: ComboCtrl's handlers without its edit commands; it hides on the reflected
// CBN_KILLFOCUS instead of on the focus loss itself.

BEGIN_MESSAGE_MAP(NtfComboCtrl, CComboBox)
    ON_WM_KEYDOWN()
    ON_WM_DESTROY()
    ON_WM_CTLCOLOR()
    ON_WM_GETDLGCODE()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

BOOL NtfComboCtrl::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The inner edit field is asked first, since this class has no copy, cut or paste entries of
    // its own. Without an edit window the box handles the command alone.
    if (CEdit* edit = getInternalEdit(); edit->m_hWnd && edit->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CComboBox::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL NtfComboCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT*)
{
    if (message != WM_COMMAND)
        return FALSE;
    UINT code = HIWORD(wParam);
    // Hidden before Notify, so a listener finds the box already gone from the screen.
    if (code == CBN_KILLFOCUS)
        ShowWindow(SW_HIDE);
    Notify(code);
    return TRUE;
}

void NtfComboCtrl::OnKillFocus(CWnd* pNewWnd)
{
    CComboBox::OnKillFocus(pNewWnd);
}

BEGIN_MESSAGE_MAP(NtfFlatComboCtrl, NtfComboCtrl)
    ON_WM_PAINT()
END_MESSAGE_MAP()

NtfFlatComboCtrl::NtfFlatComboCtrl()
    : borderColor(::GetSysColor(COLOR_BTNFACE)), dropButtonWidth(::GetSystemMetrics(SM_CXHTHUMB))
{
}

void NtfFlatComboCtrl::OnPaint()
{
    // These styles would make Windows draw a sunken or raised edge around the flat frame. Once
    // they are removed the call changes nothing, so it doesn't set off endless repainting.
    ModifyStyleEx(WS_EX_STATICEDGE | WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME, 0, SWP_FRAMECHANGED);
    // The standard painting comes first; the flat frame then covers the edges it drew.
    Default();
    support::paintFlatCombo(*this, borderColor.get_value(), dropButtonWidth);
}

// NtfEditCtrl: EditCtrl's handlers except the focus loss; it hides on the reflected
// EN_KILLFOCUS.

BEGIN_MESSAGE_MAP(NtfEditCtrl, CEdit)
    ON_WM_CREATE()
    ON_WM_KEYDOWN()
    ON_WM_PAINT()
    ON_WM_GETDLGCODE()
    ZFW_INLINE_EDIT_COMMANDS()
END_MESSAGE_MAP()

BOOL NtfEditCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT*)
{
    if (message != WM_COMMAND)
        return FALSE;
    UINT code = HIWORD(wParam);
    // As in the combo box, the field hides first and the listener hears of it afterwards.
    if (code == EN_KILLFOCUS)
        ShowWindow(SW_HIDE);
    Notify(code);
    return TRUE;
}

// NtfEditPathCtrl

BEGIN_MESSAGE_MAP(NtfEditPathCtrl, EditPathCtrl)
    ON_WM_KILLFOCUS()
    ON_WM_SETFOCUS()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

NtfEditPathCtrl::NtfEditPathCtrl() : buttonFocus(false) {}

void NtfEditPathCtrl::OnKillFocus(CWnd* pNewWnd)
{
    // buttonFocus must be right before the base call, because the edit control sends EN_KILLFOCUS
    // from inside it and OnChildNotify then reads the flag. While a browse dialog is open the flag
    // keeps its value.
    CButton* button = getBrowseButton();
    if (pNewWnd && button->m_hWnd && pNewWnd->m_hWnd == button->m_hWnd)
        buttonFocus = true;
    else if (!isControlsPart(pNewWnd))
        buttonFocus = false;  // the focus leaves the pair: the end is reported
    EditPathCtrl::OnKillFocus(pNewWnd);
}

void NtfEditPathCtrl::OnSetFocus(CWnd* pOldWnd)
{
    EditPathCtrl::OnSetFocus(pOldWnd);
    // Coming back from the button, also after its dialog, ends the edit here. The flag is cleared
    // first, so that the focus loss caused by hiding is notified and not swallowed.
    if (buttonFocus) {
        buttonFocus = false;
        ShowWindow(SW_HIDE);
    }
}

void NtfEditPathCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    EditPathCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
}

BOOL NtfEditPathCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT*)
{
    if (message != WM_COMMAND)
        return FALSE;
    UINT code = HIWORD(wParam);
    // The focus has only gone to the browse button, so the listener hears nothing and the field
    // stays visible.
    if (buttonFocus && code == EN_KILLFOCUS)
        return TRUE;
    // Here the listener is called while the field is still visible, the reverse of NtfEditCtrl.
    Notify(code);
    if (code == EN_KILLFOCUS)
        ShowWindow(SW_HIDE);
    return TRUE;
}

// NtfEditCtrlW

namespace {
// The constructor and mainProc must use the same name, or the window's editor would not be found.
const wchar_t kEditorProperty[] = L"InlineEditorPtrW";
}

BEGIN_MESSAGE_MAP(NtfEditCtrlW, RawEditor)
    ZFW_INLINE_EDIT_COMMANDS()
END_MESSAGE_MAP()

NtfEditCtrlW::NtfEditCtrlW() : RawEditor(kEditorProperty) {}

BOOL NtfEditCtrlW::Create(unsigned long style, const RECT& rect, CWnd* parent, unsigned int id)
{
    return createWindow(L"edit", style, rect, parent, id, &NtfEditCtrlW::mainProc);
}

void NtfEditCtrlW::runEditor(const CRect& rect, const std::wstring& text)
{
    runEditor(rect.left, rect.top, rect.Width(), rect.Height(), text);
}

void NtfEditCtrlW::runEditor(unsigned long x, unsigned long y, unsigned long width, unsigned long height,
                             const std::wstring& text)
{
    setKillFocusCode(eFocusLost);
    setText(text);
    // Without a window the code and start text are still stored, but nothing is shown.
    if (!window)
        return;
    show(x, y, width, height);
    ::SendMessageW(window, EM_SETSEL, 0, -1);
    ::SetFocus(window);
}

std::wstring NtfEditCtrlW::getText() const
{
    return support::windowTextW(window);
}

void NtfEditCtrlW::setText(const std::wstring& text)
{
    startText = text;
    if (window)
        ::SetWindowTextW(window, text.c_str());
}

void NtfEditCtrlW::Paste() { ::SendMessageW(window, WM_PASTE, 0, 0); }
void NtfEditCtrlW::OnEditCopy() { Copy(); }
void NtfEditCtrlW::OnEditCut() { Cut(); }
void NtfEditCtrlW::OnEditPaste() { Paste(); }

LRESULT CALLBACK NtfEditCtrlW::mainProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* editor = static_cast<NtfEditCtrlW*>(editorOf(hWnd, kEditorProperty));
    // A message can arrive while no editor is attached to the window; it gets the default
    // handling.
    if (!editor)
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    // The message is not passed on, so the edit control sends no EN_KILLFOCUS of its own and
    // Notify takes its place.
    case WM_KILLFOCUS:
        // Hiding the focused window moves the focus away once more: the edit ends once.
        if (editor->isShown()) {
            ::ShowWindow(hWnd, SW_HIDE);
            editor->Notify(EN_KILLFOCUS);
        }
        return 0;
    case WM_KEYDOWN:
        return editor->processKeyDown(wParam, lParam);
    // This is the last message a window receives, so the editor lets go of it here.
    case WM_NCDESTROY:
        return editor->windowDestroyed(message, wParam, lParam);
    default:
        if (LOWORD(wParam) == editor->controlId)
            editor->Notify(message);
        return editor->callPrevious(message, wParam, lParam);
    }
}

LRESULT NtfEditCtrlW::processKeyDown(WPARAM wParam, LPARAM lParam)
{
    if (wParam == VK_RETURN) {
        setKillFocusCode(eAccept);
        if (parentWindow) {
            // Goes out while the editor is still shown. The SetFocus after it runs the
            // WM_KILLFOCUS case, which hides the window and calls Notify.
            sendCommand(EN_KILLFOCUS);
            ::SetFocus(parentWindow);
        }
        return callPrevious(WM_KEYDOWN, wParam, lParam);
    }
    if (wParam == VK_ESCAPE) {
        // The old text is put back, then WM_KILLFOCUS is sent by hand, so the edit ends even
        // without a parent window. The real focus loss that follows finds the window hidden and is
        // ignored.
        setKillFocusCode(eCancel);
        ::SetWindowTextW(window, startText.c_str());
        ::SendMessageW(window, WM_KILLFOCUS, 0, 0);
        if (parentWindow)
            ::SetFocus(parentWindow);
        return 0;
    }
    return callPrevious(WM_KEYDOWN, wParam, lParam);
}

} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
