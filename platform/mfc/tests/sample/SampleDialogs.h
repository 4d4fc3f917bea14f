// The sample program's dialogs: settings with data exchange (text, number with a range, check
// box, drop-down list), a child dialog for a frame control, and two sheet pages.
#pragma once

#include "SampleDialogIds.h"

#include <afxwin.h>

namespace sample {

class SettingsDialog : public CDialog
{
public:
    explicit SettingsDialog(CWnd* pParent = nullptr) : CDialog(IDD_SAMPLE_SETTINGS, pParent) {}

    CString name;
    int shortDelay = 1000;
    int print = 0;
    CString protocol = "DDC2Bi3";
    int nameChanges = 0;  // EN_CHANGE handler calls
    CEdit nameEdit;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnNameChange();
    DECLARE_MESSAGE_MAP()
};

} // namespace sample
