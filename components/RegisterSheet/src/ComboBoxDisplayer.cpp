/*
 * Draws a grid cell that looks like a closed combo box. drawCell picks the colours from the row's
 * selection and the window's focus, then paints the field, the text and the arrow button in that
 * order. Text, window and controller can be replaced between calls, since they are read at each
 * drawing.
 */
#include "ComboBoxDisplayer.h"

#include "zfw/ctrl/TreeCtrl.h"

namespace RegisterDocument {

ComboBoxDisplayer::ComboBoxDisplayer(const std::wstring& text, CWnd* window, Zfw::Ctrl::TreeCtrlController* controller,
                                     ztk::ref_obj* entry)
    : m_text(text), m_window(window), m_controller(controller), m_entry(entry)
{
}

void ComboBoxDisplayer::drawCell(CDC* dc, CRect* cell, CSize*)
{
    const HDC hdc = dc->GetSafeHdc();
    if (!hdc || !cell)
        return;
    // Without a controller or an entry the cell is drawn as unselected.
    const bool selected = m_controller && m_entry &&
                          m_controller->getTreeCtrl().isEntrySelected(Zfw::Ctrl::Object(m_entry));
    // The handle test comes first because GetFocus may return null, which would otherwise match a
    // missing window.
    const bool focused = m_window && m_window->GetSafeHwnd() && ::GetFocus() == m_window->GetSafeHwnd();
    COLORREF back = ::GetBkColor(hdc);
    COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
    if (selected && focused) {
        back = ::GetSysColor(COLOR_HIGHLIGHT);
        text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else if (selected) {
        back = kInactiveSelection;
        text = ::GetSysColor(COLOR_MENUTEXT);
    }
    const COLORREF previousText = ::SetTextColor(hdc, text);
    const COLORREF previousBack = ::SetBkColor(hdc, back);

    // With an empty text, ETO_OPAQUE just fills the rectangle. A cell from 0 to 100 is filled up
    // to 82 and its button starts at 83.
    RECT field{cell->left, cell->top, cell->right - (kButtonWidth + 1), cell->bottom};
    ::ExtTextOutW(hdc, 0, 0, ETO_OPAQUE, &field, nullptr, 0, nullptr);
    // The label runs to the cell's right edge, so the button must be drawn after it to cover a
    // long text.
    RECT label{cell->left + 3, cell->top, cell->right, cell->bottom};
    ::DrawTextW(hdc, m_text.c_str(), static_cast<int>(m_text.size()), &label, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    RECT button{cell->right - kButtonWidth, cell->top, cell->right, cell->bottom};
    ::DrawFrameControl(hdc, &button, DFC_SCROLL, DFCS_SCROLLDOWN);

    ::SetTextColor(hdc, previousText);
    ::SetBkColor(hdc, previousBack);
}

} // namespace RegisterDocument
