/*
 * Runs a multi-line note field in place: it opens with the earlier text followed by a line for the
 * current user, and reports the end of the edit through a callback. CommentCtrl keeps the texts
 * and owns the window object, CommentCtrlImpl. The window turns Escape or a focus loss into one
 * notification, onEndEdit hides the window and settles its text, and then the outer handler is
 * called. create must succeed before runEditor does anything.
 */
#include "Zfw/Ctrl/InlineEditors/CommentCtrl.h"

#include <vector>

#include "EditorSupport.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {

// CommentCtrlImpl

BEGIN_MESSAGE_MAP(CommentCtrlImpl, CWnd)
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
    ON_WM_SETFOCUS()
    ON_WM_NCPAINT()
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_GETDLGCODE()
    ZFW_INLINE_EDIT_COMMANDS()
END_MESSAGE_MAP()

ZFW_INLINE_EDIT_COMMAND_HANDLERS(CommentCtrlImpl)

CommentCtrlImpl::CommentCtrlImpl()
    : backgroundColor(::GetSysColor(COLOR_INFOBK)), backgroundBrush(backgroundColor), frameBrush(RGB(0, 0, 0)),
      ended(false)
{
}

CommentCtrlImpl::~CommentCtrlImpl() = default;

void CommentCtrlImpl::reportEnd()
{
    // Set before the callback, because onEndEdit hides the window and the focus loss that follows
    // would otherwise report a second end.
    ended = true;
    if (Handler current = handler)
        current->notify();
}

void CommentCtrlImpl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_ESCAPE) {
        // The code must be in place before reportEnd, since onEndEdit reads it during that call.
        setKillFocusCode(eCancel);
        reportEnd();
    }
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CommentCtrlImpl::OnKillFocus(CWnd* pNewWnd)
{
    // After Escape the end is already reported. Otherwise the code is still the eFocusLost set by
    // runEditor, and the typed text is kept.
    if (!ended)
        reportEnd();
    CWnd::OnKillFocus(pNewWnd);
}

void CommentCtrlImpl::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
    // Gaining the focus arms the report for the next edit.
    ended = false;
}

void CommentCtrlImpl::OnNcPaint()
{
    // Draws the whole frame itself, in window coordinates that start at 0,0. A window of 100 by 50
    // gets a black frame at (0,0,100,50), then background frames at (1,1,99,49) and (2,2,98,48).
    CWindowDC dc(this);
    CRect window;
    GetWindowRect(&window);
    CRect r(0, 0, window.Width(), window.Height());
    dc.FrameRect(&r, &frameBrush);
    r.DeflateRect(1, 1);
    dc.FrameRect(&r, &backgroundBrush);
    r.DeflateRect(1, 1);
    dc.FrameRect(&r, &backgroundBrush);
}

HBRUSH CommentCtrlImpl::CtlColor(CDC* pDC, UINT nCtlColor)
{
    if (nCtlColor == CTLCOLOR_EDIT || nCtlColor == CTLCOLOR_MSGBOX)
        pDC->SetBkColor(backgroundColor);
    // Windows paints with this brush after the handler has returned, so it has to be a member and
    // not a local.
    return static_cast<HBRUSH>(backgroundBrush.GetSafeHandle());
}

UINT CommentCtrlImpl::OnGetDlgCode()
{
    // Without this answer a dialog would take Enter and Escape for its buttons, and OnKeyDown
    // would not see them.
    return DLGC_WANTALLKEYS;
}

// CommentCtrl

CommentCtrl::CommentCtrl() : editor(std::make_unique<CommentCtrlImpl>()) {}

CommentCtrl::~CommentCtrl()
{
    if (editor && editor->m_hWnd)
        editor->DestroyWindow();
}

// The parameter is not const because the window moves over: the source keeps its texts but has no
// editor afterwards, so its create returns false and its getText an empty string.
CommentCtrl::CommentCtrl(CommentCtrl& other)
    : KillFocusCode(other), startText(other.startText), editText(other.editText), editor(std::move(other.editor)),
      endEditHandler(other.endEditHandler)
{
    // The moved window still holds a callback to the source object, so it is pointed at this one.
    bindEditor();
}

CommentCtrl& CommentCtrl::operator=(CommentCtrl& other)
{
    // Assigning to itself would destroy the window that is about to be kept.
    if (this == &other)
        return *this;
    if (editor && editor->m_hWnd)
        editor->DestroyWindow();
    KillFocusCode::operator=(other);
    startText = other.startText;
    editText = other.editText;
    editor = std::move(other.editor);
    endEditHandler = other.endEditHandler;
    bindEditor();
    return *this;
}

// The editor window reports to the CommentCtrl that holds it now.
void CommentCtrl::bindEditor()
{
    if (editor && editor->m_hWnd)
        editor->setHandler(CommentCtrlImpl::Handler(
            new ZMsg::Notification::SimpleCallback<CommentCtrl>(this, &CommentCtrl::onEndEdit)));
}

bool CommentCtrl::create(const CRect& rect, CWnd* parent, unsigned long id)
{
    if (!editor)
        return false;
    // WS_VISIBLE is left out, so the window stays hidden until runEditor shows it.
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_THICKFRAME | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL;
    if (!editor->Create("EDIT", "", style, rect, parent, static_cast<UINT>(id)))
        return false;
    // Must follow Create, as bindEditor does nothing for an editor without a window.
    bindEditor();
    return true;
}

CommentCtrl::Handler CommentCtrl::setEndEditHandler(Handler handler)
{
    // The old handler goes back to the caller, who can restore it later.
    Handler previous = endEditHandler;
    endEditHandler = handler;
    return previous;
}

void CommentCtrl::runEditor(const CRect& rect, const ztk::string& text)
{
    runEditor(rect.left, rect.top, rect.Width(), rect.Height(), text);
}

void CommentCtrl::runEditor(unsigned long x, unsigned long y, const ztk::string& text)
{
    CRect window;
    if (editor && editor->m_hWnd)
        editor->GetWindowRect(&window);
    runEditor(x, y, window.Width(), window.Height(), text);
}

void CommentCtrl::runEditor(unsigned long x, unsigned long y, unsigned long width, unsigned long height,
                            const ztk::string& text)
{
    if (!editor || !editor->m_hWnd)
        return;
    // Both objects carry a code: Escape changes the window's and onEndEdit copies it here.
    // Resetting both keeps an earlier cancel from counting for this edit.
    setKillFocusCode(eFocusLost);
    editor->setKillFocusCode(eFocusLost);
    setText(text);
    // Scrolling by the total number of lines reaches the end, and the empty selection behind the
    // last character lets the user type below the name.
    int lines = static_cast<int>(editor->SendMessage(EM_GETLINECOUNT));
    editor->SendMessage(EM_LINESCROLL, 0, lines);
    editor->SendMessage(EM_SETSEL, editText.size(), editText.size());
    // The sizing frame gives way to a thin border while the window slides in. It comes back
    // afterwards, and SWP_FRAMECHANGED makes Windows recalculate the frame.
    editor->ModifyStyle(WS_THICKFRAME, WS_BORDER);
    editor->MoveWindow(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height));
    ::AnimateWindow(editor->m_hWnd, 200, AW_SLIDE | AW_ACTIVATE | AW_VER_POSITIVE | AW_HOR_POSITIVE);
    editor->ModifyStyle(WS_BORDER, WS_THICKFRAME);
    editor->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE);
    editor->SetFocus();
}

void CommentCtrl::setText(const ztk::string& text)
{
    // With the text "ok" and the user "ann" the field shows "ok\r\n\r\nann:\r\n"; with an empty
    // text just "ann:\r\n". editText keeps this form so that onEndEdit can tell whether anything
    // was typed.
    startText = text;
    editText = text;
    if (text.size() != 0)
        editText += "\r\n\r\n";
    editText += getUserName();
    editText += ":\r\n";
    setTextToEditor(editText);
}

ztk::string CommentCtrl::getText()
{
    return editor && editor->m_hWnd ? support::windowText(*editor) : ztk::string();
}

bool CommentCtrl::isActive() const
{
    return editor && editor->m_hWnd && editor->IsWindowVisible();
}

ztk::string& CommentCtrl::getUserName()
{
    // Asked of Windows once, on the first call. If that fails the name is empty, and the line for
    // the user is a bare colon.
    static ztk::string name = [] {
        std::vector<char> buffer(32767, '\0');
        DWORD size = static_cast<DWORD>(buffer.size());
        if (!::GetUserNameA(buffer.data(), &size))
            buffer[0] = '\0';
        return ztk::string(buffer.data());
    }();
    return name;
}

void CommentCtrl::setTextToEditor(const ztk::string& text)
{
    if (editor && editor->m_hWnd)
        editor->SetWindowText(text.c_str());
}

void CommentCtrl::onEndEdit()
{
    setKillFocusCode(editor->getKillFocusCode());
    editor->ShowWindow(SW_HIDE);
    // A field left as it was opened goes back to startText too, so the name line isn't kept
    // without a comment: "ok" stays "ok". This comes before the handler runs, so getText gives it
    // the final text.
    if (getKillFocusCode() == eCancel || getText() == editText)
        setTextToEditor(startText);
    if (Handler handler = endEditHandler)
        handler->notify();
}

// RichEditCtrl

RichEditCtrl::RichEditCtrl() = default;

} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
