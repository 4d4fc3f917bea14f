#pragma once

#include <afxwin.h>

#include "Zcm/Interface.h"
#include "Zfw/Mfc/ZfwMfcExport.h"

namespace ZMsg {
class Manager;
}

namespace Zfw {
namespace Mfc {

// Interface 53: the application's main window, served by the module that owns it.
class ZFWMFC_API IAppWnd : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 53;
    ~IAppWnd() override;

    // Creates the main frame once, bound to the application's message manager, and returns it;
    // later calls return the same window. Null when the frame cannot be created.
    virtual CWnd* createMainFrame(ZMsg::Manager* messageManager) = 0;
    // Rebuilds the status bar items from all components.
    virtual void refreshStatusBarItems() = 0;
    // Switches to the toolbar layout of the active worksheet.
    virtual void refreshToolBarLayout() = 0;
    // Shows the main frame with an MFC show command, then tells the components it is shown.
    virtual void showMainFrame(int showCommand) = 0;
};

} // namespace Mfc
} // namespace Zfw
