// The sample program's form view: a port box, a check box and an Apply button from its
// template, exchanged with two members; it counts its updates, notifications and commands.
#pragma once

#include "SampleDialogIds.h"

#include <afxwin.h>

namespace sample {

class SampleFormView : public CFormView
{
    DECLARE_DYNCREATE(SampleFormView)
public:
    SampleFormView() : CFormView(IDD_SAMPLE_FORM) {}

    CString port = "COM3";
    int verbose = 1;
    int initialUpdates = 0;
    int portChanges = 0;  // EN_CHANGE handler calls
    int applies = 0;
    int refreshes = 0;    // ID_SAMPLE_FORM_REFRESH commands

    void OnInitialUpdate() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPortChange();
    afx_msg void OnApply();
    afx_msg void OnRefresh();
    DECLARE_MESSAGE_MAP()
};

} // namespace sample
