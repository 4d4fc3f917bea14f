// The frame of a component module: what every module's class factory answers alike, from a
// description the module gives, and the state every module keeps alike (the component manager it
// was handed, its popups, command pictures and toolbar).
//
// A module's description is a struct of constants; every member but `identity` may be left out:
//
//   struct ConsoleModule {
//       static constexpr Zfw::Mfc::ComponentIdentity identity = {0xE6590F67, {7, 4, 0, 0}, IDS_NAME, IDS_DESCRIPTION};
//       static constexpr Zfw::Mfc::PopupEntry popups[] = {{IDS_CONSOLE_MENU, 10000}};
//       // The pictures' group, and the pictures in bitmap and button order.
//       static constexpr unsigned int pictureGroup = IDS_CONSOLE_TOOLBAR;
//       static constexpr Zfw::Mfc::CommandPicture pictures[] = {{&MID_CLEAR, IDS_CLEAR, IDB_CLEAR, 7060}};
//       // A toolbar kept for the module's life: its buttons are the pictures, in their order.
//       static constexpr Zfw::Mfc::ToolBarEntry toolBar = {IDS_CONSOLE_TOOLBAR, 11, true};
//       // The target of the menu handler's commands; without one the handler takes none.
//       static CCmdTarget& commandTarget();
//   };
//
//   class ImpClassFactory::ImpIComponentInfo : public Zfw::Mfc::ComponentInfo<ConsoleModule> {};
//   class ImpClassFactory::ImpIMenuHandler : public Zfw::Mfc::ModuleMenuHandler<ConsoleModule> { ... };
//
// Everything here is inline and compiled into the module: its state is the module's own (one per
// description), its strings and images come from the module's resources. The state is made with
// new and never destroyed: the component manager and the bars stay reachable while COM ends.
#pragma once

#include <afxwin.h>

#include <vector>

#include "Zcm/CompMgrImp.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Mfc/Ids.h"
#include "Zfw/Mfc/Interfaces.h"
#include "Zfw/Mfc/MenuItem.h"
#include "Zfw/Mfc/ModuleResources.h"
#include "Zfw/Mfc/ResSwitcher.h"
#include "Zfw/Mfc/ToolBar.h"
#include "ztk/auto_ptr.h"
#include "ztk/string.h"

namespace Zfw {
namespace Mfc {

// What interface 3 answers: the component's id, its version and the string ids of its name and
// description.
struct ComponentIdentity {
    unsigned long id;
    unsigned char version[4];
    unsigned int name;
    unsigned int description;
};

// A popup of the menu bar: its caption's string id and its order.
struct PopupEntry {
    unsigned int caption;
    unsigned long order;
};

// A command's picture and its toolbar button. The command is the address of its id, which may be
// one registered by name while the module loads.
struct CommandPicture {
    const unsigned int* command;
    unsigned int caption;
    unsigned int bitmap;
    unsigned long buttonOrder;
};

// A toolbar: its name's string id, priority and whether it shows by default.
struct ToolBarEntry {
    unsigned int name;
    unsigned long priority;
    bool visible;
};

// The item at index, or null past the end.
template <class Item, class List>
ztk::auto_ptr<Item> itemAt(const List& list, unsigned long index)
{
    if (index >= list.size())
        return {};
    return list[index];
}

// Takes File Save and Save As, disabled, while one of the module's own worksheets is active, as
// ownActive() tells (asked for those two commands only); false for everything else.
template <class OwnActive>
bool takeFileSave(UINT id, int code, void* extra, OwnActive ownActive)
{
    if (id != Ids::MID_FILE_SAVE && id != Ids::MID_FILE_SAVE_AS)
        return false;
    if (!ownActive())
        return false;
    if (code == static_cast<int>(CN_UPDATE_COMMAND_UI))
        static_cast<CCmdUI*>(extra)->Enable(FALSE);
    return true;
}

template <class Module>
class ModuleState {
public:
    using Popups = std::vector<ztk::auto_ptr<MenuItem::ButtonPopUp>>;
    using Bitmaps = std::vector<ztk::auto_ptr<ToolBar::Bitmap>>;

    // Empty until the first CreateComponentInstance; each later one replaces it.
    static const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager() { return kept().manager; }
    static void setComponentManager(const ztk::auto_ptr<Zcm::CompMgrImp>& manager) { kept().manager = manager; }

    // The interface the component manager serves under the id, or empty. Without a component
    // manager: ztk::memory_exception "auto_ptr::operator->".
    template <class Wanted>
    static ztk::auto_ptr<Wanted> served(unsigned long id)
    {
        const ztk::auto_ptr<Zcm::Interface> found = componentManager()->createInterface(id);
        return ztk::auto_ptr<Wanted>(dynamic_cast<Wanted*>(found.get()));
    }

    // The popups and command pictures of the description, built once in the module's life with
    // its resources current.
    static void buildLists()
    {
        Kept& state = kept();
        if (state.listsBuilt)
            return;
        const ResSwitcher resources;
        if constexpr (requires { Module::popups; }) {
            for (const PopupEntry& popup : Module::popups)
                state.popups.emplace_back(new MenuItem::ButtonPopUp(popup.caption, popup.order));
        }
        if constexpr (requires { Module::pictures; }) {
            for (const CommandPicture& picture : Module::pictures)
                state.bitmaps.emplace_back(
                    new ToolBar::Bitmap(*picture.command, picture.caption, picture.bitmap, Module::pictureGroup));
        }
        state.listsBuilt = true;
    }
    static const Popups& menuButtons()
    {
        buildLists();
        return kept().popups;
    }
    static const Bitmaps& commandBitmaps()
    {
        buildLists();
        return kept().bitmaps;
    }

    // The description's toolbar with a button per picture, built on the first call and kept.
    static ztk::auto_ptr<ToolBar> toolBar()
        requires requires { Module::toolBar; }
    {
        Kept& state = kept();
        if (!state.toolBar) {
            const ResSwitcher resources;
            state.toolBar = new ToolBar(Module::toolBar.name, Module::toolBar.priority, Module::toolBar.visible);
            if constexpr (requires { Module::pictures; }) {
                for (const CommandPicture& picture : Module::pictures)
                    state.toolBar->addItem(new ToolBar::Button(picture.buttonOrder, *picture.command));
            }
        }
        return state.toolBar;
    }

private:
    struct Kept {
        ztk::auto_ptr<Zcm::CompMgrImp> manager;
        Popups popups;
        Bitmaps bitmaps;
        bool listsBuilt = false;
        ztk::auto_ptr<ToolBar> toolBar;
    };

    static Kept& kept()
    {
        static Kept* const state = new Kept;
        return *state;
    }
};

// What CreateComponentInstance does: keeps the manager, builds the module's lists and returns a
// new factory, made with the module's resources current.
template <class Module, class Factory>
ztk::auto_ptr<Zcm::ClassFactory> newModuleFactory(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager)
{
    ModuleState<Module>::setComponentManager(componentManager);
    ModuleState<Module>::buildLists();
    const ResSwitcher resources;
    return ztk::auto_ptr<Zcm::ClassFactory>(new Factory);
}

// Interface 3 from the description's identity: the name and description loaded when the object
// is made; the module stores no value and every life-cycle question answers true.
template <class Module>
class ComponentInfo : public Zcm::IComponentInfo {
public:
    ComponentInfo()
        : m_name(moduleString(Module::identity.name)), m_description(moduleString(Module::identity.description))
    {
    }

    const char* getName() override { return m_name.c_str(); }
    const char* getDescription() override { return m_description.c_str(); }
    Zcm::Version getVersion() override
    {
        const unsigned char* version = Module::identity.version;
        return Zcm::Version(version[0], version[1], version[2], version[3]);
    }
    unsigned long getId() override { return Module::identity.id; }
    unsigned long getModuleValue() override { return 0; }
    bool initialize() override { return true; }
    bool shutdown() override { return true; }
    bool queryClose() override { return true; }

private:
    ztk::string m_name;
    ztk::string m_description;
};

// Interface 6 of a module that adds no control bars: it answers the main frame's notice that it
// is ready for them (true) and nothing else.
class FrameReadyRecipient : public Zcm::INotifyRecipient {
public:
    static constexpr unsigned long kFrameReady = 0x00210045;

    bool notify(unsigned long code, const char*) override { return code == kFrameReady; }
};

// Interface 101 from the description: its popups and command pictures, its toolbar, and its
// command target's commands. The lists come from the module's state, or from the description's
// currentPopups() and currentBitmaps() where the module keeps them itself. No menu entries and no
// status bar items; a module adds its own by overriding.
template <class Module>
class ModuleMenuHandler : public IMenuHandler {
public:
    unsigned long getMenuButtonNumber() override { return static_cast<unsigned long>(popups().size()); }
    ztk::auto_ptr<MenuItem> getMenuButton(unsigned long index) override { return itemAt<MenuItem>(popups(), index); }
    unsigned long getBitmapsNumber() override { return static_cast<unsigned long>(bitmaps().size()); }
    ztk::auto_ptr<ToolBar::Bitmap> getBitmap(unsigned long index) override
    {
        return itemAt<ToolBar::Bitmap>(bitmaps(), index);
    }
    void getMenuItemList(MenuItemList&, const ztk::string&) override {}
    bool onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override
    {
        if constexpr (requires { Module::commandTarget(); })
            return Module::commandTarget().OnCmdMsg(id, code, extra, handlerInfo) != FALSE;
        else
            return false;
    }
    void getStatusBarItemList(StatusBarItem::ItemSet&) override {}
    void getToolBarList(ToolBarList& toolBars) override
    {
        if constexpr (requires { Module::toolBar; })
            toolBars.push_back(ModuleState<Module>::toolBar());
    }

private:
    static decltype(auto) popups()
    {
        if constexpr (requires { Module::currentPopups(); })
            return Module::currentPopups();
        else
            return ModuleState<Module>::menuButtons();
    }
    static decltype(auto) bitmaps()
    {
        if constexpr (requires { Module::currentBitmaps(); })
            return Module::currentBitmaps();
        else
            return ModuleState<Module>::commandBitmaps();
    }
};

} // namespace Mfc
} // namespace Zfw
