// The About box: the server's version, from the application object.
#pragma once

#include "ObjectModelView.h"
#include "TrayResources.h"

#include <atlwin.h>

#include <optional>
#include <string>

namespace CKavrel {

class AboutDlg : public ATL::CDialogImpl<AboutDlg> {
public:
    enum { IDD = IDD_ABOUTBOX };

    explicit AboutDlg(std::function<LONG()> serverVersion) : m_serverVersion(std::move(serverVersion)) {}

    BEGIN_MSG_MAP(AboutDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        COMMAND_ID_HANDLER(IDOK, OnOK)
        COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    END_MSG_MAP()

    // "CKavrel 7.4.0.0" for 0x07040000, one number per byte from the highest; the error line
    // when there is no version.
    static std::wstring versionText(std::optional<LONG> version);

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    // Only OK closes the box, with result 0.
    LRESULT OnOK(WORD, WORD, HWND, BOOL&);
    // Escape and the close box leave it open.
    LRESULT OnCancel(WORD, WORD, HWND, BOOL&) { return 0; }

    std::function<LONG()> m_serverVersion;
};

} // namespace CKavrel
