// The sample program's dialogs: settings with data exchange (text, number with a range, check
// box, drop-down list), a child dialog for a frame control, and two sheet pages.
#pragma once

#include "SampleDialogIds.h"

#include <afxdlgs.h>

#include <atomic>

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

// A sheet page that counts what the sheet asks of it and can refuse to be left.
class CountingPage : public CPropertyPage
{
public:
    explicit CountingPage(UINT nIDTemplate) : CPropertyPage(nIDTemplate) {}

    std::atomic<bool> refuseLeave{false};
    std::atomic<int> refusals{0};
    int setActives = 0;
    int applies = 0;
    int resets = 0;

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnOK() override;
    void OnCancel() override;
};

class PortPage : public CountingPage
{
public:
    PortPage() : CountingPage(IDD_SAMPLE_PAGE_PORT) {}
    CString port = "0x378";

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class DelaysPage : public CountingPage
{
public:
    DelaysPage() : CountingPage(IDD_SAMPLE_PAGE_DELAYS) {}
    int longDelay = 15000;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace sample
