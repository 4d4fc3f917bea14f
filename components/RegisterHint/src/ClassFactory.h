// The help module's class factory and the interfaces it serves: component information (3),
// notifications (6), the menu handler (101), IKavrelHelp (0xA11A80E3) and the shell's events
// (0xAC05BA77). Every request makes a new interface object; any other id gives none.
#pragma once

#include <afxwin.h>

#include "FrameCommon/Event.h"
#include "FrameCommon/KavrelHelp.h"
#include "ModuleState.h"

namespace RegisterHint {

class ImpClassFactory : public Zcm::ClassFactory {
public:
    class ImpIComponentInfo;
    class ImpINotifyRecipient;
    class ImpIMenuHandler;
    class ImpIKavrelHelp;
    class ImpIEventHandler;

    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override;
};

class ImpClassFactory::ImpIComponentInfo : public Zfw::Mfc::ComponentInfo<RegisterHintModule> {};

class ImpClassFactory::ImpINotifyRecipient : public Zcm::INotifyRecipient {
public:
    // Creates the help bar on the shell's notice that the main frame is ready for bars (true);
    // false for every other code. Without a bar manager: ztk::memory_exception.
    bool notify(unsigned long code, const char* argument) override;
};

// The module's command target takes the help bar toggle and its check mark.
class ImpClassFactory::ImpIMenuHandler : public Zfw::Mfc::ModuleMenuHandler<RegisterHintModule> {
public:
    // "Help Bar" (order 55) into exactly "&View".
    void getMenuItemList(Zfw::Mfc::MenuItemList& list, const ztk::string& popupName) override;
};

class ImpClassFactory::ImpIKavrelHelp : public FrameCommon::IKavrelHelp {
public:
    void showHelp(kcl::GIT_Ptr<IUnknown> object) override;
    void showHelpBar(bool show) override;
    bool isHelpBarVisible() override;
};

class ImpClassFactory::ImpIEventHandler : public FrameCommon::IEventHandler {
public:
    // The application-started event (2) shows the default page; never throws.
    void onEvent(ztk::auto_ptr<FrameCommon::Event> event) override;
};

// What CreateComponentInstance does: keeps the manager and returns a new factory.
ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager);

// Creates and registers the help bar with the bar manager, visible.
void createHelpBar();

} // namespace RegisterHint
