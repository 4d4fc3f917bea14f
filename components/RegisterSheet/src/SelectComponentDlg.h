// The choice of the electronic component a register document without chip information applies
// to (dialog 6014): the project's component names in a sorted list; OK only while one is chosen.
#pragma once

#include <afxwin.h>

#include "CKavrel7Pointers.h"

namespace RegisterDocument {

class SelectComponentDlg : public CDialog {
public:
    // includePC false leaves out the component named exactly "PC".
    SelectComponentDlg(const IKV_ProjectPtr& project, bool includePC, CWnd* parent = nullptr);

    // After OK: the chosen name; empty after Cancel.
    const CString& chosenName() const { return m_chosenName; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnCancel() override;
    afx_msg void OnSelectionChanged();
    DECLARE_MESSAGE_MAP()

private:
    void listComponentNames();

    IKV_ProjectPtr m_project;
    bool m_includePC;
    CString m_chosenName;
    CListBox m_list;
    CButton m_ok;
};

} // namespace RegisterDocument
