/*
 * Fills the dialog and page controls from members and reads them back through DDX and DDV, while
 * the overrides count calls made by the framework.
 */
#include "SampleDialogs.h"

namespace sample {

BEGIN_MESSAGE_MAP(SettingsDialog, CDialog)
    ON_EN_CHANGE(IDC_SAMPLE_NAME, OnNameChange)
END_MESSAGE_MAP()

BOOL SettingsDialog::OnInitDialog()
{
    for (LPCSTR entry : {"DDC2Bi3", "DDC2Bi2", "SERIAL1", "ETHERNET1"})
        SendDlgItemMessageA(m_hWnd, IDC_SAMPLE_PROTOCOL, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    // The base call runs DoDataExchange to fill the controls, so the list entries must exist by
    // now for "DDC2Bi3" to be found.
    return CDialog::OnInitDialog();
}

void SettingsDialog::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_SAMPLE_NAME, nameEdit);
    DDX_Text(pDX, IDC_SAMPLE_NAME, name);
    DDX_Text(pDX, IDC_SAMPLE_DELAY, shortDelay);
    // Must directly follow its DDX_Text, as a failed range check returns the focus to the control
    // exchanged last.
    DDV_MinMaxInt(pDX, shortDelay, 0, 120000);
    DDX_Check(pDX, IDC_SAMPLE_PRINT, print);
    DDX_CBString(pDX, IDC_SAMPLE_PROTOCOL, protocol);
}

void SettingsDialog::OnNameChange() { ++nameChanges; }

BOOL CountingPage::OnSetActive()
{
    ++setActives;
    return CPropertyPage::OnSetActive();
}

BOOL CountingPage::OnKillActive()
{
    if (refuseLeave)
    {
        // Returning FALSE keeps the sheet on this page.
        ++refusals;
        return FALSE;
    }
    return CPropertyPage::OnKillActive();
}

void CountingPage::OnOK() { ++applies; }
void CountingPage::OnCancel() { ++resets; }

void PortPage::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, IDC_SAMPLE_PORT, port); }

void DelaysPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_SAMPLE_LONG_DELAY, longDelay);
    DDV_MinMaxInt(pDX, longDelay, 0, 120000);
}

} // namespace sample
