// The interface objects of the application's own component.
#include <afxwin.h>

#include "ComponentsPage.h"
#include "OwnString.h"
#include "Resource.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Mfc/App/AppClassFactory.h"
#include "Zfw/Mfc/App/WinApp.h"
#include "Zfw/Mfc/Interfaces.h"
#include "ztk/single_lock.h"

namespace Zfw {
namespace Mfc {
namespace App {

// Presents the application itself as one more component, so the walks over the component manager
// (start, shutdown, the Components page) treat it like a loaded module.
class ImpIComponentInfo : public Zcm::IComponentInfo {
public:
    // ownString returns a temporary CString, so both texts are copied into members. The pointers
    // that getName and getDescription hand out last only as long as this object.
    explicit ImpIComponentInfo(WinApp& app)
        : app(app), name(static_cast<const char*>(ownString(IDS_APP_NAME))),
          description(static_cast<const char*>(ownString(IDS_APP_DESCRIPTION))), moduleValue(0)
    {
    }
    const char* getName() override { return name.c_str(); }
    const char* getDescription() override { return description.c_str(); }
    Zcm::Version getVersion() override { return Zcm::Version(4, 3, 9, 0); }
    unsigned long getId() override { return 0xABCD0000; }
    unsigned long getModuleValue() override { return moduleValue; }
    bool initialize() override { return true; }
    // While worker threads remain in the thread container, mayShutdown shows a message and returns
    // false, which makes shutdownComponents stop before it asks the other components.
    bool shutdown() override { return app.mayShutdown(); }
    bool queryClose() override { return true; }

private:
    WinApp& app;
    ztk::string name;
    ztk::string description;
    unsigned long moduleValue;
};

class ImpINotifyRecipient : public Zcm::INotifyRecipient {
public:
    bool notify(unsigned long, const char*) override { return false; }
};

// Keeps no data of its own: WinApp answers each call. The object holds a plain reference, so it
// must not outlive the application object.
class ImpIApplication : public Zfw::IApplication {
public:
    explicit ImpIApplication(WinApp& app) : app(app) {}
    ztk::auto_ptr<Zfw::ThreadContainer> getThreadContainer() override { return app.getThreadContainer(); }
    ztk::string getAppFolderPath() override { return app.getAppFolderPath(); }
    ztk::string getAppUID() override { return app.getAppUID(); }
    ztk::auto_ptr<ztk::iprofile> getAppProfile() override { return app.getAppProfile(); }
    ztk::auto_ptr<ztk::iprofile> getAppStartupProfile() override { return app.getAppStartupProfile(); }
    ztk::auto_ptr<ztk::iprofile> getVersionDependentProfile() override { return app.getVersionDependentProfile(); }
    ztk::auto_ptr<Zfw::ICmdLine> getCommandLine() override { return app.getCommandLine(); }
    ZMsg::Sender& getMessageSender() override { return app.getMessageSender(); }

private:
    WinApp& app;
};

// Buttons and bitmaps are the ones WinApp::InitMenus prepared, while item lists are built on
// request. The status bar and tool bar lists stay as the caller passed them.
class ImpIMenuHandler : public IMenuHandler {
public:
    explicit ImpIMenuHandler(WinApp& app) : app(app) {}
    unsigned long getMenuButtonNumber() override { return app.getMenuButtonNumber(); }
    ztk::auto_ptr<MenuItem> getMenuButton(unsigned long index) override { return app.getMenuButton(index); }
    unsigned long getBitmapsNumber() override { return app.getBitmapsNumber(); }
    ztk::auto_ptr<ToolBar::Bitmap> getBitmap(unsigned long index) override { return app.getBitmap(index); }
    void getMenuItemList(MenuItemList& list, const ztk::string& popupName) override { app.getMenuItemList(list, popupName); }
    // The application's commands go through its own message map.
    bool onCmdMsg(UINT, int, void*, AFX_CMDHANDLERINFO*) override { return false; }
    void getStatusBarItemList(StatusBarItem::ItemSet&) override {}
    void getToolBarList(ToolBarList&) override {}

private:
    WinApp& app;
};

class ImpIComponentConf : public IComponentConf {
public:
    explicit ImpIComponentConf(WinApp& app) : app(app) {}
    unsigned long getPagesNumber() override { return 1; }
    // The only page is number 0, so the index is not looked at. The caller owns the page;
    // SettingsDlg deletes it in its destructor.
    CPropertyPage* createPage(unsigned long) override { return new ComponentsPage(app.getCompMgr()); }

private:
    WinApp& app;
};

AppClassFactory::~AppClassFactory() = default;

// Makes a fresh object at each call, so anything that must survive between calls belongs in
// WinApp. A new interface needs its own case here.
ztk::auto_ptr<Zcm::Interface> AppClassFactory::createInterface(unsigned long id)
{
    switch (id) {
    case Zcm::IComponentInfo::ID:
        return new ImpIComponentInfo(app);
    case Zcm::INotifyRecipient::ID:
        return new ImpINotifyRecipient;
    case Zfw::IApplication::ID:
        return new ImpIApplication(app);
    case IMenuHandler::ID:
        return new ImpIMenuHandler(app);
    case IComponentConf::ID:
        return new ImpIComponentConf(app);
    // Null is a normal answer: the loops over the components ask each factory for the same ID, and
    // a factory whose result does not cast to the wanted interface is passed over.
    default:
        return {};
    }
}

} // namespace App
} // namespace Mfc
} // namespace Zfw
