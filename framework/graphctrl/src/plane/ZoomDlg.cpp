/*
 * Asks for a zoom with a combo box that offers fixed values and also takes typed numbers. The
 * edit's text is the working value: an edit that leaves no valid number is undone from
 * m_lastTyped, which follows the accepted text and the list choice. m_zoom supplies the starting
 * text and is written back when OK is clicked, so Cancel leaves it alone.
 */
#include "zfw/graph/plane/ZoomDlg.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../Library.h"
#include "Zfw/Mfc/ResSwitcher.h"
#include "../Resource.h"

namespace Zfw::Graph::PlaneCtrl {

namespace {

const unsigned g_offered[] = {20, 50, 80, 100, 150, 200, 400, 800};

// Decimal digits only, within 32 bits.
bool parseUnsigned(const char* text, unsigned& value)
{
    if (!text || !*text)
        return false;
    unsigned long long accumulated = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        accumulated = accumulated * 10 + static_cast<unsigned>(*c - '0');
        // Checked after each digit, so the 64-bit sum cannot wrap before it is refused: 4294967295
        // passes, 4294967296 does not.
        if (accumulated > 0xFFFFFFFFull)
            return false;
    }
    value = static_cast<unsigned>(accumulated);
    return true;
}

unsigned numberOrZero(const CString& text)
{
    unsigned value = 0;
    return parseUnsigned(text.GetString(), value) ? value : 0;
}

} // namespace

BEGIN_MESSAGE_MAP(ZoomDlg, CDialog)
    ON_CBN_EDITCHANGE(IDC_GRAPH_COMBO_ZOOM, OnCbnEditchangeComboZoom)
    ON_CBN_SELCHANGE(IDC_GRAPH_COMBO_ZOOM, OnCbnSelchangeComboZoom)
    ON_CBN_EDITUPDATE(IDC_GRAPH_COMBO_ZOOM, OnCbnEditupdateComboZoom)
    ON_BN_CLICKED(IDOK, OnBnClickedOk)
END_MESSAGE_MAP()

ZoomDlg::ZoomDlg(CWnd* parent) : CDialog(IDD_GRAPH_ZOOM, parent) {}

INT_PTR ZoomDlg::DoModal()
{
    // Lives until the dialog has closed, because the result is computed before locals are
    // destroyed.
    Zfw::Mfc::ResSwitcher resources;
    return CDialog::DoModal();
}

BOOL ZoomDlg::Create(UINT templateId, CWnd* parent)
{
    Zfw::Mfc::ResSwitcher resources;
    return CDialog::Create(templateId, parent);
}

void ZoomDlg::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_GRAPH_COMBO_ZOOM, m_combo);
}

BOOL ZoomDlg::OnInitDialog()
{
    // Runs the data exchange that attaches m_combo, so it must come before the list and edit are
    // touched.
    CDialog::OnInitDialog();
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(m_zoom));
    for (unsigned offered : g_offered) {
        char item[16];
        std::snprintf(item, sizeof item, "%u", offered);
        m_combo.AddString(item);
    }
    m_combo.SetWindowText(text);
    m_lastTyped = static_cast<int>(m_zoom);
    return TRUE;
}

CString ZoomDlg::comboText()
{
    CString text;
    m_combo.GetWindowText(text);
    return text;
}

void ZoomDlg::OnCbnEditchangeComboZoom() { m_lastTyped = static_cast<int>(numberOrZero(comboText())); }

void ZoomDlg::OnCbnSelchangeComboZoom()
{
    // While the selection changes, the edit still shows the old text: the chosen item is the new one.
    int selected = m_combo.GetCurSel();
    CString text;
    if (selected >= 0)
        m_combo.GetLBText(selected, text);
    else
        text = comboText();
    m_lastTyped = static_cast<int>(numberOrZero(text));
}

void ZoomDlg::OnCbnEditupdateComboZoom()
{
    // This notification arrives before the altered text is shown. With 150 accepted, typing x
    // gives 150x, which is put back to 150; an emptied edit does not parse either and gets the
    // number back.
    unsigned value = 0;
    if (parseUnsigned(comboText().GetString(), value))
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", m_lastTyped);
    m_combo.SetWindowText(text);
}

void ZoomDlg::OnBnClickedOk()
{
    // Not limited to the offered values: a typed 37 is stored as 37.
    m_zoom = numberOrZero(comboText());
    EndDialog(IDOK);
}

} // namespace Zfw::Graph::PlaneCtrl
