// The docking kit's sample main frame: a workbook with a menu bar from menu 129, the standard
// toolbar, a status bar with an owner-drawn pane and a pane its update handler fills, and
// worksheet children with icons. The frame keeps the commands that reached it.
#pragma once

#include "KitIds.h"

#include <stingray.h>

#include <vector>

namespace kitsample {

// The status bar's owner-drawn pane is filled with a colour; each call is kept.
class KitStatusBar : public SECStatusBar
{
public:
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    struct Draw
    {
        UINT pane;
        CRect rect;
    };
    std::vector<Draw> draws;
};

class Worksheet : public SECWorksheetWnd
{
    DECLARE_DYNCREATE(Worksheet)
};

class WorkbookFrame : public SECWorkbookWnd
{
public:
    WorkbookFrame();
    ~WorkbookFrame() override;

    // The frame with menu bar, toolbar and status bar; sideBars plain and tool bars more
    // around the client (the benchmark's).
    BOOL CreateSample(int sideBars = 0);
    Worksheet* AddWorksheet(LPCSTR title, HICON icon);

    SECToolBarManager manager;
    SECMenuBar menuBar;
    KitStatusBar statusBar;
    HMENU menu = nullptr;
    std::vector<Worksheet*> worksheets;
    std::vector<SECControlBar*> sideBars;  // deleted with their windows
    std::vector<UINT> commands;
    CString target = "Target: sim";

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    afx_msg void OnUpdateTarget(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
    int extraBars = 0;
};

} // namespace kitsample
