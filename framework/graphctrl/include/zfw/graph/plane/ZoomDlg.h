#pragma once

#include <afxwin.h>

#include "zfw/graph/GraphCtrlApi.h"

namespace Zfw::Graph::PlaneCtrl {

// Asks for a zoom percentage: a drop-down combo of usual values that keeps only numbers.
class ZFW_GRAPHCTRL_API ZoomDlg : public CDialog {
public:
    enum { IDD = 1000, IDC_COMBO_ZOOM = 1000 };

    explicit ZoomDlg(CWnd* parent = nullptr);

    void setCurrentZoom(unsigned zoom) { m_zoom = zoom; }
    unsigned getCurrentZoom() const { return m_zoom; }
    // Runs the dialog from this library's resources.
    INT_PTR DoModal() override;
    using CDialog::Create;
    BOOL Create(UINT templateId, CWnd* parent = nullptr) override;

    CComboBox m_combo;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnCbnEditchangeComboZoom();
    void OnCbnSelchangeComboZoom();
    void OnCbnEditupdateComboZoom();
    void OnBnClickedOk();
    DECLARE_MESSAGE_MAP()

private:
    CString comboText();

    unsigned m_zoom = 0;
    int m_lastTyped = 0;
};

} // namespace Zfw::Graph::PlaneCtrl
