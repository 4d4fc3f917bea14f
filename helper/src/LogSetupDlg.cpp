/*
 * Edits the logging choice in a modal dialog. The members fill the controls when the window opens,
 * the controls hold the state while it is up, and OnOK copies them back for the caller to read.
 * Changes to the check box, path or list lead to updateControls, which works out the enabled
 * states afresh from the controls. Component names are both the list's texts and the keys back
 * into the map.
 */
#include "LogSetupDlg.h"

#include <commdlg.h>

#include <vector>

namespace CKavrel {

LRESULT LogSetupDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    CenterWindow();
    fillList();
    SendDlgItemMessage(IDC_ENABLE_PRINTS, BM_SETCHECK, m_enabled ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_LOG_PATH, m_path.c_str());
    // Filling the controls already sent change notifications that ran this on a half-filled
    // dialog; this call sees the final contents.
    updateControls();
    ::SetForegroundWindow(m_hWnd);
    return TRUE;
}

void LogSetupDlg::fillList()
{
    ATL::CWindow list(GetDlgItem(IDC_CAPTURE_LIST));
    // Set before the rows are inserted, because the check states below need the check box images.
    // The first argument is a mask, so other extended styles stay as they are.
    list.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    RECT client{};
    list.GetClientRect(&client);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = client.right - client.left;
    list.SendMessage(LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    int index = 0;
    for (const auto& [name, ticked] : m_components) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = index++;
        // The cast only satisfies the structure's type: inserting reads the text and the list
        // keeps its own copy.
        item.pszText = const_cast<wchar_t*>(name.c_str());
        const int inserted = static_cast<int>(list.SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        // Uses the returned index, since a sorting list may put the row elsewhere than asked.
        ListView_SetCheckState(list, inserted, ticked ? TRUE : FALSE);
    }
}

bool LogSetupDlg::printsChecked() const
{
    return SendDlgItemMessage(IDC_ENABLE_PRINTS, BM_GETCHECK) == BST_CHECKED;
}

bool LogSetupDlg::anyTicked() const
{
    const HWND list = GetDlgItem(IDC_CAPTURE_LIST);
    const int count = ListView_GetItemCount(list);
    for (int item = 0; item < count; ++item)
        if (ListView_GetCheckState(list, item))
            return true;
    return false;
}

void LogSetupDlg::updateControls()
{
    const bool on = printsChecked();
    ::EnableWindow(GetDlgItem(IDC_LOG_PATH), on);
    ::EnableWindow(GetDlgItem(IDC_BROWSE_LOG), on);
    ::EnableWindow(GetDlgItem(IDC_CAPTURE_LIST), on);
    // With prints on, OK needs a path and at least one ticked component. With prints off it stays
    // available, or logging could not be switched off here.
    const bool complete = !GetDlgItemText(IDC_LOG_PATH).empty() && anyTicked();
    ::EnableWindow(GetDlgItem(IDOK), !on || complete);
}

LRESULT LogSetupDlg::OnControlChanged(WORD, WORD, HWND, BOOL&)
{
    updateControls();
    return 0;
}

LRESULT LogSetupDlg::OnItemChanged(int, NMHDR*, BOOL&)
{
    updateControls();
    return 0;
}

LRESULT LogSetupDlg::OnBrowse(WORD, WORD, HWND, BOOL&)
{
    // Zero-filled, because the file dialog takes a non-empty buffer as the proposed name.
    std::vector<wchar_t> file(MAX_PATH, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = m_hWnd;
    dialog.lpstrFilter = L"Text Files(*.txt)\0*.txt\0";
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrDefExt = L"txt";
    dialog.Flags = OFN_HIDEREADONLY | OFN_EXPLORER;
    if (GetSaveFileNameW(&dialog))
        SetDlgItemText(IDC_LOG_PATH, file.data());
    updateControls();
    return 0;
}

std::wstring LogSetupDlg::itemText(int item) const
{
    const HWND list = GetDlgItem(IDC_CAPTURE_LIST);
    for (size_t size = 256;; size *= 2) {
        std::wstring text(size, L'\0');
        LVITEMW request{};
        request.iSubItem = 0;
        request.pszText = text.data();
        request.cchTextMax = static_cast<int>(size);
        const auto length = static_cast<size_t>(::SendMessageW(list, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&request)));
        // The list cuts long text without an error, so a full buffer is ambiguous: 254 characters
        // in 256 are accepted, 255 lead to another try with 512.
        if (length + 1 < size) {
            text.resize(length);
            return text;
        }
    }
}

LRESULT LogSetupDlg::OnOK(WORD, WORD, HWND, BOOL&)
{
    if (printsChecked()) {
        m_enabled = true;
        m_path = GetDlgItemText(IDC_LOG_PATH);
        // Rows are matched to the map by text, not by position, so the order of the list does not
        // matter.
        const HWND list = GetDlgItem(IDC_CAPTURE_LIST);
        const int count = ListView_GetItemCount(list);
        for (int item = 0; item < count; ++item)
            if (const auto entry = m_components.find(itemText(item)); entry != m_components.end())
                entry->second = ListView_GetCheckState(list, item) != FALSE;
    } else {
        m_enabled = false;
        m_path.clear();
        m_components.clear();
    }
    EndDialog(IDOK);
    return 0;
}

LRESULT LogSetupDlg::OnCancel(WORD, WORD, HWND, BOOL&)
{
    // Esc and the title bar's close button arrive here as IDCANCEL too.
    m_enabled = false;
    m_path.clear();
    m_components.clear();
    EndDialog(IDCANCEL);
    return 0;
}

} // namespace CKavrel
