/*
 * Runs one in-place edit made of a text edit and a strip of bits, with both windows created anew
 * by each start. A click on the strip rewrites the text, and a key in the text makes the strip
 * parse it again. Enter and Escape go directly to finish, while a focus loss goes through close,
 * which hides the windows and posts the message that leads to finish. Finish hands an accepted
 * text to the handler, destroys the windows and clears the grid's edit flag.
 */
#include "editors/InlineBitField.h"

#include "Messages.h"
#include "editors/RegisterEntryHandler.h"
#include "grid/RegisterGridState.h"
#include "kcl/Conversions.h"
#include "zfw/ctrl/TreeCtrl.h"

namespace KavrelCtrls {

// Text that does not convert counts as 0, so a half-typed number shows as clear bits instead of
// raising an error.
unsigned long bitFieldValueOf(const ztk::string& text)
{
    try {
        return kcl::toUnsigned32(text.c_str(), false);
    } catch (...) {
        return 0;
    }
}

IMPLEMENT_DYNAMIC(BitValueEdit, CEdit)

BEGIN_MESSAGE_MAP(BitValueEdit, CEdit)
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

BOOL BitValueEdit::PreTranslateMessage(MSG* message)
{
    if (m_owner && message->message == WM_KEYDOWN && message->hwnd == m_hWnd &&
        (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE)) {
        // The result is set first because finish reads it. Finish destroys this window, so TRUE is
        // returned to stop the key from being dispatched to it.
        m_owner->setAccepted(message->wParam == VK_RETURN ? 1 : 0);
        m_owner->finish();
        return TRUE;
    }
    return CEdit::PreTranslateMessage(message);
}

bool BitValueEdit::onValueChanged(unsigned long value, unsigned long)
{
    bool hex = !m_owner || m_owner->getBase() == 16;
    SetWindowText(kcl::toString(value, hex).c_str());
    // The edit accepts each value, so the strip never has to undo a click made here.
    return true;
}

BOOL BitValueEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != 0 && message == MID_INLINEBITFIELD_DESTROY) {
        // Close posts this message to both windows. The first to arrive destroys both, and a later
        // call to finish returns at once because the edit is gone.
        if (m_owner)
            m_owner->finish();
        if (result)
            *result = 0;
        return TRUE;
    }
    return CEdit::OnWndMsg(message, wParam, lParam, result);
}

void BitValueEdit::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Posted, not sent: the character belonging to this key is already in the queue, so the strip
    // reads the text after it has gone in.
    if (m_owner && m_owner->getStrip().GetSafeHwnd())
        m_owner->getStrip().PostMessage(MID_EDITVALUE_CHANGE, 0, 0);
    CEdit::OnKeyDown(key, repeat, flags);
}

// Leaving the editor cancels: only Enter hands a value to the grid, which writes it to the board.
void BitValueEdit::OnKillFocus(CWnd* next)
{
    CEdit::OnKillFocus(next);
    if (m_owner)
        m_owner->close();
}

IMPLEMENT_DYNAMIC(CInlineBitField, CCmdTarget)

CInlineBitField::CInlineBitField() = default;

void CInlineBitField::setHandler(RegisterEntryHandler* handler)
{
    m_handler = handler;
}

CInlineBitField::~CInlineBitField()
{
    // Released first, so that nothing set off by destroying the windows can reach the handler.
    m_handler.reset();
    if (m_edit.GetSafeHwnd())
        m_edit.DestroyWindow();
    if (m_strip.GetSafeHwnd())
        m_strip.DestroyWindow();
}

ztk::string CInlineBitField::editText() const
{
    if (!m_edit.GetSafeHwnd())
        return {};
    CString text;
    m_edit.GetWindowText(text);
    return ztk::string(static_cast<LPCSTR>(text));
}

void CInlineBitField::start(const InlineBitFieldParams& params, CWnd* parent)
{
    m_accepted = params.accepted;
    m_value = params.value;
    m_bitCount = params.bitCount;
    m_text = params.text;
    m_base = params.base;
    m_cell = params.cell;
    m_parent = parent;
    createWindows();
    // The text decides which bits are shown; params.value is replaced here before the strip is
    // filled.
    m_value = bitFieldValueOf(m_text);
    layOut();
    m_font.DeleteObject();
    if (m_controller)
        m_controller->getTreeCtrl().createFont(m_font);
    m_edit.SetFocus();
    if (m_font.GetSafeHandle()) {
        m_edit.SetFont(&m_font);
        m_strip.SetFont(&m_font);
    }
    m_edit.SetWindowText(m_text.c_str());
    m_edit.SetSel(0, -1);
    setGridEditActive(true);
}

void CInlineBitField::createWindows()
{
    // An edit may still be open when start is called again, so the old windows go before new ones
    // are created.
    if (m_edit.GetSafeHwnd())
        m_edit.DestroyWindow();
    if (m_strip.GetSafeHwnd())
        m_strip.DestroyWindow();
    // Created without WS_VISIBLE and with no size; layOut places and shows the edit.
    m_edit.Create(WS_CHILD | WS_BORDER, CRect(0, 0, 0, 0), m_parent, BitValueEdit::kControlId);
    m_edit.setOwner(this);
    m_edit.SetMargins(2, 2);
    m_strip.Create(WS_CHILD | WS_BORDER, CRect(0, 0, 0, 0), m_parent, kStripId);
    m_strip.setOwner(this);
}

void CInlineBitField::layOut()
{
    const CRect& cell = m_cell;
    m_edit.SetWindowPos(&CWnd::wndTop, cell.left, cell.top, cell.Width() + 1, cell.Height(), SWP_SHOWWINDOW);
    m_strip.SetWindowPos(&CWnd::wndTop, cell.left, cell.bottom + 4, 2 * cell.Width(), 3 * cell.Height(),
                         SWP_HIDEWINDOW);
    fitStrip();
    auto* grid = dynamic_cast<RegisterGridState*>(m_controller);
    // The strip is shown only if the grid asks for it, but it receives its buddy, bit count and
    // value either way.
    if (grid && grid->isShowCustomControl()) {
        CRect client;
        m_strip.GetClientRect(&client);
        m_strip.SetWindowPos(&CWnd::wndTop, cell.left + cell.Width() / 2 - client.Width() / 2, cell.bottom + 4,
                             client.Width(), client.Height(), SWP_SHOWWINDOW);
    }
    m_strip.setBuddy(&m_edit, 0);
    m_strip.setBitCount(m_bitCount);
    fitStrip();
    m_strip.Invalidate();
    m_strip.setValue(m_value);
    m_strip.Invalidate();
}

void CInlineBitField::fitStrip()
{
    CRect window;
    m_strip.GetWindowRect(&window);
    // The extra 2 pixels are the left and right borders: 16 bits of 15 pixels need 240 inside and
    // 242 outside.
    m_strip.SetWindowPos(nullptr, 0, 0, m_strip.getCellWidth() * m_strip.getBitCount() + 2, window.Height(),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_strip.setDrawingHeight(window.Height() - 4);
}

void CInlineBitField::close()
{
    if (m_finishing || !m_edit.GetSafeHwnd() || !m_strip.GetSafeHwnd())
        return;
    m_edit.ShowWindow(SW_HIDE);
    m_edit.EnableWindow(FALSE);
    m_strip.ShowWindow(SW_HIDE);
    m_strip.EnableWindow(FALSE);
    m_accepted = 0;
    // Close can run inside the edit's own focus handler, so destruction is left to a posted
    // message that arrives after that handler has returned. The result is already 0 by then, so
    // the handler is not told.
    m_edit.PostMessage(MID_INLINEBITFIELD_DESTROY, 0, 0);
    m_strip.PostMessage(MID_INLINEBITFIELD_DESTROY, 0, 0);
}

void CInlineBitField::finish()
{
    if (!m_edit.GetSafeHwnd())
        return;
    if (m_finishing)
        return;
    // The handler gives the focus back to the tree, and the windows go: neither focus loss may
    // end the edit again.
    m_finishing = true;
    // Its destructor runs on every way out, even if the handler throws. The finishing flag drops
    // only after both windows are gone, so the focus losses they cause are still ignored.
    struct Closing {
        CInlineBitField& editor;
        ~Closing()
        {
            editor.m_edit.DestroyWindow();
            editor.m_strip.DestroyWindow();
            editor.m_finishing = false;
            editor.setGridEditActive(false);
        }
    } closing{*this};
    if (m_accepted == 1) {
        // Read while the edit still exists, because the handler fetches this text during its
        // callback.
        m_text = editText();
        if (m_handler)
            m_handler->onEditorEnd();
    }
}

// Raised at the end of start and lowered by finish; it does nothing when the controller is not a
// register grid.
void CInlineBitField::setGridEditActive(bool active)
{
    if (auto* grid = dynamic_cast<RegisterGridState*>(m_controller))
        grid->setCustomInlineEditActive(active);
}

} // namespace KavrelCtrls
