/*
 * Fills the About box as it opens: the version is requested once, turned into text and shown. A
 * request that throws leaves the version empty, so the box still opens, with the error line in it.
 */
#include "AboutDlg.h"

#include <kcl/Conversions.h>

namespace CKavrel {

std::wstring AboutDlg::versionText(std::optional<LONG> version)
{
    if (!version)
        return L"Cannot create CKavrel application object. No version available.";
    // Unsigned, so the shifts bring in no sign bits: 0x07040102 gives 7, 4, 1 and 2.
    const auto value = static_cast<unsigned long>(*version);
    return kcl::format(L"CKavrel %d.%d.%d.%d", static_cast<int>((value >> 24) & 0xFF),
                       static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                       static_cast<int>(value & 0xFF));
}

LRESULT AboutDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    std::optional<LONG> version;
    try {
        version = m_serverVersion();
    } catch (...) {
    }
    SetDlgItemText(IDC_VERSION_TEXT, versionText(version).c_str());
    CenterWindow();
    return TRUE;
}

LRESULT AboutDlg::OnOK(WORD, WORD, HWND, BOOL&)
{
    EndDialog(0);
    return 0;
}

} // namespace CKavrel
