// The memory commands that need no board protocol, in process: through a memory-in feature,
// through memory accessors (ranges, groups, holes) and through the I2C memory window.
#include "BoardFakes.h"
#include "MemoryFakes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using memorytest::Bytes;
using memorytest::counting;
using memorytest::dataArray;
using memorytest::FakeMemory;
using memorytest::run;

constexpr HRESULT kTimeOut = static_cast<HRESULT>(0x800455F0);
constexpr HRESULT kNotConnected = static_cast<HRESULT>(0x800455F5);
constexpr HRESULT kInvalidRange = static_cast<HRESULT>(0x80045F73);
constexpr HRESULT kUnsupportedAddress = static_cast<HRESULT>(0x80045F6B);
constexpr HRESULT kInvalidValue = static_cast<HRESULT>(0x80045631);

// Each character is cut to one byte, which is enough for the ASCII error texts shown in failure
// messages but would garble anything beyond that.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

std::filesystem::path scratchFile(const char* name)
{
    const auto folder = std::filesystem::temp_directory_path() / "kv-memory-commands";
    std::filesystem::create_directories(folder);
    // A file left by an earlier run is removed, so a test that loads the file afterwards cannot
    // pass on old contents. Nothing happens if there is none.
    std::filesystem::remove(folder / name);
    return folder / name;
}

// The bytes a buffer object reads back from the file, and its start address.
std::pair<long, Bytes> loadImage(const std::filesystem::path& file)
{
    IKV_BufferPtr buffer;
    EXPECT_EQ(buffer.CreateInstance(L"CKavrelHelper7.BufferAccessor"), S_OK);
    EXPECT_EQ(buffer->Load(_bstr_t(file.wstring().c_str())), S_OK);
    SAFEARRAY* data = nullptr;
    buffer->get_Data(&data);
    const _variant_t held = boardtest::arrayValue(data);
    // The lower bound of the array stands for the image's start address, which is how a test tells
    // data saved at 0 from data saved at its memory address.
    return {memorytest::lowerBoundOf(held), memorytest::bytesOf(held)};
}

// A chip with memory features of its own and the command under test.
struct MemoryChip {
    boardtest::Board board;

    ATL::CComObject<FakeMemory>* addMemory(const wchar_t* uid, const wchar_t* type, long start, long end,
                                            const wchar_t* group = nullptr)
    {
        // The holder ends with this function and the board keeps the feature alive, so the
        // returned pointer owns nothing and must not be used after the board is gone. The range is
        // set before the feature is added; end is the first address past it.
        IKV_ElectronicComponentFeaturePtr holder;
        auto* memory = boardtest::make<FakeMemory>(holder);
        memory->start = start;
        memory->end = end;
        // Without a group the property is left out altogether, not set to an empty text.
        if (group)
            board.add(holder, uid, {{L"FeatureType", type}, {L"MemoryGroup", group}});
        else
            board.add(holder, uid, {{L"FeatureType", type}});
        return memory;
    }

    IKV_CommandPtr command(const wchar_t* key, std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> properties = {})
    {
        const IKV_ElectronicComponentFeaturePtr feature = memorytest::createCommand(key);
        // The number keeps uids apart when a test adds the same key twice. The result of adding
        // goes to lastAdd and the command is returned even if that failed, so a test can examine a
        // command that could not connect.
        const std::wstring uid = std::wstring(key) + std::to_wstring(++commands);
        lastAdd = board.add(feature, uid.c_str(), properties);
        return IKV_CommandPtr(feature);
    }

    ATL::CComPtr<memorytest::RecordingTransaction> transaction(IKV_Command* joined)
    {
        // The recorder wraps the board's transaction and notes the names and progress a command
        // sets. Passing null skips the join, for a test that must prepare the transaction first.
        auto recorder = memorytest::recording(board.transaction());
        if (joined)
            IKV_ResourcePtr(joined)->JoinTransaction(recorder);
        return recorder;
    }

    HRESULT lastAdd = S_OK;
    int commands = 0;
};

// ---- through memory-in ----

TEST(MemoryInCommands, ReadReturnsTheFeaturesArrayOrSavesItAtAddressZero)
{
    MemoryChip chip;
    auto* memory = chip.addMemory(L"memin", L"MemoryIn", 0, 0x10000);
    memory->set(0x4000, counting(16, 0x40));
    const IKV_CommandPtr read = chip.command(L"MemoryReadMemIn");
    ASSERT_EQ(chip.lastAdd, S_OK);
    const auto transaction = chip.transaction(read);

    const auto returned = run(read, transaction, {_variant_t(0x4000L), _variant_t(16L)});
    ASSERT_EQ(returned.hr, S_OK) << narrow(returned.error);
    ASSERT_EQ(returned.results.size(), 1u);
    EXPECT_EQ(memorytest::bytesOf(returned.results[0]), counting(16, 0x40));
    // The array counts from 0, not from 0x4000: the address read is not carried in the result.
    EXPECT_EQ(memorytest::lowerBoundOf(returned.results[0]), 0);
    EXPECT_EQ(transaction->names(), std::vector<std::wstring>{L"Reading memory"});
    EXPECT_EQ(transaction->progress(), (std::vector<double>{0.0, 1.0}));

    // Saved as the feature returned it: 16 bytes at 0, not at 0x4000.
    const auto file = scratchFile("memin.hex");
    const auto saved = run(read, transaction, {_variant_t(0x4000L), _variant_t(16L), _variant_t(file.wstring().c_str())});
    ASSERT_EQ(saved.hr, S_OK) << narrow(saved.error);
    EXPECT_TRUE(saved.results.empty());
    EXPECT_EQ(loadImage(file), std::make_pair(0L, counting(16, 0x40)));

    // An empty name still goes to the buffer object, which refuses it; size 0 reaches the feature.
    EXPECT_TRUE(FAILED(run(read, transaction, {_variant_t(0L), _variant_t(4L), _variant_t(L"")}).hr));
    EXPECT_EQ(run(read, transaction, {_variant_t(0x10L), _variant_t(0L)}).hr, S_OK);
    // A size of 0 is not filtered out by the command: the feature sees a transfer of 0 bytes at
    // 0x10.
    EXPECT_EQ(memory->reads.back(), (FakeMemory::Transfer{0x10, 0, {}}));
}

TEST(MemoryInCommands, WriteGoesToTheAddressOrTheArraysLowerBound)
{
    MemoryChip chip;
    auto* memory = chip.addMemory(L"memin", L"MemoryIn", 0, 0x10000);
    const IKV_CommandPtr write = chip.command(L"MemoryWriteMemIn");
    const auto transaction = chip.transaction(write);

    // With one argument the array's lower bound is the target address. A second argument replaces
    // it: the array based at 0x2000 lands at 0x3000, not at 0x5000. The accessor and I2C writes
    // below add the two instead.
    ASSERT_EQ(run(write, transaction, {dataArray({1, 2, 3}, 0x2000)}).hr, S_OK);
    ASSERT_EQ(run(write, transaction, {dataArray({4, 5}, 0x2000), _variant_t(0x3000L)}).hr, S_OK);
    EXPECT_EQ(memory->get(0x2000, 3), (Bytes{1, 2, 3}));
    EXPECT_EQ(memory->get(0x3000, 2), (Bytes{4, 5}));
    EXPECT_EQ(transaction->names().back(), L"Writing memory");

    // Bytes as a VT_UI1 array are refused; a time-out is not tried again.
    const _variant_t bytes = memorytest::plainByteArray(2);
    const auto refused = run(write, transaction, {bytes});
    EXPECT_EQ(refused.hr, E_INVALIDARG);
    EXPECT_EQ(refused.error, L"Invalid parameter.");
    memory->timeOuts = 1;
    const size_t before = memory->writes.size();
    EXPECT_EQ(run(write, transaction, {dataArray({9})}).hr, kTimeOut);
    // One more write in the list, and not two, shows that the command gave up after the first
    // time-out.
    EXPECT_EQ(memory->writes.size(), before + 1);
}

TEST(MemoryInCommands, ConnectNeedsAConnectedMemoryInFeature)
{
    MemoryChip chip;
    IKV_ElectronicComponentFeaturePtr holder;
    auto* memory = boardtest::make<FakeMemory>(holder);
    // The refusal has to be set before the feature is added, because adding it also tries to
    // connect it. The command then finds no connected memory and fails in its turn.
    memory->refuseConnect = true;
    chip.board.add(holder, L"memin", {{L"FeatureType", L"MemoryIn"}});
    const IKV_CommandPtr read = chip.command(L"MemoryReadMemIn");
    EXPECT_EQ(chip.lastAdd, kNotConnected);
    EXPECT_EQ(boardtest::lastErrorText(), L"The command is not connected");
    // A command that did not connect has no memory feature to pass the call to, so both joining
    // and executing answer E_POINTER.
    EXPECT_EQ(IKV_ResourcePtr(read)->JoinTransaction(chip.board.transaction()), E_POINTER);
    EXPECT_EQ(run(read, chip.board.transaction(), {_variant_t(0L), _variant_t(1L)}).hr, E_POINTER);

    ASSERT_EQ(holder->Disconnect(), S_OK);
    memory->refuseConnect = false;
    ASSERT_EQ(holder->Connect(), S_OK);
    const IKV_ElectronicComponentFeaturePtr feature(read);
    // The memory must be connected before the command can be. The second Connect changes nothing,
    // as the single join counted below shows, and Disconnect can be repeated in the same way.
    ASSERT_EQ(feature->Connect(), S_OK);
    ASSERT_EQ(feature->Connect(), S_OK);
    EXPECT_EQ(IKV_ResourcePtr(read)->JoinTransaction(chip.board.transaction()), S_OK);
    EXPECT_EQ(memory->joins, 1);
    EXPECT_EQ(feature->Disconnect(), S_OK);
    EXPECT_EQ(feature->Disconnect(), S_OK);
}

// ---- through memory accessors ----

TEST(AccessorMemoryCommands, EachRequestGoesToTheAccessorHoldingIt)
{
    MemoryChip chip;
    // The ranges meet at 0x1000, which belongs to the second accessor because end is exclusive.
    auto* low = chip.addMemory(L"low", L"MemoryAccessor", 0x0000, 0x1000);
    auto* high = chip.addMemory(L"high", L"MemoryAccessor", 0x1000, 0x2000);
    low->set(0x0800, counting(0x800, 0));
    high->set(0x1000, counting(0x1000, 0x80));
    const IKV_CommandPtr read = chip.command(L"MemoryReadViaAccessor");
    ASSERT_EQ(chip.lastAdd, S_OK);
    const auto transaction = chip.transaction(read);

    struct Case {
        long address;
        long size;
        std::vector<FakeMemory::Transfer> low;
        std::vector<FakeMemory::Transfer> high;
    };
    // Each case lists the transfers either accessor must see; an empty list means it must not be
    // touched. 0x0FF0 + 0x10 = 0x1000 ends exactly at the border and stays with the first. 0x0FF8
    // + 0x10 = 0x1008 crosses it and is split into 8 and 8.
    const Case cases[] = {
        {0x1800, 0x10, {}, {{0x1800, 0x10, {}}}},
        {0x0800, 0x10, {{0x0800, 0x10, {}}}, {}},
        {0x0FF0, 0x10, {{0x0FF0, 0x10, {}}}, {}},
        // Straddling the two: each gives its share.
        {0x0FF8, 0x10, {{0x0FF8, 0x8, {}}}, {{0x1000, 0x8, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        low->reads.clear();
        high->reads.clear();
        const auto outcome = run(read, transaction, {_variant_t(c.address), _variant_t(c.size)});
        ASSERT_EQ(outcome.hr, S_OK) << narrow(outcome.error);
        EXPECT_EQ(low->reads, c.low);
        EXPECT_EQ(high->reads, c.high);
        Bytes expected;
        // The expected bytes are collected address by address from whichever memory holds them, so
        // joining the two shares in the wrong order would fail.
        for (long a = c.address; a < c.address + c.size; ++a)
            expected.push_back(a < 0x1000 ? low->get(a, 1)[0] : high->get(a, 1)[0]);
        EXPECT_EQ(memorytest::bytesOf(outcome.results[0]), expected);
        EXPECT_EQ(memorytest::lowerBoundOf(outcome.results[0]), 0);
    }

    // Below every accessor, and beyond every one, is no range of theirs.
    for (long address : {0x2000L, 0x1FF8L}) {
        // 0x1FF8 lies inside the second accessor, but 0x1FF8 + 0x10 = 0x2008 runs past its end,
        // and the whole request is refused, not shortened.
        const auto outside = run(read, transaction, {_variant_t(address), _variant_t(0x10L)});
        EXPECT_EQ(outside.hr, kInvalidRange);
        EXPECT_EQ(outside.error, L"Invalid address range");
    }
    // The range is changed after the command has connected and still takes effect, so the
    // accessors' limits are not fixed at that time.
    low->start = 0x100;
    EXPECT_EQ(run(read, transaction, {_variant_t(0x10L), _variant_t(4L)}).hr, kInvalidRange);

    // The caller's name stays; an empty name returns the data.
    const auto named = chip.transaction(nullptr);
    // The name is set on the inner transaction, past the recorder, so an empty list of names
    // afterwards shows that the command set none.
    named->inner->put_Name(_bstr_t(L"outer"));
    IKV_ResourcePtr(read)->JoinTransaction(named);
    // An empty file name counts as no file here, whereas MemoryReadMemIn passes it on and fails.
    const auto kept = run(read, named, {_variant_t(0x1000L), _variant_t(2L), _variant_t(L"")});
    ASSERT_EQ(kept.hr, S_OK) << narrow(kept.error);
    EXPECT_EQ(kept.results.size(), 1u);
    EXPECT_TRUE(named->names().empty());
}

TEST(AccessorMemoryCommands, WritesRunsBetweenHolesWhereTheirPositionsBelong)
{
    MemoryChip chip;
    auto* low = chip.addMemory(L"low", L"MemoryAccessor", 0x0000, 0x1000);
    auto* high = chip.addMemory(L"high", L"MemoryAccessor", 0x1000, 0x2000);
    const IKV_CommandPtr write = chip.command(L"MemoryWriteViaAccessor");
    const auto transaction = chip.transaction(write);
    const std::vector<VARTYPE> i4(4, VT_I4);

    ASSERT_EQ(run(write, transaction, {dataArray({1, 2, 3, 4}, 0x100)}).hr, S_OK);
    // The address argument is added to the array's lower bound: 0x100 + 0x10 = 0x110.
    ASSERT_EQ(run(write, transaction, {dataArray({5, 6, 7, 8}, 0x100), _variant_t(0x10L)}).hr, S_OK);
    EXPECT_EQ(low->writes, (std::vector<FakeMemory::Transfer>{{0x100, 4, i4}, {0x110, 4, i4}}));
    EXPECT_EQ(low->get(0x100, 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(low->get(0x110, 4), (Bytes{5, 6, 7, 8}));

    // [1, 2, hole, hole] is one transfer; [9, hole, 10, 11] two, the hole left as it was.
    low->writes.clear();
    // An empty variant marks a hole, a position that must not be written. The VT_UI1 elements here
    // still reach the accessor as VT_I4, like those given as long.
    std::vector<_variant_t> holes{_variant_t(static_cast<unsigned char>(1)), _variant_t(static_cast<unsigned char>(2)),
                                  _variant_t(), _variant_t()};
    ASSERT_EQ(run(write, transaction, {boardtest::arrayValue(boardtest::variantArray(holes, 0x200))}).hr, S_OK);
    // The marker lies under the hole at 0x301; writing anything there, even a zero, would destroy
    // it.
    low->set(0x301, {0xEE});
    std::vector<_variant_t> middle{_variant_t(9L), _variant_t(), _variant_t(10L), _variant_t(11L)};
    ASSERT_EQ(run(write, transaction, {boardtest::arrayValue(boardtest::variantArray(middle, 0x300))}).hr, S_OK);
    // Trailing holes cause no transfer at all. After the hole in the middle the address comes from
    // the element's position: 10 is at index 2, so its run starts at 0x300 + 2 = 0x302.
    EXPECT_EQ(low->writes, (std::vector<FakeMemory::Transfer>{
                               {0x200, 2, {VT_I4, VT_I4}}, {0x300, 1, {VT_I4}}, {0x302, 2, {VT_I4, VT_I4}}}));
    EXPECT_EQ(low->get(0x300, 4), (Bytes{9, 0xEE, 10, 11}));

    // 0x11 bytes at 0x0FF0: 0x10 in the first accessor, the byte at 0x1000 in the second.
    low->writes.clear();
    ASSERT_EQ(run(write, transaction, {dataArray(counting(0x11)), _variant_t(0x0FF0L)}).hr, S_OK);
    EXPECT_EQ(low->writes.size(), 1u);
    EXPECT_EQ(low->writes[0].address, 0x0FF0);
    EXPECT_EQ(low->writes[0].count, 0x10);
    // The data counts up from 1, so the seventeenth byte is 0x11, the one left over for the second
    // accessor.
    EXPECT_EQ(high->get(0x1000, 1), (Bytes{0x11}));

    const auto outside = run(write, transaction, {dataArray({1}), _variant_t(0x2000L)});
    EXPECT_EQ(outside.hr, kInvalidRange);
    EXPECT_EQ(run(write, transaction, {_variant_t(5L)}).hr, kInvalidValue);
    // Several runs leave a single name: once the transaction has one, later runs keep it.
    EXPECT_EQ(transaction->names(), std::vector<std::wstring>{L"Writing ram"});
}

TEST(AccessorMemoryCommands, AGroupUsesOnlyItsOwnAccessors)
{
    MemoryChip chip;
    // All three cover the same range, so the group alone can decide which of them is read.
    auto* a = chip.addMemory(L"a", L"MemoryAccessor", 0, 0x1000, L"A");
    auto* b = chip.addMemory(L"b", L"MemoryAccessor", 0, 0x1000, L"B");
    auto* plain = chip.addMemory(L"plain", L"MemoryAccessor", 0, 0x1000);
    const IKV_CommandPtr grouped = chip.command(L"MemoryReadViaAccessor", {{L"MemoryGroup", L"A"}});
    const auto transaction = chip.transaction(grouped);
    EXPECT_EQ(a->joins, 1);
    EXPECT_EQ(b->joins + plain->joins, 0);
    ASSERT_EQ(run(grouped, transaction, {_variant_t(0L), _variant_t(4L)}).hr, S_OK);
    EXPECT_EQ(a->reads.size(), 1u);
    EXPECT_TRUE(b->reads.empty() && plain->reads.empty());

    // Without a group every connected accessor is joined; with none at all Connect fails.
    const IKV_CommandPtr all = chip.command(L"MemoryWriteViaAccessor");
    chip.transaction(all);
    // The first accessor was already joined once by the grouped command; one more join for each of
    // the three makes 1 + 3 = 4.
    EXPECT_EQ(a->joins + b->joins + plain->joins, 4);
    // No accessor has group C, and the command does not fall back to the one without a group.
    chip.command(L"MemoryWriteViaAccessor", {{L"MemoryGroup", L"C"}});
    EXPECT_EQ(chip.lastAdd, kNotConnected);
    EXPECT_EQ(boardtest::lastErrorText(), L"The command is not connected");
}

// ---- the I2C memory window ----

struct WindowChip : MemoryChip {
    WindowChip()
    {
        // The I2C feature is on the board before a test adds its command, which needs it when it
        // connects.
        i2c = boardtest::make<memorytest::WindowI2C>(i2cHolder);
        board.add(i2cHolder, L"i2c", {{L"FeatureType", L"I2C"}});
    }
    memorytest::WindowI2C* i2c = nullptr;
    IKV_ElectronicComponentFeaturePtr i2cHolder;
};

TEST(I2CMemoryCommands, ReadsFramesTheOffsetInsideTheWindow)
{
    WindowChip chip;
    // The window is filled at offsets, not at the addresses a caller uses: with AddressOffset
    // 0x1000, address 0x1005 is offset 0x0005.
    chip.i2c->window.set(0x0005, {0xA1, 0xA2, 0xA3, 0xA4});
    chip.i2c->window.set(0x1FFF, {0x5A});
    const IKV_CommandPtr read =
        chip.command(L"I2CMemoryRead", {{L"I2CAddress", L"0x50"}, {L"AddressOffset", L"0x1000"}, {L"Frequency", L"400000"}});
    ASSERT_EQ(chip.lastAdd, S_OK) << narrow(boardtest::lastErrorText());
    const auto transaction = chip.transaction(read);

    const auto four = run(read, transaction, {_variant_t(0x1005L), _variant_t(4L)});
    ASSERT_EQ(four.hr, S_OK) << narrow(four.error);
    EXPECT_EQ(memorytest::bytesOf(four.results[0]), (Bytes{0xA1, 0xA2, 0xA3, 0xA4}));
    // The frame is the offset, high byte first, with the top bit set for a read: 0x80 | 0x00, then
    // 0x05.
    EXPECT_EQ(chip.i2c->window.writes().back(), (Bytes{0x80, 0x05}));
    // The slave address and the speed are set before the transfer, in this order; 80 is 0x50 in
    // decimal.
    EXPECT_EQ(chip.i2c->calls, (std::vector<std::string>{"address 80", "frequency 400000", "writeThenRead 4"}));

    const auto last = run(read, transaction, {_variant_t(0x2FFFL), _variant_t(1L)});
    ASSERT_EQ(last.hr, S_OK);
    EXPECT_EQ(memorytest::bytesOf(last.results[0]), Bytes{0x5A});
    // 0x2FFF - 0x1000 = 0x1FFF is the last offset in the window: 0x80 | 0x1F = 0x9F, then 0xFF.
    EXPECT_EQ(chip.i2c->window.writes().back(), (Bytes{0x9F, 0xFF}));

    // The detail is the offset (kept to 16 bits) plus AddressOffset.
    const std::pair<long, const wchar_t*> outside[] = {{0x3000, L"Unsupported address: 0x3000"},
                                                       {0x0FFF, L"Unsupported address: 0x10fff"}};
    // 0x3000 - 0x1000 = 0x2000 is one past the window, and adding the offset back gives 0x3000.
    // 0x0FFF - 0x1000 is -1, kept as 0xFFFF, and 0xFFFF + 0x1000 = 0x10FFF. Progress reaches 1.0
    // even for a refused read.
    for (const auto& [address, text] : outside) {
        const auto refused = run(read, transaction, {_variant_t(address), _variant_t(1L)});
        EXPECT_EQ(refused.hr, kUnsupportedAddress);
        EXPECT_EQ(refused.error, text);
        EXPECT_EQ(transaction->progress().back(), 1.0);
    }
    EXPECT_TRUE(transaction->names().empty());
    EXPECT_TRUE(FAILED(run(read, transaction, {_variant_t(0x10000L), _variant_t(1L)}).hr));
}

TEST(I2CMemoryCommands, WriteSendsOneFrameAtTheArraysAddress)
{
    WindowChip chip;
    const IKV_CommandPtr write = chip.command(L"I2CMemoryWrite", {{L"I2CAddress", L"0x50"}});
    const auto transaction = chip.transaction(write);

    ASSERT_EQ(run(write, transaction, {dataArray({0xAA, 0xBB}), _variant_t(0x0123L)}).hr, S_OK);
    // A write leaves the top bit of the first byte clear and sends the data in the same frame,
    // right after the two address bytes.
    EXPECT_EQ(chip.i2c->window.writes().back(), (Bytes{0x01, 0x23, 0xAA, 0xBB}));
    EXPECT_EQ(chip.i2c->window.get(0x0123, 2), (Bytes{0xAA, 0xBB}));
    EXPECT_EQ(chip.i2c->writeTypes.back(), (std::vector<VARTYPE>{VT_UI1, VT_UI1, VT_UI1, VT_UI1}));

    ASSERT_EQ(run(write, transaction, {dataArray({1}, 0x10)}).hr, S_OK);
    EXPECT_EQ(chip.i2c->window.writes().back(), (Bytes{0x00, 0x10, 0x01}));
    ASSERT_EQ(run(write, transaction, {dataArray({2}, 0x10), _variant_t(0x100L)}).hr, S_OK);
    // Lower bound and address argument add up: 0x10 + 0x100 = 0x110.
    EXPECT_EQ(chip.i2c->window.writes().back(), (Bytes{0x01, 0x10, 0x02}));

    const auto beyond = run(write, transaction, {dataArray({1}), _variant_t(0x2000L)});
    EXPECT_EQ(beyond.hr, kUnsupportedAddress);
    EXPECT_EQ(beyond.error, L"Unsupported address: 0x2000");
    const _variant_t bytes = memorytest::plainByteArray(1);
    const auto refused = run(write, transaction, {bytes});
    // MemoryWriteMemIn answers the same kind of array with E_INVALIDARG; here it is the code for
    // an invalid value.
    EXPECT_EQ(refused.hr, kInvalidValue);
    EXPECT_EQ(refused.error, L"Invalid parameter value");
    // Every execution names the slave and the speed again.
    long frames = 0;
    for (const std::string& call : chip.i2c->calls)
        frames += call.rfind("address", 0) == 0 ? 1 : 0;
    // Three writes went through and two were refused, so the slave address is set even in a run
    // that then refuses its arguments.
    EXPECT_EQ(frames, 5);
}

} // namespace
