// The register document module as the framework sees it, in process without windows: the
// factory's table, the component information, the "&File" entries and the frame's menu table,
// the command handler, events forwarded to each registered control once (also after a second
// CreateComponentInstance), the template's new documents with the six default columns, the
// "MarkPendingRegisters" setting, the group toggle, the computed columns, and the project the
// grid's worker asks for without reaching into the component manager.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "ComponentTesting.h"

#include "ClassFactory.h"
#include "DocumentFile.h"
#include "DocumentRegistersCtrl.h"
#include "DocumentSpecialProperty.h"
#include "ModelTestSupport.h"
#include "ModuleFakes.h"
#include "ModuleState.h"
#include "RegisterSheet.h"
#include "RegisterSheetIds.h"
#include "RegisterSheetMenus.h"
#include "RegisterSheetTempl.h"

#include "ControlsIds.h"
#include "Zfw/Msg.h"
#include "cmn/testing/TempFolder.h"
#include "kcl/ScopedCoInitialize.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using RegisterDocument::ImpClassFactory;
using RegisterDocument::RegistersCtrl;
using RegisterDocument::RegisterSheet;

using kvtest::interfaceOf;

namespace {

// Runs once around all the tests: the chip database is installed and COM entered as a
// single-threaded apartment before the first of them.
class SheetEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        ctltest::installChipDatabase();
        com = std::make_unique<kcl::ScopedCoInitialize>(COINIT_APARTMENTTHREADED);
    }
    // Leaves COM here, on the thread that entered it, and not at whatever later point the
    // environment object is deleted.
    void TearDown() override { com.reset(); }

private:
    std::unique_ptr<kcl::ScopedCoInitialize> com;
};

// The initialiser of this variable registers the environment before main starts the tests.
// Googletest takes ownership of the object, so it must not be deleted here.
testing::Environment* const environment = testing::AddGlobalTestEnvironment(new SheetEnvironment);

// Counts the events it is handed.
class CountingHandler : public FrameCommon::IEventHandler {
public:
    // Types are kept in order of arrival, so a test can check the number of deliveries and their
    // sequence with one comparison.
    void onEvent(ztk::auto_ptr<FrameCommon::Event> event) override { types.push_back(event->getType()); }
    std::vector<unsigned long> types;
};

// Gives "-" for an item that has no button text, such as a separator; the expected menu tables
// below write their separators the same way.
std::string titleOf(const ztk::auto_ptr<Zfw::Mfc::MenuItem>& item)
{
    const auto* text = dynamic_cast<const Zfw::Mfc::MenuItem::ButtonText*>(item.get());
    return text ? text->getTitle().c_str() : "-";
}

// Gives 0 for an item that is not a button, so a comparison with a real command id fails instead
// of crashing.
unsigned commandOf(const ztk::auto_ptr<Zfw::Mfc::MenuItem>& item)
{
    const auto* button = dynamic_cast<const Zfw::Mfc::MenuItem::Button*>(item.get());
    return button ? button->getMessID() : 0;
}

// Sets up the module on a real component manager to which the fake shell is added. Tests reach the
// module through its class factory, steer it through the shell's settings and read back the
// shell's counters. Documents and their templates are held here so that they last for the whole
// test.
class RegisterSheetModuleTest : public testing::Test {
protected:
    void SetUp() override
    {
        manager = new Zcm::CompMgrImp;
        // The fixture keeps its own pointer to the shell, since tests change its settings and read
        // its counters long after the manager was given it.
        shell = new sheettest::FakeShell;
        manager->addFactory(ztk::auto_ptr<Zcm::ClassFactory>(shell.get()));
        // Comes after the shell is added, so the shell's interfaces can already be served when the
        // module is given its manager.
        factory = RegisterDocument::createComponentInstance(manager);
    }
    void TearDown() override
    {
        // The documents go first, while the module still has its factory and manager. Both are
        // global to the module and are emptied afterwards, so the next test doesn't start with the
        // ones of this test.
        documents.clear();
        RegisterDocument::setClassFactory({});
        RegisterDocument::setComponentManager({});
    }

    // A new document of a template the module hands out.
    RegisterSheet& newDocument()
    {
        const auto component = interfaceOf<Zfw::IDocumentComponent>(*factory, Zfw::IDocumentComponent::ID);
        // The template is stored as well as the document, so it isn't released while documents
        // made from it are in use.
        templates.push_back(component->getTemplate(0));
        const ztk::auto_ptr<Zfw::Document> document = templates.back()->createDocument("");
        documents.emplace_back(dynamic_cast<RegisterSheet*>(document.get()));
        // The reference stays valid when later calls grow the vector, because the vector holds
        // pointers and not the documents themselves.
        return *documents.back();
    }

    void sendEvent(unsigned long type)
    {
        // The handler is requested anew each time from the current factory. A test that replaces
        // factory therefore sends its next event through the new instance.
        const auto handler = interfaceOf<FrameCommon::IEventHandler>(*factory, FrameCommon::IEventHandler::ID);
        handler->onEvent(ztk::auto_ptr<FrameCommon::Event>(new FrameCommon::Event(type)));
    }

    ztk::auto_ptr<Zcm::CompMgrImp> manager;
    ztk::auto_ptr<sheettest::FakeShell> shell;
    ztk::auto_ptr<Zcm::ClassFactory> factory;
    std::vector<ztk::auto_ptr<Zfw::DocumentTemplate>> templates;
    std::vector<ztk::auto_ptr<RegisterSheet>> documents;
};

TEST_F(RegisterSheetModuleTest, FactoryServesItsFiveInterfacesAndNothingElse)
{
    // The ids are spelled as numbers, here and in some tests below, so a change of an interface's
    // constant would be noticed and not followed silently.
    EXPECT_TRUE(interfaceOf<Zcm::IComponentInfo>(*factory, 3));
    EXPECT_TRUE(interfaceOf<Zfw::IDocumentComponent>(*factory, 5));
    EXPECT_TRUE(interfaceOf<Zfw::Mfc::IMenuHandler>(*factory, 101));
    EXPECT_TRUE(interfaceOf<FrameCommon::IComponentCommandHandler>(*factory, 0x4301A721));
    EXPECT_TRUE(interfaceOf<FrameCommon::IEventHandler>(*factory, 0xAC05BA77));
    // Among the refused ids are 4 and 6, the neighbours of the served 3 and 5, so a match on a
    // range instead of the exact id would fail.
    for (unsigned long id : {0ul, 1ul, 4ul, 6ul, 21ul, 0xA11A80E3ul, 0xD4E2833Bul})
        EXPECT_FALSE(factory->createInterface(id)) << id;
    // Each request makes a new object.
    EXPECT_NE(factory->createInterface(3).get(), factory->createInterface(3).get());
}

TEST_F(RegisterSheetModuleTest, ComponentInformation)
{
    const auto info = interfaceOf<Zcm::IComponentInfo>(*factory, 3);
    EXPECT_STREQ(info->getName(), "KavrelRegisterSheet");
    EXPECT_STREQ(info->getDescription(), "Kavrel Register Document");
    const Zcm::Version version = info->getVersion();
    EXPECT_TRUE(version == Zcm::Version(7, 4, 0, 0));
    EXPECT_EQ(info->getId(), 0xB895419Ful);
    EXPECT_EQ(info->getModuleValue(), 0ul);
    // The three lifecycle calls answer true on a bare object, and queryClose still does so after
    // shutdown.
    EXPECT_TRUE(info->initialize());
    EXPECT_TRUE(info->shutdown());
    EXPECT_TRUE(info->queryClose());
}

TEST_F(RegisterSheetModuleTest, FileMenuGetsImportOnlyUnderItsExactName)
{
    const auto menus = interfaceOf<Zfw::Mfc::IMenuHandler>(*factory, 101);
    Zfw::Mfc::MenuItemList file;
    menus->getMenuItemList(file, "&File");
    // An assertion and not an expectation, because the lines below index both entries.
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file[0]->getType(), Zfw::Mfc::MenuItem::separator);
    EXPECT_EQ(file[0]->getPriority(), 9000ul);
    EXPECT_EQ(titleOf(file[1]), "Import Document...");
    EXPECT_EQ(file[1]->getPriority(), 9001ul);
    // The command id is looked up by its name, so the test depends on the name that both sides use
    // and not on a number.
    EXPECT_EQ(commandOf(file[1]), Zfw::Msg::requestWindowMessage("MID_REGISTER_IMPORT_DOCUMENT"));
    // Near misses: another case, the ampersand left out, a popup that belongs to the frame's table
    // instead, and an empty name.
    for (const char* other : {"&file", "File", "Registers", ""}) {
        Zfw::Mfc::MenuItemList list;
        menus->getMenuItemList(list, other);
        EXPECT_TRUE(list.empty()) << other;
    }
    EXPECT_EQ(menus->getMenuButtonNumber(), 0ul);
    EXPECT_EQ(menus->getBitmapsNumber(), 0ul);
    Zfw::Mfc::ToolBarList bars;
    menus->getToolBarList(bars);
    EXPECT_TRUE(bars.empty());
}

TEST_F(RegisterSheetModuleTest, FrameMenuTable)
{
    using namespace KavrelCtrls;
    struct Expected {
        const char* popup;
        std::vector<std::pair<std::string, unsigned long>> entries;
    };
    // One row for each popup, with the entries in list order as title and priority. In "Registers"
    // the priority 9012 occurs twice, for "Save Selected" and the separator after it, so their
    // order can't be told from the priorities alone; the check by index pins it. The last two rows
    // are popups that get nothing: one differs from "Registers" only in case.
    const Expected table[] = {
        {"&File", {{"Export Document...", 9002}}},
        {"Registers",
         {{"-", 9004}, {"Read Selected", 9005}, {"Write Selected", 9006}, {"-", 9007}, {"Read All", 9008},
          {"Write All", 9009}, {"-", 9010}, {"Save All", 9011}, {"Save Selected", 9012}, {"-", 9012},
          {"Register Dump", 9013}}},
        {"&View",
         {{"-", 9019}, {"Group Categories", 9020}, {"Grid View", 9021}, {"Show Custom Control", 9022},
          {"Arrange Columns...", 9023}, {"-", 9024}, {"Highlight Difference", 9025}, {"-", 9026},
          {"Decimal", 9027}, {"Hexadecimal", 9028}}},
        {"&Edit",
         {{"-", 9040}, {"Select All", 9041}, {"Deselect All", 9042}, {"Invert Selection", 9043}, {"-", 9044},
          {"Delete", 9045}}},
        {"registers", {}},
        {"&Console", {}},
    };
    for (const Expected& expected : table) {
        Zfw::Mfc::MenuItemList list;
        RegisterDocument::appendFrameMenuItems(list, expected.popup);
        // Stops the test on a wrong count, since the loop reads expected.entries by the index of
        // the list.
        ASSERT_EQ(list.size(), expected.entries.size()) << expected.popup;
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(titleOf(list[i]), expected.entries[i].first) << expected.popup << " " << i;
            EXPECT_EQ(list[i]->getPriority(), expected.entries[i].second) << expected.popup << " " << i;
        }
    }
    Zfw::Mfc::MenuItemList registers;
    RegisterDocument::appendFrameMenuItems(registers, "Registers");
    // The popup has eleven entries, so index 10 is the last one, "Register Dump". Adding or
    // removing an entry before it means changing this index too.
    EXPECT_EQ(commandOf(registers[12 - 2]), MID_REGISTER_DUMP);
    Zfw::Mfc::MenuItemList view;
    RegisterDocument::appendFrameMenuItems(view, "&View");
    // Index 6 is "Highlight Difference": a separator, four entries and a second separator come
    // before it.
    EXPECT_EQ(commandOf(view[6]), Zfw::Msg::requestWindowMessage("MID_HIGHLIGHT_DIFFERENCE"));
    Zfw::Mfc::MenuItemList file;
    RegisterDocument::appendFrameMenuItems(file, "&File");
    EXPECT_EQ(commandOf(file[0]), Zfw::Msg::requestWindowMessage("MID_REGISTER_EXPORT_DOCUMENT"));
}

TEST_F(RegisterSheetModuleTest, OffersNoComponentCommands)
{
    const auto commands = interfaceOf<FrameCommon::IComponentCommandHandler>(*factory, 0x4301A721);
    // Starts with three entries on purpose: an empty list afterwards proves that listCommands
    // clears what it is given, which an initially empty list could not show.
    FrameCommon::CommandDescriptors list(3);
    commands->listCommands(ztk::auto_ptr<FrameCommon::CommandTarget>(new FrameCommon::CommandTarget), list);
    EXPECT_TRUE(list.empty());
    // An empty descriptor is refused with false and not dereferenced.
    EXPECT_FALSE(commands->executeCommand({}));
}

TEST_F(RegisterSheetModuleTest, EventReachesEveryRegisteredHandlerOnceAlsoAfterASecondInstance)
{
    const ztk::auto_ptr<CountingHandler> first(new CountingHandler);
    const ztk::auto_ptr<CountingHandler> second(new CountingHandler);
    RegisterDocument::registerEventHandler(ztk::auto_ptr<FrameCommon::IEventHandler>(first.get()));
    RegisterDocument::registerEventHandler(ztk::auto_ptr<FrameCommon::IEventHandler>(second.get()));
    // The first handler is registered a second time. Event 42 must still appear once in its list,
    // so registration has to recognise a handler it already holds, even when it comes in a new
    // pointer object.
    RegisterDocument::registerEventHandler(ztk::auto_ptr<FrameCommon::IEventHandler>(first.get()));
    sendEvent(42);
    EXPECT_EQ(first->types, std::vector<unsigned long>{42});
    EXPECT_EQ(second->types, std::vector<unsigned long>{42});

    // The second instance replaces the fixture's factory, yet both handlers receive event 1
    // without registering again. Their lists grow from {42} to {42, 1}; a lost registration would
    // leave {42} and a doubled one would give {42, 1, 1}.
    factory = RegisterDocument::createComponentInstance(manager);
    sendEvent(1);
    EXPECT_EQ(first->types, (std::vector<unsigned long>{42, 1}));
    EXPECT_EQ(second->types, (std::vector<unsigned long>{42, 1}));

    // Removal goes by the object as well. After event 11 the first handler has three entries and
    // the second stays at two.
    RegisterDocument::unregisterEventHandler(ztk::auto_ptr<FrameCommon::IEventHandler>(second.get()));
    sendEvent(11);
    EXPECT_EQ(first->types.size(), 3u);
    EXPECT_EQ(second->types.size(), 2u);
    RegisterDocument::unregisterEventHandler(ztk::auto_ptr<FrameCommon::IEventHandler>(first.get()));

    // With no class factory set there is nowhere to register, and the call reports this by an
    // exception instead of dropping the handler silently.
    RegisterDocument::setClassFactory({});
    EXPECT_THROW(RegisterDocument::registerEventHandler(ztk::auto_ptr<FrameCommon::IEventHandler>(first.get())),
                 ztk::memory_exception);
}

TEST_F(RegisterSheetModuleTest, TemplateMakesDocumentsWhoseControlAddsTheSixDefaultColumns)
{
    const auto component = interfaceOf<Zfw::IDocumentComponent>(*factory, 5);
    EXPECT_EQ(component->getTemplatesNumber(), 1ul);
    // The component reports one template but still answers index 7 with one, so the index isn't
    // checked against the count.
    const ztk::auto_ptr<Zfw::DocumentTemplate> made = component->getTemplate(7);
    ASSERT_TRUE(made);
    // Both outputs start with values that differ from the expected ones, so the checks prove that
    // getOpenAsData writes them: "x" becomes empty and 0 becomes 10.
    ztk::string caption = "x";
    unsigned long priority = 0;
    made->getOpenAsData(caption, priority);
    EXPECT_EQ(std::string(caption.c_str()), "");
    EXPECT_EQ(priority, 10ul);
    const ztk::auto_ptr<Zfw::TemplateObject::Profile> profile = made->getDefaultProfile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(std::string(profile->getFilterName().c_str()),
              "Kavrel Register Document(Comma-Separated Registers Documents *.csv)");
    EXPECT_EQ(std::string(profile->getFilterExt().c_str()), ".csv");
    EXPECT_TRUE(profile->getIcon());

    RegisterSheet& document = newDocument();
    // A fresh document has no columns. They come from the constructor of the control below, which
    // writes into the document's own list.
    EXPECT_TRUE(document.headers().empty());
    EXPECT_FALSE(document.isGroupCategories());
    {
        RegistersCtrl control(document);
        const std::vector<std::pair<std::string, int>> expected = {{"Name", 250},   {"Address", 100},
                                                                   {"Bitfield", 80}, {"BitSize", 80},
                                                                   {"Value", 100},  {"SavedValue", 100}};
        ASSERT_EQ(document.headers().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(std::string(document.headers()[i]->name.c_str()), expected[i].first);
            EXPECT_EQ(document.headers()[i]->width, expected[i].second);
            // Column ids count from 1 where the index counts from 0, so the six defaults take 1 to
            // 6 and nextColumnId gives 7.
            EXPECT_EQ(document.headers()[i]->columnId, static_cast<int>(i + 1));
        }
        EXPECT_FALSE(control.isReadOnly());
        EXPECT_TRUE(control.isHighlightDifference());
        EXPECT_FALSE(control.isGroupCategories());
        EXPECT_TRUE(control.isEditable());
        EXPECT_EQ(control.nextColumnId(), 7);
    }
    // A second control on the same document keeps its columns.
    RegistersCtrl again(document);
    // The document keeps its headers after the first control is gone. The second control finds
    // them and adds nothing; otherwise there would be twelve.
    EXPECT_EQ(document.headers().size(), 6u);
    // A selection control adds none and empties the document's collection.
    RegisterSheet& selection = newDocument();
    // One register is put in first, so that the empty collection found later is the control's
    // doing and not the initial state.
    selection.registers().setRegisters({ctltest::registerWith({{L"ObjectType", L"Register"}, {L"Name", L"A"}})});
    RegistersCtrl selected(selection, RegistersCtrl::SelectionFrame{});
    EXPECT_TRUE(selection.headers().empty());
    KavrelCtrls::RegistersCtrl::Registers left;
    selection.registers().getRegisters(left);
    EXPECT_TRUE(left.empty());
    // A selection control starts grouped, unlike the ordinary control above.
    EXPECT_TRUE(selected.isGroupCategories());
}

TEST_F(RegisterSheetModuleTest, MarkPendingRegistersOnlyExactlyTrueTurnsItOn)
{
    struct Case {
        const char* setting; // null: absent
        bool before;
        bool after;
    };
    // Each row gives the setting, the flag before the event and the flag after it. An absent
    // setting leaves the flag alone, in both states. A present one decides it: the exact text
    // "true" turns it on, while "True", "TRUE", "false" and the empty text turn it off or leave it
    // off.
    const Case cases[] = {{nullptr, false, false}, {nullptr, true, true}, {"true", false, true},
                          {"True", true, false},   {"TRUE", false, false}, {"false", true, false},
                          {"", true, false}};
    RegisterSheet& document = newDocument();
    for (const Case& item : cases) {
        // Cleared before the control is built, because the constructor reads the setting too; a
        // "true" left from an earlier row would make the next control start with the flag on.
        shell->settings.clear();
        RegistersCtrl control(document);
        EXPECT_FALSE(control.isShowValuePending());
        control.setShowValuePending(item.before);
        // Written after construction, so the control can learn of the value from the event alone.
        if (item.setting)
            shell->settings["MarkPendingRegisters"] = item.setting;
        sendEvent(FrameCommon::Event::AppSettingsChanged);
        EXPECT_EQ(control.isShowValuePending(), item.after) << (item.setting ? item.setting : "(absent)");
        // Other events leave it.
        control.setShowValuePending(!item.after);
        // The flag was just set to the opposite of what the setting gives. If this event read a
        // present setting again, the flag would flip back and the check would fail.
        sendEvent(FrameCommon::Event::ProjectConnected);
        EXPECT_EQ(control.isShowValuePending(), !item.after);
    }
    // The setting applies from the start.
    shell->settings["MarkPendingRegisters"] = "true";
    RegistersCtrl started(document);
    EXPECT_TRUE(started.isShowValuePending());
    // Without the settings interface the event handler reports it.
    shell->servesSettings = false;
    // The constructor copes without the settings interface and leaves the flag off; the event
    // handler doesn't and throws. A new control is therefore possible where the settings event is
    // not.
    RegistersCtrl without(document);
    EXPECT_FALSE(without.isShowValuePending());
    // Called on the control directly, so the exception is known to come from this one and not from
    // the earlier control, which is still registered.
    EXPECT_THROW(without.handleEvent(FrameCommon::Event(FrameCommon::Event::AppSettingsChanged)), ztk::memory_exception);
}

TEST_F(RegisterSheetModuleTest, EventReachesEachLiveControlOnce)
{
    RegisterSheet& document = newDocument();
    // Held by pointer so that the second control can be destroyed in the middle of the test.
    auto first = std::make_unique<RegistersCtrl>(document);
    auto second = std::make_unique<RegistersCtrl>(newDocument());
    shell->settings["MarkPendingRegisters"] = "true";
    factory = RegisterDocument::createComponentInstance(manager);
    // Taken after both controls exist, so that calls made while building them don't count.
    const int before = shell->coreProjectCalls;
    sendEvent(FrameCommon::Event::AppSettingsChanged);
    EXPECT_TRUE(first->isShowValuePending());
    EXPECT_TRUE(second->isShowValuePending());
    // Each control renews its project once per event.
    EXPECT_EQ(shell->coreProjectCalls - before, 2);
    // Destroying a control must also end its registration. The next event then adds one call for
    // the remaining control, which takes the difference from 2 to 3; a stale registration would
    // reach a dead object.
    second.reset();
    sendEvent(FrameCommon::Event::ProjectLoaded);
    EXPECT_EQ(shell->coreProjectCalls - before, 3);
}

TEST_F(RegisterSheetModuleTest, GroupToggleTwiceKeepsTheRegistersUngroupedAndMarksModified)
{
    RegisterSheet& document = newDocument();
    using ctltest::registerWith;
    // Three registers in two categories, with "Main" on the first and third, so grouping has to
    // gather entries that aren't next to each other.
    document.registers().setRegisters(
        {registerWith({{L"ObjectType", L"Register"}, {L"Name", L"CTRL"}, {L"Address", L"0x10"}, {L"Category", L"Main"}}),
         registerWith({{L"ObjectType", L"Register"}, {L"Name", L"MODE"}, {L"Address", L"0x20"}, {L"Category", L"Video"}}),
         registerWith({{L"ObjectType", L"Register"}, {L"Name", L"STAT"}, {L"Address", L"0x30"}, {L"Category", L"Main"}})});
    RegistersCtrl control(document);
    // Building the control adds the default columns to the document but doesn't count as a change
    // by the user.
    EXPECT_FALSE(document.getModifiedFlag());

    control.OnGroupCategories();
    EXPECT_TRUE(control.isGroupCategories());
    EXPECT_TRUE(document.isGroupCategories());
    EXPECT_TRUE(document.getModifiedFlag());
    // The toggle keeps three places in step: the control's flag, the document's flag and the group
    // key of the register collection. The key is "Category" when grouped and empty when not.
    EXPECT_EQ(std::string(document.registers().getGroupKey().c_str()), "Category");
    std::vector<ztk::string> groups;
    document.registers().getGroupNames(groups);
    EXPECT_EQ(groups.size(), 2u);

    // Cleared between the toggles, so the second one has to set the flag itself.
    document.setModifiedFlag(false);
    control.OnGroupCategories();
    EXPECT_FALSE(control.isGroupCategories());
    EXPECT_FALSE(document.isGroupCategories());
    EXPECT_TRUE(document.getModifiedFlag());
    EXPECT_EQ(std::string(document.registers().getGroupKey().c_str()), "");
    KavrelCtrls::RegistersCtrl::Registers registers;
    document.registers().getRegisters(registers);
    std::vector<std::string> names;
    for (const auto& reg : registers)
        names.push_back(reg->getDatabaseProperty("Name", ztk::string()).c_str());
    // Sorted because ungrouping need not restore the original order; what matters is that none of
    // the three registers is lost or doubled.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"CTRL", "MODE", "STAT"}));
}

TEST_F(RegisterSheetModuleTest, ComputedColumns)
{
    using ctltest::registerWith;
    const auto reg = registerWith({{L"ObjectType", L"Register"}, {L"Name", L"CTRL"}});
    const auto single = registerWith({{L"ObjectType", L"Bitfield"}, {L"Name", L"EN"}, {L"StartBit", L"5"}, {L"EndBit", L"5"}});
    const auto range = registerWith({{L"ObjectType", L"Bitfield"}, {L"Name", L"LOW"}, {L"StartBit", L"0"}, {L"EndBit", L"7"}});
    const auto reversed = registerWith({{L"ObjectType", L"Bitfield"}, {L"Name", L"HI"}, {L"StartBit", L"15"}, {L"EndBit", L"8"}});
    const auto unset = registerWith({{L"ObjectType", L"Bitfield"}, {L"Name", L"X"}});
    struct Case {
        // Points at the local variables above, which outlive the table.
        const ztk::auto_ptr<KavrelCtrls::Register>* entry;
        const char* column;
        bool answered;
        const char* text;
    };
    // Equal bits give a single number, so 5 and 5 become "5". Different ones are joined start
    // first and aren't reordered: 0 and 7 give "0-7", 15 and 8 give "15-8". Missing bits read as 0
    // and 0 and give "0", while a register gives an empty text. "ChipID" is answered even for an
    // entry without a chip. Column names are matched by case.
    const Case cases[] = {{&reg, "Bitfield", true, ""},        {&single, "Bitfield", true, "5"},
                          {&range, "Bitfield", true, "0-7"},   {&reversed, "Bitfield", true, "15-8"},
                          {&unset, "Bitfield", true, "0"},     {&reg, "ChipID", true, ""},
                          {&reg, "Name", false, "unchanged"},  {&single, "bitfield", false, "unchanged"}};
    for (const Case& item : cases) {
        // Preset for each row, so that an unanswered column can be seen to leave the caller's text
        // untouched.
        ztk::string text = "unchanged";
        EXPECT_EQ(RegisterDocument::documentSpecialProperty(item.column, text, *item.entry), item.answered) << item.column;
        EXPECT_EQ(std::string(text.c_str()), item.text) << item.column;
    }
    RegistersCtrl control(newDocument());
    std::vector<ztk::string> shown;
    control.getDisplayableSpecialProperties(shown);
    // Guards the call of back, which needs a non-empty vector.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(std::string(shown.back().c_str()), "ChipID");
}

TEST_F(RegisterSheetModuleTest, WorkerTakesTheProjectWithoutAskingTheShell)
{
    RegistersCtrl control(newDocument());
    // Cleared after the control was built, so only calls made from the worker below can count.
    shell->foreignThreadCalls = 0;
    // A non-null marker that must not be dereferenced. It shows that getProject writes its output
    // even when there is no project to give: the fake shell's core project is null, so null has to
    // replace the marker.
    IKV_Project* project = reinterpret_cast<IKV_Project*>(1);
    std::thread worker([&] {
        // COM is entered per thread, so the worker needs its own initialisation; it joins the
        // multithreaded apartment while the test's thread is in a single-threaded one.
        const kcl::ScopedCoInitialize com(COINIT_MULTITHREADED);
        control.getProject(&project);
    });
    // Joined before the checks, since project is a plain variable written by the worker.
    worker.join();
    EXPECT_EQ(project, nullptr);
    EXPECT_EQ(shell->foreignThreadCalls, 0);
}

TEST_F(RegisterSheetModuleTest, LookupsWithoutAComponentManager)
{
    RegisterDocument::setComponentManager({});
    // The lookups fail in two ways. The shell's project and the settings throw, so their callers
    // get an exception; the core project and the MDI shell come back empty, so their callers must
    // test for null.
    EXPECT_THROW(RegisterDocument::shellProject(), ztk::memory_exception);
    EXPECT_THROW(RegisterDocument::appSettings(), ztk::memory_exception);
    EXPECT_EQ(RegisterDocument::coreProject(), nullptr);
    EXPECT_FALSE(RegisterDocument::mdiShell());
}

// ---- the CSV file ----

TEST(RegisterSheetFile, ColumnsFollowTheGridsHeaders)
{
    struct Case {
        std::vector<const char*> headers;
        unsigned chips;
        std::vector<std::string> columns;
    };
    const std::vector<const char*> defaults = {"Name", "Address", "Bitfield", "BitSize", "Value", "SavedValue"};
    // Each row gives the grid's headers, the number of chips and the columns expected in the file.
    // "Name" becomes two columns, and "Value" and "SavedValue" share one. Required columns without
    // a header are put in after their predecessor in the fixed order: with "Address" and "Name"
    // alone, "Bitfield" and "Value" follow the address. From two chips on "ChipID" is added at the
    // end, unless a header already placed it.
    const Case cases[] = {
        {defaults, 0, {"RegisterName", "BitfieldName", "RegisterAddress", "Bitfield", "BitSize", "Value"}},
        {defaults, 1, {"RegisterName", "BitfieldName", "RegisterAddress", "Bitfield", "BitSize", "Value"}},
        {defaults, 2, {"RegisterName", "BitfieldName", "RegisterAddress", "Bitfield", "BitSize", "Value", "ChipID"}},
        {{"Name", "Value"}, 0, {"RegisterName", "BitfieldName", "RegisterAddress", "Bitfield", "Value"}},
        {{"Address", "Name"}, 0, {"RegisterAddress", "Bitfield", "Value", "RegisterName", "BitfieldName"}},
        {{}, 0, {"RegisterName", "BitfieldName", "RegisterAddress", "Bitfield", "Value"}},
        {{"ChipID", "Name"}, 3, {"ChipID", "RegisterName", "BitfieldName", "RegisterAddress", "Bitfield", "Value"}},
        {{"ChipID", "Category"}, 1, {"RegisterName", "BitfieldName", "RegisterAddress", "Bitfield", "Value", "ChipID", "Category"}},
    };
    for (const Case& item : cases) {
        RegisterSheet::Headers headers;
        int id = 1;
        // Ids run from 1 as in the grid, and every column has the same width; the rows differ in
        // names and order.
        for (const char* name : item.headers)
            headers.emplace_back(new KavrelCtrls::ColumnHeader(name, 80, id++));
        EXPECT_EQ(RegisterDocument::csvColumns(headers, item.chips), item.columns) << item.headers.size() << " " << item.chips;
    }
}

namespace {

// A bit field of the register's in-memory object.
ztk::auto_ptr<KavrelCtrls::Register> bitFieldOf(const IKV_DatabaseObjectPtr& owner, ctltest::Properties properties)
{
    // The "Register" reference ties the field to its owner. The records take the register's name
    // and address from there, which is why the fields below carry neither.
    const IKV_MutableDatabaseObjectPtr field = ctltest::mutableObject(properties);
    EXPECT_HRESULT_SUCCEEDED(field->SetReference(_bstr_t(L"Register"), owner));
    return new KavrelCtrls::Register(IKV_DatabaseObjectPtr(field), IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr());
}

std::string fileText(const std::string& path)
{
    // Read in binary, so line ends are compared as they are in the file. A file that can't be
    // opened gives an empty text.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(RegisterSheetModuleTest, RecordsOfRegistersAndBitFieldsSavedBesideTheFile)
{
    const cmn::testing::TempFolder folder;
    const std::string path = folder.file("sheet.csv");
    const auto component = interfaceOf<Zfw::IDocumentComponent>(*factory, Zfw::IDocumentComponent::ID);
    templates.push_back(component->getTemplate(0));
    // The path is given at creation, and the saves below write to it without being told a name.
    const ztk::auto_ptr<Zfw::Document> made = templates.back()->createDocument(path.c_str());
    auto& document = dynamic_cast<RegisterSheet&>(*made);

    // Without entries: the header alone, no line end after it.
    document.headers().emplace_back(new KavrelCtrls::ColumnHeader("Name", 250, 1));
    // The headers are set by hand, since no control is built here to add the defaults.
    // "Description" isn't a required column and so follows them in the file.
    document.headers().emplace_back(new KavrelCtrls::ColumnHeader("Description", 80, 2));
    ASSERT_TRUE(RegisterDocument::saveCsv(document, 0));
    EXPECT_EQ(fileText(path), "RegisterName,BitfieldName,RegisterAddress,Bitfield,Value,Description");

    // The description holds a comma and quotes, the characters that CSV has to quote, so the round
    // trip below tests the encoding as well.
    const IKV_DatabaseObjectPtr ctrl = ctltest::objectWith(
        {{L"ObjectType", L"Register"}, {L"Name", L"CTRL"}, {L"Address", L"0x1234"}, {L"Description", L"mode, \"fast\""}});
    const ztk::auto_ptr<KavrelCtrls::Register> reg(
        new KavrelCtrls::Register(ctrl, IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr()));
    // The "Value" column is filled from this property. The single-bit field gets none and so has
    // an empty cell.
    reg->setDynamicProperty("SavedValue", "0x1F");
    const auto single = bitFieldOf(ctrl, {{L"ObjectType", L"Bitfield"}, {L"Name", L"EN"}, {L"StartBit", L"3"}, {L"EndBit", L"3"}});
    const auto range = bitFieldOf(ctrl, {{L"ObjectType", L"Bitfield"}, {L"Name", L"LOW"}, {L"StartBit", L"0"}, {L"EndBit", L"7"}});
    range->setDynamicProperty("SavedValue", "0x5");
    document.registers().setRegisters({reg, single, range});

    kcl::CSV::Table table;
    RegisterDocument::fillCsvTable(document, 2, table);
    // Two chips were passed, so there is a "ChipID" column, but its cells are empty because the
    // entries have no component. A field's row repeats its register's name and address, but not
    // its description.
    const kcl::CSV::Table expected = {
        {"RegisterName", "BitfieldName", "RegisterAddress", "Bitfield", "Value", "Description", "ChipID"},
        {"CTRL", "", "0x1234", "", "0x1F", "mode, \"fast\"", ""},
        {"CTRL", "EN", "0x1234", "3", "", "", ""},
        {"CTRL", "LOW", "0x1234", "0-7", "0x5", "", ""},
    };
    EXPECT_EQ(table, expected);

    // Set by hand so that the flag's fall shows the effect of a successful save.
    document.setModifiedFlag(true);
    ASSERT_TRUE(document.onSave());
    EXPECT_FALSE(document.getModifiedFlag());
    const std::string saved = fileText(path);
    kcl::CSV::Table read;
    kcl::CSV::decode(read, saved.c_str());
    EXPECT_EQ(read.size(), 4u);
    // Index 5 is "Description". Decoding must return the original text with its comma and quotes.
    EXPECT_EQ(read[1][5], "mode, \"fast\"");
    // The last record ends with the value 0x5 and an empty description. The save through the
    // document therefore wrote no "ChipID" column here, and no line end after the last record.
    EXPECT_EQ(saved.substr(saved.size() - 4), "0x5,");

    // A read-only file is not replaced: the save fails, the old file and the modified flag stay.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    // One entry instead of three, so if the file were replaced after all its text would differ
    // from saved.
    document.registers().setRegisters({reg});
    document.setModifiedFlag(true);
    EXPECT_FALSE(document.onSave());
    EXPECT_TRUE(document.getModifiedFlag());
    EXPECT_EQ(fileText(path), saved);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);

    // A missing folder: nothing written, no failure raised.
    const ztk::auto_ptr<Zfw::Document> lost = templates.back()->createDocument(folder.file("none\\sheet.csv").c_str());
    // The subfolder "none" doesn't exist. The failure comes back as false and not as an exception,
    // so a caller has to look at the result.
    EXPECT_FALSE(RegisterDocument::saveCsv(dynamic_cast<RegisterSheet&>(*lost), 0));

    // A bit field without its register fails the save.
    const IKV_DatabaseObjectPtr orphan = ctltest::objectWith({{L"ObjectType", L"Bitfield"}, {L"Name", L"X"}});
    // The object has no "Register" reference, so there is no owner to take a register name and
    // address from.
    document.registers().setRegisters(
        {ztk::auto_ptr<KavrelCtrls::Register>(new KavrelCtrls::Register(orphan, IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr()))});
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(document.onSave());
    // The file is writable again at this point, so the save fails because of the record alone, and
    // the earlier content must still survive it.
    EXPECT_EQ(fileText(path), saved);
    // Nothing of the failed saves is left in the folder.
    WIN32_FIND_DATAA found{};
    int files = 0;
    // The pattern also lists "." and "..", which are directories and so aren't counted below.
    const HANDLE search = FindFirstFileA(folder.file("*").c_str(), &found);
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &found))
        files += (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
    // A failed search has no handle to close.
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
    // The one file is sheet.csv itself; a temporary file left behind by a failed save would make
    // it two.
    EXPECT_EQ(files, 1);
}

} // namespace
