// The in-place editor of a register's Value cell: a one-line edit with the value and, in the
// grid's custom view, a strip of bit cells under the cell. Typing updates the strip, toggling a
// bit rewrites the text in the grid's base. Enter accepts; Escape and losing the focus cancel.
// An accepted text goes to the cell handler, which hands it to the grid as a finished edit.
#pragma once

#include <afxwin.h>

#include "ControlsApi.h"
#include "editors/BitEditCtrl.h"
#include "editors/Buddy.h"
#include "editors/RegisterEntryHandler.h"
#include "ztk/auto_ptr.h"
#include "ztk/string.h"

namespace Zfw::Ctrl {
class TreeCtrlController;
}

namespace KavrelCtrls {

class CInlineBitField;

struct KAVRELCTRLS_API InlineBitFieldParams {
    int accepted = 0;
    unsigned long value = 0;
    int bitCount = 16;
    ztk::string text;
    int base = 16;
    CRect cell;
};

class KAVRELCTRLS_API BitValueEdit : public CEdit, public Buddy {
    DECLARE_DYNAMIC(BitValueEdit)
public:
    static constexpr UINT kControlId = 20008;

    void setOwner(CInlineBitField* owner) { m_owner = owner; }
    BOOL PreTranslateMessage(MSG* message) override;
    bool onValueChanged(unsigned long value, unsigned long userData) override;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnKillFocus(CWnd* next);
    DECLARE_MESSAGE_MAP()

private:
    CInlineBitField* m_owner = nullptr;
};

class KAVRELCTRLS_API CInlineBitField : public CCmdTarget {
    DECLARE_DYNAMIC(CInlineBitField)
public:
    static constexpr UINT kStripId = 20009;

    CInlineBitField();
    ~CInlineBitField() override;

    void setParent(CWnd* parent) { m_parent = parent; }
    void setController(Zfw::Ctrl::TreeCtrlController* controller) { m_controller = controller; }
    // Kept counted while the editor may still call it.
    void setHandler(RegisterEntryHandler* handler);

    void start(const InlineBitFieldParams& params, CWnd* parent);
    // Hides the editor and ends it cancelled through posted messages.
    void close();
    void finish();

    bool isOpen() const { return m_edit.GetSafeHwnd() != nullptr; }
    bool isOpenFor(const RegisterEntryHandler* handler) const { return isOpen() && m_handler.get() == handler; }
    int getAccepted() const { return m_accepted; }
    void setAccepted(int accepted) { m_accepted = accepted; }
    ztk::string getText() const { return m_text; }
    int getBase() const { return m_base; }
    unsigned long getValue() const { return m_value; }
    BitValueEdit& getEdit() { return m_edit; }
    CBitEditCtrl& getStrip() { return m_strip; }
    ztk::string editText() const;

private:
    void createWindows();
    void layOut();
    void fitStrip();
    void setGridEditActive(bool active);

    BitValueEdit m_edit;
    CBitEditCtrl m_strip;
    int m_accepted = 0;
    unsigned long m_value = 0;
    int m_bitCount = 16;
    ztk::string m_text;
    int m_base = 16;
    CRect m_cell;
    CWnd* m_parent = nullptr;
    Zfw::Ctrl::TreeCtrlController* m_controller = nullptr;
    ztk::auto_ptr<RegisterEntryHandler> m_handler;
    CFont m_font;
    bool m_finishing = false;
};

// The text's value as the editor reads it: decimal, or hexadecimal after "0x"; 0 when it is not
// a number.
KAVRELCTRLS_API unsigned long bitFieldValueOf(const ztk::string& text);

} // namespace KavrelCtrls
