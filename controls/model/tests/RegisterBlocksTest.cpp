// Register blocks of the fixture database loading on a loader, and the row list of groups.
#include "GatedLoader.h"
#include "ModelTestSupport.h"

#include "model/RegisterEntryCollection.h"
#include "model/RegisterEntryGroup.h"

#include <ErrorInfoHook.h>
#include <kcl/Exception.h>

#include <gtest/gtest.h>

#include <future>

using KavrelCtrls::RegisterEntry;
using KavrelCtrls::RegisterEntryGroup;
using ctltest::GatedLoader;
using ctltest::namesOf;
using ctltest::rowWith;
using Names = std::vector<std::string>;

namespace {

// Checks register blocks, which are groups that get their rows from the fixture database through a
// task on a loader, and the row operations of plain groups. Creating a block already queues its
// load, so tests that look at the unloaded state close a GatedLoader first, create the blocks, and
// open the gate when they want the load to run. The rows are read back through rowsOf, which waits
// for a block's load, so no test needs a sleep. Blocks made by blockOf get a chip without an
// accessor feature unless a test passes its own. The group tests use no loader and take rows built
// in memory.
ztk::auto_ptr<RegisterEntryGroup> blockOf(const wchar_t* uid, const ztk::auto_ptr<kcl::TaskGroup>& loader,
                                          IKV_ElectronicComponentPtr chip = ctltest::FakeChip::create(IKV_ElectronicComponentFeaturePtr()))
{
    return RegisterEntryGroup::createRegisterBlock(ctltest::databaseObject(uid), chip, loader);
}

Names rowsOf(const ztk::auto_ptr<RegisterEntryGroup>& group, bool visibleOnly = false)
{
    // The list starts with a foreign row, so a get_registers that appended instead of replacing
    // would show "stale" in the comparisons.
    RegisterEntry::Rows rows{rowWith({{L"Name", L"stale"}})};
    group->get_registers(rows, true, visibleOnly);
    return namesOf(rows);
}

// Runs the call on a thread of its own; false when it has not returned within the time.
template <class Call>
bool returnsAtOnce(Call&& call)
{
    auto done = std::async(std::launch::async, [&] {
        // COM is initialised per thread, so the new thread enters the multithreaded apartment
        // before the call can touch COM objects.
        comsupp::ScopedComInit com(COINIT_MULTITHREADED);
        call();
    });
    // A future from std::async waits for its thread when it is destroyed. The reference to `call`
    // therefore stays valid after a timeout, and false reaches the caller once the call has ended.
    return done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

TEST(RegisterBlocks, ABlockLoadsOnItsLoaderWhileTheCallerGoesOn)
{
    const ztk::auto_ptr<GatedLoader> loader(new GatedLoader);
    // With the gate closed before the block exists, its load cannot run, and the unloaded state
    // below can be checked without a race.
    loader->close();
    const IKV_ElectronicComponentPtr chip = ctltest::FakeChip::create(IKV_ElectronicComponentFeaturePtr());
    // Creation itself looks for the accessor: the chip's filter list is compared below while the
    // gate is still closed, and it holds exactly one filter.
    const ztk::auto_ptr<RegisterEntryGroup> timing = blockOf(L"block-timing", loader, chip);

    EXPECT_EQ(timing->getEntryType(), KavrelCtrls::registerBlockEntry);
    EXPECT_EQ(timing->get_name(), "Timing");
    EXPECT_FALSE(timing->isRegisterBlockLoaded());
    // Answers behind the closed gate, so unlike get_registers this call does not wait for the
    // load; it tells what is there now.
    EXPECT_TRUE(timing->is_registers_empty());
    EXPECT_EQ(timing->getLoadBlocksTaskGroup().get(), loader.get());
    EXPECT_FALSE(timing->getLoadBlockTask().empty());
    // The accessor is looked for by feature type; this chip has none.
    EXPECT_EQ(ctltest::FakeChip::of(chip).filters(),
              (std::vector<std::vector<std::wstring>>{{L"FeatureType", L"RegisterAccessor"}}));

    loader->open();
    // Waits for the load; the deprecated register is left out, "false" is not deprecated.
    EXPECT_EQ(rowsOf(timing), (Names{"HTOTAL", "VTOTAL"}));
    EXPECT_TRUE(timing->isRegisterBlockLoaded());
    EXPECT_FALSE(timing->isRegisterBlockLoadFailed());
    RegisterEntry::Rows rows;
    timing->get_registers(rows, true, false);
    for (const auto& row : rows) {
        // Loading files the registers under the block's name, so their "Category" is "Timing".
        EXPECT_EQ(row->getRegister()->getDynamicProperty("Category", ztk::string()), "Timing");
        // The chip offered no accessor feature, so the registers carry none, yet they still hold
        // the chip itself.
        EXPECT_TRUE(row->getRegister()->getAccessor().empty());
        EXPECT_FALSE(row->getRegister()->getElectronicComponent().empty());
        // The maximum belongs to the single register: 0xFFFF for HTOTAL, the first row, and 0 for
        // VTOTAL.
        EXPECT_EQ(row->getRegister()->getMaxValue(), row == rows.front() ? 0xFFFFu : 0u);
    }
    // A second wait returns at once.
    EXPECT_EQ(rowsOf(timing), (Names{"HTOTAL", "VTOTAL"}));
}

TEST(RegisterBlocks, OpeningABlockLoadsItAheadOfTheQueuedOnes)
{
    const ztk::auto_ptr<GatedLoader> loader(new GatedLoader);
    loader->close();
    const auto timing = blockOf(L"block-timing", loader);
    const auto scaler = blockOf(L"block-scaler", loader);
    const auto output = blockOf(L"block-output", loader);
    // What was loaded when each task after the gate finished.
    std::mutex lock;
    std::vector<Names> loadedAfterEachTask;
    loader->onFinished([&](const ztk::auto_ptr<kcl::Task>&) {
        Names loaded;
        // The names are collected in this fixed order, not in load order. That is why the second
        // snapshot reads "Timing", "Output" although Output was loaded first.
        for (const auto& block : {timing, scaler, output})
            if (block->isRegisterBlockLoaded())
                loaded.push_back(block->get_name());
        // Guards the snapshots between the loader's callback and the test, which reads them at the
        // end.
        std::lock_guard<std::mutex> guard(lock);
        loadedAfterEachTask.push_back(loaded);
    });

    std::thread opener([&] {
        comsupp::ScopedComInit com(COINIT_MULTITHREADED);
        // Returns when the block is loaded, so it needs a thread of its own: called from the test
        // thread it would wait behind a gate that nobody opens.
        output->loadRegisterBlock();
    });
    // The gate, three blocks and the opened block's own load.
    ASSERT_TRUE(loader->waitForAdded(5));
    // Opened after all five tasks are queued. Opened sooner, the loader could start on Timing
    // before the request for Output arrived, and the order would vary.
    loader->open();
    opener.join();
    EXPECT_TRUE(output->isRegisterBlockLoaded());
    EXPECT_EQ(rowsOf(output), (Names{"CTRL"}));

    // Output being loaded does not mean the queue has run; this waits for the remaining loads, so
    // that the snapshots are complete before they are compared.
    output->waitAllBlocksLoadComplete();
    std::lock_guard<std::mutex> guard(lock);
    // The gate; the opened block; then the queue in its order, the opened block's first load
    // finding it loaded.
    const std::vector<Names> expected{{}, {"Output"}, {"Timing", "Output"}, {"Timing", "Scaler", "Output"},
                                      {"Timing", "Scaler", "Output"}};
    EXPECT_EQ(loadedAfterEachTask, expected);
}

TEST(RegisterBlocks, ABlockDroppedWhileItsLoadWaitsIsNotTouched)
{
    const ztk::auto_ptr<GatedLoader> loader(new GatedLoader);
    loader->close();
    KavrelCtrls::RegisterEntryCollection collection;
    // The blocks go in as temporaries, so the test keeps no reference that would hold them alive
    // after clearAll.
    collection.setGroups({blockOf(L"block-timing", loader), blockOf(L"block-scaler", loader)});
    // The task is held apart from its block, so its completion can still be asked for once the
    // collection has let go of the block.
    const ztk::auto_ptr<kcl::Task> firstLoad = collection.getGroups().front()->getLoadBlockTask();
    collection.clearAll();
    loader->open();
    loader->waitAllTasks();
    EXPECT_TRUE(firstLoad->isCompleted());
}

TEST(RegisterBlocks, NamesAndFailedLoads)
{
    // A plain task group is enough here: the checks concern finished loads, and rowsOf waits for
    // those.
    const ztk::auto_ptr<kcl::TaskGroup> loader(new kcl::TaskGroup(2, COINIT_MULTITHREADED));
    const auto unnamed = blockOf(L"block-unnamed", loader);
    EXPECT_EQ(unnamed->get_name(), "[Unnamed Register Block]");
    EXPECT_EQ(rowsOf(unnamed), (Names{"MISC"}));

    // A block whose registers cannot be read: loaded, empty, and the failure kept.
    const auto broken = blockOf(L"block-broken", loader);
    // A failed load does not throw at the reader; the wait ends normally with an empty row list.
    EXPECT_EQ(rowsOf(broken), Names{});
    // Loaded means that the load has ended, not that it succeeded, so callers have to ask
    // isRegisterBlockLoadFailed as well.
    EXPECT_TRUE(broken->isRegisterBlockLoaded());
    EXPECT_TRUE(broken->isRegisterBlockLoadFailed());
    EXPECT_NE(broken->getLoadError().find("not a collection name"), std::string::npos) << broken->getLoadError();
    EXPECT_FALSE(unnamed->isRegisterBlockLoadFailed());
    EXPECT_EQ(unnamed->getLoadError(), "");

    // What createRegisterBlock refuses.
    const IKV_ElectronicComponentPtr chip = ctltest::FakeChip::create(IKV_ElectronicComponentFeaturePtr());
    const IKV_DatabaseObjectPtr block = ctltest::databaseObject(L"block-unnamed");
    // Turns a thrown _com_error into its code and a normal return into S_OK. Any other exception
    // passes through and fails the test.
    const auto codeOf = [](auto&& call) {
        try {
            call();
        } catch (const _com_error& error) {
            return error.Error();
        }
        // S_OK has the type HRESULT, as Error() has, which the deduced return type of the lambda
        // requires.
        return S_OK;
    };
    EXPECT_EQ(codeOf([&] { RegisterEntryGroup::createRegisterBlock(IKV_DatabaseObjectPtr(), chip, loader); }), E_POINTER);
    EXPECT_EQ(codeOf([&] { RegisterEntryGroup::createRegisterBlock(block, IKV_ElectronicComponentPtr(), loader); }), E_POINTER);
    // A missing loader is reported by another exception type than the two COM pointers above, so
    // codeOf would not catch it.
    EXPECT_THROW(RegisterEntryGroup::createRegisterBlock(block, chip, ztk::auto_ptr<kcl::TaskGroup>()),
                 ztk::memory_exception);
}

TEST(RegisterBlocks, LoadingWhatNeedsNoLoadReturnsAtOnce)
{
    const ztk::auto_ptr<GatedLoader> loader(new GatedLoader);
    const auto output = blockOf(L"block-output", loader);
    output->waitRegistersLoaded();
    ASSERT_TRUE(output->isRegisterBlockLoaded());
    // Closed again after the load has finished: a call that queued a task and waited for it would
    // now be stuck.
    loader->close();
    const auto group = RegisterEntryGroup::createRegisterGroup("Named");
    EXPECT_TRUE(returnsAtOnce([&] { output->loadRegisterBlock(); }));
    EXPECT_TRUE(returnsAtOnce([&] { group->loadRegisterBlock(); }));
    EXPECT_TRUE(returnsAtOnce([&] { group->waitRegistersLoaded(); }));
    // For a plain group the answer stays false even after loadRegisterBlock, which has nothing to
    // load there.
    EXPECT_FALSE(group->isRegisterBlockLoaded());
    EXPECT_TRUE(group->getLoadBlocksTaskGroup().empty());
    loader->open();

    // A stopped loader loads nothing and keeps nobody waiting.
    const auto scaler = blockOf(L"block-scaler", loader);
    scaler->waitRegistersLoaded();
    loader->close();
    // Created behind the closed gate, so this load is still queued when the loader stops; scaler
    // finished before and keeps its state.
    const auto timing = blockOf(L"block-timing", loader);
    loader->stop();
    EXPECT_TRUE(returnsAtOnce([&] { timing->loadRegisterBlock(); }));
    EXPECT_TRUE(returnsAtOnce([&] { timing->waitRegistersLoaded(); }));
    // A return from either wait is therefore no proof of rows; after a stop the block is still
    // unloaded.
    EXPECT_FALSE(timing->isRegisterBlockLoaded());
    EXPECT_TRUE(timing->is_registers_empty());
    EXPECT_TRUE(scaler->isRegisterBlockLoaded());
}

TEST(RegisterGroups, RowListOperations)
{
    const auto group = RegisterEntryGroup::createRegisterGroup("G");
    EXPECT_EQ(group->getEntryType(), KavrelCtrls::registerGroupEntry);
    // An empty group answers with an empty pointer here and for the smallest element, and does not
    // throw.
    EXPECT_TRUE(group->get_first_register().empty());
    EXPECT_TRUE(group->get_min_element("Name").empty());
    for (const wchar_t* name : {L"A", L"C", L"C", L"E"})
        group->append_register(rowWith({{L"Name", name}, {L"Mark", L"old"}}));

    // Sorted insertion by text: after equal texts, before greater ones, else at the end.
    group->insert_register_sorted(rowWith({{L"Name", L"C"}, {L"Mark", L"new"}}), "Name");
    group->insert_register_sorted(rowWith({{L"Name", L"B"}}), "Name");
    group->insert_register_sorted(rowWith({{L"Name", L"F"}}), "Name");
    EXPECT_EQ(rowsOf(group), (Names{"A", "B", "C", "C", "C", "E", "F"}));
    RegisterEntry::Rows rows;
    // The list is now A, B, C, C, C, E, F. Index 4 is the last C, which must be the new one, and
    // index 5 is E, the anchor of the next insertion.
    group->get_registers(rows, true, false);
    EXPECT_EQ(rows.at(4)->getRegister()->getAllValueString("Mark"), "new");

    // Positions: before the row, or at the end when it is not in the group.
    group->insert_register(rowWith({{L"Name", L"before-E"}}), rows.at(5));
    group->insert_register(rowWith({{L"Name", L"last"}}), rowWith({{L"Name", L"elsewhere"}}));
    EXPECT_EQ(rowsOf(group), (Names{"A", "B", "C", "C", "C", "before-E", "E", "F", "last"}));

    // A register that two rows share loses only its first row.
    const auto shared = ctltest::registerWith({{L"Name", L"shared"}});
    group->set_registers({rowWith({{L"Name", L"x"}}), new RegisterEntry(shared), new RegisterEntry(shared)});
    // Matches by register and not by row: x, shared, shared becomes x, shared.
    group->remove_register(shared);
    EXPECT_EQ(rowsOf(group), (Names{"x", "shared"}));
    // A register that no row of the group holds changes nothing.
    group->remove_register(ctltest::registerWith({}));
    EXPECT_EQ(rowsOf(group), (Names{"x", "shared"}));

    // Hidden rows.
    group->get_registers(rows, true, false);
    // The list is a copy, but its rows are the group's own objects, so hiding them here hides them
    // in the group.
    for (const auto& row : rows)
        row->hidden(true);
    EXPECT_EQ(rowsOf(group, true), Names{});
    EXPECT_FALSE(group->hasVisibleRegisters());
    EXPECT_EQ(group->getNumberOfVisibleRegisters(), 0);
    // Hidden rows still count as content; emptiness and visibility are separate questions.
    EXPECT_FALSE(group->is_registers_empty());
    rows.back()->hidden(false);
    EXPECT_EQ(rowsOf(group, true), Names{"shared"});
    EXPECT_EQ(group->getNumberOfVisibleRegisters(), 1);

    // Renaming sets the key of every row.
    group->set_name("Category", "X");
    // The value becomes the group's name as well as the "Category" of its registers, including
    // that of the row still hidden.
    EXPECT_EQ(group->get_name(), "X");
    for (const auto& row : rows)
        EXPECT_EQ(row->getRegister()->getDynamicProperty("Category", ztk::string()), "X");

    group->clear_registers();
    EXPECT_TRUE(group->is_registers_empty());
    EXPECT_FALSE(group->isPersistant());
    group->setPersistant(true);
    EXPECT_TRUE(group->isPersistant());
}

TEST(RegisterGroups, Sorting)
{
    const auto group = RegisterEntryGroup::createRegisterGroup("G");
    // Chosen so that the two orders differ: as text "0x10", "0x2", "3" gives b, a, c, while as
    // numbers 2, 3, 16 gives a, c, b.
    const RegisterEntry::Rows rows{rowWith({{L"Name", L"b"}, {L"Address", L"0x10"}}),
                                   rowWith({{L"Name", L"a"}, {L"Address", L"0x2"}}),
                                   rowWith({{L"Name", L"c"}, {L"Address", L"3"}})};
    group->set_registers(rows);
    // An empty key leaves the order alone, in the text sort and in the numeric one.
    group->sortGroup("");
    EXPECT_EQ(rowsOf(group), (Names{"b", "a", "c"}));
    group->sortGroupNumeric("");
    EXPECT_EQ(rowsOf(group), (Names{"b", "a", "c"}));
    group->sortGroup("Address");
    EXPECT_EQ(rowsOf(group), (Names{"b", "a", "c"}));
    group->sortGroupNumeric("Address");
    EXPECT_EQ(rowsOf(group), (Names{"a", "c", "b"}));
    group->sortGroup("Name");
    EXPECT_EQ(rowsOf(group), (Names{"a", "b", "c"}));
    // The smallest text is "0x10", which is b; the smallest number is 2, which is a.
    EXPECT_EQ(namesOf({group->get_min_element("Address")}), Names{"b"});
    EXPECT_EQ(namesOf({group->get_min_element_numeric("Address")}), Names{"a"});

    // A value that is no number: the numeric sort throws before anything moves.
    group->append_register(rowWith({{L"Name", L"0"}, {L"Address", L"none"}}));
    EXPECT_THROW(group->sortGroupNumeric("Address"), kcl::EConversion);
    // By number a, b, c stands for 2, 16, 3, so a sort that had begun to move rows would show
    // here.
    EXPECT_EQ(rowsOf(group), (Names{"a", "b", "c", "0"}));
    EXPECT_THROW(group->get_min_element_numeric("Address"), kcl::EConversion);

    // Numeric insertion, by text where a value is no number.
    group->set_registers(rows);
    // Brings the rows to 2, 3, 16, which leaves one place for the value 4: behind c and before b.
    group->sortGroupNumeric("Address");
    group->insert_register_sorted_numeric(rowWith({{L"Name", L"d"}, {L"Address", L"0x4"}}), "Address");
    EXPECT_EQ(rowsOf(group), (Names{"a", "c", "d", "b"}));
}

} // namespace
