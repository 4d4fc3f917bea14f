/*
 * Edits a path in place, with a "..." button inside the right end of the field that opens a file,
 * folder or target-list dialog. Field and button act as one control: the edit goes on while the
 * focus moves between them or into the dialog. When the focus leaves the pair, the field hides and
 * sends MID_PATH_EDIT_KILL_FOCUS to its owner. The dialogs write their result into the field, and
 * the user can still change it or cancel with Escape.
 */
#include "Zfw/Ctrl/InlineEditors/EditPathCtrl.h"

#include <afxdlgs.h>

#include <cstring>

#include "EditorSupport.h"
#include "Zfw/Ctrl/InlineEditors/TargetsListDlg.h"
#include "Zfw/Mfc/SelectFolderDlg.h"
#include "Zfw/Msg.h"
#include "ztk/path.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {

namespace {
// Used for the button and for the right text margin, so that text doesn't run under the button.
const int kBrowseButtonWidth = 25;
}

unsigned int EditPathCtrl::MID_PATH_EDIT_KILL_FOCUS = Zfw::Msg::requestWindowMessage("MID_PATH_EDIT_KILL_FOCUS");

// BrowseButton

BEGIN_MESSAGE_MAP(BrowseButton, CButton)
    ON_WM_LBUTTONDOWN()
    ON_WM_KILLFOCUS()
    ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

void BrowseButton::OnLButtonDown(UINT nFlags, CPoint point)
{
    CButton::OnLButtonDown(nFlags, point);
}

void BrowseButton::OnKillFocus(CWnd* pNewWnd)
{
    CButton::OnKillFocus(pNewWnd);
    CWnd* owner = GetOwner();
    // The field ignored its own focus loss when the button took over, so the button passes on the
    // loss that really leaves the pair. A move back to the field is not passed on. The new
    // window's handle travels along for the field's isControlsPart test.
    if (owner && (!pNewWnd || pNewWnd->m_hWnd != owner->m_hWnd))
        owner->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(pNewWnd ? pNewWnd->m_hWnd : nullptr));
}

void BrowseButton::OnClicked()
{
    if (CWnd* owner = GetOwner())
        owner->SendMessage(BROWSE_CLICK_MESSAGE);
}

// EditPathCtrl

BEGIN_MESSAGE_MAP(EditPathCtrl, CEdit)
    ON_MESSAGE(BROWSE_CLICK_MESSAGE, OnBrowseClick)
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ZFW_INLINE_EDIT_COMMANDS()
END_MESSAGE_MAP()

ZFW_INLINE_EDIT_COMMAND_HANDLERS(EditPathCtrl)

EditPathCtrl::EditPathCtrl()
    : editorRect{0, 0, 0, 0}, targetType(FileTarget), selectionMode(SingleSelect),
      browseButton(std::make_unique<BrowseButton>()), dialogOpen(false)
{
}

EditPathCtrl::~EditPathCtrl() = default;

void EditPathCtrl::runEditor(TargetType type, AllowMultiSelect mode, const CRect& rect, const ztk::string& text)
{
    runEditor(type, mode, rect.left, rect.top, rect.Width(), rect.Height(), text);
}

void EditPathCtrl::runEditor(TargetType type, AllowMultiSelect mode, unsigned long x, unsigned long y,
                             unsigned long width, unsigned long height, const ztk::string& text)
{
    selectionMode = mode;
    targetType = type;
    startText = text;
    setKillFocusCode(eFocusLost);
    // Stored as corners: x 10 and width 200 give left 10 and right 210. It must be set before
    // SetFocus, because OnSetFocus lays out the button from it.
    editorRect = {static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + width), static_cast<LONG>(y + height)};
    SetWindowPos(&CWnd::wndTop, static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                 static_cast<int>(height), 0);
    ShowWindow(SW_SHOW);
    SetWindowTextA(text.c_str());
    SetFocus();
    SendMessage(EM_SETSEL, 0, -1);
    SendMessage(EM_SCROLLCARET);
}

ztk::string EditPathCtrl::getText()
{
    return support::windowText(*this);
}

void EditPathCtrl::setText(const ztk::string& text)
{
    SetWindowTextA(text.c_str());
}

bool EditPathCtrl::isControlsPart(CWnd* window)
{
    // While a dialog runs, whatever window takes the focus counts as part of the control;
    // otherwise opening the dialog would end the edit.
    if (dialogOpen)
        return true;
    return window && ::IsWindow(window->m_hWnd) && browseButton->m_hWnd && window->m_hWnd == browseButton->m_hWnd;
}

void EditPathCtrl::OnSetFocus(CWnd* pOldWnd)
{
    int width = editorRect.right - editorRect.left;
    int height = editorRect.bottom - editorRect.top;
    // The button is created on the first focus, when the field's size is known. In a field 200
    // wide it spans 175 to 200.
    if (!browseButton->m_hWnd || !::IsWindow(browseButton->m_hWnd)) {
        browseButton->Create("...", WS_CHILD, CRect(width - kBrowseButtonWidth, 0, width, height - 1), this,
                             BROWSE_BUTTON_ID);
        browseButton->SetOwner(this);
    }
    // The low word is the left margin, 0, and the high word the right one, as wide as the button.
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(0, kBrowseButtonWidth));
    // A field no wider than the button shows none, as no room would be left for text.
    if (width > kBrowseButtonWidth)
        browseButton->ShowWindow(SW_SHOW);
    CEdit::OnSetFocus(pOldWnd);
}

void EditPathCtrl::OnKillFocus(CWnd* pNewWnd)
{
    CEdit::OnKillFocus(pNewWnd);
    // The focus is still inside the control, so nothing is hidden or reported.
    if (isControlsPart(pNewWnd))
        return;
    ShowWindow(SW_HIDE);
    if (browseButton->m_hWnd)
        browseButton->ShowWindow(SW_HIDE);
    SetWindowPos(&CWnd::wndTop, editorRect.left, editorRect.top, editorRect.right - editorRect.left,
                 editorRect.bottom - editorRect.top, 0);
    // Sent last, so the owner finds the field already hidden, and with its text and kill-focus
    // code final.
    if (CWnd* owner = GetOwner())
        owner->SendMessage(MID_PATH_EDIT_KILL_FOCUS);
}

void EditPathCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_RETURN || nChar == VK_ESCAPE) {
        if (nChar == VK_RETURN) {
            setKillFocusCode(eAccept);
        } else {
            SetWindowTextA(startText.c_str());
            setKillFocusCode(eCancel);
        }
        // Moving the focus runs OnKillFocus and the owner's message before it returns, so the code
        // and, for Escape, the old text are set above.
        support::focusParent(*this);
    }
    CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

LRESULT EditPathCtrl::OnBrowseClick(WPARAM, LPARAM)
{
    // Multiple selection goes first: it uses the target list for files and folders alike.
    if (selectionMode == MultiSelect)
        browseTargets();
    else if (targetType != FileTarget)
        browseFolder();
    else
        browseFile();
    ShowWindow(SW_SHOW);
    // The focus returns to the field, so after the dialog the edit goes on until Enter, Escape or
    // a focus loss.
    SetFocus();
    return 0;
}

void EditPathCtrl::browseTargets()
{
    TargetsListDlg dialog(targetType, getText(), divider, this);
    dialog.setFilter(filter);
    // The flag has to cover the whole DoModal call and is cleared on cancel too, or later focus
    // losses would be ignored.
    dialogOpen = true;
    if (dialog.DoModal() == IDOK)
        SetWindowTextA(dialog.getResult().c_str());
    dialogOpen = false;
}

void EditPathCtrl::browseFolder()
{
    Zfw::Mfc::SelectFolderDlg dialog(getText(), "Select Folder", m_hWnd, true);
    dialogOpen = true;
    if (dialog.doModal() == IDOK)
        SetWindowTextA(dialog.getPath()->c_str());
    dialogOpen = false;
}

void EditPathCtrl::browseFile()
{
    ztk::string text = getText();
    char fileName[261] = {};
    // At most 260 characters are copied into 261 zeroed ones, so a longer text is cut but still
    // ends in a zero.
    std::strncpy(fileName, text.c_str(), 260);
    ztk::path named(fileName);
    // Just an existing file is offered as the preset name; a folder or an unknown path leaves the
    // name empty.
    if (!named.file_exists() || named.is_directory())
        fileName[0] = '\0';
    ztk::path folder(text);
    folder.remove_file_spec();

    CFileDialog dialog(TRUE, "", fileName, OFN_HIDEREADONLY, filter.empty() ? nullptr : filter.c_str(), this);
    // The dialog structure holds only this pointer, so folder must live until DoModal returns.
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    dialogOpen = true;
    INT_PTR answer = dialog.DoModal();
    dialogOpen = false;
    if (answer == IDOK)
        SetWindowTextA(static_cast<LPCSTR>(dialog.GetPathName()));
}

} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
