// The help module's interfaces as the framework sees them: the factory's table, the component
// information, the "&View" entry, IKavrelHelp before and after the bar exists (a bar record of
// the test's) and the menu entry's toggle and check mark, and the application-started event.
#include <afxwin.h>

#include "ClassFactory.h"
#include "HelpBar.h"
#include "HintTesting.h"
#include "ModuleState.h"

#include "Zfw/Mfc/ControlBar.h"
#include "Zfw/Mfc/MenuItem.h"

#include <gtest/gtest.h>

using namespace RegisterHint;

namespace {

// A registered bar without a window: its visibility is a flag.
class FakeBarRecord : public Zfw::Mfc::ControlBar {
public:
    // Carries the id, name and style of the module's own bar, so that the module takes it for its
    // bar.
    FakeBarRecord() : ControlBar(kHelpBarId, kHelpBarName, kHelpBarStyle, 0) {}
    bool initialize(CFrameWnd*) override { return true; }
    bool isVisible() override { return visible; }
    void setVisible(bool show) override { visible = show; }
    // No window stands behind the record, so code that finds the bar must still cope with a null
    // here.
    Zfw::Mfc::BaseControlBar* getBar() override { return nullptr; }
    bool visible = true;
};

// Knows at most one bar, under kHelpBarId. Constructed with an empty pointer, it plays a framework
// in which the bar has not been registered yet.
class FakeBarManager : public Zfw::Mfc::IBarManager {
public:
    explicit FakeBarManager(ztk::auto_ptr<Zfw::Mfc::ControlBar> bar) : bar(bar) {}
    bool addBar(const ztk::auto_ptr<Zfw::Mfc::ControlBar>&, float, long) override { return false; }
    bool removeBar(unsigned long) override { return false; }
    ztk::auto_ptr<Zfw::Mfc::ControlBar> getBar(unsigned long id) override
    {
        return id == kHelpBarId ? bar : ztk::auto_ptr<Zfw::Mfc::ControlBar>();
    }
    ztk::auto_ptr<Zfw::Mfc::ControlBar> bar;
};

// Takes the place of a menu item during a command update. A check of -1 means that SetCheck was
// never called, which differs from 0, an entry explicitly unchecked.
class CheckRecorder : public CCmdUI {
public:
    void SetCheck(int nCheck) override { check = nCheck; }
    int check = -1;
};

// Puts the module's real factory beside the fake shell in one component manager. The shell has no
// bar manager at first; tests that need one set it and then call setComponentManager.
class ModuleTest : public testing::Test {
protected:
    void SetUp() override
    {
        shell = new hinttest::ShellFactory;
        manager = new Zcm::CompMgrImp;
        manager->addFactory(ztk::auto_ptr<Zcm::ClassFactory>(shell.get()));
        factory = createComponentInstance(manager);
        manager->addFactory(factory);
    }
    void TearDown() override { releaseModuleState(); }

    // Null both when the factory does not serve the id and when the object is not a T, so one
    // EXPECT_TRUE on the result checks id and type together.
    template <class T>
    ztk::auto_ptr<T> get(unsigned long id)
    {
        const ztk::auto_ptr<Zcm::Interface> found = factory->createInterface(id);
        return ztk::auto_ptr<T>(dynamic_cast<T*>(found.get()));
    }

    // Sends the command the way MFC routes a chosen menu entry; the result tells whether the
    // module handled it, not whether the bar is visible.
    bool toggle()
    {
        return get<Zfw::Mfc::IMenuHandler>(Zfw::Mfc::IMenuHandler::ID)->onCmdMsg(MID_ENABLE_HELP_BAR, CN_COMMAND,
                                                                                 nullptr, nullptr);
    }
    // Asks for the entry's state as MFC does before it shows a menu: the CCmdUI travels as the
    // extra argument, and the handler answers through SetCheck.
    int checkMark()
    {
        CheckRecorder ui;
        ui.m_nID = MID_ENABLE_HELP_BAR;
        get<Zfw::Mfc::IMenuHandler>(Zfw::Mfc::IMenuHandler::ID)->onCmdMsg(MID_ENABLE_HELP_BAR, CN_UPDATE_COMMAND_UI,
                                                                          &ui, nullptr);
        return ui.check;
    }

    ztk::auto_ptr<hinttest::ShellFactory> shell;
    ztk::auto_ptr<Zcm::CompMgrImp> manager;
    ztk::auto_ptr<Zcm::ClassFactory> factory;
};

} // namespace

TEST_F(ModuleTest, TheFactoryServesItsFiveInterfacesAndItsInformation)
{
    // The ids are written as numbers here, so that a changed ID constant in a header fails the
    // test instead of changing both sides alike.
    EXPECT_TRUE(get<Zcm::IComponentInfo>(3));
    EXPECT_TRUE(get<Zcm::INotifyRecipient>(6));
    EXPECT_TRUE(get<Zfw::Mfc::IMenuHandler>(101));
    EXPECT_TRUE(get<FrameCommon::IKavrelHelp>(0xA11A80E3));
    EXPECT_TRUE(get<FrameCommon::IEventHandler>(0xAC05BA77));
    // Unknown ids must give null; the id is added to the message, since the loop would not show
    // which one failed.
    for (unsigned long other : {0ul, 5ul, 565ul, 0x4301A721ul})
        EXPECT_FALSE(factory->createInterface(other)) << other;

    const auto info = get<Zcm::IComponentInfo>(3);
    EXPECT_STREQ("KavrelHelpBar", info->getName());
    EXPECT_STREQ("Kavrel Help Bar", info->getDescription());
    EXPECT_EQ(0x9069A404ul, info->getId());
    EXPECT_TRUE(info->initialize() && info->shutdown() && info->queryClose());
    EXPECT_FALSE(get<Zcm::INotifyRecipient>(6)->notify(0x00210045, nullptr));
}

TEST_F(ModuleTest, OnlyExactlyViewGetsTheHelpBarEntry)
{
    const auto menus = get<Zfw::Mfc::IMenuHandler>(101);
    EXPECT_EQ(0ul, menus->getMenuButtonNumber());
    EXPECT_EQ(0ul, menus->getBitmapsNumber());
    // One differs in case, one lacks the ampersand, and one is another menu: the title is compared
    // as a whole.
    for (const char* other : {"&view", "View", "&Edit"}) {
        Zfw::Mfc::MenuItemList items;
        menus->getMenuItemList(items, other);
        EXPECT_TRUE(items.empty()) << other;
    }
    Zfw::Mfc::MenuItemList items;
    menus->getMenuItemList(items, "&View");
    ASSERT_EQ(1u, items.size());
    // Points into the object that items owns, so the list has to outlive it.
    const auto* entry = dynamic_cast<Zfw::Mfc::MenuItem::Button*>(items[0].get());
    ASSERT_TRUE(entry);
    EXPECT_EQ(MID_ENABLE_HELP_BAR, entry->getMessID());
    EXPECT_EQ("Help Bar", entry->getTitle());
    EXPECT_EQ(55ul, entry->getPriority());
}

TEST_F(ModuleTest, WithoutTheBarHelpDoesNothingAndRaisesNothing)
{
    const auto help = get<FrameCommon::IKavrelHelp>(0xA11A80E3);
    EXPECT_FALSE(help->isHelpBarVisible()); // no bar manager at all
    help->showHelp({});
    help->showHelpBar(true);
    // The event has no bar to act on here and must pass without an exception.
    get<FrameCommon::IEventHandler>(0xAC05BA77)->onEvent(new FrameCommon::Event(FrameCommon::Event::ProjectReleased));
    // The command counts as handled although there is no bar to toggle, and the entry is then
    // explicitly unchecked: 0, not the -1 of an update that was ignored.
    EXPECT_TRUE(toggle());
    EXPECT_EQ(0, checkMark());

    // The second stage of absence: the manager is found, but its getBar returns null for the help
    // bar's id.
    shell->barManager = new FakeBarManager({}); // a bar manager, no bar yet
    setComponentManager(manager);
    EXPECT_FALSE(help->isHelpBarVisible());
    help->showHelp({});
}

TEST_F(ModuleTest, TheMenuEntryTogglesTheBarAndItsCheckMarkFollows)
{
    // The test keeps its own pointer to the record to read the flag that the module changes
    // through the bar manager.
    const ztk::auto_ptr<FakeBarRecord> bar(new FakeBarRecord);
    shell->barManager = new FakeBarManager(bar);
    setComponentManager(manager);
    const auto help = get<FrameCommon::IKavrelHelp>(0xA11A80E3);
    EXPECT_TRUE(help->isHelpBarVisible());
    EXPECT_EQ(1, checkMark());
    // The record starts visible, so the first toggle hides it and the second shows it again; the
    // check mark is read anew after the first and must have followed the flag from 1 to 0.
    EXPECT_TRUE(toggle());
    EXPECT_FALSE(bar->visible);
    EXPECT_EQ(0, checkMark());
    EXPECT_TRUE(toggle());
    EXPECT_TRUE(bar->visible);
    // The interface and the menu entry act on the same record, so hiding it here shows in
    // isHelpBarVisible as well.
    help->showHelpBar(false);
    EXPECT_FALSE(help->isHelpBarVisible());
    help->showHelp({}); // a record without a help bar in it
}
