// The component-module frame over descriptions of the test's own, with the strings of the test
// program's resources.
#include "Zfw/Mfc/ModuleFrame.h"

#include <gtest/gtest.h>

#include "ztk/exception.h"

namespace {

using namespace Zfw::Mfc;

// These need to be objects with an address, not macros or enumerators, because the picture table
// stores pointers to them.
const unsigned int kClear = 0x9201;
const unsigned int kFill = 0x9202;

// Every member the frame reads.
struct FullModule {
    // The last two numbers are the string ids of the module's name and description.
    static constexpr ComponentIdentity identity = {0x12345678, {7, 4, 1, 2}, 200, 201};
    static constexpr PopupEntry popups[] = {{202, 300}};
    static constexpr unsigned int pictureGroup = 205;
    static constexpr CommandPicture pictures[] = {{&kClear, 203, 999, 7001}, {&kFill, 204, 999, 7002}};
    // Uses string 205 like pictureGroup, so the bar and the pictures' group carry the same name,
    // "Frame Bar". 12 is the bar's order number.
    static constexpr ToolBarEntry toolBar = {205, 12, false};

    static CCmdTarget& commandTarget();
};

// Maps kFill alone. kClear is left without a handler, so a test can see a command that the target
// does not take.
class FillTarget : public CCmdTarget {
public:
    int fills = 0;
    void OnFill() { ++fills; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FillTarget, CCmdTarget)
    ON_COMMAND(kFill, OnFill)
END_MESSAGE_MAP()

FillTarget& fillTarget()
{
    // One object serves all tests and its counter is not reset, so a test compares with the value
    // it read beforehand.
    static FillTarget target;
    return target;
}

CCmdTarget& FullModule::commandTarget()
{
    return fillTarget();
}

// The identity alone.
struct BareModule {
    // Leaves out popups, pictures, toolbar and command target. The frame must still compile for it
    // and answer with empty lists.
    static constexpr ComponentIdentity identity = {0x87654321, {1, 0, 0, 0}, 200, 201};
};

// Records the call instead of passing it to the base class, so no menu or window is needed behind
// it.
class RecordingCmdUI : public CCmdUI {
public:
    int enables = 0;
    BOOL enabled = TRUE;
    void Enable(BOOL on) override
    {
        ++enables;
        enabled = on;
    }
};

TEST(ModuleFrameTest, ComponentInfoAnswersTheIdentityWithTheModuleStrings)
{
    ComponentInfo<FullModule> info;
    EXPECT_STREQ(info.getName(), "Frame Module");
    EXPECT_STREQ(info.getDescription(), "A module of the frame's tests");
    EXPECT_EQ(info.getId(), 0x12345678u);
    // The four version parts are packed one byte each, the first one highest: 7, 4, 1, 2 give
    // 0x07040102.
    EXPECT_EQ(info.getVersion().getValue(), 0x07040102u);
    EXPECT_EQ(info.getModuleValue(), 0u);
    EXPECT_TRUE(info.initialize() && info.shutdown() && info.queryClose());
}

TEST(ModuleFrameTest, EachDescriptionKeepsItsOwnComponentManager)
{
    using Full = ModuleState<FullModule>;
    using Bare = ModuleState<BareModule>;
    // The manager is static state per description. Setting it for one must not show in the other,
    // and it is emptied again at the end so that later tests start without one.
    const ztk::auto_ptr<Zcm::CompMgrImp> manager(new Zcm::CompMgrImp);
    Full::setComponentManager(manager);
    EXPECT_EQ(Full::componentManager().get(), manager.get());
    EXPECT_FALSE(Bare::componentManager());
    // Asked without a manager: the auto_ptr's own exception.
    EXPECT_THROW(Bare::served<Zcm::IComponentInfo>(Zcm::IComponentInfo::ID), ztk::memory_exception);
    // With a manager that knows no such component the answer is an empty pointer; only a missing
    // manager throws.
    EXPECT_FALSE(Full::served<Zcm::IComponentInfo>(Zcm::IComponentInfo::ID));
    Full::setComponentManager({});
    EXPECT_FALSE(Full::componentManager());
}

TEST(ModuleFrameTest, TheMenuHandlerServesTheDescriptionsListsBuiltOnce)
{
    ModuleMenuHandler<FullModule> menus;
    ASSERT_EQ(menus.getMenuButtonNumber(), 1u);
    // Kept until the end, so the later address comparison is made against an object that is still
    // alive.
    const ztk::auto_ptr<MenuItem> popup = menus.getMenuButton(0);
    const auto* caption = dynamic_cast<MenuItem::ButtonPopUp*>(popup.get());
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->getTitle(), "&Frame");
    EXPECT_EQ(popup->getPriority(), 300u);
    EXPECT_FALSE(menus.getMenuButton(1));

    ASSERT_EQ(menus.getBitmapsNumber(), 2u);
    EXPECT_EQ(menus.getBitmap(0)->getMessID(), kClear);
    EXPECT_EQ(menus.getBitmap(1)->getMessID(), kFill);
    EXPECT_EQ(menus.getBitmap(1)->getButtonGroup(), "Frame Bar");
    EXPECT_FALSE(menus.getBitmap(2));

    // A second build and a second handler see the same objects.
    ModuleState<FullModule>::buildLists();
    ModuleMenuHandler<FullModule> again;
    // Compares addresses, not contents: building again must neither replace the items nor append
    // them a second time.
    EXPECT_EQ(again.getMenuButton(0).get(), popup.get());
    EXPECT_EQ(again.getMenuButtonNumber(), 1u);
    EXPECT_EQ(again.getBitmapsNumber(), 2u);

    ToolBarList bars;
    menus.getToolBarList(bars);
    again.getToolBarList(bars);
    // Each handler appends to the caller's list, hence two entries, yet both point to the one
    // toolbar built for the description.
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].get(), bars[1].get());
    EXPECT_EQ(bars[0]->getName(), "Frame Bar");
    EXPECT_EQ(bars[0]->getPriority(), 12u);
    std::vector<unsigned long> buttons;
    for (auto item = bars[0]->getItemsBegin(); item != bars[0]->getItemsEnd(); ++item)
        buttons.push_back((*item)->getMessageID());
    // The buttons follow the order of the pictures table.
    EXPECT_EQ(buttons, (std::vector<unsigned long>{kClear, kFill}));
}

TEST(ModuleFrameTest, CommandsGoToTheDescriptionsTargetAndNowhereWithoutOne)
{
    ModuleMenuHandler<FullModule> full;
    const int before = fillTarget().fills;
    EXPECT_TRUE(full.onCmdMsg(kFill, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(fillTarget().fills, before + 1);
    // The target has no map entry for kClear, so the frame reports the command as not handled and
    // routing can go on elsewhere.
    EXPECT_FALSE(full.onCmdMsg(kClear, CN_COMMAND, nullptr, nullptr));

    ModuleMenuHandler<BareModule> bare;
    EXPECT_EQ(bare.getMenuButtonNumber(), 0u);
    EXPECT_EQ(bare.getBitmapsNumber(), 0u);
    EXPECT_FALSE(bare.getMenuButton(0));
    EXPECT_FALSE(bare.onCmdMsg(kFill, CN_COMMAND, nullptr, nullptr));
    ToolBarList bars;
    bare.getToolBarList(bars);
    EXPECT_TRUE(bars.empty());
}

TEST(ModuleFrameTest, FileSaveIsTakenDisabledOnlyWhileAnOwnWorksheetIsActive)
{
    struct Case {
        const char* what;
        UINT id;
        int code;
        bool ownActive;
        bool taken;
        bool asked;
        bool disabled;
    };
    // The callback is asked only for the two save commands, as the kFill row shows. If it says
    // yes, the message is taken, and an update request also disables the item; running the command
    // is taken without touching the item. If it says no, the message is left for others.
    const Case cases[] = {
        {"Save's update, own worksheet", Ids::MID_FILE_SAVE, static_cast<int>(CN_UPDATE_COMMAND_UI), true, true, true, true},
        {"Save As run, own worksheet", Ids::MID_FILE_SAVE_AS, CN_COMMAND, true, true, true, false},
        {"Save's update, another worksheet", Ids::MID_FILE_SAVE, static_cast<int>(CN_UPDATE_COMMAND_UI), false, false, true, false},
        {"another command: not asked", kFill, static_cast<int>(CN_UPDATE_COMMAND_UI), true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so the counter starts at 0 and enabled at TRUE. An item nobody
        // touched therefore passes the checks for "not disabled".
        RecordingCmdUI item;
        bool asked = false;
        const bool taken = takeFileSave(c.id, c.code, &item, [&] {
            asked = true;
            return c.ownActive;
        });
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(item.enables, c.disabled ? 1 : 0);
        EXPECT_EQ(item.enabled, c.disabled ? FALSE : TRUE);
    }
}

} // namespace
