#pragma once

#include <vector>

#include "zfw/ctrl/Parameters.h"
#include "ztk/iprofile.h"

#include <afxwin.h>

namespace Zfw::Ctrl {

class TreeCtrlImp;

// The modeless find dialog of a tree-list control: options and up to ten searched texts, kept
// in the controller's profile; Find Next walks the control's cells from its focus cell on.
class ZFW_TREECTRL_API FastSearchDlg : public CDialog {
public:
    static constexpr int HistorySize = 10;

    FastSearchDlg() = default;
    bool create(TreeCtrlImp* control, const ztk::auto_ptr<ztk::iprofile>& profile);
    // The next Find Next starts again from the control's focus cell.
    void restartFromFocus() { m_firstSearch = true; }
    bool upOrder() const { return m_upOrder; }
    bool matchCase() const { return m_matchCase; }
    bool allColumns() const { return m_allColumns; }
    bool lookClosed() const { return m_lookClosed; }
    // The history as the combo box holds it, the newest first.
    std::vector<string> history() const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void loadProfile();
    void storeProfile();
    void updateHistory();
    void findNext();
    afx_msg void onOptionClicked();
    afx_msg void onTextChanged() { m_textChanged = true; }
    afx_msg void onFindNext() { findNext(); }
    DECLARE_MESSAGE_MAP()

    TreeCtrlImp* m_control = nullptr;
    ztk::auto_ptr<ztk::iprofile> m_profile;
    bool m_upOrder = false;
    bool m_matchCase = false;
    bool m_allColumns = false;
    bool m_lookClosed = false;
    std::vector<string> m_stored;
    bool m_textChanged = false;
    Object m_searchObject;
    int m_searchColumn = -1;
    bool m_firstSearch = true;
    bool m_atEnd = false;
};

// The type-ahead box: every change of its text searches the control again from the first row.
class ZFW_TREECTRL_API QuickSearchDlg : public CDialog {
public:
    QuickSearchDlg() = default;
    bool create(TreeCtrlImp* control, wchar_t first);

    BOOL OnInitDialog() override;

private:
    afx_msg void onEditFocus();
    afx_msg void onEditChange();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    TreeCtrlImp* m_control = nullptr;
    wchar_t m_first = 0;
};

} // namespace Zfw::Ctrl
