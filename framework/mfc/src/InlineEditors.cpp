/*
 * Provides combo box and edit controls that a parent window shows over a cell or field for editing
 * in place. runEditor places the control, shows it and gives it the focus; losing the focus hides
 * it again. Enter and Escape end the edit by handing the focus to the parent, and killFocusCode
 * records whether the edit was accepted, cancelled or simply left. The value to restore on Escape
 * must be set beforehand, through setCurSel for the combo and the text given to runEditor for the
 * edit.
 */
#include "Zfw/Mfc/InlineEditors.h"

#include "ztk/win32/clipboard.h"

namespace Zfw {
namespace Mfc {

// InlineComboCtrl

BEGIN_MESSAGE_MAP(InlineComboCtrl, CComboBox)
    ON_WM_GETDLGCODE()
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

InlineComboCtrl::InlineComboCtrl() : savedSelection(-1), killFocusCode(eFocusLost) {}

void InlineComboCtrl::runEditor(const CRect& rect)
{
    runEditor(rect.left, rect.top, rect.Width(), rect.Height());
}

void InlineComboCtrl::runEditor(int left, int top, int width, int height)
{
    // Clears the code of the previous run, so leaving by a mouse click is not taken for an earlier
    // Enter or Escape.
    killFocusCode = eFocusLost;
    SetWindowPos(&CWnd::wndTop, left, top, width, height, SWP_SHOWWINDOW);
    SetFocus();
}

void InlineComboCtrl::addString(const ztk::string& text, DWORD_PTR data)
{
    // AddString returns a negative value on failure, and then there is no item to attach data to.
    int index = AddString(text.c_str());
    if (index >= 0)
        SetItemData(index, data);
}

void InlineComboCtrl::selectString(const ztk::string& text)
{
    // A text that is not found gives -1, which clears the selection and also becomes the state
    // Escape restores.
    setCurSel(FindStringExact(0, text.c_str()));
}

void InlineComboCtrl::setCurSel(int index)
{
    savedSelection = index;
    SetCurSel(index);
}

int InlineComboCtrl::getCurSel() const
{
    return GetCurSel();
}

DWORD_PTR InlineComboCtrl::getCurSelData() const
{
    int index = GetCurSel();
    // Zero stands for no selection, but an item whose data is zero gives the same result.
    return index < 0 ? 0 : GetItemData(index);
}

UINT InlineComboCtrl::OnGetDlgCode()
{
    // Without this a dialog would take Enter and Escape for its default and cancel buttons, and
    // OnKeyDown would not see them.
    return DLGC_WANTALLKEYS;
}

void InlineComboCtrl::OnKillFocus(CWnd* pNewWnd)
{
    ShowWindow(SW_HIDE);
    CComboBox::OnKillFocus(pNewWnd);
}

void InlineComboCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_ESCAPE) {
        // SetFocus runs OnKillFocus before it returns, so both the code and the old selection must
        // be in place first.
        killFocusCode = eCancel;
        SetCurSel(savedSelection);
        if (CWnd* parent = GetParent())
            parent->SetFocus();
    } else if (nChar == VK_RETURN) {
        killFocusCode = eAccept;
        if (CWnd* parent = GetParent())
            parent->SetFocus();
    }
    CComboBox::OnKeyDown(nChar, nRepCnt, nFlags);
}

// InlineEditCtrl

BEGIN_MESSAGE_MAP(InlineEditCtrl, CEdit)
    ON_WM_CREATE()
    ON_WM_GETDLGCODE()
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_EDIT_CUT, OnEditCut)
    ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopyCut)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateEditCopyCut)
    ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateEditPaste)
END_MESSAGE_MAP()

InlineEditCtrl::InlineEditCtrl() : killFocusCode(eFocusLost) {}

void InlineEditCtrl::runEditor(const CRect& rect, const ztk::string& text)
{
    runEditor(rect.left, rect.top, rect.Width(), rect.Height(), text);
}

void InlineEditCtrl::runEditor(int left, int top, int width, int height, const ztk::string& text)
{
    killFocusCode = eFocusLost;
    setText(text);
    SetWindowPos(&CWnd::wndTop, left, top, width, height, SWP_SHOWWINDOW);
    SetSel(0, static_cast<int>(text.size()));
    SetFocus();
}

void InlineEditCtrl::setText(const ztk::string& text)
{
    // Kept as the text Escape brings back; later typing does not change it.
    restoreText = text;
    SetWindowText(text.c_str());
}

ztk::string InlineEditCtrl::getText() const
{
    CString text;
    GetWindowText(text);
    return ztk::string(static_cast<LPCSTR>(text));
}

int InlineEditCtrl::OnCreate(LPCREATESTRUCTA lpCreateStruct)
{
    if (CEdit::OnCreate(lpCreateStruct) == -1)
        return -1;
    ModifyStyle(0, WS_BORDER);
    return 0;
}

UINT InlineEditCtrl::OnGetDlgCode()
{
    return DLGC_WANTALLKEYS;
}

void InlineEditCtrl::OnKillFocus(CWnd* pNewWnd)
{
    ShowWindow(SW_HIDE);
    CEdit::OnKillFocus(pNewWnd);
}

void InlineEditCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_ESCAPE) {
        killFocusCode = eCancel;
        // Restored before the focus moves, so the original text is already back when the control
        // is hidden.
        SetWindowText(restoreText.c_str());
        if (CWnd* parent = GetParent())
            parent->SetFocus();
    } else if (nChar == VK_RETURN) {
        killFocusCode = eAccept;
        if (CWnd* parent = GetParent())
            parent->SetFocus();
    }
    CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

void InlineEditCtrl::OnEditCopy()
{
    SendMessage(WM_COPY);
}

void InlineEditCtrl::OnEditCut()
{
    SendMessage(WM_CUT);
}

void InlineEditCtrl::OnEditPaste()
{
    SendMessage(WM_PASTE);
}

void InlineEditCtrl::OnUpdateEditCopyCut(CCmdUI* pCmdUI)
{
    int start = 0, end = 0;
    GetSel(start, end);
    // Without a selection both ends are equal: 4 and 4 disable the command, 2 and 5 enable it.
    pCmdUI->Enable(end > start);
}

void InlineEditCtrl::OnUpdateEditPaste(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(ztk::win32::clipboard::check_format(static_cast<unsigned int>(CF_TEXT)));
}

// InlineRichEditCtrl

BEGIN_MESSAGE_MAP(InlineRichEditCtrl, CRichEditCtrl)
END_MESSAGE_MAP()

InlineRichEditCtrl::InlineRichEditCtrl() = default;
InlineRichEditCtrl::~InlineRichEditCtrl() = default;

} // namespace Mfc
} // namespace Zfw
