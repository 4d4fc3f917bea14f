#pragma once

#include <stingray.h>

#include <vector>

#include "ToolBarManager.h"
#include "ztk/string.h"

namespace Mdx {

// The customisation sheet of one frame's toolbars; its Cancel button reads "Close".
class ToolBarManager::CustomPropertySheet : public SECToolBarSheet {
public:
    CustomPropertySheet();
    BOOL OnInitDialog() override;
};

// The toolbars page: only user-made toolbars are deleted and renamed; a catalogue toolbar is
// reset to its catalogue buttons.
class ToolBarsPage : public SECToolBarsPage {
public:
    // The menu bar's id is above the catalogue's but it is no user toolbar.
    static constexpr UINT kLastCatalogueId = 59423;
    static constexpr UINT kMenuBarId = 59647;

    explicit ToolBarsPage(ToolBarManager& manager);

    static bool isUserMade(UINT toolBarId) { return toolBarId > kLastCatalogueId && toolBarId != kMenuBarId; }
    BOOL IsUserToolBar(const SECCustomToolBar* toolBar) const override;
    void RefreshSelection() override;

protected:
    afx_msg void OnResetToolBar();
    afx_msg void OnCheckChanged();
    DECLARE_MESSAGE_MAP()

private:
    ToolBarManager& manager;
};

// The commands page: the commands grouped by the components' button groups; a selected button's
// description is its status text.
class ToolBarCmdPage : public SECToolBarCmdPage {
public:
    class CustomizeToolBar;
    class CustomBtnGroup;

    explicit ToolBarCmdPage(ToolBarManager& manager);
    BOOL GetBtnDescription(UINT id, CString& text) const override;

private:
    ToolBarManager& manager;
};

// The toolbar of one group on the commands page.
class ToolBarCmdPage::CustomizeToolBar : public SECCustomizeToolBar {
};

class ToolBarCmdPage::CustomBtnGroup : public SECBtnGroup {
public:
    static constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | 0x85;
    static constexpr DWORD kCoolLookExStyle = 0x300;

    CustomBtnGroup(const ztk::string& name, const std::vector<UINT>& ids);
    // The kit's group toolbar, registered with the manager as well: the manager's operations on
    // its toolbars reach it while it lives.
    BOOL CreateToolBar(CWnd* parent, UINT id, SECToolBarManager* manager) override;
    DWORD GetToolBarStyle(const SECToolBarManager& manager) const override;
    DWORD GetToolBarExStyle(const SECToolBarManager& manager) const override;

protected:
    SECCustomToolBar* NewToolBar() override;
};

} // namespace Mdx
