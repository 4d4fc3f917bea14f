/*
 * Keeps a workbook informed about one of its sheets: the sheet registers when created, leaves when
 * destroyed, and reports changes of title, icon, size and activation so that the tabs and the menu
 * bar follow. Under a frame that is no workbook GetWorkbook returns null and these reports are
 * left out.
 */
#include <stingray/Workbook.h>

IMPLEMENT_DYNCREATE(SECWorksheetWnd, CMDIChildWnd)

BEGIN_MESSAGE_MAP(SECWorksheetWnd, CMDIChildWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

SECWorksheetWnd::SECWorksheetWnd() : m_hSheetIcon(nullptr) {}

SECWorkbookWnd* SECWorksheetWnd::GetWorkbook() const { return dynamic_cast<SECWorkbookWnd*>(GetMDIFrame()); }

void SECWorksheetWnd::SetSheetIcon(HICON hIcon)
{
    m_hSheetIcon = hIcon;
    if (SECWorkbookWnd* workbook = GetWorkbook())
        workbook->InvalidateAllTabs();
}

HICON SECWorksheetWnd::GetSheetIcon() const
{
    // An icon set by hand wins, even before the window exists; otherwise the window's small icon,
    // its big one and the class icon are tried in turn.
    if (m_hSheetIcon || !m_hWnd)
        return m_hSheetIcon;
    auto icon = reinterpret_cast<HICON>(::SendMessageA(m_hWnd, WM_GETICON, ICON_SMALL, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(::SendMessageA(m_hWnd, WM_GETICON, ICON_BIG, 0));
    return icon ? icon : reinterpret_cast<HICON>(::GetClassLongPtrA(m_hWnd, GCLP_HICONSM));
}

int SECWorksheetWnd::OnCreate(LPCREATESTRUCTA lpcs)
{
    if (CMDIChildWnd::OnCreate(lpcs) == -1)
        return -1;
    if (SECWorkbookWnd* workbook = GetWorkbook())
        workbook->AddSheet(this);
    return 0;
}

void SECWorksheetWnd::OnDestroy()
{
    // RemoveSheet looks the sheet up by its handle, so this must happen while the window still has
    // one.
    if (SECWorkbookWnd* workbook = GetWorkbook())
        workbook->RemoveSheet(this);
    CMDIChildWnd::OnDestroy();
}

// Only the active sheet reports its zoom; a sheet resized in the background must not change the
// caption buttons.
void SECWorksheetWnd::OnSize(UINT nType, int cx, int cy)
{
    CMDIChildWnd::OnSize(nType, cx, cy);
    // Maximised or restored: the workbook's menu bar shows or hides the caption buttons.
    if (SECWorkbookWnd* workbook = GetWorkbook(); workbook && workbook->MDIGetActive() == this)
        workbook->OnMDIZoomChange(nType == SIZE_MAXIMIZED);
}

LRESULT SECWorksheetWnd::OnSetText(WPARAM, LPARAM)
{
    // The new text has to be stored first, since the repainted tabs read the title from the
    // window.
    LRESULT result = Default();
    if (SECWorkbookWnd* workbook = GetWorkbook())
        workbook->InvalidateAllTabs();
    return result;
}

void SECWorksheetWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
    CMDIChildWnd::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    if (bActivate)
        if (SECWorkbookWnd* workbook = GetWorkbook())
            workbook->OnSheetActivate(this);
}
