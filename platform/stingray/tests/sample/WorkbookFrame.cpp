/*
 * Builds the workbook frame with its menu bar, toolbar, owner-drawn status pane and worksheets,
 * and records what reaches them. CreateSample triggers OnCreate, which docks the menu bar first,
 * then the manager's toolbar, then sets up the status bar and any extra bars. Worksheets are added
 * afterwards, as children of the finished frame.
 */
#include "WorkbookFrame.h"

namespace kitsample {

void KitStatusBar::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // Each draw is logged before painting, so a caller can compare the rectangle with the pane's
    // own.
    draws.push_back(Draw{lpDrawItemStruct->itemID, CRect(lpDrawItemStruct->rcItem)});
    ::SetBkColor(lpDrawItemStruct->hDC, RGB(0x20, 0x80, 0x20));
    ::ExtTextOutA(lpDrawItemStruct->hDC, 0, 0, ETO_OPAQUE, &lpDrawItemStruct->rcItem, nullptr, 0, nullptr);
    SECStatusBar::DrawItem(lpDrawItemStruct);
}

IMPLEMENT_DYNCREATE(Worksheet, SECWorksheetWnd)

namespace {

const UINT indicators[] = {0, ID_KIT_PANE_DRAWN, ID_KIT_PANE_TARGET};
const UINT toolButtons[] = {ID_FILE_NEW, ID_FILE_OPEN, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE};
const UINT sides[] = {AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_TOP};

} // namespace

BEGIN_MESSAGE_MAP(WorkbookFrame, SECWorkbookWnd)
    ON_WM_CREATE()
    ON_UPDATE_COMMAND_UI(ID_KIT_PANE_TARGET, OnUpdateTarget)
END_MESSAGE_MAP()

WorkbookFrame::WorkbookFrame() : manager(this)
{
    SetControlBarManager(&manager);
    EnableBmpMenus(TRUE, TRUE);
}

// The menu bar's buttons refer to submenus of this menu, so it has to stay alive as long as they
// may open one.
WorkbookFrame::~WorkbookFrame()
{
    if (menu)
        ::DestroyMenu(menu);
}

BOOL WorkbookFrame::CreateSample(int sideBarCount)
{
    // Must be set before Create, because OnCreate runs inside that call and reads it.
    extraBars = sideBarCount;
    return Create(nullptr, "Kit workbook", WS_OVERLAPPEDWINDOW, CRect(40, 40, 760, 560));
}

int WorkbookFrame::OnCreate(LPCREATESTRUCTA lpcs)
{
    if (SECWorkbookWnd::OnCreate(lpcs) == -1)
        return -1;
    EnableDocking(CBRS_ALIGN_ANY);
    menu = ::LoadMenuA(AfxFindResourceHandle(MAKEINTRESOURCEA(IDR_KIT_MENU), RT_MENU), MAKEINTRESOURCEA(IDR_KIT_MENU));
    menuBar.SetManager(&manager);
    if (!menu || !menuBar.CreateEx(CBRS_EX_COOL, this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_FLYBY))
        return -1;
    menuBar.SetMenu(menu);
    menuBar.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&menuBar, AFX_IDW_DOCKBAR_TOP);
    if (!manager.LoadToolBar(IDR_KIT_TOOLBAR))
        return -1;
    manager.DefineDefaultToolBar(IDW_KIT_STANDARD_BAR, "Standard", 6, toolButtons);
    if (!manager.SetDefaultDockState())
        return -1;
    if (!statusBar.Create(this) || !statusBar.SetIndicators(indicators, 3))
        return -1;
    // The pane indexes follow the order of the indicators array. Pane 0 has no width of its own
    // and stretches over what the fixed panes leave.
    statusBar.SetPaneInfo(0, 0, SBPS_NOBORDERS | SBPS_STRETCH, 0);
    statusBar.SetPaneInfo(1, ID_KIT_PANE_DRAWN, SBPS_OWNERDRAW, 60);
    statusBar.SetPaneInfo(2, ID_KIT_PANE_TARGET, SBPS_NORMAL, 110);
    statusBar.UpdateAllPanes(TRUE, TRUE);
    // More bars for the benchmark: plain bars and toolbars round the four sides.
    for (int i = 0; i < extraBars; ++i)
    {
        UINT id = IDW_KIT_SIDE_BAR_FIRST + static_cast<UINT>(i);
        // The side repeats every four bars and the kind every two: bars 0 to 3 are plain left,
        // toolbar right, plain bottom, toolbar top, and bar 4 is plain left again. Plain bars thus
        // never land right or top.
        UINT side = sides[i % 4];
        CString title;
        title.Format("Bar %d", i + 1);
        SECControlBar* bar = nullptr;
        if (i % 2)
        {
            auto* toolBar = new SECCustomToolBar;
            toolBar->SetManager(&manager);
            toolBar->CreateEx(CBRS_EX_COOL, this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS, id, title);
            toolBar->SetButtons(toolButtons, 6);
            bar = toolBar;
        }
        else
        {
            bar = new SECControlBar;
            bar->Create(nullptr, title, id, WS_CHILD | WS_VISIBLE | CBRS_LEFT, SECBAR_EX_STANDARD, CRect(0, 0, 120, 90), this);
        }
        // The bar deletes itself when its window is destroyed, so the pointers in sideBars do not
        // own it and must not be used after that.
        bar->m_bAutoDelete = TRUE;
        bar->EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(bar, side);
        sideBars.push_back(bar);
    }
    RecalcLayout();
    return 0;
}

Worksheet* WorkbookFrame::AddWorksheet(LPCSTR title, HICON icon)
{
    auto* sheet = new Worksheet;
    if (!sheet->Create(nullptr, title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), this))
        return nullptr;  // a child that failed deletes itself
    sheet->SetSheetIcon(icon);
    // Sheets are kept in creation order, so worksheets[0] is the first one added; a failed
    // creation returns earlier and leaves the list unchanged.
    worksheets.push_back(sheet);
    return sheet;
}

void WorkbookFrame::OnUpdateTarget(CCmdUI* pCmdUI) { pCmdUI->SetText(target); }

BOOL WorkbookFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The base class routes first, so the log holds only commands that nobody else took. A query
    // with pHandlerInfo that the base refuses gets FALSE here, which makes these commands look
    // unhandled to whoever asks.
    if (SECWorkbookWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The sample takes the menus' commands nobody else handles.
    if (nCode != CN_COMMAND || pHandlerInfo || nID < ID_FILE_NEW || nID > ID_APP_EXIT)
        return FALSE;
    commands.push_back(nID);
    return TRUE;
}

} // namespace kitsample
