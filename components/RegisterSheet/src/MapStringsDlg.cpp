/*
 * Hosts the mapping grid in a dialog. The control object exists from construction, so entries can
 * be set before the dialog is shown; its window is created in OnInitDialog, which then loads the
 * rows. The control outlives the window, so mappings can still be read after the dialog closes.
 */
#include "MapStringsDlg.h"

#include "RegisterSheetResources.h"

namespace RegisterDocument {

MapStringsDlg::MapStringsDlg(const CString& title, const std::string& nameHeading, const std::string& mappedHeading,
                             CWnd* parent)
    : CDialog(IDD_MAP_STRINGS, parent), m_control(new MapStringsCtrl(nameHeading, mappedHeading)), m_title(title)
{
}

MapStringsDlg::~MapStringsDlg() = default;

BOOL MapStringsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_title);
    // Without a grid window the dialog still opens, only without the grid.
    if (!m_control->create(this))
        return TRUE;
    Zfw::Ctrl::TreeCtrl& tree = m_control->getTreeCtrl();
    if (CFont* font = GetFont()) {
        LOGFONTA description{};
        if (font->GetLogFont(&description))
            m_control->setInlineComboFont(description);
        tree.setFont(font);
    }
    m_control->setInlineEditFilterCallback(&filterChoices);
    if (CWnd* placeholder = GetDlgItem(IDC_MAP_STRINGS_PLACE)) {
        CRect place;
        // The rectangle must be taken before the placeholder is destroyed, and converted because
        // GetWindowRect answers in screen coordinates.
        placeholder->GetWindowRect(&place);
        ScreenToClient(&place);
        placeholder->DestroyWindow();
        m_control->MoveWindow(&place, TRUE);
        // A place 400 pixels wide gives two columns of 200.
        m_control->setColumnWidths(place.Width() / 2);
    }
    tree.reload();
    tree.getWnd()->ShowWindow(SW_SHOW);
    return TRUE;
}

} // namespace RegisterDocument
