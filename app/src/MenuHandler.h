// What the built-in component adds to the main frame: the Help popup, its menu entries, the
// Standard toolbar and its command bitmaps (interface 101). Commands go to the shell's command
// target.
#pragma once

#include "Zfw/Mfc/Interfaces.h"

namespace ShellMenus {

// The top-level popups, filled once by the application object: "&Help" at 12000.
void setPopups();

// Appends the entries of the popup with that caption: "&File", "&View" and "&Help" (compared
// exactly); the File entries depend on whether a core project is there, the Help entries on
// whether the user guide is.
void appendMenuItems(Zfw::Mfc::MenuItemList& list, const ztk::string& popupName, bool guideExists,
                     bool hasCoreProject);
// The "Standard" toolbar: one button at 20001 for the user guide, or the About box without it.
ztk::auto_ptr<Zfw::Mfc::ToolBar> standardToolBar(bool guideExists);

} // namespace ShellMenus

class ImpIMenuHandler : public Zfw::Mfc::IMenuHandler {
public:
    unsigned long getMenuButtonNumber() override;
    ztk::auto_ptr<Zfw::Mfc::MenuItem> getMenuButton(unsigned long index) override;
    // The bitmap list is made on the first request and kept.
    unsigned long getBitmapsNumber() override;
    ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> getBitmap(unsigned long index) override;
    void getMenuItemList(Zfw::Mfc::MenuItemList& list, const ztk::string& popupName) override;
    bool onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    // The transaction pane and its count, the same two at every request.
    void getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet& items) override;
    void getToolBarList(Zfw::Mfc::ToolBarList& toolBars) override;
};
