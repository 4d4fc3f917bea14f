/*
 * Turns a CEdit into an in-place editor: runEditor fills, places and focuses it, Enter or Escape
 * hands the focus to the parent, and the focus loss hides it. The kill-focus code starts as
 * eFocusLost and tells how the edit ended, unless a key has replaced it. startText holds what
 * setText last set, for Escape to restore.
 */
#include "Zfw/Ctrl/InlineEditors/EditCtrl.h"

#include "EditorSupport.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {

BEGIN_MESSAGE_MAP(EditCtrl, CEdit)
    ON_WM_CREATE()
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
    ON_WM_PAINT()
    ON_WM_GETDLGCODE()
    ZFW_INLINE_EDIT_COMMANDS()
END_MESSAGE_MAP()

ZFW_INLINE_EDIT_COMMAND_HANDLERS(EditCtrl)

EditCtrl::EditCtrl() : borderColor(::GetSysColor(COLOR_BTNFACE)), borderFlag(false) {}

EditCtrl::~EditCtrl() = default;

void EditCtrl::runEditor(const CRect& rect, const ztk::string& text)
{
    runEditor(rect.left, rect.top, rect.Width(), rect.Height(), text);
}

void EditCtrl::runEditor(unsigned long x, unsigned long y, unsigned long width, unsigned long height,
                         const ztk::string& text)
{
    setKillFocusCode(eFocusLost);
    setText(text);
    SetWindowPos(&CWnd::wndTop, static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                 static_cast<int>(height), SWP_SHOWWINDOW);
    SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(text.size()));
    SendMessage(EM_SCROLLCARET);
    SetFocus();
}

ztk::string EditCtrl::getText()
{
    return support::windowText(*this);
}

void EditCtrl::setText(const ztk::string& text)
{
    startText = text;
    SetWindowTextA(text.c_str());
}

void EditCtrl::setBorderColor(const ztk::color_ref& color)
{
    borderColor = color;
    // Without a border no brush is needed; OnPaint makes the first one on demand.
    if (borderFlag)
        recreateBrush();
}

void EditCtrl::recreateBrush()
{
    borderBrush = std::make_unique<CBrush>(static_cast<COLORREF>(borderColor.get_value()));
}

int EditCtrl::OnCreate(LPCREATESTRUCTA lpCreateStruct)
{
    if (CEdit::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The border is read once, at creation; changing the style later doesn't alter borderFlag.
    borderFlag = (lpCreateStruct->style & WS_BORDER) != 0;
    return 0;
}

void EditCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_ESCAPE) {
        // Code and text come before the focus change, because SetFocus delivers WM_KILLFOCUS
        // before it returns.
        setKillFocusCode(eCancel);
        SetWindowTextA(startText.c_str());
        support::focusParent(*this);
    } else if (nChar == VK_RETURN) {
        setKillFocusCode(eAccept);
        support::focusParent(*this);
    }
    CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

void EditCtrl::OnKillFocus(CWnd* pNewWnd)
{
    ShowWindow(SW_HIDE);
    CEdit::OnKillFocus(pNewWnd);
}

void EditCtrl::OnPaint()
{
    // The control paints itself first, so that the coloured frame lies on top.
    Default();
    if (!borderFlag)
        return;
    if (!borderBrush)
        recreateBrush();
    support::frameClient(*this, *borderBrush);
}

UINT EditCtrl::OnGetDlgCode()
{
    return DLGC_WANTALLKEYS;
}

} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
