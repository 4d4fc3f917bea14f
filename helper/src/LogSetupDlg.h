// "Logging": print logging on or off, the log file and the components to capture. Built with
// the current choice, run modally, read back after it closed (Cancel empties all three).
#pragma once

#include "HelperResources.h"

#include <atlwin.h>

#include <commctrl.h>

#include <map>
#include <string>

namespace CKavrel {

class LogSetupDlg : public ATL::CDialogImpl<LogSetupDlg> {
public:
    enum { IDD = IDD_LOG_SETUP };

    // Component name to whether it is captured, in name order.
    using Components = std::map<std::wstring, bool>;

    LogSetupDlg(Components components, bool enabled, std::wstring path)
        : m_components(std::move(components)), m_enabled(enabled), m_path(std::move(path))
    {
    }

    const Components& components() const { return m_components; }
    bool enabled() const { return m_enabled; }
    const std::wstring& path() const { return m_path; }

    BEGIN_MSG_MAP(LogSetupDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        COMMAND_HANDLER(IDC_ENABLE_PRINTS, BN_CLICKED, OnControlChanged)
        COMMAND_HANDLER(IDC_LOG_PATH, EN_CHANGE, OnControlChanged)
        COMMAND_HANDLER(IDC_BROWSE_LOG, BN_CLICKED, OnBrowse)
        NOTIFY_HANDLER(IDC_CAPTURE_LIST, LVN_ITEMCHANGED, OnItemChanged)
        COMMAND_ID_HANDLER(IDOK, OnOK)
        COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    END_MSG_MAP()

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnControlChanged(WORD, WORD, HWND, BOOL&);
    LRESULT OnBrowse(WORD, WORD, HWND, BOOL&);
    LRESULT OnItemChanged(int, NMHDR*, BOOL&);
    LRESULT OnOK(WORD, WORD, HWND, BOOL&);
    LRESULT OnCancel(WORD, WORD, HWND, BOOL&);

    void fillList();
    void updateControls();
    bool printsChecked() const;
    bool anyTicked() const;
    std::wstring itemText(int item) const;

    Components m_components;
    bool m_enabled;
    std::wstring m_path;
};

} // namespace CKavrel
