#pragma once

#include "ShellModule.h"

namespace Mdx {

// The shell's own contributions through interface 101: the menu bar's skeleton, the standard
// edit, print, view and window commands, the Undo and Redo images, the toolbar "Standard", and
// the menu entries and status bar items of the worksheet active in the main frame. The main
// frame handles the shell's commands: the handler takes none.
class ImpIMenuHandler : public Zfw::Mfc::ModuleMenuHandler<MdiShellModule> {
public:
    void getMenuItemList(Zfw::Mfc::MenuItemList& list, const ztk::string& popupName) override;
    void getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet& items) override;
    void getToolBarList(Zfw::Mfc::ToolBarList& toolBars) override;
};

} // namespace Mdx
