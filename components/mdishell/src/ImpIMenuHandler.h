#pragma once

#include "Zfw/Mfc/Interfaces.h"

namespace Mdx {

// The shell's own contributions through interface 101: the menu bar's skeleton, the standard
// edit, print, view and window commands, the Undo and Redo images, the toolbar "Standard", and
// the menu entries and status bar items of the worksheet active in the main frame.
class ImpIMenuHandler : public Zfw::Mfc::IMenuHandler {
public:
    unsigned long getMenuButtonNumber() override;
    ztk::auto_ptr<Zfw::Mfc::MenuItem> getMenuButton(unsigned long index) override;
    unsigned long getBitmapsNumber() override;
    ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> getBitmap(unsigned long index) override;
    void getMenuItemList(Zfw::Mfc::MenuItemList& list, const ztk::string& popupName) override;
    // The main frame handles the shell's commands.
    bool onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    void getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet& items) override;
    void getToolBarList(Zfw::Mfc::ToolBarList& toolBars) override;
};

} // namespace Mdx
