// The grid's entry collection: filing by the group key, sorting by the sort key, and the group
// operations of the grid.
#include "GatedLoader.h"
#include "ModelTestSupport.h"

#include "model/RegisterEntryCollection.h"

#include <kcl/Exception.h>

#include <gtest/gtest.h>

using KavrelCtrls::Register;
using KavrelCtrls::RegisterEntry;
using KavrelCtrls::RegisterEntryCollection;
using KavrelCtrls::RegisterEntryGroup;
using ctltest::namesOf;
using ctltest::registerWith;
using Names = std::vector<std::string>;

namespace {

// Covers the collection that files registers into groups by their group key's value and orders
// them by the sort key. The tests build registers in memory with reg, file them in a collection
// grouped by "Category", change keys, groups or rows, and read the result back through groupNames,
// rowsIn and registersOf. Groups stand in the order in which their names first turn up, and
// registersOf walks them in that order. The keys have to be set before the registers, since filing
// goes by the keys in force. The last tests put blocks with loads on a task group into the
// collection.
ztk::auto_ptr<Register> reg(const wchar_t* name, const wchar_t* category, const wchar_t* address = L"0x0")
{
    return registerWith({{L"ObjectType", L"Register"}, {L"Name", name}, {L"Category", category}, {L"Address", address}});
}

Names groupNames(const RegisterEntryCollection& collection)
{
    Names names;
    for (const auto& group : collection.getGroups())
        names.push_back(group->get_name());
    return names;
}

Names rowsIn(RegisterEntryCollection& collection, const char* group)
{
    RegisterEntry::Rows rows;
    // The group must exist: with false, findGroup creates nothing and gives an empty pointer for
    // an unknown name.
    collection.findGroup(group, false)->get_registers(rows, true, false);
    return namesOf(rows);
}

Names registersOf(const RegisterEntryCollection& collection)
{
    RegisterEntryCollection::Registers registers;
    // Lists the registers group after group, so the result shows the order of the groups as well
    // as the order within them.
    collection.getRegisters(registers);
    Names names;
    for (const auto& r : registers)
        names.push_back(r->getAllValueString("Name"));
    return names;
}

RegisterEntryCollection categorised(const char* sortKey = "")
{
    RegisterEntryCollection collection;
    // Both keys are set while the collection is empty, so registers filed later go straight to
    // their group and place.
    collection.setGroupKey("Category");
    collection.setSortKey(sortKey);
    return collection;
}

TEST(RegisterCollection, FilesRegistersByGroupKeyAndSortKey)
{
    RegisterEntryCollection collection = categorised("Name");
    // B comes before A because z is filed first; the sort key does not order the groups here.
    // Within B, x is put before z.
    collection.setRegisters({reg(L"z", L"B"), reg(L"y", L"A"), reg(L"x", L"B")});
    EXPECT_EQ(groupNames(collection), (Names{"B", "A"}));
    EXPECT_EQ(rowsIn(collection, "B"), (Names{"x", "z"}));
    EXPECT_EQ(registersOf(collection), (Names{"x", "z", "y"}));
    RegisterEntryCollection::Names names;
    collection.getGroupNames(names);
    // Name lists have the order of the groups and are not sorted.
    EXPECT_EQ(names, (RegisterEntryCollection::Names{"B", "A"}));
    EXPECT_EQ(collection.getGroupsNum(), 2u);

    RegisterEntryCollection::Registers found;
    collection.getRegistersWithProperty("Category", "B", found);
    EXPECT_EQ(found.size(), 2u);

    // Filing anew empties the groups; groups left empty stay.
    collection.setRegisters({reg(L"w", L"A")});
    // B has no register left but keeps its place, so A stays second.
    EXPECT_EQ(groupNames(collection), (Names{"B", "A"}));
    EXPECT_EQ(registersOf(collection), (Names{"w"}));

    // Without a group key everything goes to the group named with the empty text, in order.
    RegisterEntryCollection plain;
    plain.setRegisters({reg(L"b", L"B"), reg(L"a", L"A")});
    EXPECT_EQ(groupNames(plain), (Names{""}));
    EXPECT_EQ(registersOf(plain), (Names{"b", "a"}));
}

TEST(RegisterCollection, AddressesOrderAsNumbers)
{
    // Filed by number...
    RegisterEntryCollection collection = categorised("Address");
    // The numbers are 16, 2 and 1. Compared as text, "0x10" would come first and "1" last, so the
    // result shows that this key is read as a number.
    collection.setRegisters({reg(L"sixteen", L"A", L"0x10"), reg(L"two", L"A", L"0x2"), reg(L"one", L"A", L"1")});
    EXPECT_EQ(registersOf(collection), (Names{"one", "two", "sixteen"}));
    // ...sorted as text by another key, and by number again.
    collection.setSortKey("Name");
    EXPECT_EQ(registersOf(collection), (Names{"one", "sixteen", "two"}));
    collection.setSortKey("Address");
    EXPECT_EQ(registersOf(collection), (Names{"one", "two", "sixteen"}));
    // The same key again does nothing; the empty key sorts nothing.
    collection.findGroup("A", false)->sortGroup("Name");
    // The rows were put out of order directly in the group, behind the collection's back. An
    // unchanged key leads to no sort, so that disorder stays.
    collection.setSortKey("Address");
    EXPECT_EQ(registersOf(collection), (Names{"one", "sixteen", "two"}));
    // The empty key is stored but moves nothing; the rows stay as they were.
    collection.setSortKey("");
    EXPECT_EQ(collection.getSortKey(), "");
    EXPECT_EQ(registersOf(collection), (Names{"one", "sixteen", "two"}));
}

TEST(RegisterCollection, ANumericSortThatMeetsNoNumberChangesNothing)
{
    RegisterEntryCollection collection = categorised("Name");
    collection.setRegisters({reg(L"b", L"A", L"0x10"), reg(L"a", L"A", L"none"), reg(L"c", L"A", L"0x2")});
    // Row a has the address "none", so the sort of this single group throws instead of placing a
    // somewhere.
    EXPECT_THROW(collection.setSortKey("Address"), kcl::EConversion);
    // The old key is still in force after the throw, so key and row order go on matching each
    // other.
    EXPECT_EQ(collection.getSortKey(), "Name");
    EXPECT_EQ(registersOf(collection), (Names{"a", "b", "c"}));

    // With several groups: the first rows' addresses decide.
    RegisterEntryCollection groups = categorised("Name");
    // Each group has one row, so B is represented by 0x1 and A by "none", which cannot be compared
    // as a number.
    groups.setRegisters({reg(L"d", L"B", L"0x1"), reg(L"a", L"A", L"none")});
    EXPECT_THROW(groups.setSortKey("Address"), kcl::EConversion);
    EXPECT_EQ(groups.getSortKey(), "Name");
    EXPECT_EQ(groupNames(groups), (Names{"B", "A"}));
}

TEST(RegisterCollection, SeveralGroupsSortByTheirFirstRows)
{
    RegisterEntryCollection collection = categorised();
    // Filed without a sort key, so m with 0x30 stays ahead of a with 0x1 in G1.
    collection.setRegisters({reg(L"m", L"G1", L"0x30"), reg(L"a", L"G1", L"0x1"), reg(L"k", L"G2", L"0x4"),
                             reg(L"z", L"G3", L"0x2")});
    // The first rows give 48, 4 and 2, hence G3, G2, G1. Going by the smallest address instead, G1
    // would lead with its 0x1.
    collection.setSortKey("Address");
    // G1's first row is m (0x30); the rows inside keep their order.
    EXPECT_EQ(groupNames(collection), (Names{"G3", "G2", "G1"}));
    EXPECT_EQ(rowsIn(collection, "G1"), (Names{"m", "a"}));
    collection.setSortKey("Name");
    // The first rows are now k, m and z. G1 is still represented by m, since sorting the groups
    // did not sort the rows within them.
    EXPECT_EQ(groupNames(collection), (Names{"G2", "G1", "G3"}));

    // A group without visible rows goes by its name.
    RegisterEntryCollection byName = categorised();
    byName.setRegisters({reg(L"b", L"Y"), reg(L"a", L"X")});
    RegisterEntry::Rows rows;
    byName.findGroup("Y", false)->get_registers(rows, true, false);
    // This is Y's one row, so no visible row is left to supply a value for the sort key.
    rows.front()->hidden(true);
    byName.setSortKey("Name");
    EXPECT_EQ(groupNames(byName), (Names{"X", "Y"}));
}

TEST(RegisterCollection, FindingRenamingAndMovingGroups)
{
    RegisterEntryCollection collection = categorised();
    // Searching with false leaves no trace, as the count of 0 shows; with true a missing group is
    // created at the end.
    EXPECT_TRUE(collection.findGroup("G1", false).empty());
    EXPECT_EQ(collection.getGroupsNum(), 0u);
    for (const char* name : {"G1", "G2", "G3", "G4", "G5"})
        collection.findGroup(name, true);
    EXPECT_EQ(groupNames(collection), (Names{"G1", "G2", "G3", "G4", "G5"}));

    const auto g1 = collection.findGroup("G1", false);
    const auto g2 = collection.findGroup("G2", false);
    // Moved groups keep their order, in front of the anchor or at the end.
    collection.moveGroups({g1, g2}, collection.findGroup("G5", false));
    EXPECT_EQ(groupNames(collection), (Names{"G3", "G4", "G1", "G2", "G5"}));
    // An empty anchor means the end of the list.
    collection.moveGroups({collection.findGroup("G3", false)}, RegisterEntryCollection::Group());
    EXPECT_EQ(groupNames(collection), (Names{"G4", "G1", "G2", "G5", "G3"}));
    const auto g4 = collection.findGroup("G4", false);
    const auto g5 = collection.findGroup("G5", false);
    // The order given to the call counts, not the one in the list: the list has G4, G1, G5, but
    // the groups arrive as G4, G5, G1.
    collection.moveGroups({g4, g5, g1}, RegisterEntryCollection::Group());
    EXPECT_EQ(groupNames(collection), (Names{"G2", "G3", "G4", "G5", "G1"}));
    // A moved anchor is no longer in the list: the groups go to the end.
    collection.moveGroups({g2, collection.findGroup("G3", false)}, g2);
    EXPECT_EQ(groupNames(collection), (Names{"G4", "G5", "G1", "G2", "G3"}));

    // Rename into an existing group: the rows follow its rows and keep their category.
    collection.clearAll();
    // clearAll has dropped the group key too, so without this line the registers would all go to
    // one group.
    collection.setGroupKey("Category");
    collection.setRegisters({reg(L"a1", L"A"), reg(L"b1", L"B"), reg(L"a2", L"A")});
    // B exists, so this is a merge: A's rows are appended to B and the group A disappears.
    EXPECT_TRUE(collection.renameGroup("A", "B"));
    EXPECT_EQ(groupNames(collection), (Names{"B"}));
    EXPECT_EQ(rowsIn(collection, "B"), (Names{"b1", "a1", "a2"}));
    RegisterEntryCollection::Registers moved;
    collection.getRegistersWithProperty("Category", "A", moved);
    // After a merge the group's name and its registers' "Category" can differ: a1 and a2 are in B
    // but still say "A".
    EXPECT_EQ(moved.size(), 2u);

    // Rename to a new name: the rows' category follows.
    EXPECT_TRUE(collection.renameGroup("B", "C"));
    EXPECT_EQ(groupNames(collection), (Names{"C"}));
    // The result list is replaced, not extended: it held two registers and now holds b1, a1 and
    // a2.
    collection.getRegistersWithProperty("Category", "C", moved);
    EXPECT_EQ(moved.size(), 3u);

    // Refused: equal names, a missing group, a persistent group.
    collection.findGroup("C", false)->setPersistant(true);
    // Being persistent blocks the rename although "D" is free.
    EXPECT_FALSE(collection.renameGroup("C", "D"));
    EXPECT_FALSE(collection.renameGroup("C", "C"));
    EXPECT_FALSE(collection.renameGroup("missing", "D"));
    EXPECT_EQ(groupNames(collection), (Names{"C"}));

    collection.clearAll();
    // Being persistent does not protect a group from clearAll, whereas removeRegisters keeps such
    // a group.
    EXPECT_EQ(collection.getGroupsNum(), 0u);
    EXPECT_EQ(collection.getGroupKey(), "");
}

TEST(RegisterCollection, AddingRemovingAndRegrouping)
{
    RegisterEntryCollection collection = categorised();
    collection.setRegisters({reg(L"a1", L"A"), reg(L"a2", L"A"), reg(L"b1", L"B")});
    // The rows are fetched beforehand to serve as positions in the insertions below.
    RegisterEntry::Rows rowsOfB;
    collection.findGroup("B", false)->get_registers(rowsOfB, true, false);
    RegisterEntry::Rows rowsOfA;
    collection.findGroup("A", false)->get_registers(rowsOfA, true, false);

    // Without a sort key: before the position row, or at the end when it is elsewhere.
    const auto added = reg(L"new", L"ignored");
    // The position row is in B while the target is A, so the register goes to the end of A.
    collection.addRegister(added, rowsOfB.front(), "A");
    // This position is a1, a row of the target group, so the new row goes directly in front of it.
    collection.addRegister(reg(L"first", L""), rowsOfA.front(), "A");
    EXPECT_EQ(rowsIn(collection, "A"), (Names{"first", "a1", "a2", "new"}));
    // Adding writes the name of the target group into the group key's property, replacing
    // "ignored".
    EXPECT_EQ(added->getAllValueString("Category"), "A");
    // An unknown group name creates the group, at the end of the list.
    collection.addRegister(reg(L"c1", L""), RegisterEntryCollection::Row(), "C");
    EXPECT_EQ(groupNames(collection), (Names{"A", "B", "C"}));

    // The last register of a group takes the group with it, unless it is persistent.
    collection.findGroup("C", false)->setPersistant(true);
    RegisterEntryCollection::Registers registers;
    collection.getRegistersWithProperty("Name", "c1", registers);
    collection.removeRegister(registers.front());
    // b1 was B's last register, so B goes with it; C was emptied one line earlier and stays
    // because it is persistent.
    collection.removeRegister(rowsOfB.front()->getRegister());
    EXPECT_EQ(groupNames(collection), (Names{"A", "C"}));

    // A change of the group key's value moves the row to the end of the new group.
    collection.setRegisters({reg(L"a1", L"A"), reg(L"b1", L"B")});
    // Fetched again, because the earlier list holds rows from before the registers were filed
    // anew.
    collection.findGroup("A", false)->get_registers(rowsOfA, true, false);
    rowsOfA.front()->getRegister()->setDynamicProperty("Category", ztk::string("B"));
    // "Name" is not the group key, so the row stays in A although its "Category" already says "B".
    collection.updateChange(rowsOfA.front(), "Name", "A", "B");
    EXPECT_EQ(groupNames(collection), (Names{"A", "C", "B"}));
    // Now the group key is named: a1 goes behind b1, and A, left empty and not persistent, is
    // removed.
    collection.updateChange(rowsOfA.front(), "Category", "A", "B");
    EXPECT_EQ(groupNames(collection), (Names{"C", "B"}));
    EXPECT_EQ(rowsIn(collection, "B"), (Names{"b1", "a1"}));
    // Two old values for one row do not match up, so the call changes nothing.
    collection.updateChange(RegisterEntry::Rows{rowsOfA.front()}, "Category", {"B", "extra"}, "D");
    EXPECT_EQ(groupNames(collection), (Names{"C", "B"}));
    // With one old value per row the move happens. The target is the value passed in, as the
    // register's own "Category" was last set to "B".
    collection.updateChange(RegisterEntry::Rows{rowsOfA.front()}, "Category", {"B"}, "D");
    EXPECT_EQ(groupNames(collection), (Names{"C", "B", "D"}));

    collection.removeRegisters();
    // B and D go with their registers; C is persistent and remains, empty.
    EXPECT_EQ(groupNames(collection), (Names{"C"}));
}

TEST(RegisterCollection, VisibleAndAllRows)
{
    RegisterEntryCollection collection = categorised();
    collection.setRegisters({reg(L"a1", L"A"), reg(L"a2", L"A"), reg(L"b1", L"B")});
    RegisterEntry::Rows rows;
    collection.findGroup("A", false)->get_registers(rows, true, false);
    rows.back()->hidden(true);

    // Starts with a row in the list to show that the call replaces the content.
    RegisterEntry::Rows top{rows.front()};
    collection.getTopLevelRegisterEntries(top, false);
    EXPECT_EQ(namesOf(top), (Names{"a1", "b1"}));
    // With true, rows of collapsed groups are left out, and groups start collapsed.
    collection.getTopLevelRegisterEntries(top, true);
    EXPECT_EQ(namesOf(top), Names{});
    collection.findGroup("B", false)->expanded(true);
    collection.getTopLevelRegisterEntries(top, true);
    EXPECT_EQ(namesOf(top), (Names{"b1"}));
    // A hidden group contributes nothing, even though it is still expanded.
    collection.findGroup("B", false)->hidden(true);
    collection.getTopLevelRegisterEntries(top, true);
    EXPECT_EQ(namesOf(top), Names{});

    // Every row, hidden or not, each followed by its bit fields.
    const auto ctrl = ztk::auto_ptr<Register>(new Register(ctltest::databaseObject(L"ctrl"), IKV_RegisterAccessorPtr(),
                                                           IKV_ElectronicComponentPtr()));
    collection.addRegister(ctrl, RegisterEntryCollection::Row(), "A");
    RegisterEntry::Rows all;
    collection.getAllRegisterEntries(all);
    // Both a2, a hidden row, and b1, a row of a hidden group, are listed. The bit fields of CTRL
    // follow it before the next group begins.
    EXPECT_EQ(namesOf(all), (Names{"a1", "a2", "CTRL", "F1", "F2", "F10", "b1"}));
}

TEST(RegisterCollection, BlocksInACollection)
{
    const ztk::auto_ptr<ctltest::GatedLoader> gated(new ctltest::GatedLoader);
    gated->close();
    RegisterEntryCollection collection = categorised();
    const IKV_ElectronicComponentPtr chip = ctltest::FakeChip::create(IKV_ElectronicComponentFeaturePtr());
    // This block waits on the gated loader, while the next one uses the collection's own task
    // group and can finish with the gate still closed.
    const auto waiting = RegisterEntryGroup::createRegisterBlock(ctltest::databaseObject(L"block-timing"), chip, gated);
    const auto loaded = RegisterEntryGroup::createRegisterBlock(ctltest::databaseObject(L"block-broken"), chip,
                                                                collection.getLoadBlocksTaskGroup());
    // The load of this block fails, which leaves it loaded and without rows, so it may be cleared
    // like an empty group.
    loaded->waitRegistersLoaded();
    collection.setGroups({waiting, loaded, RegisterEntryGroup::createRegisterGroup("Empty")});

    // Clearing out empty groups keeps a block whose load has not run.
    collection.removeRegisters();
    // An unloaded block looks empty as well, but removing it would lose registers still to come;
    // the other two groups are gone.
    EXPECT_EQ(groupNames(collection), (Names{"Timing"}));
    gated->open();
    RegisterEntry::Rows top;
    // Waits for the block's load, so the gate has to be open before this call.
    collection.getTopLevelRegisterEntries(top, false);
    EXPECT_EQ(namesOf(top), (Names{"HTOTAL", "VTOTAL"}));
}

TEST(RegisterCollection, BlocksLoadOnTheCollectionsWorkers)
{
    RegisterEntryCollection collection;
    const IKV_ElectronicComponentPtr chip = ctltest::FakeChip::create(IKV_ElectronicComponentFeaturePtr());
    RegisterEntryCollection::Groups blocks;
    for (const wchar_t* uid : {L"block-timing", L"block-scaler", L"block-output", L"block-unnamed"})
        blocks.push_back(RegisterEntryGroup::createRegisterBlock(ctltest::databaseObject(uid), chip,
                                                                 collection.getLoadBlocksTaskGroup()));
    collection.setGroups(blocks);
    // The blocks share one task group, so waiting through the first covers the loads of all four.
    blocks.front()->waitAllBlocksLoadComplete();
    for (const auto& block : blocks)
        EXPECT_TRUE(block->isRegisterBlockLoaded()) << block->get_name();
    RegisterEntry::Rows top;
    collection.getTopLevelRegisterEntries(top, false);
    EXPECT_EQ(namesOf(top), (Names{"HTOTAL", "VTOTAL", "SCALE_H", "SCALE_V", "CTRL", "MISC"}));

    // Several blocks by their first register's address: waits for the loads, then sorts.
    collection.setSortKey("Address");
    EXPECT_EQ(groupNames(collection), (Names{"[Unnamed Register Block]", "Scaler", "Timing", "Output"}));

    // A copy shares the loader: it keeps running when the copy goes.
    {
        RegisterEntryCollection copy(collection);
        EXPECT_EQ(copy.getLoadBlocksTaskGroup().get(), collection.getLoadBlocksTaskGroup().get());
        // Assigning a collection to itself must keep its four groups.
        copy = copy;
        EXPECT_EQ(copy.getGroupsNum(), 4u);
    }
    // Created after the copy is gone. Had the copy's end stopped the shared loader, this block
    // would stay unloaded and its list empty.
    const auto later = RegisterEntryGroup::createRegisterBlock(ctltest::databaseObject(L"block-output"), chip,
                                                               collection.getLoadBlocksTaskGroup());
    RegisterEntry::Rows rows;
    later->get_registers(rows, true, false);
    EXPECT_EQ(namesOf(rows), (Names{"CTRL"}));
}

} // namespace
