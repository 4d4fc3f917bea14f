// "Import Register Document" (dialog 6017): an older register file, the CSV file to write and,
// for the formats that do not name their chip, the chip of the chip database whose registers
// the file holds. OK converts and closes: IDOK once the target is written, IDCANCEL after a
// failure (shown first) or Cancel.
#pragma once

#include <afxwin.h>

#include "CKavrel7Pointers.h"

#include <string>
#include <vector>

namespace RegisterDocument {

class ConvertDocumentDlg : public CDialog {
public:
    explicit ConvertDocumentDlg(CWnd* parent = nullptr);

    // The target as the conversion writes it: the target's drive and folder, else the
    // source's; ".csv" appended unless the target ends in it (any case).
    std::string targetPath() const;

    // The source names an existing file (no folder) of a known kind.
    bool isSourceValid() const;
    // The target can be a file: an existing file, or a file name in an existing folder (or a
    // bare file name).
    bool isTargetValid() const;

    // For the caller's tests of the input checks: the texts as the boxes hold them.
    void setTexts(const CString& source, const CString& target)
    {
        m_source = source;
        m_target = target;
    }

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnChangeSource();
    afx_msg void OnChangeTarget();
    afx_msg void OnBrowseSource();
    afx_msg void OnBrowseTarget();
    afx_msg void OnSelChangeChip();
    DECLARE_MESSAGE_MAP()

private:
    void fillChipList();
    void updateControls();
    void convert(const std::string& source, const std::string& target);
    std::string chipName(size_t index) const;

    CString m_source;
    CString m_target;
    CEdit m_sourceBox;
    CEdit m_targetBox;
    CStatic m_chipLabel;
    CComboBox m_chipCombo;
    std::vector<IKV_DatabaseObjectPtr> m_chips;
    int m_chosenChip = -1;
    bool m_targetEdited = false;
};

} // namespace RegisterDocument
