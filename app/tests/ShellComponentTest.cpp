// The built-in component: its interfaces and identity, its menus and toolbar, event delivery and
// the workspace bar, over the program's own component manager and fake components.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AboutDlg.h"
#include "AppSettings.h"
#include "CommandIds.h"
#include "CommandTarget.h"
#include "Events.h"
#include "FrameCommon/AppSettings.h"
#include "FrameCommon/Event.h"
#include "FrameCommon/KavrelHelp.h"
#include "FrameCommon/Project.h"
#include "Identity.h"
#include "LogoClassFactory.h"
#include "MenuHandler.h"
#include "ShellServices.h"
#include "TransactionPanes.h"
#include "TestApp.h"
#include "WorkspaceBar.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Mfc/ControlBar.h"
#include "Zfw/Mfc/Interfaces.h"
#include "ztk/exception.h"

using Zfw::Mfc::MenuItem;

namespace {

using Lines = std::vector<std::string>;

// The built-in factory is asked directly, not through the component manager, so factories that a
// test adds cannot change the answer. The shell starts with the first call, and later calls find
// it running.
ztk::auto_ptr<Zcm::Interface> shellInterface(unsigned long id)
{
    theApp.startShell();
    return theApp.getFactory()->createInterface(id);
}

// The returned pointer is built from the raw one while the temporary still holds the object. An
// object that lacks the interface T gives an empty pointer, so callers check the result before
// using it.
template <class T>
ztk::auto_ptr<T> shellInterfaceAs()
{
    return dynamic_cast<T*>(shellInterface(T::ID).get());
}

// What one entry of a menu list shows: "-" for a separator, else "caption@order" (and the
// command id checked separately).
std::string shown(const ztk::auto_ptr<MenuItem>& item)
{
    // Separators are dealt with first because they have no caption; one at order 1000 comes out as
    // "-@1000". Any other item that is not a button shows "?", which makes a comparison fail
    // instead of crashing.
    if (item->getType() == MenuItem::separator)
        return "-@" + std::to_string(item->getPriority());
    auto* button = dynamic_cast<MenuItem::Button*>(item.get());
    return (button ? button->getTitle() : std::string("?")) + "@" + std::to_string(item->getPriority());
}

Lines shownList(const Zfw::Mfc::MenuItemList& list)
{
    Lines lines;
    for (const auto& item : list)
        lines.push_back(shown(item));
    return lines;
}

// Separators have no command id and are skipped, so the result can be shorter than the list: a
// File menu of four entries gives three ids.
std::vector<unsigned int> commandsOf(const Zfw::Mfc::MenuItemList& list)
{
    std::vector<unsigned int> ids;
    for (const auto& item : list)
        if (auto* button = dynamic_cast<MenuItem::Button*>(item.get()))
            ids.push_back(button->getMessID());
    return ids;
}

// A component that records the events it receives; one that throws fails on event 2.
class RecordingHandler : public FrameCommon::IEventHandler {
public:
    RecordingHandler(const std::string& name, Lines& lines, bool throws) : name(name), lines(lines), throws(throws) {}
    void onEvent(ztk::auto_ptr<FrameCommon::Event> event) override
    {
        // The event is recorded before the throw, so a failing handler still leaves its line and
        // the tests can see that it was reached.
        lines.push_back(name + " " + std::to_string(event->getType()));
        if (throws && event->getType() == FrameCommon::Event::ProjectReleased)
            throw ztk::exception("handler failed");
    }

private:
    std::string name;
    Lines& lines;
    bool throws;
};

// Each request makes a new handler or recipient, and all of them write to the vector of the test.
// That vector is held by reference, so it has to be declared before the manager that keeps the
// factory.
class EventModule : public Zcm::ClassFactory {
public:
    EventModule(const std::string& name, Lines& lines, bool throws = false) : name(name), lines(lines), throws(throws) {}
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override
    {
        if (id == FrameCommon::IEventHandler::ID)
            return new RecordingHandler(name, lines, throws);
        if (id == Zcm::INotifyRecipient::ID)
            return new Recipient(name, lines);
        return {};
    }

private:
    class Recipient : public Zcm::INotifyRecipient {
    public:
        Recipient(const std::string& name, Lines& lines) : name(name), lines(lines) {}
        // The code is written as eight upper-case hex digits, which fit the buffer with their
        // terminating zero. The false returned here lets a test show that the shell's own answer
        // does not depend on what a module answers.
        bool notify(unsigned long code, const char*) override
        {
            char text[16];
            std::snprintf(text, sizeof text, "%08lX", code);
            lines.push_back(name + " notify " + text);
            return false;
        }

    private:
        std::string name;
        Lines& lines;
    };

    std::string name;
    Lines& lines;
    bool throws;
};

// The bar manager of the main frame, without windows: it records what it is given.
class FakeBarManager : public Zfw::Mfc::IBarManager {
public:
    // Kept outside the bar manager because each request to the module makes a new FakeBarManager.
    // Through this shared state a bar added by one of them is found by the next.
    struct State {
        Lines lines;
        std::vector<ztk::auto_ptr<Zfw::Mfc::ControlBar>> bars;
    };
    explicit FakeBarManager(State& state) : state(state) {}
    // The share is written with two decimals, so 0.5 and 300 give "addBar 0.50 300". The bar
    // itself is kept too, for getBar and for checks on its properties.
    bool addBar(const ztk::auto_ptr<Zfw::Mfc::ControlBar>& bar, float share, long height) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "addBar %.2f %ld", share, height);
        state.lines.push_back(text);
        state.bars.push_back(bar);
        return true;
    }
    bool removeBar(unsigned long) override { return false; }
    // The call is recorded before the search, so the line shows that a bar was asked for, not that
    // it was found. An unknown id gives an empty pointer.
    ztk::auto_ptr<Zfw::Mfc::ControlBar> getBar(unsigned long id) override
    {
        state.lines.push_back("getBar");
        for (const auto& bar : state.bars)
            if (bar->getID() == id)
                return bar;
        return {};
    }

private:
    State& state;
};

// Serves the bar manager interface and nothing else. A test that leaves this module out therefore
// has a shell without a bar manager.
class BarManagerModule : public Zcm::ClassFactory {
public:
    explicit BarManagerModule(FakeBarManager::State& state) : state(state) {}
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override
    {
        return id == Zfw::Mfc::IBarManager::ID ? new FakeBarManager(state) : nullptr;
    }

private:
    FakeBarManager::State& state;
};

// For one test: the shell looks its services up in this manager, which holds the built-in
// factory first.
class OwnManager {
public:
    // The shell has to be started before the current manager is saved, or there would be nothing
    // to put back. The built-in factory goes in first, which fixes its place in the load order
    // that event delivery depends on.
    OwnManager() : manager(new Zcm::CompMgrImp)
    {
        theApp.startShell();
        saved = ShellServices::componentManager();
        manager->addFactory(theApp.getFactory().get());
        ShellServices::setComponentManager(manager);
    }
    // Puts the program's manager back even when an assertion ends the test early. Declared after
    // the data its modules refer to, this object is destroyed before that data.
    ~OwnManager() { ShellServices::setComponentManager(saved); }
    Zcm::CompMgrImp* operator->() { return manager.get(); }

private:
    ztk::auto_ptr<Zcm::CompMgrImp> manager;
    ztk::auto_ptr<Zcm::CompMgrImp> saved;
};

} // namespace

TEST(ShellComponent, ServesEachInterfaceAnewButTheShellProjectOnce)
{
    // Ids that the built-in factory does not serve, 0 among them, have to give an empty pointer
    // and no exception.
    for (unsigned long id : {0ul, 53ul, 69ul, 565ul, 0x4301A721ul})
        EXPECT_FALSE(shellInterface(id)) << id;
    // The project is the one interface here that is shared: the factory, the application object
    // and the component manager all have to hand out the same address.
    const auto project = shellInterface(FrameCommon::IProject::ID);
    ASSERT_TRUE(dynamic_cast<FrameCommon::IProject*>(project.get()));
    EXPECT_EQ(project.get(), shellInterface(FrameCommon::IProject::ID).get());
    EXPECT_EQ(project.get(), theApp.getProject().get());
    // Through the component manager as every module sees it.
    EXPECT_EQ(project.get(), ShellServices::shellProject().get());
    EXPECT_FALSE(ShellServices::coreProject());

    // Both objects are held at the same time. If the first were freed before the second was made,
    // the second could get the same address and the comparison would prove nothing.
    const auto first = shellInterfaceAs<Zcm::IComponentInfo>();
    const auto second = shellInterfaceAs<Zcm::IComponentInfo>();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    for (const auto& info : {first, second}) {
        EXPECT_STREQ("AppKavrel", info->getName());
        EXPECT_STREQ("Halvex Kavrel Specific Resources.", info->getDescription());
        EXPECT_EQ(0x07040000ul, info->getVersion().getValue());
        EXPECT_EQ(0x88E8D9E1ul, info->getId());
        EXPECT_EQ(0ul, info->getModuleValue());
        EXPECT_TRUE(info->initialize());
        EXPECT_TRUE(info->shutdown());
        EXPECT_TRUE(info->queryClose()); // the shell project has no frames
    }
    // Both temporaries live until the comparison is done, so two different addresses really mean
    // two objects.
    for (unsigned long id : {Zcm::INotifyRecipient::ID, Zfw::Mfc::IMenuHandler::ID, Zfw::Mfc::IComponentConf::ID,
                             +FrameCommon::IEventNotifier::ID, +FrameCommon::IEventHandler::ID,
                             +FrameCommon::IAppSettings::ID})
        EXPECT_NE(shellInterface(id).get(), shellInterface(id).get()) << id;
    EXPECT_EQ(1ul, shellInterfaceAs<Zfw::Mfc::IComponentConf>()->getPagesNumber());
}

TEST(ShellComponent, IdentityNamesTheRegistryKeyOfTheFramework)
{
    const auto logo = shellInterfaceAs<Zfw::IAppLogo>();
    ASSERT_TRUE(logo);
    EXPECT_EQ("Halvex Kavrel", logo->getAppName());
    EXPECT_EQ("Halvex", logo->getCompanyName());
    EXPECT_FALSE(logo->getWebLink().empty());
    EXPECT_NE(nullptr, logo->getIcon());
    EXPECT_EQ(nullptr, logo->getLogo());
    EXPECT_EQ(0x07040000ul, logo->getVersion().getValue());
    // The framework's registry keys, from the first factory that serves 309: the built-in one.
    EXPECT_EQ("Halvex\\Halvex Kavrel 7.4", theApp.getAppName(false));
    // The key is made of the company, the product and major.minor. With true, a subkey with all
    // four parts of the version follows.
    EXPECT_EQ("Halvex\\Halvex Kavrel 7.4\\7.4.0.0", theApp.getAppName(true));
}

TEST(ShellComponent, HelpMenuWithAndWithoutTheGuide)
{
    Zfw::Mfc::MenuItemList without;
    // The two flags say whether there is a guide and whether there is a core project. The last
    // three entries share order 20001, so that number does not tell them apart and the expected
    // list fixes their sequence.
    ShellMenus::appendMenuItems(without, "&Help", false, false);
    EXPECT_EQ((Lines{"&About Halvex Kavrel...@20001", "Report a Bug@20001", "Show News@20001"}), shownList(without));
    EXPECT_EQ((std::vector<unsigned int>{ShellIds::MID_HELP_ABOUT, ShellIds::MID_HELP_BUG, ShellIds::MID_HELP_NEWS}),
              commandsOf(without));

    Zfw::Mfc::MenuItemList with;
    ShellMenus::appendMenuItems(with, "&Help", true, false);
    EXPECT_EQ((Lines{"Co&ntents@0", "-@20000", "&About Halvex Kavrel...@20001", "Report a Bug@20001",
                     "Show News@20001"}),
              shownList(with));
    // Contents has order 0 and comes before the separator at 20000, so its id is the first one
    // although the other entries do not depend on the guide.
    EXPECT_EQ(ShellIds::MID_HELP_CONTENTS, commandsOf(with).front());
}

TEST(ShellComponent, FileAndViewEntriesAndNothingForOtherPopups)
{
    // The popup's caption has to match exactly, with its ampersand and its case: "&file" and
    // "Help" get nothing. A core project adds Save Settings As at 1002 and moves Load Settings
    // from there to 1003.
    struct Case {
        const char* popup;
        bool coreProject;
        Lines entries;
    } cases[] = {
        {"&File", false, {"-@1000", "Connection Settings...@1001", "Load Settings...@1002"}},
        {"&File", true, {"-@1000", "Connection Settings...@1001", "Save Settings As...@1002", "Load Settings...@1003"}},
        {"&View", false, {"&Workspace@0"}},
        {"&file", false, {}},
        {"Help", false, {}},
        {"&Tools", true, {}},
    };
    for (const Case& c : cases) {
        Zfw::Mfc::MenuItemList list;
        ShellMenus::appendMenuItems(list, c.popup, true, c.coreProject);
        EXPECT_EQ(c.entries, shownList(list)) << c.popup << " " << c.coreProject;
    }
    Zfw::Mfc::MenuItemList file;
    // The guide flag is false here and true in the table above, and the File entries are the same
    // for both.
    ShellMenus::appendMenuItems(file, "&File", false, true);
    EXPECT_EQ((std::vector<unsigned int>{ShellIds::MID_KV_CONNECTION_SETTINGS, ShellIds::MID_KV_PROJECT_SAVE_SETTINGS_AS,
                                         ShellIds::MID_KV_PROJECT_LOAD_SETTINGS}),
              commandsOf(file));
}

TEST(ShellComponent, MenuHandlerGivesThePopupTheToolbarAndItsBitmaps)
{
    const auto menu = shellInterfaceAs<Zfw::Mfc::IMenuHandler>();
    ASSERT_TRUE(menu);
    ASSERT_EQ(1ul, menu->getMenuButtonNumber());
    // The menu handler gives one popup, and an index past the end gives an empty pointer. The same
    // holds for the bitmaps below.
    const ztk::auto_ptr<MenuItem> popup = menu->getMenuButton(0);
    auto* help = dynamic_cast<MenuItem::ButtonPopUp*>(popup.get());
    ASSERT_TRUE(help);
    EXPECT_EQ("&Help", help->getTitle());
    EXPECT_EQ(12000ul, help->getPriority());
    EXPECT_FALSE(menu->getMenuButton(1));

    ASSERT_EQ(2ul, menu->getBitmapsNumber());
    const auto contents = menu->getBitmap(0);
    const auto about = menu->getBitmap(1);
    EXPECT_EQ(ShellIds::MID_HELP_CONTENTS, contents->getMessID());
    EXPECT_EQ(ShellIds::MID_HELP_ABOUT, about->getMessID());
    for (const auto& bitmap : {contents, about}) {
        EXPECT_NE(nullptr, bitmap->getIcon());
        EXPECT_EQ("Help", bitmap->getButtonGroup());
    }
    EXPECT_EQ("About", about->getTooltip());
    EXPECT_EQ(2ul, menu->getBitmapsNumber()); // made once
    EXPECT_EQ(contents.get(), menu->getBitmap(0).get());
    EXPECT_FALSE(menu->getBitmap(2));

    // The toolbar's one button: the guide when there is one, else the About box.
    for (bool guide : {true, false}) {
        // Both forms of the toolbar have one button at the same place and order; the guide changes
        // only the command behind it.
        const auto toolBar = ShellMenus::standardToolBar(guide);
        EXPECT_EQ("Standard", toolBar->getName());
        EXPECT_EQ(1ul, toolBar->getPriority());
        EXPECT_TRUE(toolBar->isDefault());
        ASSERT_EQ(1, toolBar->getItemsEnd() - toolBar->getItemsBegin());
        const auto& button = *toolBar->getItemsBegin();
        EXPECT_EQ(20001ul, button->getPriority());
        EXPECT_EQ(guide ? ShellIds::MID_HELP_CONTENTS : ShellIds::MID_HELP_ABOUT, button->getMessageID());
    }
    Zfw::Mfc::ToolBarList toolBars;
    menu->getToolBarList(toolBars);
    ASSERT_EQ(1u, toolBars.size());

    // Commands go on to the shell's command target; others are not claimed. The shell's status
    // panes are the transaction pane and its count.
    CCmdUI cancel;
    cancel.m_nID = ShellIds::MID_CANCEL;
    EXPECT_TRUE(menu->onCmdMsg(ShellIds::MID_CANCEL, CN_UPDATE_COMMAND_UI, &cancel, nullptr));
    EXPECT_FALSE(menu->onCmdMsg(0xE7FF, CN_COMMAND, nullptr, nullptr));
    // The ids are copied out in the order of the set, so the comparison also checks that pane 1500
    // comes before 1600.
    Zfw::Mfc::StatusBarItem::ItemSet panes;
    menu->getStatusBarItemList(panes);
    std::vector<unsigned long> ids;
    for (const auto& pane : panes)
        ids.push_back(pane->getID());
    EXPECT_EQ(ids, (std::vector<unsigned long>{1500, 1600}));
    // The set gives up its panes before the release, so the test no longer holds any of them when
    // TransactionPanes lets go of its own.
    panes.clear();
    TransactionPanes::release();
}

TEST(ShellComponent, EventsReachTheModulesInReverseLoadOrderThenTheShellAlsoPastAFailure)
{
    Lines lines;
    FakeBarManager::State bars;
    OwnManager manager;
    // The bar manager module has no event handler and leaves no line of its own. With A, B and C
    // loaded in that order, delivery has to run C, B, A.
    manager->addFactory(new BarManagerModule(bars));
    manager->addFactory(new EventModule("A", lines));
    manager->addFactory(new EventModule("B", lines, true));
    manager->addFactory(new EventModule("C", lines));
    // The shell's own handler looks for this bar. With the bar in place that lookup succeeds, so
    // the failure of B is the only one that can reach the caller.
    bars.bars.push_back(new Zfw::Mfc::SimpleCtrlBar(WorkspaceBar::createPanel(), WorkspaceBar::kBarId, "Workspace", 0, 0));

    const auto notifier = shellInterfaceAs<FrameCommon::IEventNotifier>();
    try {
        // B throws in the middle of the delivery, yet A and the shell still get the event. The
        // exception comes out of fireEvent only after that, with its text unchanged.
        notifier->fireEvent(new FrameCommon::Event(+FrameCommon::Event::ProjectReleased));
        ADD_FAILURE() << "the failure of B did not reach the caller";
    } catch (const ztk::exception& e) {
        EXPECT_EQ("handler failed", e.get_message());
    }
    // The shell's own handler, last, asked for the workspace bar.
    EXPECT_EQ((Lines{"C 2", "B 2", "A 2"}), lines);
    EXPECT_EQ(Lines{"getBar"}, bars.lines);

    // Without failures nothing reaches the caller; the hosted bar is the shell's task panel.
    lines.clear();
    // B fails only on ProjectReleased, so event 11 passes through all three modules without an
    // exception, in the same reverse order.
    ShellServices::fireEvent(new FrameCommon::Event(+FrameCommon::Event::AppSettingsChanged));
    EXPECT_EQ((Lines{"C 11", "B 11", "A 11"}), lines);
    EXPECT_NE(nullptr, ShellServices::workspaceBar());
}

TEST(ShellComponent, WorkspaceBarNeedsTheBarManagerAndItsBar)
{
    FakeBarManager::State bars;
    {
        // The inner scope ends this manager before the next one is made, so that one saves the
        // program's own manager and not this one.
        OwnManager manager;
        try {
            ShellServices::workspaceBar();
            ADD_FAILURE() << "no bar manager";
        } catch (const ztk::memory_exception& e) {
            // The operator named in the message tells the two failures apart: operator* means that
            // there is no bar manager, operator-> that the manager has no workspace bar.
            EXPECT_NE(std::string::npos, e.get_message().find("auto_ptr::operator*"));
        }
    }
    OwnManager manager;
    manager->addFactory(new BarManagerModule(bars));
    try {
        ShellServices::workspaceBar();
        ADD_FAILURE() << "no bar";
    } catch (const ztk::memory_exception& e) {
        EXPECT_NE(std::string::npos, e.get_message().find("auto_ptr::operator->"));
    }
}

TEST(ShellComponent, TheDockedNotificationMakesTheWorkspaceBarAfterTheHelpBar)
{
    Lines lines;
    FakeBarManager::State bars;
    OwnManager manager;
    manager->addFactory(new EventModule("help", lines));
    const auto recipient = shellInterfaceAs<Zcm::INotifyRecipient>();
    // Codes other than the docked one are answered with false and are not passed on to the
    // modules.
    EXPECT_FALSE(recipient->notify(0x00210044, nullptr));
    EXPECT_FALSE(recipient->notify(0x0FD92545, nullptr));
    EXPECT_TRUE(lines.empty());

    // No bar manager: nothing is made.
    EXPECT_THROW(recipient->notify(LogoClassFactory::kNotifyMainFrameDocked, nullptr), ztk::memory_exception);
    EXPECT_TRUE(lines.empty());

    manager->addFactory(new BarManagerModule(bars));
    // The help module is told with the same code and answers false, but the shell still returns
    // true because it made its bar.
    EXPECT_TRUE(recipient->notify(LogoClassFactory::kNotifyMainFrameDocked, nullptr));
    EXPECT_EQ(Lines{"help notify 4DFE5678"}, lines);
    EXPECT_EQ(Lines{"addBar 0.50 300"}, bars.lines);
    ASSERT_EQ(1u, bars.bars.size());
    const auto& bar = bars.bars.front();
    EXPECT_EQ(0x4690C9D7u, bar->getID());
    EXPECT_EQ("Workspace", bar->getName());
    EXPECT_EQ(0x40001404ul, bar->getStyle());
    EXPECT_EQ(0ul, bar->getExStyle());
    EXPECT_EQ(1u, bar->getDefaultDock());
    EXPECT_EQ(15u, bar->getDockableFlags());
    ASSERT_NE(nullptr, bar->getBar());
}

TEST(ShellComponent, TheAboutLineFormatsTheFourVersionParts)
{
    EXPECT_STREQ("Kavrel 7.4 (Build 7.4.0.0)",
                 AboutDlg::versionLine("Kavrel %d.%d (Build %d.%d.%d.%d)", Identity::version().getValue()));
    // A part can be as high as 255. Taken as a signed byte it would be printed as -1, so this case
    // checks that the parts are read unsigned. Major and minor each appear twice in the line.
    EXPECT_STREQ("Kavrel 10.255 (Build 10.255.3.17)",
                 AboutDlg::versionLine("Kavrel %d.%d (Build %d.%d.%d.%d)", Zcm::Version(10, 255, 3, 17).getValue()));
}

TEST(ShellComponent, TheFirstIdleFiresProjectReleasedOnce)
{
    Lines lines;
    FakeBarManager::State bars;
    OwnManager manager;
    manager->addFactory(new BarManagerModule(bars));
    manager->addFactory(new EventModule("module", lines));
    manager->addFactory(new EventModule("failing", lines, true));
    // The shell's handler for ProjectReleased needs the workspace bar, as in the event test above.
    bars.bars.push_back(new Zfw::Mfc::SimpleCtrlBar(WorkspaceBar::createPanel(), WorkspaceBar::kBarId, "Workspace", 0, 0));
    // A module that fails on the event ends neither the idle work nor the program.
    for (LONG count : {0, 1, 0})
        EXPECT_NO_THROW(theApp.OnIdle(count));
    EXPECT_EQ((Lines{"failing 2", "module 2"}), lines);
}

namespace {

// The help component: counts the default-page requests (an empty object).
class HelpModule : public Zcm::ClassFactory {
public:
    explicit HelpModule(int& defaultPages) : defaultPages(defaultPages) {}
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override
    {
        return id == FrameCommon::IKavrelHelp::ID ? new Help(defaultPages) : nullptr;
    }

private:
    class Help : public FrameCommon::IKavrelHelp {
    public:
        explicit Help(int& defaultPages) : defaultPages(defaultPages) {}
        // Only a request with an empty object counts. A request for help on a real object would
        // leave the number as it was and show up as a failed comparison.
        void showHelp(kcl::GIT_Ptr<IUnknown> object) override
        {
            if (!object.get())
                ++defaultPages;
        }
        void showHelpBar(bool) override {}
        bool isHelpBarVisible() override { return false; }

    private:
        int& defaultPages;
    };
    int& defaultPages;
};

// Replaces the two calls that in MFC would change a menu item or a control, so update handlers can
// run without any window. A value of -1 means that the handler did not make the call.
class StateCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
    void SetCheck(int check) override { checked = check; }
    int enabled = -1;
    int checked = -1;
};

// True means that the command target has a handler for the id, not that the handler did anything.
bool runCommand(UINT id)
{
    return CommandTarget::instance().OnCmdMsg(id, CN_COMMAND, nullptr, nullptr) != FALSE;
}

// An id without an update handler is reported with its number, but the test goes on with both
// states at -1.
StateCmdUI updated(UINT id)
{
    StateCmdUI ui;
    ui.m_nID = id;
    EXPECT_TRUE(CommandTarget::instance().OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr)) << id;
    return ui;
}

} // namespace

// Without a core project the connection commands do nothing and show nothing (a box would hang
// the test); News goes to the help component when one is loaded.
TEST(ShellCommandTarget, WithoutAProjectNothingHappensAndNewsReachesTheHelpComponent)
{
    Lines lines;
    int defaultPages = 0;
    OwnManager manager;
    manager->addFactory(new EventModule("events", lines));
    // Stops the test here when there is a project, because the connection commands below would
    // then act on it.
    ASSERT_FALSE(ShellServices::coreProject());
    // The value 0 means that Cancel was explicitly disabled; without an update it would be -1.
    EXPECT_EQ(0, updated(ShellIds::MID_CANCEL).enabled);
    // The commands are still claimed without a project, so they do not go on to another target,
    // but they fire no event.
    for (UINT id : {ShellIds::MID_CANCEL, ShellIds::MID_KV_PROJECT_CONNECT, ShellIds::MID_KV_PROJECT_DISCONNECT})
        EXPECT_TRUE(runCommand(id)) << id;
    EXPECT_EQ(Lines{}, lines) << "no event without a project";

    EXPECT_TRUE(runCommand(ShellIds::MID_HELP_NEWS)) << "no help component: nothing";
    manager->addFactory(new HelpModule(defaultPages));
    EXPECT_TRUE(runCommand(ShellIds::MID_HELP_NEWS));
    EXPECT_EQ(1, defaultPages);

    // The workspace handlers need the main frame's bar manager (View > Workspace is tested on
    // the program itself).
    EXPECT_THROW(updated(ShellIds::MID_VIEW_APP_WORKSPACE), ztk::memory_exception);

    // An id the shell does not serve is left to the next target.
    EXPECT_FALSE(runCommand(0xE7FF));
}
