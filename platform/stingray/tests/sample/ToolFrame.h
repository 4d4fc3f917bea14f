// The docking kit's sample frame with toolbars: the standard toolbar from resource 128 and a
// second toolbar holding a combo box made from the button map, both made by the frame's toolbar
// manager. The frame keeps the commands that reached it.
#pragma once

#include "KitFrame.h"
#include "KitIds.h"

#include <utility>
#include <vector>

namespace kitsample {

// A toolbar combo box. Its control id comes from the button map and is the id its
// notifications reach the frame under. Inform code addString adds the text in data.
class ComboButton : public CComboBox, public SECWndBtn
{
    DECLARE_BUTTON(ComboButton)
public:
    enum InformCode : UINT
    {
        addString = 1,
    };
    BOOL CreateWnd(CWnd* pParentWnd, DWORD dwStyle, CRect& rect, int nID) override;
    CWnd* GetWnd() override { return this; }
    BOOL InformBtn(UINT nCode, void* pData) override;
    std::vector<UINT> informCodes;
};

class ToolFrame : public KitFrame
{
public:
    ToolFrame();
    ~ToolFrame() override;

    SECToolBarManager manager;
    SECCustomToolBar* standardBar() const { return manager.GetToolBar(IDW_KIT_STANDARD_BAR); }
    SECCustomToolBar* targetBar() const { return manager.GetToolBar(IDW_KIT_TARGET_BAR); }
    // (command id, notification code) in arrival order.
    std::vector<std::pair<UINT, int>> commands;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    DECLARE_MESSAGE_MAP()
};

} // namespace kitsample
