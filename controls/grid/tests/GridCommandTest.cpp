// The grid's commands, keys, clicks, search, filter and dump text over the real tree-list control
// in a hidden window. The grid's worker is stopped first, so what a command queues stays in the
// queues to be looked at.
#include "GridTableFixture.h"

#include "ControlsIds.h"
#include "Messages.h"

#include <cmn/testing/TempFolder.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

using KavrelCtrls::RegisterEntry;
using KavrelCtrls::RegisterEntryGroup;
using KavrelCtrls::RegistersCtrl;
using gridtest::GridTable;
using gridtest::Object;
using gridtest::rowOf;

namespace {

using Queued = std::map<std::string, unsigned long>;

// A register of a category, 8 bits unless given.
ztk::auto_ptr<RegisterEntry> registerRow(const wchar_t* name, const wchar_t* category, const wchar_t* bits = L"8",
                                         const wchar_t* address = L"0x10")
{
    return ctltest::rowWith({{L"ObjectType", L"Register"}, {L"Name", name}, {L"Address", address},
                             {L"BitSize", bits}, {L"Category", category}});
}

// Takes the place of a menu item when an update handler runs. Both fields start at -1 and change
// only when the handler calls Enable or SetCheck, so a check against 0 or 1 also fails when no
// handler answered.
struct CommandState : CCmdUI {
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
    void SetCheck(int check) override { checked = check; }
    int enabled = -1;
    int checked = -1;
};

// Fixture for the tests below. show and select set the scene, command and key act on the grid, and
// takeWrites and takeReads fetch what was queued. Tests run several steps on one grid, so a batch
// not taken in one step could turn up in the next.
class GridCommands : public GridTable {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the next line already uses grid.
        GridTable::SetUp();
        grid->getTaskGroup().stop();
    }

    // Files the rows into the collection (one row each) and shows them.
    RegisterEntry::Rows show(std::initializer_list<ztk::auto_ptr<RegisterEntry>> rows)
    {
        // Dropping the old groups first lets a test call show again and find only the new rows.
        // The read-only flag and the numeric base are not touched here and carry over from one
        // call to the next.
        grid->collection.setGroups({});
        fill(rows);
        tree().reload();
        RegisterEntry::Rows filed;
        // The result comes from the collection and not from the argument, so it holds the rows as
        // they were filed.
        grid->collection.getAllRegisterEntries(filed);
        return filed;
    }

    // Replaces the selection: the old one is cleared, then each row is added to it. An empty list
    // leaves nothing selected.
    void select(const RegisterEntry::Rows& rows)
    {
        tree().clearSelection(false);
        for (const auto& row : rows)
            tree().selectEntry(Object(row), true, false);
    }

    // Takes one batch of queued writes. The batch comes as two parallel lists, where values[i]
    // belongs to rows[i], and is turned into a map from register name to value. The order is lost,
    // and of two rows with the same name only the later value would remain, so tests give their
    // rows different names.
    Queued takeWrites()
    {
        RegisterEntry::Rows rows;
        std::vector<unsigned long> values;
        grid->getTaskGroup().takeWriteBatch(rows, values);
        Queued written;
        for (size_t i = 0; i < rows.size(); ++i)
            written[rows[i]->getRegister()->getAllValueString("Name")] = values[i];
        return written;
    }

    // Takes one batch of queued reads and gives the names in batch order. Tests that compare the
    // result directly therefore check the order too.
    std::vector<std::string> takeReads()
    {
        RegisterEntry::Rows rows;
        grid->getTaskGroup().takeReadBatch(rows);
        return ctltest::namesOf(rows);
    }

    // Asks for a command's state the way MFC does: OnCmdMsg with CN_UPDATE_COMMAND_UI finds the
    // update handler by id and passes it the CCmdUI as the extra pointer. The id is also set in
    // the object, since a handler may read it there.
    CommandState update(unsigned int id)
    {
        CommandState state;
        state.m_nID = id;
        grid->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
        return state;
    }

    // Through the tree window and the grid's command map.
    void command(unsigned int id) { SendMessageA(tree().getWnd()->GetSafeHwnd(), WM_COMMAND, id, 0); }

    // Hands a built message straight to the grid's preTranslateMessage, without a message queue or
    // real keyboard. True means the grid consumed the key, false that it is passed on. flags is
    // the message's lParam: the default 1 is a repeat count of one, and bit 30 set marks a key
    // that was already down.
    bool key(UINT message, WPARAM key, LPARAM flags = 1)
    {
        MSG msg = {tree().getWnd()->GetSafeHwnd(), message, key, flags, 0, {}};
        return grid->preTranslateMessage(&msg);
    }

    // Finds the first row with this name in the collection, whether or not the tree holds it. With
    // no match the test is marked as failed but goes on with the first row; in an empty
    // collection, at(0) throws.
    ztk::auto_ptr<RegisterEntry> rowNamed(const char* name)
    {
        RegisterEntry::Rows rows;
        grid->collection.getAllRegisterEntries(rows);
        for (const auto& row : rows)
            if (row->getRegister()->getAllValueString("Name") == name)
                return row;
        // ADD_FAILURE is used because the ASSERT macros return without a value and cannot stand in
        // a function that returns a row.
        ADD_FAILURE() << "no row " << name;
        return rows.at(0);
    }

    // Narrows the shown text character by character, which is enough for the ASCII names used
    // here.
    static std::string textOf(const Object& row)
    {
        const std::wstring text = gridtest::textOf(row);
        return std::string(text.begin(), text.end());
    }
};

// Walks one grid through its states, each part building on the one before: read-only without a
// selection, read-only with one row, writable, then two categories. The order matters, since the
// row selected in the second part is still the selection when the grid becomes writable.
TEST_F(GridCommands, PredicatesAndUpdateHandlers)
{
    // Nothing selected in a read-only grid of one group.
    const auto rows = show({registerRow(L"A", L"Video"), registerRow(L"B", L"Video")});
    EXPECT_TRUE(grid->CanReadAll());
    EXPECT_FALSE(grid->CanWriteAll());
    EXPECT_FALSE(grid->CanReadSelected());
    EXPECT_FALSE(grid->CanSaveAll());
    EXPECT_FALSE(grid->CanDeselectAll());
    EXPECT_FALSE(grid->CanInvertSelection());
    EXPECT_TRUE(grid->CanSelectAll());
    // The same answers must come through the command map, so these two lines check the wiring of
    // the update handlers and not just the predicates.
    EXPECT_EQ(update(KavrelCtrls::MID_REGISTER_WRITE_ALL).enabled, 0);
    EXPECT_EQ(update(KavrelCtrls::MID_REGISTER_READ_SELECTED).enabled, 0);

    // One row selected, read-only: it can be read, not written or saved.
    select({rows[0]});
    EXPECT_TRUE(grid->CanReadSelected());
    EXPECT_FALSE(grid->CanWriteSelected());
    EXPECT_FALSE(grid->CanSaveSelected());
    EXPECT_TRUE(grid->CanInvertSelection());

    // Writable; no project at all (disconnected): the commands stay enabled, the worker fails them.
    grid->setReadOnly(false);
    EXPECT_TRUE(grid->CanWriteSelected());
    EXPECT_TRUE(grid->CanSaveSelected());
    EXPECT_TRUE(grid->CanWriteAll());
    EXPECT_EQ(update(KavrelCtrls::MID_REGISTER_SAVE_SELECTED).enabled, 1);

    // Categories shown: CanReadAll is false, the command itself stays enabled.
    show({registerRow(L"A", L"Video"), registerRow(L"C", L"Audio")});
    // The second category, Audio, is what turns this to false; with both rows in Video the same
    // call gave true above.
    EXPECT_FALSE(grid->CanReadAll());
    EXPECT_EQ(update(KavrelCtrls::MID_REGISTER_READ_ALL).enabled, 1);
    EXPECT_EQ(update(KavrelCtrls::MID_REGISTER_EXPAND_ALL_CATEGORIES).enabled, 1);

    // Base and views through the command map.
    EXPECT_EQ(update(KavrelCtrls::MID_REGISTER_NUMERIC_BASE_HEX).enabled, 0) << "already hexadecimal";
    // Sending the base that is already set must leave it as it is. The change to decimal below
    // then shows that the command does reach the grid.
    command(KavrelCtrls::MID_REGISTER_NUMERIC_BASE_HEX);
    EXPECT_EQ(grid->getNumericBase(), KavrelCtrls::NumericBaseHex);
    command(KavrelCtrls::MID_REGISTER_NUMERIC_BASE_DEC);
    EXPECT_EQ(grid->getNumericBase(), KavrelCtrls::NumericBaseDec);
    EXPECT_EQ(update(KavrelCtrls::MID_REGISTER_NUMERIC_BASE_DEC).enabled, 0);
    // The two view commands exclude each other: choosing the custom view checks its entry and
    // leaves the grid view's at 0, and choosing the grid view ends the custom control.
    EXPECT_EQ(update(KavrelCtrls::MID_REGISTER_CUSTOM_VIEW).checked, 0);
    command(KavrelCtrls::MID_REGISTER_CUSTOM_VIEW);
    EXPECT_EQ(update(KavrelCtrls::MID_REGISTER_CUSTOM_VIEW).checked, 1);
    EXPECT_EQ(update(KavrelCtrls::MID_REGISTER_GRID_VIEW).checked, 0);
    command(KavrelCtrls::MID_REGISTER_GRID_VIEW);
    EXPECT_FALSE(grid->isShowCustomControl());
}

TEST_F(GridCommands, ReadAndWriteCommandsQueueTheRightRows)
{
    // The write commands further down need a writable grid; as the first test shows, it starts
    // read-only.
    grid->setReadOnly(false);
    // A register built from a database object, with null accessor and component pointers. It
    // brings the bit fields F1, F2 and F10, which the rows from registerRow do not have.
    const auto ctrl = ztk::auto_ptr<RegisterEntry>(new RegisterEntry(ztk::auto_ptr<KavrelCtrls::Register>(
        new KavrelCtrls::Register(ctltest::databaseObject(L"ctrl"), IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr()))));
    // Set before show files the row, so that CTRL lands in the Video group together with A.
    ctrl->getRegister()->setDynamicProperty("Category", "Video");
    show({ctrl, registerRow(L"A", L"Video"), registerRow(L"C", L"Audio")});
    const auto video = grid->collection.findGroup("Video", false);
    // The group is opened first and CTRL second, which brings the bit fields into the tree. Audio
    // stays closed, so C must be missing from the reads below.
    tree().openEntry(Object(video), false);
    tree().openEntry(Object(rowNamed("CTRL")), false);

    // Categories shown: only the open group, each register with the bit fields the tree holds.
    command(KavrelCtrls::MID_REGISTER_READ_ALL);
    std::vector<std::string> read = takeReads();
    // Only the set of rows matters here, so the names are sorted. The sort is by text, which is
    // why F10 comes before F2 in the expected list.
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, (std::vector<std::string>{"A", "CTRL", "F1", "F10", "F2"}));

    // Write All writes the saved values; one empty and one no number are left out silently.
    show({registerRow(L"A", L"V"), registerRow(L"B", L"V"), registerRow(L"C", L"V"), registerRow(L"D", L"V")});
    // Four kinds of saved value: "0x5" is written as 5 and "7" as 7, while the empty text and "zz"
    // give no number and must not reach the queue, not even as 0.
    rowNamed("A")->getRegister()->setDynamicProperty("SavedValue", "0x5");
    rowNamed("B")->getRegister()->setDynamicProperty("SavedValue", "");
    rowNamed("C")->getRegister()->setDynamicProperty("SavedValue", "zz");
    rowNamed("D")->getRegister()->setDynamicProperty("SavedValue", "7");
    command(KavrelCtrls::MID_REGISTER_WRITE_ALL);
    EXPECT_EQ(takeWrites(), (Queued{{"A", 5}, {"D", 7}}));
    // The reads of the first part were taken above, so anything found here would have been queued
    // by the write command.
    EXPECT_TRUE(takeReads().empty()) << "writes are not read back";

    // Write Selected and Read Selected: the selected rows only.
    select({rowNamed("C"), rowNamed("D")});
    command(KavrelCtrls::MID_REGISTER_WRITE_SELECTED);
    EXPECT_EQ(takeWrites(), (Queued{{"D", 7}}));
    command(KavrelCtrls::MID_REGISTER_READ_SELECTED);
    EXPECT_EQ(takeReads(), (std::vector<std::string>{"C", "D"}));
}

// Saving copies a register's Value into its SavedValue, written as hexadecimal whatever base the
// grid shows. Rows without a Value are passed over, so an earlier saved value survives.
TEST_F(GridCommands, SaveCopiesValuesReadAsHexadecimal)
{
    grid->setReadOnly(false);
    show({registerRow(L"A", L"V"), registerRow(L"B", L"V")});
    rowNamed("B")->getRegister()->setDynamicProperty("SavedValue", "0x9");
    // Neither row has a Value yet. B's saved 0x9 must not be cleared, and the modified count must
    // stay at 0.
    command(KavrelCtrls::MID_REGISTER_SAVE_ALL);
    EXPECT_EQ(grid->modified.load(), 0) << "nothing was read: nothing saved, the document unchanged";

    grid->setNumericBase(KavrelCtrls::NumericBaseDec);
    // In decimal base "31" means thirty-one, which is 1 * 16 + 15 and so saved as 0x1F. Had the
    // text been taken as hexadecimal, the result would be 0x31.
    rowNamed("A")->getRegister()->setDynamicProperty("Value", "31");
    command(KavrelCtrls::MID_REGISTER_SAVE_ALL);
    EXPECT_EQ(rowNamed("A")->getRegister()->getDynamicProperty("SavedValue", ztk::string()), ztk::string("0x1F"));
    EXPECT_EQ(rowNamed("B")->getRegister()->getDynamicProperty("SavedValue", ztk::string()), ztk::string("0x9"));
    // One save command changed something, so the count is 1; the earlier command that saved
    // nothing added nothing.
    EXPECT_EQ(grid->modified.load(), 1);

    // Save Selected: only the selection.
    rowNamed("A")->getRegister()->setDynamicProperty("Value", "2");
    rowNamed("B")->getRegister()->setDynamicProperty("Value", "3");
    select({rowNamed("B")});
    command(KavrelCtrls::MID_REGISTER_SAVE_SELECTED);
    EXPECT_EQ(rowNamed("A")->getRegister()->getDynamicProperty("SavedValue", ztk::string()), ztk::string("0x1F"));
    EXPECT_EQ(rowNamed("B")->getRegister()->getDynamicProperty("SavedValue", ztk::string()), ztk::string("0x3"));
}

TEST_F(GridCommands, SelectionCommands)
{
    show({registerRow(L"A", L"Video"), registerRow(L"B", L"Video"), registerRow(L"C", L"Audio")});
    const auto video = grid->collection.findGroup("Video", false);
    // Opening Video puts A and B into the tree. Audio remains closed, so its row C is not there to
    // be selected.
    tree().openEntry(Object(video), false);
    // A category row and one register selected: the category ends deselected, every register flips.
    select({rowNamed("A")});
    tree().selectEntry(Object(video), true, false);
    // Before this, A and the Video row are selected. Afterwards A and Video are off and B is on;
    // the Audio row was not selected and does not become so, which leaves a count of exactly 1.
    command(KavrelCtrls::MID_REGISTER_INVERT_SELECTION);
    EXPECT_FALSE(tree().isEntrySelected(Object(video)));
    EXPECT_FALSE(tree().isEntrySelected(Object(rowNamed("A"))));
    EXPECT_TRUE(tree().isEntrySelected(Object(rowNamed("B"))));
    EXPECT_EQ(tree().getSelectedCount(), 1u) << "C sits in a closed group the tree does not hold";

    command(KavrelCtrls::MID_REGISTER_DESELECT_ALL);
    EXPECT_EQ(tree().getSelectedCount(), 0u);
    command(KavrelCtrls::MID_REGISTER_SELECT_ALL);
    EXPECT_GE(tree().getSelectedCount(), 4u) << "both groups and the open group's rows";
    // Collapse and expand are checked as a pair on Video, which is open at this point, so both
    // commands have something to change.
    command(KavrelCtrls::MID_REGISTER_COLLAPSE_ALL_CATEGORIES);
    EXPECT_FALSE(tree().isEntryOpen(Object(video)));
    command(KavrelCtrls::MID_REGISTER_EXPAND_ALL_CATEGORIES);
    EXPECT_TRUE(tree().isEntryOpen(Object(video)));
}

// A closed grid leaves its rows and their cell handlers to their last holders: a handler names
// its row without holding it, so neither keeps the other.
TEST_F(GridCommands, AClosedGridFreesItsRowsAndTheirHandlers)
{
    RegisterEntry::Rows rows = show({registerRow(L"A", L"Video"), registerRow(L"B", L"Video")});
    tree().openEntry(Object(grid->collection.findGroup("Video", false)), false);
    // The switch to the custom view comes before the handlers are fetched, since the test expects
    // each row to have one in that view.
    command(KavrelCtrls::MID_REGISTER_CUSTOM_VIEW);
    std::vector<ztk::auto_ptr<KavrelCtrls::RegisterEntryHandler>> handlers;
    for (const auto& row : rows) {
        // Keeping each handler here adds one reference, which the counts below include.
        handlers.push_back(row->getCellHandler());
        ASSERT_TRUE(handlers.back()) << "every top row gets its handler";
        EXPECT_EQ(handlers.back()->row(), Object(row));
    }
    // The grid goes first and messages are pumped before counting, so that references still held
    // by the grid's window do not blur the numbers.
    grid.reset();
    gridtest::pump();
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->ref_count(), 1ul) << "row " << i << " is held by the test alone";
        EXPECT_EQ(handlers[i]->ref_count(), 2ul) << "handler " << i << ": the row and the test";
    }
    // This drops the last reference to each row. A freed row lets go of its handler, so the
    // handler's count falls from 2 to 1; a handler that held its row would have kept both alive.
    rows.clear();
    for (size_t i = 0; i < handlers.size(); ++i)
        EXPECT_EQ(handlers[i]->ref_count(), 1ul) << "handler " << i << " went with its row";
}

// Adding and moving rows loads the tree again: the groups the user had open stay open, the
// closed ones closed, and moved groups keep their order.
TEST_F(GridCommands, AddsAndMovesKeepTheOpenGroups)
{
    show({registerRow(L"A", L"Video"), registerRow(L"B", L"Audio"), registerRow(L"C", L"Misc"),
          registerRow(L"D", L"Test")});
    const auto video = grid->collection.findGroup("Video", false);
    const auto audio = grid->collection.findGroup("Audio", false);
    const auto misc = grid->collection.findGroup("Misc", false);
    const auto test = grid->collection.findGroup("Test", false);
    tree().openEntry(Object(video), false);
    tree().openEntry(Object(misc), false);
    // Names the open groups in collection order, so the expected lists change when groups move.
    // The tree is asked whether it holds the group before it is asked whether the group is open.
    const auto openGroups = [&] {
        std::vector<std::string> open;
        for (const auto& group : grid->collection.getGroups())
            if (tree().containsEntry(Object(group)) && tree().isEntryOpen(Object(group)))
                open.push_back(group->get_name().c_str());
        return open;
    };
    // Negative coordinates, so the drop point names no row as a target. The expected order below
    // shows that moved groups then go to the end.
    const CPoint nowhere(-50, -50);

    // Test receives a row while closed and must stay closed, while Video and Misc stay open.
    grid->addRegisters({registerRow(L"E", L"Test")->getRegister()}, nowhere);
    EXPECT_EQ(openGroups(), (std::vector<std::string>{"Video", "Misc"})) << "after an add";
    EXPECT_TRUE(tree().containsEntry(Object(rowNamed("A"))));

    // From Video, Audio, Misc, Test the two moved groups go behind the others in their own order,
    // giving Misc, Test, Video, Audio. Video is still open but now comes after Misc in the list of
    // open groups.
    grid->moveGroups({video, audio}, nowhere);
    EXPECT_EQ(openGroups(), (std::vector<std::string>{"Misc", "Video"})) << "after a move of groups";
    std::vector<std::string> order;
    for (const auto& group : grid->collection.getGroups())
        order.push_back(group->get_name().c_str());
    EXPECT_EQ(order, (std::vector<std::string>{"Misc", "Test", "Video", "Audio"}));

    grid->moveRegisters({rowNamed("E")->getRegister()}, nowhere);
    EXPECT_EQ(openGroups(), (std::vector<std::string>{"Misc", "Video"})) << "after a move of registers";
    EXPECT_FALSE(tree().isEntryOpen(Object(test)));
}

// One key message of a case. repeat marks an auto-repeat, sent as bit 30 of lParam; without it the
// message is a first press.
struct Key {
    UINT message;
    WPARAM key;
    bool repeat = false;
};

// One stepping case: the register's width, its value before the keys, the keys in order, and the
// value that must be queued. expected counts only when written is true.
struct StepCase {
    const char* what;
    const wchar_t* bits;
    const char* value; // empty: never read
    std::vector<Key> keys;
    bool written;
    unsigned long expected;
};

// Checks the value that stepping keys queue. The arrows step on WM_KEYDOWN itself; for plus and
// minus, WM_KEYDOWN only sets the step size and WM_CHAR does the step.
TEST_F(GridCommands, SteppingKeys)
{
    // For 0xFC on 8 bits, the first press gives step 1 and three repeats make it 2, 4 and 8. 0xFC
    // + 8 is 0x104, beyond 0xFF, so the result is the minimum 0 and not the remainder 4. With two
    // repeats the step is 4, and 0x10 becomes 0x14. After a key-up the step is 1 again, so minus
    // turns 0x10 into 0xF.
    const StepCase cases[] = {
        {"right at the maximum gives the minimum", L"8", "0xFF", {{WM_KEYDOWN, VK_RIGHT}}, true, 0},
        {"right on a 32-bit register", L"32", "5", {{WM_KEYDOWN, VK_RIGHT}}, true, 6},
        {"left at 0 wraps to the maximum", L"4", "0", {{WM_KEYDOWN, VK_LEFT}}, true, 0xF},
        {"minus at 0 wraps to the maximum", L"4", "0", {{WM_CHAR, '-'}}, true, 0xF},
        {"plus beyond the maximum gives the minimum", L"8", "0xFC",
         {{WM_KEYDOWN, VK_OEM_PLUS}, {WM_KEYDOWN, VK_OEM_PLUS, true}, {WM_KEYDOWN, VK_OEM_PLUS, true},
          {WM_KEYDOWN, VK_OEM_PLUS, true}, {WM_CHAR, '+'}},
         true, 0},
        {"plus with step 4", L"8", "0x10",
         {{WM_KEYDOWN, VK_OEM_PLUS}, {WM_KEYDOWN, VK_OEM_PLUS, true}, {WM_KEYDOWN, VK_OEM_PLUS, true},
          {WM_CHAR, '+'}},
         true, 0x14},
        {"a key-up resets the step", L"8", "0x10",
         {{WM_KEYDOWN, VK_OEM_MINUS, true}, {WM_KEYUP, VK_OEM_MINUS}, {WM_CHAR, '-'}}, true, 0xF},
        {"never read: nothing written", L"8", "", {{WM_KEYDOWN, VK_RIGHT}, {WM_CHAR, '+'}}, false, 0},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rows = show({registerRow(L"A", L"V", c.bits)});
        // An empty value leaves the property unset, which is how a register that was never read
        // looks.
        if (*c.value)
            rows[0]->getRegister()->setDynamicProperty("Value", c.value);
        select({rows[0]});
        for (const Key& pressed : c.keys)
            key(pressed.message, pressed.key, pressed.repeat ? (1 | (1 << 30)) : 1);
        // All cases share one grid, so the key-up puts the step back to 1 before the next case;
        // otherwise a step of 8 would carry over.
        key(WM_KEYUP, VK_OEM_PLUS);
        const Queued written = takeWrites();
        if (c.written)
            EXPECT_EQ(written, (Queued{{"A", c.expected}}));
        else
            EXPECT_TRUE(written.empty());
        // Empties the read queue too, so nothing a case may have queued there is left for the next
        // one.
        takeReads();
    }
}

TEST_F(GridCommands, StepGrowsWhileHeldUpTo256)
{
    show({registerRow(L"A", L"V")});
    // The first press leaves the step at 1. False means the grid looked at the key without
    // consuming it.
    EXPECT_FALSE(key(WM_KEYDOWN, VK_OEM_PLUS)) << "passed on to the tree";
    EXPECT_EQ(grid->getStep(), 1u);
    std::vector<unsigned long> steps;
    // Each repeat doubles the step: eight of them go from 1 to 256, and the last two show that it
    // stays there.
    for (int repeat = 0; repeat < 10; ++repeat) {
        key(WM_KEYDOWN, VK_OEM_PLUS, 1 | (1 << 30));
        steps.push_back(grid->getStep());
    }
    EXPECT_EQ(steps, (std::vector<unsigned long>{2, 4, 8, 16, 32, 64, 128, 256, 256, 256}));
    // The key-up of minus resets a step that was built up with plus, so the two keys share one
    // step.
    key(WM_KEYUP, VK_OEM_MINUS);
    EXPECT_EQ(grid->getStep(), 1u);
}

TEST_F(GridCommands, EnterReadsDeleteDeletesOnlyWhenWritable)
{
    const auto rows = show({registerRow(L"A", L"V"), registerRow(L"B", L"V")});
    select({rows[1]});
    EXPECT_TRUE(key(WM_KEYDOWN, VK_RETURN));
    EXPECT_EQ(takeReads(), std::vector<std::string>{"B"});

    // The key counts as handled even when the grid is read-only, so it is not passed on although
    // nothing is deleted.
    EXPECT_TRUE(key(WM_KEYDOWN, VK_DELETE));
    RegisterEntry::Rows left;
    grid->collection.getAllRegisterEntries(left);
    EXPECT_EQ(left.size(), 2u) << "a read-only grid deletes nothing";
    grid->setReadOnly(false);
    select({rows[1]});
    EXPECT_TRUE(key(WM_KEYDOWN, VK_DELETE));
    // left still holds two rows from the call above. The single name expected next relies on the
    // call replacing the list's contents instead of adding to them.
    grid->collection.getAllRegisterEntries(left);
    EXPECT_EQ(ctltest::namesOf(left), std::vector<std::string>{"A"});
}

TEST_F(GridCommands, ClicksReadAndDoubleClicksOpen)
{
    const auto ctrl = ztk::auto_ptr<RegisterEntry>(new RegisterEntry(ztk::auto_ptr<KavrelCtrls::Register>(
        new KavrelCtrls::Register(ctltest::databaseObject(L"ctrl"), IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr()))));
    show({ctrl, registerRow(L"A", L"")});
    const auto top = rowNamed("CTRL");
    const unsigned long name = grid->columnOf("Name");

    // A right click reads the register with the bit fields the tree holds.
    tree().openEntry(Object(top), false);
    EXPECT_TRUE(grid->onMouseClicked(Zfw::Ctrl::ButtonRight, Object(top), name));
    // Here the order is checked as well: the register first, then its bit fields as F1, F2, F10,
    // not sorted by text as in the test of Read All.
    EXPECT_EQ(takeReads(), (std::vector<std::string>{"CTRL", "F1", "F2", "F10"}));
    EXPECT_EQ(grid->getLastClickedObject(), Object(top));

    // A double click on the Value cell (an editable column) leaves the row as it is.
    EXPECT_TRUE(grid->onMouseDoubleClicked(Zfw::Ctrl::ButtonLeft, Object(top), grid->columnOf("Value")));
    EXPECT_TRUE(tree().isEntryOpen(Object(top)));
    EXPECT_FALSE(grid->onMouseDoubleClicked(Zfw::Ctrl::ButtonLeft, Object(top), name));
    EXPECT_FALSE(tree().isEntryOpen(Object(top)));
    // No bit fields: nothing to open.
    EXPECT_TRUE(grid->onMouseDoubleClicked(Zfw::Ctrl::ButtonLeft, Object(rowNamed("A")), name));
}

TEST_F(GridCommands, HeaderClicksCycleTheSort)
{
    show({registerRow(L"A", L"Video"), registerRow(L"B", L"Video"), registerRow(L"C", L"Audio"),
          registerRow(L"D", L"Misc")});
    HWND window = tree().getWnd()->GetSafeHwnd();
    const unsigned long address = grid->columnOf("Address");
    // A click counts as a header click only while the cursor is on the header.
    POINT header = {10, 3};
    ASSERT_TRUE(tree().isPointInHeader(header.x, header.y));
    ClientToScreen(window, &header);
    ASSERT_TRUE(SetCursorPos(header.x, header.y));
    // The cursor is shared by the whole desktop, so the test reads its position back and goes on
    // only once it is really on the header.
    ASSERT_TRUE(gridtest::waitFor([&] {
        POINT now = {};
        return GetCursorPos(&now) && now.x == header.x && now.y == header.y;
    }));

    // The click is passed with an empty object, since a header click hits no row. The cursor set
    // above is what makes it count as one.
    auto click = [&] { grid->onMouseClicked(Zfw::Ctrl::ButtonLeft, Object(), address); };
    // Turns the sort into a word for comparing: "set" or "clear" for the descending flag,
    // "unsorted" when there is no sort column. The column's number is not looked at.
    auto state = [&] {
        bool descending = false;
        int column = -1;
        const bool sorted = tree().getSortColumn(descending, column);
        return std::string(sorted ? (descending ? "set" : "clear") : "unsorted");
    };
    ASSERT_EQ(state(), "unsorted");
    // Three clicks make a full round: unsorted, flag set, flag clear, unsorted again.
    click();
    EXPECT_EQ(state(), "set");
    click();
    EXPECT_EQ(state(), "clear");
    click();
    EXPECT_EQ(state(), "unsorted");

    // "StartBit" is never sorted by a click.
    grid->headers.push_back(ztk::auto_ptr<KavrelCtrls::ColumnHeader>(new KavrelCtrls::ColumnHeader("StartBit", 60, 99)));
    grid->onMouseClicked(Zfw::Ctrl::ButtonLeft, Object(), 99);
    EXPECT_EQ(state(), "unsorted");
    grid->headers.pop_back();

    // Sorted, the user opens a further group and clicks a row: the same direction again.
    const auto& groups = grid->collection.getGroups();
    tree().openEntry(Object(groups[0]), false);
    // The group's own expanded flag is set along with the tree's open state, because the test
    // opens the entry directly.
    groups[0]->expanded(true);
    click();
    grid->onMouseClicked(Zfw::Ctrl::ButtonLeft, Object(groups[0]), address);
    click();
    // The direction is remembered instead of spelled out: what is checked is that opening a second
    // group, clicking its row and clicking the header again ends in the same direction.
    const std::string direction = state();
    ASSERT_NE(direction, "unsorted");
    tree().openEntry(Object(groups[1]), false);
    groups[1]->expanded(true);
    grid->onMouseClicked(Zfw::Ctrl::ButtonLeft, Object(groups[1]), address);
    click();
    EXPECT_EQ(state(), direction);
}

// One search or filter case. act is a plain function pointer, so the lambdas in the table capture
// nothing and get the grid as their argument.
struct SearchCase {
    const char* what;
    void (*act)(RegistersCtrl&);
    const char* selected; // the one selected row's name, "" for none
    const char* shown;    // names of the rows the filter left visible, in order
};

// Runs each case on freshly filed rows with Video open and Audio closed, then compares both the
// selection and the rows left visible. A search must leave all rows visible; a filter must select
// nothing.
TEST_F(GridCommands, SearchAndFilter)
{
    // Search matches the start of a text and filter matches anywhere: "hto" selects HTOTAL alone
    // but keeps both HTOTAL and XHTO. With expanded only, the filter "a" keeps HTOTAL and VSTART;
    // GAIN has an A too, but its group is closed.
    const SearchCase cases[] = {
        {"prefix, case ignored", [](RegistersCtrl& g) { g.on_edit_search("hto", false); }, "HTOTAL", "HTOTAL VSTART XHTO GAIN LEVEL"},
        {"no match clears the selection", [](RegistersCtrl& g) { g.on_edit_search("qq", false); }, "", "HTOTAL VSTART XHTO GAIN LEVEL"},
        {"inside a closed category: opened and selected", [](RegistersCtrl& g) { g.on_edit_search("gai", false); }, "GAIN", "HTOTAL VSTART XHTO GAIN LEVEL"},
        {"expanded only skips closed categories", [](RegistersCtrl& g) { g.on_edit_search("gai", true); }, "", "HTOTAL VSTART XHTO GAIN LEVEL"},
        {"by another shown column", [](RegistersCtrl& g) { g.on_edit_search("0x2", false); }, "VSTART", "HTOTAL VSTART XHTO GAIN LEVEL"},
        {"Value is not searched", [](RegistersCtrl& g) { g.on_edit_search("0x77", false); }, "", "HTOTAL VSTART XHTO GAIN LEVEL"},
        {"filter: substring keeps both", [](RegistersCtrl& g) { g.on_edit_filter("hto", false); }, "", "HTOTAL XHTO"},
        {"filter: Value is not kept", [](RegistersCtrl& g) { g.on_edit_filter("0x77", false); }, "", ""},
        {"filter expanded only hides closed categories", [](RegistersCtrl& g) { g.on_edit_filter("a", true); }, "", "HTOTAL VSTART"},
        {"category filter", [](RegistersCtrl& g) { g.on_edit_filter_cat("aud"); }, "", "GAIN LEVEL"},
        {"empty filter shows all again", [](RegistersCtrl& g) { g.on_edit_filter("", false); }, "", "HTOTAL VSTART XHTO GAIN LEVEL"},
        {"category search ignores named groups", [](RegistersCtrl& g) { g.on_edit_search_cat("vid"); }, "", "HTOTAL VSTART XHTO GAIN LEVEL"},
    };
    auto makeRow = [](const wchar_t* name, const wchar_t* category, const wchar_t* address) {
        auto row = ctltest::rowWith({{L"ObjectType", L"Register"}, {L"Name", name}, {L"Address", address},
                                     {L"BitSize", L"8"}, {L"Category", category}});
        // Every row gets the same Value, so if that column were searched, "0x77" would find a row
        // at once, and the filter would keep all five.
        row->getRegister()->setDynamicProperty("Value", "0x77");
        return row;
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        show({makeRow(L"HTOTAL", L"Video", L"0x10"), makeRow(L"VSTART", L"Video", L"0x20"),
              makeRow(L"XHTO", L"Video", L"0x30"), makeRow(L"GAIN", L"Audio", L"0x40"),
              makeRow(L"LEVEL", L"Audio", L"0x50")});
        const auto video = grid->collection.findGroup("Video", false);
        tree().openEntry(Object(video), false);
        c.act(*grid);
        std::list<ztk::auto_ptr<Zfw::Ctrl::TreeCtrl::ExternalSelPair>> selection;
        tree().getSelection(selection);
        std::string selected;
        // The names are joined without a separator, so a second selected row would spoil the
        // comparison with the one expected name.
        for (const auto& pair : selection)
            selected += textOf(pair->object);
        EXPECT_EQ(selected, c.selected);
        std::string shown;
        for (const auto& group : grid->collection.getGroups()) {
            // A hidden group takes its rows out of view, whatever their own state, so they are not
            // listed.
            if (group->hidden())
                continue;
            RegisterEntry::Rows rows;
            group->get_registers(rows, true, true);
            for (const auto& row : rows)
                shown += (shown.empty() ? "" : " ") + row->getRegister()->getAllValueString("Name");
        }
        EXPECT_EQ(shown, c.shown);
        // Finding GAIN must also have opened Audio, which was closed when the case began.
        if (std::string(c.selected) == "GAIN") {
            EXPECT_TRUE(tree().isEntryOpen(Object(grid->collection.findGroup("Audio", false))));
        }
    }
}

TEST_F(GridCommands, DumpText)
{
    const auto ctrl = ztk::auto_ptr<RegisterEntry>(new RegisterEntry(ztk::auto_ptr<KavrelCtrls::Register>(
        new KavrelCtrls::Register(ctltest::databaseObject(L"ctrl"), IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr()))));
    ctrl->getRegister()->setDynamicProperty("Category", "Video");
    ctrl->getRegister()->setDynamicProperty("Value", "0x1234");
    // This row has no Name property, and the dump must show it as NoName instead of leaving the
    // field empty.
    const auto unnamed = ctltest::rowWith(
        {{L"ObjectType", L"Register"}, {L"Category", L"Video"}, {L"Address", L"0x2000"}, {L"Value", L"0x3"}});
    show({ctrl, unnamed, registerRow(L"H", L"Audio"), registerRow(L"N", L"Audio", L"8", L"0x11")});
    // Hiding a row affects only the view: H must still appear in the dump. The groups are left
    // closed as well, and their rows and bit fields are dumped all the same.
    rowNamed("H")->hidden(true);
    // The header line comes first, then each group's name, its registers behind one tab and their
    // bit fields behind two. Name and value are parted by a tab, a missing value reads "(not
    // read)", and every line ends in CR LF.
    EXPECT_EQ(grid->registerDumpText("Dump of chip"), ztk::string("Dump of chip\r\n"
                                                                "Video\r\n"
                                                                "\tCTRL\t0x1234\r\n"
                                                                "\t\tF1\t(not read)\r\n"
                                                                "\t\tF2\t(not read)\r\n"
                                                                "\t\tF10\t(not read)\r\n"
                                                                "\tNoName\t0x3\r\n"
                                                                "Audio\r\n"
                                                                "\tH\t(not read)\r\n"
                                                                "\tN\t(not read)\r\n"));
    grid->collection.setGroups({});
    EXPECT_EQ(grid->registerDumpText("header only"), ztk::string("header only\r\n"));
}

// Needs no fixture, because replaceFileWith is static and works without a grid or window.
TEST(GridDumpFile, ReplacesTheFileWhole)
{
    cmn::testing::TempFolder folder;
    const std::string path = folder.file("dump.txt");
    // The stream is a temporary and closes at the end of this statement, so the file is not open
    // when it is replaced. The old text is longer than the new one, so a file overwritten without
    // being cut short would show its old tail.
    std::ofstream(path, std::ios::binary) << "an older and longer dump that must go entirely";
    ASSERT_TRUE(RegistersCtrl::replaceFileWith(path, "new\r\n"));
    // Binary mode keeps the CR LF as written, so the comparison is exact.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "new\r\n");
    // The subfolder does not exist, so the write has to fail and say so with false.
    EXPECT_FALSE(RegistersCtrl::replaceFileWith(folder.file("missing\\dump.txt"), "x"));
    WIN32_FIND_DATAA found;
    // The search comes after both the successful and the failed call, so it covers the folder
    // after each of them.
    HANDLE search = FindFirstFileA(folder.file("*.tmp").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "no temporary file left behind";
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
}

} // namespace
