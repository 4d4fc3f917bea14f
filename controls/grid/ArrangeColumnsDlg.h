// The check list of the column arrangement: every candidate column by name, checked when it is
// to be shown.
#pragma once

#include "ControlsApi.h"
#include "grid/ColumnHeader.h"

#include <afxcmn.h>
#include <afxwin.h>

#include <ztk/auto_ptr.h>

#include <utility>
#include <vector>

namespace KavrelCtrls {

class KAVRELCTRLS_API ArrangeColumnsDlg : public CDialog {
public:
    using Candidates = ColumnCandidates;
    static constexpr UINT templateId = 4004;
    static constexpr UINT listId = 4009;

    // Keeps a copy of the candidates sorted by name (byte order).
    ArrangeColumnsDlg(CWnd* parent, const Candidates& candidates);

    // The candidates with the check states chosen.
    const Candidates& getCandidates() const { return m_candidates; }

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    CListCtrl m_list;
    Candidates m_candidates;
};

} // namespace KavrelCtrls
