// The parameter dialog of the Options menu's console commands: up to four trimmed texts
// (address, length, value, file) from whichever of their controls the template has, and a "..."
// button that fills the file.
#pragma once

#include <afxwin.h>

namespace Console {

class CInputBox : public CDialog {
public:
    CInputBox(UINT templateId, CWnd* parent);

    // Modeless, beside the modal use.
    BOOL create(UINT templateId, CWnd* parent);

    // NUL-separated description/pattern pairs ended by two NULs; kept by the caller.
    void setFileFilter(const char* filter) { m_fileFilter = filter; }

    CString m_address;
    CString m_length;
    CString m_value;
    CString m_file;

protected:
    void OnOK() override;
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()

private:
    // The control's trimmed text; empty when the template has no such control.
    CString fieldText(int controlId) const;

    const char* m_fileFilter = nullptr;
};

} // namespace Console
