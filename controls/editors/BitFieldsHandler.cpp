/*
 * Paints a register's value in a grid cell and runs its in-place edit. The entry's state decides
 * which register property supplies the text, and that same text seeds the editor. The editor is
 * shared through the tree control base, so a click first points it at this handler and its window
 * and controller, then starts it. When an edit is accepted, the editor calls back and the handler
 * passes the text to the controller as a label edit.
 */
#include "editors/BitFieldsHandler.h"

#include <algorithm>

#include "editors/InlineBitField.h"
#include "grid/RegisterGridState.h"
#include "grid/TreeCtrlBase.h"
#include "model/RegisterEntry.h"
#include "zfw/ctrl/TreeCtrl.h"

namespace KavrelCtrls {

namespace {

// A COLORREF holds blue in its high byte and red in its low byte, so this is cyan and the next one
// red.
constexpr COLORREF kDisconnectedColor = 0xFFFF00;
constexpr COLORREF kChangedColor = 0x0000FF;
constexpr COLORREF kInactiveSelection = 0xBFBFBF;
constexpr int kDefaultBitCount = 16;

} // namespace

BitFieldsHandler::BitFieldsHandler(void* entry) : RegisterEntryHandler(entry) {}

Zfw::Ctrl::string BitFieldsHandler::getDisplayText() const
{
    auto* grid = dynamic_cast<RegisterGridState*>(m_controller);
    // Hexadecimal is the default when the controller is not a register grid.
    bool hex = !grid || grid->getNumericBase() == NumericBaseHex;
    if (!m_entry || !m_entry->valueInitialized() || !m_entry->getRegister())
        return {};
    const Register& reg = *m_entry->getRegister();
    // Tested before the error state, so an entry with both shows its EditValue and not "error".
    if (m_entry->valueOnDisconnected())
        return reg.hasValidValue("EditValue") ? Zfw::Ctrl::string(reg.getValueString("EditValue", hex))
                                              : Zfw::Ctrl::string();
    if (m_entry->valueError())
        return Zfw::Ctrl::string(ztk::string("error"));
    return reg.hasValidValue("Value") ? Zfw::Ctrl::string(reg.getValueString("Value", hex)) : Zfw::Ctrl::string();
}

void BitFieldsHandler::drawCell(CDC* dc, CRect* cell, CSize*)
{
    m_displayText = getDisplayText();
    HDC hdc = dc->m_hDC;
    COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    if (m_entry && m_entry->valueOnDisconnected())
        text = kDisconnectedColor;
    else if (m_entry && (m_entry->valueError() || m_entry->valueChanged()))
        text = kChangedColor;
    COLORREF background = ::GetBkColor(hdc);
    const Zfw::Ctrl::Object shown = row();
    // Selection colours replace the state colour chosen above, and they turn grey when the parent
    // window lacks the focus.
    if (m_controller && shown && m_controller->getTreeCtrl().isEntrySelected(shown)) {
        bool focused = m_parent && m_parent->m_hWnd && ::GetFocus() == m_parent->m_hWnd;
        background = focused ? GetSysColor(COLOR_HIGHLIGHT) : kInactiveSelection;
        text = focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_MENUTEXT);
    }
    COLORREF oldText = ::SetTextColor(hdc, text);
    // The opaque call below fills the cell with this background colour, so it must be set first.
    // Both old colours are restored because the caller goes on using the device context.
    COLORREF oldBackground = ::SetBkColor(hdc, background);
    ::ExtTextOutW(hdc, 0, 0, ETO_OPAQUE, cell, nullptr, 0, nullptr);
    ::ExtTextOutW(hdc, cell->left + 3, cell->top, ETO_CLIPPED, cell, m_displayText.data(),
                  static_cast<UINT>(m_displayText.size()), nullptr);
    ::SetTextColor(hdc, oldText);
    ::SetBkColor(hdc, oldBackground);
}

void BitFieldsHandler::onKillFocus()
{
    // Other rows share the editor, so a handler closes it only when it is open for that handler.
    if (auto* base = dynamic_cast<TreeCtrlBase*>(m_controller))
        if (base->getInlineBitField().isOpenFor(this))
            base->getInlineBitField().close();
}

bool BitFieldsHandler::onMouseClicked(Zfw::Ctrl::ENUMButton button)
{
    auto* grid = dynamic_cast<RegisterGridState*>(m_controller);
    auto* base = dynamic_cast<TreeCtrlBase*>(m_controller);
    const Zfw::Ctrl::Object row = this->row();
    if (button != Zfw::Ctrl::ButtonLeft || !grid || !base || !row || !(grid->getLastClickedObject() == row))
        return false;
    Zfw::Ctrl::TreeCtrl& tree = m_controller->getTreeCtrl();
    tree.selectEntry(row, false, true);
    CRect rect;
    tree.getCellRect(rect, row, static_cast<int>(columnId));
    int bitCount = kDefaultBitCount;
    // A size that cannot be read counts as 16 bits, while one that reads as 0 or 40 becomes 32
    // further down.
    try {
        bitCount = static_cast<int>(m_entry->getRegister()->getAllValueInt("BitSize"));
    } catch (...) {
        bitCount = kDefaultBitCount;
    }
    // A register has 1 to 32 bits; anything else in the database shows all 32.
    if (bitCount < 1 || bitCount > 32)
        bitCount = 32;
    CInlineBitField& editor = base->getInlineBitField();
    // These must precede start, which uses the controller for the font, the layout and the grid's
    // edit flag.
    editor.setHandler(this);
    editor.setParent(m_parent);
    editor.setController(m_controller);
    InlineBitFieldParams params;
    params.accepted = 0;
    // Only a placeholder: start works out the value from the text.
    params.value = 0;
    params.bitCount = bitCount;
    params.text = getDisplayText().convertToANSI();
    params.base = grid->getNumericBase();
    params.cell = rect;
    editor.start(params, m_parent);
    return true;
}

void BitFieldsHandler::onEditorEnd()
{
    if (!m_controller)
        return;
    // This runs while the editor is finishing, so the focus loss it causes there does not cancel
    // the edit.
    m_controller->getTreeCtrl().setFocus();
    auto* base = dynamic_cast<TreeCtrlBase*>(m_controller);
    if (base && base->getInlineBitField().getAccepted() == 1)
        m_controller->onEndEditLabel(row(), Zfw::Ctrl::string(base->getInlineBitField().getText()), columnId);
}

} // namespace KavrelCtrls
