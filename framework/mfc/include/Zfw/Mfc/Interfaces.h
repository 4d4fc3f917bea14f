#pragma once

#include <afxwin.h>

#include <vector>

#include "Zcm/Interface.h"
#include "Zfw/Mfc/MenuItem.h"
#include "Zfw/Mfc/StatusBarItem.h"
#include "Zfw/Mfc/ToolBar.h"
#include "Zfw/Mfc/ZfwMfcExport.h"

class CPropertyPage;
struct AFX_CMDHANDLERINFO;

namespace Zfw {
namespace Mfc {

class ControlBar;

typedef std::vector<ztk::auto_ptr<ToolBar>> ToolBarList;

// Interface 101: what a component adds to the main menu, the toolbars and the status bar, and
// the commands it handles.
class ZFWMFC_API IMenuHandler : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 101;
    ~IMenuHandler() override;

    virtual unsigned long getMenuButtonNumber() = 0;
    // Null past the end.
    virtual ztk::auto_ptr<MenuItem> getMenuButton(unsigned long index) = 0;
    virtual unsigned long getBitmapsNumber() = 0;
    // Null past the end.
    virtual ztk::auto_ptr<ToolBar::Bitmap> getBitmap(unsigned long index) = 0;
    // Appends the entries of the popup with that caption (compared exactly).
    virtual void getMenuItemList(MenuItemList& list, const ztk::string& popupName) = 0;
    virtual bool onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) = 0;
    virtual void getStatusBarItemList(StatusBarItem::ItemSet& items) = 0;
    virtual void getToolBarList(ToolBarList& toolBars) = 0;
};

// Interface 581: the component's pages of the options dialog. The dialog owns the pages.
class ZFWMFC_API IComponentConf : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 581;
    ~IComponentConf() override;

    virtual unsigned long getPagesNumber() = 0;
    virtual CPropertyPage* createPage(unsigned long index) = 0;
};

// Interface 565: docks a component's control bars in the main frame.
class ZFWMFC_API IBarManager : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 565;
    ~IBarManager() override;

    // Docks the bar with its width share and height; false (docked all the same) for an id
    // already registered.
    virtual bool addBar(const ztk::auto_ptr<ControlBar>& bar, float widthShare, long height) = 0;
    virtual bool removeBar(unsigned long id) = 0;
    virtual ztk::auto_ptr<ControlBar> getBar(unsigned long id) = 0;
};

// Interface 0x083F0245: sees the main frame's messages before they are dispatched.
class ZFWMFC_API IMessagePretranslator : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 0x083F0245;
    ~IMessagePretranslator() override;

    // True when the message was consumed.
    virtual bool pretranslate(MSG* message) = 0;
};

} // namespace Mfc
} // namespace Zfw
