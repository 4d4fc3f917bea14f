// The register grid over the real tree-list control in a hidden window: which rows the root
// and the groups show, cell texts and colours by value state, the sort comparison, the rows that
// belong together, "SavedValue" edits and reads without a project.
#include "GridTableFixture.h"
#include "GatedLoader.h"
#include "ModelTestSupport.h"

#include "Messages.h"

#include <ErrorInfoHook.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using KavrelCtrls::RegisterEntry;
using KavrelCtrls::RegisterEntryGroup;
using KavrelCtrls::RegistersCtrl;
using gridtest::GridHost;
using gridtest::Object;
using gridtest::GridTable;
using gridtest::rowOf;
using gridtest::textOf;

namespace {

// Runs once around the whole test program. COM is held by pointer because this object is built
// during static initialisation, while COM must start only in SetUp, on the thread that runs the
// tests and owns the windows.
class GridEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        ctltest::installChipDatabase();
        m_com = new comsupp::ScopedComInit(COINIT_APARTMENTTHREADED);
        ASSERT_HRESULT_SUCCEEDED(m_com->result());
    }
    // Ends COM on the thread that started it, as COM requires. If SetUp stopped before the
    // allocation, the pointer is still null and the delete does nothing.
    void TearDown() override { delete m_com; }

private:
    comsupp::ScopedComInit* m_com = nullptr;
};

// Registers the environment before main runs, so an ordinary gtest main is enough. gtest takes
// ownership of the object, so nothing here may delete it.
testing::Environment* const environment = testing::AddGlobalTestEnvironment(new GridEnvironment);

// A plain TEST without the fixture: create() is not called, so the values checked come from
// construction alone and no window is needed.
TEST(GridDefaults, FreshControlBeforeCreate)
{
    GridHost grid;
    EXPECT_TRUE(grid.isReadOnly());
    EXPECT_TRUE(grid.isGroupCategories());
    EXPECT_EQ(grid.getNumericBase(), KavrelCtrls::NumericBaseHex);
    EXPECT_EQ(grid.getStep(), 1u);
    EXPECT_TRUE(grid.getEditColumn().empty());
    EXPECT_FALSE(grid.isValid());
    EXPECT_TRUE(grid.isImmediateWriteMode());
    EXPECT_FALSE(grid.isShowValuePending());
}

TEST_F(GridTable, RootChildren)
{
    EXPECT_EQ(rootTexts(), std::vector<std::wstring>{L"The list is empty"});
    Zfw::Ctrl::MainEntryParameters info;
    // The information row is a real child object, so it can be passed back to the grid below to
    // ask for its own display parameters.
    const std::list<Object> children = rootRows();
    ASSERT_EQ(children.size(), 1u);
    grid->onGetMainEntryParameters(children.front(), Zfw::Ctrl::EntryQueryAll, info);
    EXPECT_EQ(info.imageWithoutChildren, -1) << "an information row shows no picture";
    EXPECT_TRUE(info.wholeRow);

    // Exactly one group: no group row, its registers at the root.
    fill({rowOf(L"A", L"Video"), rowOf(L"B", L"Video")});
    EXPECT_TRUE(grid->collection.getGroupsNum() == 1);
    EXPECT_EQ(rootTexts(), (std::vector<std::wstring>{L"A", L"B"}));

    // Two groups, then every group hidden by a filter.
    fill({rowOf(L"A", L"Video"), rowOf(L"C", L"Audio")});
    // Video comes before Audio: groups keep the order in which their first register was given and
    // are not sorted by name.
    EXPECT_EQ(rootTexts(), (std::vector<std::wstring>{L"group Video", L"group Audio"}));
    for (const auto& group : grid->collection.getGroups())
        group->hidden(true);
    // The text differs from the one for an empty grid: here registers exist, but no group is left
    // to show them.
    EXPECT_EQ(rootTexts(), std::vector<std::wstring>{L"There are no registers in the list"});
}

// Keeps a block's load behind a gate, so the grid can be checked first with the block unloaded and
// then after it is opened.
TEST_F(GridTable, UnloadedBlockIsOneChildUntilOpened)
{
    const ztk::auto_ptr<ctltest::GatedLoader> loader(new ctltest::GatedLoader);
    // Must come before the block is created with this loader, or the block could load before the
    // unloaded state is checked.
    loader->close();
    const ztk::auto_ptr<RegisterEntryGroup> block = RegisterEntryGroup::createRegisterBlock(
        ctltest::databaseObject(L"block-timing"), ctltest::FakeChip::create(IKV_ElectronicComponentFeaturePtr()),
        ztk::auto_ptr<kcl::TaskGroup>(loader));
    const ztk::auto_ptr<RegisterEntryGroup> named = RegisterEntryGroup::createRegisterGroup("Video");
    named->append_register(rowOf(L"A", L"Video"));
    grid->collection.setGroups({named, block});
    EXPECT_EQ(rootTexts(), (std::vector<std::wstring>{L"group Video", L"group Timing"}));
    Zfw::Ctrl::MainEntryParameters params;
    // The count is answered as 1 although the block really holds two registers, and the check
    // below makes sure that asking did not load it.
    grid->onGetMainEntryParameters(Object(block), Zfw::Ctrl::EntryQueryChildCount, params);
    EXPECT_EQ(params.childCount, 1u);
    EXPECT_FALSE(block->isRegisterBlockLoaded());

    // The gate has to open before the entry does, because the children read next exist only once
    // the load has run.
    loader->open();
    tree().openEntry(Object(block), false);
    std::list<Object> rows;
    tree().getChildren(Object(block), rows);
    std::vector<std::wstring> names;
    for (const Object& row : rows)
        names.push_back(textOf(row));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"HTOTAL", L"VTOTAL"})) << "opening loads the block";
}

// One row of the table test. The prepare member is a plain function pointer, so its lambdas cannot
// capture anything and get the row and the grid as arguments.
struct CellCase {
    const char* what;
    void (*prepare)(RegisterEntry&, GridHost&);
    const char* column;
    const wchar_t* text;
    // COLORREF values are laid out as 0x00BBGGRR, so 0x0000FF is red, 0x00FFFF yellow and 0xFFFF00
    // cyan.
    COLORREF textColor;
    COLORREF selectedText;
};

// The rows are not added to the collection: cell() hands each one straight to the grid's callback,
// so the outcome rests on the row's state, the numeric base and the pending switch.
TEST_F(GridTable, CellTextsAndColours)
{
    const COLORREF windowText = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    // Neighbouring cases differ in little. "read" and "changed" both hold a value, but only the
    // changed flag turns the text red; an empty variant counts as an error. A "SavedValue" that is
    // no number clears the text, while a missing property leaves the preset "<default>". The Value
    // column uses the system colours in its normal states, the property columns plain black.
    const CellCase cases[] = {
        {"never read", [](RegisterEntry&, GridHost&) {}, "Value", L"", windowText, highlightText},
        {"pending shown", [](RegisterEntry& row, GridHost& grid) { row.valuePending(true); grid.setShowValuePending(true); },
         "Value", L" (pending...)", windowText, highlightText},
        {"pending not shown", [](RegisterEntry& row, GridHost&) { row.valuePending(true); }, "Value", L"", windowText,
         highlightText},
        {"cancelled", [](RegisterEntry& row, GridHost&) { row.valueCancelled(true); }, "Value", L" (cancelled)",
         windowText, highlightText},
        {"read", [](RegisterEntry& row, GridHost&) { row.changeValue(_variant_t(0x1Ful)); row.valueChanged(false); },
         "Value", L"0x1F", windowText, highlightText},
        {"decimal", [](RegisterEntry& row, GridHost& grid) { row.changeValue(_variant_t(0x1Ful)); row.valueChanged(false); grid.setNumericBase(KavrelCtrls::NumericBaseDec); },
         "Value", L"31", windowText, highlightText},
        {"changed", [](RegisterEntry& row, GridHost&) { row.changeValue(_variant_t(5ul)); row.valueChanged(true); },
         "Value", L"0x5", 0x0000FF, 0x00FFFF},
        {"error", [](RegisterEntry& row, GridHost&) { row.changeValue(_variant_t()); }, "Value", L"error", 0x0000FF,
         0x00FFFF},
        {"disconnected", [](RegisterEntry& row, GridHost&) { row.getRegister()->setDynamicProperty("EditValue", "0x7"); row.valueInitialized(true); row.valueOnDisconnected(true); },
         "Value", L"0x7", 0xFFFF00, 0xFFFF00},
        {"saved value decimal", [](RegisterEntry& row, GridHost& grid) { row.getRegister()->setDynamicProperty("SavedValue", "0x1F"); grid.setNumericBase(KavrelCtrls::NumericBaseDec); },
         "SavedValue", L"31", 0x000000, 0x000000},
        {"saved value no number", [](RegisterEntry& row, GridHost&) { row.getRegister()->setDynamicProperty("SavedValue", "zz"); },
         "SavedValue", L"", 0x000000, 0x000000},
        {"bit size always decimal", [](RegisterEntry&, GridHost&) {}, "BitSize", L"8", 0x000000, 0x000000},
        {"property trimmed", [](RegisterEntry& row, GridHost&) { row.getRegister()->setDynamicProperty("Bitfield", " \tx\r\n"); },
         "Bitfield", L"x", 0x000000, 0x000000},
        {"property missing: default text stays", [](RegisterEntry&, GridHost&) {}, "Bitfield", L"<default>", 0x000000,
         0x000000},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one grid, so the settings are put back before every case. Without this,
        // "decimal" would leave base 10 behind and "changed" would show 5 instead of 0x5.
        grid->setNumericBase(KavrelCtrls::NumericBaseHex);
        grid->setShowValuePending(false);
        const ztk::auto_ptr<RegisterEntry> row = rowOf(L"A", L"Video");
        c.prepare(*row, *grid);
        const Zfw::Ctrl::MainSubitemParameters params = cell(Object(row), c.column);
        EXPECT_EQ(params.text.convertToWide(), std::wstring(c.text));
        EXPECT_EQ(params.style.colors[Zfw::Ctrl::TextColor], c.textColor);
        EXPECT_EQ(params.style.colors[Zfw::Ctrl::SelTextColor], c.selectedText);
        EXPECT_TRUE(params.style.editFlag);
    }
}

TEST_F(GridTable, GroupBitfieldAndDifferenceCells)
{
    const ztk::auto_ptr<RegisterEntryGroup> unnamed = RegisterEntryGroup::createRegisterGroup("");
    // A group's caption is given for the Value column as well as for Name, so the answer does not
    // depend on which column is asked for.
    for (const char* column : {"Name", "Value"}) {
        const auto params = cell(Object(unnamed), column);
        EXPECT_EQ(params.text.convertToWide(), L"Category: [Default]");
        EXPECT_EQ(params.style.colors[Zfw::Ctrl::TextColor], 0x6E6E6Eu);
    }
    const auto field = ctltest::rowWith({{L"ObjectType", L"Bitfield"}, {L"Name", L"F"}, {L"StartBit", L"0"},
                                         {L"EndBit", L"3"}});
    // In COLORREF order 0xFF0000 is blue, the colour of a bit field's name.
    EXPECT_EQ(cell(Object(field), "Name").style.colors[Zfw::Ctrl::TextColor], 0xFF0000u);

    // Highlighted difference wins over the error colour, in every column.
    const auto row = rowOf(L"A", L"Video");
    row->changeValue(_variant_t(3ul));
    // The value read is 3 and the saved one 4, so the row counts as different once highlighting is
    // switched on.
    row->getRegister()->setDynamicProperty("SavedValue", "0x4");
    grid->highlight = true;
    for (const char* column : {"Name", "Value"}) {
        const auto params = cell(Object(row), column);
        EXPECT_EQ(params.style.colors[Zfw::Ctrl::BackColor], 0xCDFAFFu) << column;
        EXPECT_EQ(params.style.colors[Zfw::Ctrl::TextColor], GetSysColor(COLOR_WINDOWTEXT)) << column;
    }

    std::vector<ztk::string> names;
    grid->getDisplayableSpecialProperties(names);
    EXPECT_EQ(names, (std::vector<ztk::string>{"Value", "BitSize", "Category"}));
    grid->setReadOnly(false);
    // Emptied so that back() below can only come from the second call. "SavedValue" joins the list
    // when the grid is no longer read-only.
    names.clear();
    grid->getDisplayableSpecialProperties(names);
    EXPECT_EQ(names.back(), ztk::string("SavedValue"));
}

// Calls the comparison directly, without sorting the tree. The flag after each row says whether it
// is a caption row, meaning a group or block, and the last argument is the column.
TEST_F(GridTable, SortComparison)
{
    const unsigned long address = grid->columnOf("Address");
    const unsigned long name = grid->columnOf("Name");
    // Register rows: numbers as numbers, text where one is no number.
    const auto low = rowOf(L"A", L"V", L"0x9");
    const auto high = rowOf(L"B", L"V", L"0x10");
    const auto word = rowOf(L"C", L"V", L"zz");
    fill({low, high, word});
    // The pair is chosen to tell numbers from text: 0x9 is 9 and 0x10 is 16, so low comes first,
    // while as text "0x10" would come before "0x9".
    EXPECT_TRUE(grid->onGetFirstLessData(Object(low), false, Object(high), false, address));
    EXPECT_FALSE(grid->onGetFirstLessData(Object(high), false, Object(low), false, address));
    EXPECT_TRUE(grid->onGetFirstLessData(Object(high), false, Object(word), false, address)) << "\"0x10\" < \"zz\"";
    EXPECT_FALSE(grid->onGetFirstLessData(Object(low), true, Object(high), false, address)) << "one caption row";

    // Groups: one without visible rows first; blocks by name, or not at all.
    const auto empty = RegisterEntryGroup::createRegisterGroup("E");
    const auto full = RegisterEntryGroup::createRegisterGroup("F");
    full->append_register(rowOf(L"X", L"F"));
    // The group without registers comes first even though the column is the address, for which a
    // group has no value of its own.
    EXPECT_TRUE(grid->onGetFirstLessData(Object(empty), true, Object(full), true, address));
    EXPECT_FALSE(grid->onGetFirstLessData(Object(full), true, Object(empty), true, address));
    const auto loader = grid->collection.getLoadBlocksTaskGroup();
    const auto chip = ctltest::FakeChip::create(IKV_ElectronicComponentFeaturePtr());
    const auto timing = RegisterEntryGroup::createRegisterBlock(ctltest::databaseObject(L"block-timing"), chip, loader);
    const auto scaler = RegisterEntryGroup::createRegisterBlock(ctltest::databaseObject(L"block-scaler"), chip, loader);
    // Both blocks must be loaded before they are compared, so that the results do not depend on
    // how far the task group has got.
    timing->waitRegistersLoaded();
    scaler->waitRegistersLoaded();
    EXPECT_TRUE(grid->onGetFirstLessData(Object(scaler), true, Object(timing), true, name));
    EXPECT_FALSE(grid->onGetFirstLessData(Object(timing), true, Object(scaler), true, name));
    // Again a pair that text order would reverse, since "0x10" comes before "0x2" as text.
    EXPECT_TRUE(grid->onGetFirstLessData(Object(scaler), true, Object(timing), true, address)) << "0x2 < 0x10";
    // Blocks have no order by value, so the answer is false and neither is put first.
    EXPECT_FALSE(grid->onGetFirstLessData(Object(scaler), true, Object(timing), true, grid->columnOf("Value")));
    // The rule that puts an empty group first holds between two groups. It does not place an empty
    // group before a block.
    EXPECT_FALSE(grid->onGetFirstLessData(Object(empty), true, Object(timing), true, name)) << "different kinds";
}

// F1, F2 and F10 show which order is used: by name F10 would come before F2, and a descending sort
// would turn the list round. Neither may happen to the bit fields of a register.
TEST_F(GridTable, BitFieldsKeepOrdinalOrderBothWays)
{
    // The register comes from the test database with a null accessor and a null component, so it
    // has its bit fields but no device behind it.
    const ztk::auto_ptr<RegisterEntry> ctrl(new RegisterEntry(ztk::auto_ptr<KavrelCtrls::Register>(
        new KavrelCtrls::Register(ctltest::databaseObject(L"ctrl"), IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr()))));
    grid->collection.setRegisters({ctrl->getRegister()});
    tree().reload();
    // Taken from the collection rather than using the local ctrl entry, because only the register
    // was handed over and the tree is asked about the grid's own entry.
    const auto top = firstRow();
    tree().openEntry(Object(top), false);
    for (bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        tree().setSortColumn(true, descending, static_cast<int>(grid->columnOf("Name")));
        tree().sort();
        std::list<Object> fields;
        tree().getChildren(Object(top), fields);
        std::vector<std::wstring> names;
        for (const Object& field : fields)
            names.push_back(textOf(field));
        EXPECT_EQ(names, (std::vector<std::wstring>{L"F1", L"F2", L"F10"}));
    }
}

TEST_F(GridTable, DependentsSelectionAndRefresh)
{
    const ztk::auto_ptr<RegisterEntry> ctrl(new RegisterEntry(ztk::auto_ptr<KavrelCtrls::Register>(
        new KavrelCtrls::Register(ctltest::databaseObject(L"ctrl"), IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr()))));
    const auto other = rowOf(L"B", L"Audio");
    // Two different categories give two group rows, so the groups have to be opened before their
    // registers can be opened or selected.
    grid->collection.setRegisters({ctrl->getRegister(), other->getRegister()});
    tree().reload();
    const auto audio = grid->collection.findGroup("Audio", false);
    // The ctrl register was given first, so its group is at the front.
    const auto defaults = grid->collection.getGroups().front();
    tree().openEntry(Object(defaults), false);
    const auto top = defaults->get_first_register();
    tree().openEntry(Object(top), false);
    const RegisterEntry::Rows& fields = top->getSubRegisters();

    RegisterEntry::Rows dependents;
    // Two bit fields of one register are passed in, F10 before F1. The result has four rows, the
    // register and its three fields, in the register's own order and not in the order passed.
    grid->getDependents({fields[2], fields[0]}, dependents);
    ASSERT_EQ(dependents.size(), 4u);
    EXPECT_EQ(dependents[0], top) << "the register once, then its bit fields";
    EXPECT_EQ(dependents[1], fields[0]);

    tree().selectEntry(Object(audio), false, false);
    const auto audioRow = audio->get_first_register();
    // The register becomes a row of the tree only when its group is open, so this must come before
    // it is selected.
    tree().openEntry(Object(audio), false);
    // With true the row is added to the selection and the group stays selected, which gives the
    // two selected rows counted below.
    tree().selectEntry(Object(audioRow), true, false);
    RegisterEntry::Rows selected;
    grid->getSelectedRegisterEntries(selected, true);
    EXPECT_EQ(selected.size(), 1u) << "a register selected with its group is listed once";
    ztk::auto_ptr<RegisterEntryGroup> group;
    EXPECT_FALSE(grid->getSelectedGroup(group)) << "two rows selected";
    EXPECT_EQ(grid->geSelectionSize(), 2u);
    RegisterEntry::Rows registers;
    RegistersCtrl::Groups groups;
    // Unlike the call above, this one keeps the kinds apart: the selected group goes to one list
    // and the selected register to the other.
    grid->getSelectedEntries(registers, groups);
    EXPECT_EQ(registers.size(), 1u);
    EXPECT_EQ(groups.size(), 1u);

    // Two refresh messages posted: the first drains all, the second finds nothing.
    grid->postRefreshRegisters({top});
    // An empty list still counts as a refresh request and must be accepted.
    grid->postRefreshRegisters({});
    gridtest::pump();

    // Rows added while a redraw is posted share it; the drain takes them all.
    RegistersCtrl::SyncData pending;
    EXPECT_TRUE(pending.add({top}));
    EXPECT_FALSE(pending.add({other}));
    EXPECT_EQ(pending.takeAll().size(), 2u);
    EXPECT_TRUE(pending.add({other})) << "taken: the next rows post again";
    // Clears the outstanding mark as if the message had not gone out. Otherwise add() would go on
    // returning false and no redraw would be posted again.
    pending.postFailed();
    EXPECT_TRUE(pending.add({top})) << "a failed post leaves no redraw outstanding";
}

TEST_F(GridTable, SavedValueMergesBitFields)
{
    const ztk::auto_ptr<RegisterEntry> ctrl(new RegisterEntry(ztk::auto_ptr<KavrelCtrls::Register>(
        new KavrelCtrls::Register(ctltest::databaseObject(L"ctrl"), IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr()))));
    grid->collection.setRegisters({ctrl->getRegister(), rowOf(L"B", L"")->getRegister()});
    tree().reload();
    RegisterEntry::Rows rows;
    grid->collection.getTopLevelRegisterEntries(rows, false);
    const auto top = rows.at(0);
    tree().openEntry(Object(top), false);
    // Set on the register only. The fields get their own parts when one of them is edited, which
    // is what the checks after the edit look at.
    top->getRegister()->setDynamicProperty("SavedValue", "0x1234");
    const RegisterEntry::Rows& fields = top->getSubRegisters(); // F1 0-3, F2 4-7, F10 8-15

    RegisterEntry::Rows edit{fields[1]};
    grid->changeRegisters(edit, "SavedValue", "5");
    // F2 covers bits 4 to 7, so 5 becomes 0x50 and replaces the 3 in 0x1234: 0x1204 with 0x50
    // added gives 0x1254.
    EXPECT_EQ(top->getRegister()->getValueInt("SavedValue"), 0x1254u);
    // The fields that were not edited are updated too, from the merged value: bits 0 to 3 hold 0x4
    // and bits 8 to 15 hold 0x12.
    EXPECT_EQ(fields[0]->getRegister()->getDynamicProperty("SavedValue", ztk::string()), ztk::string("0x4"));
    EXPECT_EQ(fields[2]->getRegister()->getDynamicProperty("SavedValue", ztk::string()), ztk::string("0x12"));
    EXPECT_GT(grid->modified.load(), 0);

    // Bare digits follow the display base; a text beyond 32 bits changes nothing.
    const auto plain = rows.at(1);
    RegisterEntry::Rows one{plain};
    grid->changeRegisters(one, "SavedValue", "10");
    // The base is still hexadecimal here, so "10" means 16. After the switch to decimal below, the
    // same text means 10.
    EXPECT_EQ(plain->getRegister()->getValueInt("SavedValue"), 0x10u);
    grid->setNumericBase(KavrelCtrls::NumericBaseDec);
    grid->changeRegisters(one, "SavedValue", "10");
    EXPECT_EQ(plain->getRegister()->getValueInt("SavedValue"), 10u);
    // "1F" is no decimal number, yet it is accepted in decimal mode and read as hexadecimal,
    // giving 31.
    grid->changeRegisters(one, "SavedValue", "1F");
    EXPECT_EQ(plain->getRegister()->getValueInt("SavedValue"), 0x1Fu);
    // This is 2 to the power of 32, one more than 32 bits can hold, so the 0x1F from the previous
    // edit must remain.
    grid->changeRegisters(one, "SavedValue", "0x100000000");
    EXPECT_EQ(plain->getRegister()->getValueInt("SavedValue"), 0x1Fu);
}

TEST_F(GridTable, ReadsWithoutProjectEndAsErrors)
{
    fill({rowOf(L"A", L"V"), rowOf(L"B", L"V"), rowOf(L"C", L"V")});
    RegisterEntry::Rows rows;
    grid->collection.getTopLevelRegisterEntries(rows, false);
    grid->readRegisters(rows);
    // The reads run in the task group, so the rows may be checked only after it is idle. The
    // assertion is fatal because the flags below mean nothing before that.
    ASSERT_TRUE(gridtest::waitFor([&] { return grid->getTaskGroup().isIdle(); }));
    for (const auto& row : rows) {
        EXPECT_TRUE(row->valueError());
        // A failed read must also clear the pending mark, or the row would go on looking as if its
        // value were still to come.
        EXPECT_FALSE(row->valuePending());
    }
    // Shows that the project was really asked for. Only a lower bound is checked, so the reads may
    // share one request or make several.
    EXPECT_GE(grid->projectCalls.load(), 1);
    // Rows and values are paired by position, so lists of different lengths are refused as a
    // whole: not even the two rows that have a value are queued.
    grid->writeRegisters(rows, {1, 2});
    EXPECT_EQ(grid->getTaskGroup().writeQueueSize(), 0u) << "3 rows, 2 values: nothing queued";
}

} // namespace
