// The Application page of the options dialog: five boolean application settings. Nothing is
// written until the page applies a change; then every component hears of it (event 11).
#pragma once

#include <afxdlgs.h>
#include <afxwin.h>

class AppSettingsDlg : public CPropertyPage {
public:
    // The five settings, in the page's order: control id, setting name, value when absent.
    struct Choice {
        int control;
        const char* name;
        bool initial;
    };
    static const Choice kChoices[5];

    AppSettingsDlg();
    ~AppSettingsDlg() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Reads the settings (throws ztk::memory_exception without the settings interface).
    BOOL OnInitDialog() override;
    // Writes all five and saves the file when a box changed.
    BOOL OnApply() override;

    afx_msg void OnChoiceClicked(UINT id);

    DECLARE_MESSAGE_MAP()

private:
    bool modified = false;
    bool values[5];
    CButton boxes[5];
};
