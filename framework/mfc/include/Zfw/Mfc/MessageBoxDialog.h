#pragma once

#include <afxwin.h>

#include <vector>

#include "Zfw/Mfc/ZfwMfcExport.h"
#include "ztk/string.h"

namespace Zfw {
namespace Mfc {

// The framework's message box: a message, an optional icon and any of ten buttons, laid out
// around the measured message on the library's template 21002.
class ZFWMFC_API MessageBoxDialog {
public:
    // Request bits: the buttons, then the standard icons (used without an icon handle; the
    // first set wins in this order: error, warning, information, question).
    enum Request : unsigned long {
        kOK = 0x2,
        kCancel = 0x4,
        kYes = 0x8,
        kNo = 0x10,
        kYesToAll = 0x20,
        kAbort = 0x40,
        kRetry = 0x80,
        kIgnore = 0x100,
        kReplace = 0x200,
        kReplaceAll = 0x400,
        kIconError = 0x800,
        kIconWarning = 0x1000,
        kIconInformation = 0x2000,
        kIconQuestion = 0x4000,
    };
    enum MessageBoxResult {
        eOK = 0,
        eYes = 1,
        eNo = 2,
        eCancel = 3,
        eYesToAll = 4,
        eReplace = 5,
        eReplaceAll = 6,
        eAbort = 7,
        eRetry = 8,
        eIgnore = 9,
        eNothingShown = 10,
    };

    // Shows nothing and answers eNothingShown when no button is requested. The icon is copied.
    static MessageBoxResult messageBox(const ztk::string& message, const ztk::string& caption, unsigned long flags,
                                       HICON icon = nullptr);

    class ZFWMFC_API PromptDlg : public CDialog {
    public:
        enum { IDD = 21002 };

        PromptDlg(const ztk::string& message, const ztk::string& caption, unsigned long flags, HICON icon);
        ~PromptDlg() override;
        MessageBoxResult getResult() const { return result; }
        const std::vector<UINT>& getShownButtons() const { return shownButtons; }

    protected:
        BOOL OnInitDialog() override;
        void OnCancel() override;
        afx_msg void OnButton(UINT nID);
        DECLARE_MESSAGE_MAP()

    private:
        ztk::string message;
        ztk::string caption;
        HICON icon;
        CStatic iconFrame;
        MessageBoxResult result;
        unsigned long flags;
        std::vector<UINT> shownButtons;
        ztk::string tabReplacement;
    };
};

} // namespace Mfc
} // namespace Zfw
