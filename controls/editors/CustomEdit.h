// A one-line edit for an unsigned number in place: decimal, or hexadecimal behind a fixed "0x",
// never above a maximum. Its end goes to the parent as MSG_ENDCUSTOMEDIT (WPARAM the edit,
// LPARAM a CUSTOMEDITINFO valid during the call). Losing the focus reports a cancel.
#pragma once

#include <afxwin.h>

#include "ControlsApi.h"

namespace KavrelCtrls {

struct KAVRELCTRLS_API CUSTOMEDITINFO {
    CUSTOMEDITINFO();
    CUSTOMEDITINFO(const CUSTOMEDITINFO& other);
    CUSTOMEDITINFO& operator=(const CUSTOMEDITINFO& other);
    ~CUSTOMEDITINFO();

    int accepted;    // 1: take the text; 0: cancelled
    CString text;    // the edit's text at the end
    int rowStep;     // -1 Up, +1 Down, 0 otherwise
};

class KAVRELCTRLS_API CCustomEdit : public CEdit {
public:
    CCustomEdit();
    ~CCustomEdit() override;

    // 0 without a parent; otherwise whether the window was made.
    int Create(CWnd* parent, CRect rect, int value, int maximum, int hexadecimal, int caretAtEnd);
    BOOL PreTranslateMessage(MSG* message) override;

protected:
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg void OnChar(UINT character, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()

private:
    void report(int accepted, int rowStep);
    CString prefix() const { return m_hexadecimal ? "0x" : ""; }
    bool withinMaximum(const CString& text) const;

    unsigned int m_maximum = 0;
    CWnd* m_parent = nullptr;
    int m_hexadecimal = 0;
    CFont m_font;
};

} // namespace KavrelCtrls
