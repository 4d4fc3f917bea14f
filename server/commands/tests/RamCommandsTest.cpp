// The RAM and NVRAM commands in process, byte for byte against the simulator's chip firmware
// behind the user messenger: block sizes, addresses, the word-by-word read, the per-block
// attempts of RamWrite, NVRAM through the chip buffer, files through the buffer object.
#include "BoardFakes.h"
#include "MemoryFakes.h"

#include "MemoryAccessorImp.h"

#include "boardsim/RamFirmware.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

namespace {

using boardtest::Fault;
using memorytest::Bytes;
using memorytest::counting;
using memorytest::dataArray;
using memorytest::run;

// The casts are needed because these literals are above 0x7FFFFFFF while HRESULT is signed; the
// top bit is what makes FAILED true. The tests pair them with texts: kUnexpectedReply with
// "Unexpected command reply", kNoAck with "ACK not received from the board", kInvalidValue with
// "Invalid parameter value".
constexpr HRESULT kUnexpectedReply = static_cast<HRESULT>(0x80045648);
constexpr HRESULT kNoAck = static_cast<HRESULT>(0x80045649);
constexpr HRESULT kInvalidValue = static_cast<HRESULT>(0x80045631);

// Turns each wchar_t into one char, which keeps ASCII text intact. It serves the failure messages
// alone; the error texts themselves are compared wide.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// The fixture of these tests: one fake board whose messenger leads to the simulated chip. A test
// plants memory, creates commands, joins them to a transaction, runs them, and then compares both
// the bytes in the chip and the requests that went over the wire.
struct RamChip {
    boardtest::Board board;
    // A reference into the firmware owned by the board's messenger. Members are initialised in the
    // order of their declaration, so board has to stay above this line.
    boardsim::RamFirmware& memory = board.messenger->firmware.memory();
    int commands = 0;

    // Creates a command by its key and adds it to the board with its properties. A failed add is
    // reported by EXPECT, since ASSERT can't be used in a function that returns a value, so the
    // caller still gets the command and goes on.
    IKV_CommandPtr command(const wchar_t* key, std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> properties = {})
    {
        const IKV_ElectronicComponentFeaturePtr feature = memorytest::createCommand(key);
        // The running number keeps the uids apart when a test creates two commands of one key,
        // such as RamRead1 and RamRead2.
        const std::wstring uid = std::wstring(key) + std::to_wstring(++commands);
        EXPECT_EQ(board.add(feature, uid.c_str(), properties), S_OK) << narrow(boardtest::lastErrorText());
        return IKV_CommandPtr(feature);
    }

    // Wraps the board's transaction in a recorder of names and progress and joins one command to
    // it. Where a test shares the transaction with further commands, it joins them itself through
    // JoinTransaction.
    ATL::CComPtr<memorytest::RecordingTransaction> transaction(IKV_Command* joined)
    {
        auto recorder = memorytest::recording(board.transaction());
        IKV_ResourcePtr(joined)->JoinTransaction(recorder);
        return recorder;
    }

    // Returns a copy of the whole request log since the fixture was made. The log is not cleared
    // between runs, so tests take its size before a run and compare it afterwards, and call this
    // again to see new requests.
    std::vector<Bytes> requests()
    {
        std::vector<Bytes> sent;
        for (const auto& request : board.messenger->requests())
            sent.push_back(request);
        return sent;
    }
};

// The first `count` bytes of a request.
Bytes head(const Bytes& request, size_t count)
{
    // The smaller of the two lengths is used so that a request shorter than count is returned
    // whole instead of being read past its end.
    return Bytes(request.begin(), request.begin() + static_cast<long>(std::min(count, request.size())));
}

// The lengths of the data of each request, past a header of `header` bytes.
std::vector<size_t> dataLengths(const std::vector<Bytes>& requests, size_t header)
{
    // Each request must be at least header bytes long; the subtraction is unsigned, so a shorter
    // one would give a huge length instead of a negative one.
    std::vector<size_t> lengths;
    for (const Bytes& request : requests)
        lengths.push_back(request.size() - header);
    return lengths;
}

// Plants 300 bytes and reads them back, then checks the three things a caller sees (data, lower
// bound, progress) and the exact requests. The second half covers refused replies, bad arguments
// and a read of no bytes.
TEST(RamCommands, RamReadInBlocksOfTheMessengerSizeWithTheAddressAsLowerBound)
{
    RamChip chip;
    chip.memory.setRam(0x1000, counting(300));
    const IKV_CommandPtr read = chip.command(L"RamRead");
    const auto transaction = chip.transaction(read);

    const auto outcome = run(read, transaction, {_variant_t(0x1000L), _variant_t(300L)});
    ASSERT_EQ(outcome.hr, S_OK) << narrow(outcome.error);
    ASSERT_EQ(outcome.results.size(), 1u);
    EXPECT_EQ(memorytest::bytesOf(outcome.results[0]), counting(300));
    EXPECT_EQ(memorytest::lowerBoundOf(outcome.results[0]), 0x1000);
    const auto requests = chip.requests();
    // 300 bytes in blocks of 63 make four full blocks and a rest: 4 * 63 = 252, and 300 - 252 =
    // 48.
    ASSERT_EQ(requests.size(), 5u);
    // The request is 0x52, four address bytes and four count bytes, both with the most significant
    // byte first. The last block starts at 0x1000 + 252 = 0x10FC.
    EXPECT_EQ(requests[0], (Bytes{0x52, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 63}));
    EXPECT_EQ(requests[4], (Bytes{0x52, 0x00, 0x00, 0x10, 0xFC, 0x00, 0x00, 0x00, 48}));
    const std::vector<double> progress = transaction->progress();
    // Seven reports fit one at the start, one after each of the five blocks and one at the end.
    // After the first block 63 / 300 = 0.21 is reported, after the fourth 252 / 300 = 0.84.
    ASSERT_EQ(progress.size(), 7u);
    EXPECT_EQ(progress.front(), 0.0);
    EXPECT_NEAR(progress[1], 0.21, 1e-12);
    EXPECT_NEAR(progress[4], 0.84, 1e-12);
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_EQ(transaction->names(), std::vector<std::wstring>{L"Reading ram"});

    // A reply one byte long, or led by another byte, is refused.
    for (Fault fault : {Fault::wrongLength, Fault::wrongFirst}) {
        // A single injected fault is enough to fail the run, so a bad reply to a block read is not
        // answered with another attempt.
        chip.board.messenger->inject(fault);
        const auto refused = run(read, transaction, {_variant_t(0L), _variant_t(4L)});
        EXPECT_EQ(refused.hr, kUnexpectedReply);
        EXPECT_EQ(refused.error, L"Unexpected command reply");
    }
    // Unchecked: a size that is no number is the conversion's error; a missing one E_INVALIDARG.
    EXPECT_TRUE(FAILED(run(read, transaction, {_variant_t(0L), _variant_t(L"many")}).hr));
    EXPECT_EQ(run(read, transaction, {_variant_t(0L)}).hr, E_INVALIDARG);
    // A size 0 sends nothing.
    const size_t before = chip.requests().size();
    const auto empty = run(read, transaction, {_variant_t(0x20L), _variant_t(0L)});
    ASSERT_EQ(empty.hr, S_OK);
    EXPECT_TRUE(memorytest::bytesOf(empty.results[0]).empty());
    EXPECT_EQ(chip.requests().size(), before);
}

// In this mode the read goes through the chip's 16-bit registers and not through the RAM request,
// so the test plants registers and leaves the RAM alone.
TEST(RamCommands, WordByWordReadWithUsingRegisters)
{
    RamChip chip;
    // 16-bit registers, most significant byte first: 0x2211 at 0x200, 0x4433 at 0x202.
    chip.board.messenger->firmware.setRegisters(0x0200, {0x22, 0x11, 0x44, 0x33});
    const IKV_CommandPtr words = chip.command(L"RamRead", {{L"WorkingMode", L"UsingRegisters"}});
    const auto transaction = chip.transaction(words);
    const auto outcome = run(words, transaction, {_variant_t(0x200L), _variant_t(3L)});
    ASSERT_EQ(outcome.hr, S_OK) << narrow(outcome.error);
    // The low byte of each word comes first: 0x2211 gives 0x11, 0x22. Three bytes need two words,
    // and the high byte 0x44 of the second is dropped.
    EXPECT_EQ(memorytest::bytesOf(outcome.results[0]), (Bytes{0x11, 0x22, 0x33}));
    EXPECT_EQ(memorytest::lowerBoundOf(outcome.results[0]), 0x200);
    // One request of 0x06 and a two-byte address is sent for each word, and the address moves on
    // by two.
    EXPECT_EQ(chip.requests(), (std::vector<Bytes>{{0x06, 0x02, 0x00}, {0x06, 0x02, 0x02}}));
    // 16-bit addresses: 0x10000 does not convert.
    EXPECT_TRUE(FAILED(run(words, transaction, {_variant_t(0x10000L), _variant_t(2L)}).hr));

    // Another letter case reads in blocks.
    const IKV_CommandPtr blocks = chip.command(L"RamRead", {{L"WorkingMode", L"usingregisters"}});
    ASSERT_EQ(run(blocks, transaction, {_variant_t(0x200L), _variant_t(3L)}).hr, S_OK);
    EXPECT_EQ(chip.requests().back()[0], 0x52);
}

// Covers the block size of the NVRAM read and its optional third argument, a file name that
// decides whether the data is returned or saved.
TEST(RamCommands, NvramReadsInBlocksOf254AndSavesWhereItRead)
{
    RamChip chip;
    // The messenger is given far more room than a block takes, so the 254 seen below is the
    // command's own limit and not the messenger's.
    chip.board.messenger->maxSend = 1000;
    chip.memory.setNvram(0x0100, counting(600));
    const IKV_CommandPtr read = chip.command(L"NVRAMRead");
    const auto transaction = chip.transaction(read);

    const auto outcome = run(read, transaction, {_variant_t(0x100L), _variant_t(600L)});
    ASSERT_EQ(outcome.hr, S_OK) << narrow(outcome.error);
    EXPECT_EQ(memorytest::bytesOf(outcome.results[0]), counting(600));
    // The request is 0x17, a two-byte address and a one-byte count. 600 = 254 + 254 + 92, at
    // 0x0100, 0x0100 + 0xFE = 0x01FE and 0x01FE + 0xFE = 0x02FC.
    EXPECT_EQ(chip.requests(), (std::vector<Bytes>{{0x17, 0x01, 0x00, 254}, {0x17, 0x01, 0xFE, 254}, {0x17, 0x02, 0xFC, 92}}));
    EXPECT_EQ(transaction->names(), std::vector<std::wstring>{L"Reading nvram"});

    // An empty name returns the data; a name saves it at its address and returns nothing.
    EXPECT_EQ(run(read, transaction, {_variant_t(0x100L), _variant_t(4L), _variant_t(L"")}).results.size(), 1u);
    const auto file = std::filesystem::temp_directory_path() / "kv-nvram-read.hex";
    // A file left by an earlier run would let the load below succeed even if this run saved
    // nothing.
    std::filesystem::remove(file);
    const auto saved = run(read, transaction, {_variant_t(0x100L), _variant_t(16L), _variant_t(file.wstring().c_str())});
    ASSERT_EQ(saved.hr, S_OK) << narrow(saved.error);
    EXPECT_TRUE(saved.results.empty());
    IKV_BufferPtr buffer;
    ASSERT_EQ(buffer.CreateInstance(L"CKavrelHelper7.BufferAccessor"), S_OK);
    // The file is loaded through the buffer object because that gives back the address kept in it
    // as well as the bytes.
    ASSERT_EQ(buffer->Load(_bstr_t(file.wstring().c_str())), S_OK);
    long start = 0;
    buffer->get_Address(&start);
    EXPECT_EQ(start, 0x100);
}

TEST(RamCommands, RamWriteAddsTheLowerBoundAndSkipsHoles)
{
    RamChip chip;
    // The header of 0x53 and four address bytes takes five of the 68 elements and leaves 63 for
    // data, so 100 bytes go out as 63 and 37.
    chip.board.messenger->maxReceive = 68;
    const IKV_CommandPtr write = chip.command(L"RamWrite");
    const auto transaction = chip.transaction(write);

    ASSERT_EQ(run(write, transaction, {dataArray(counting(100), 0x2000)}).hr, S_OK);
    EXPECT_EQ(chip.memory.ram(0x2000, 100), counting(100));
    EXPECT_EQ(dataLengths(chip.requests(), 5), (std::vector<size_t>{63, 37}));
    // The second block starts at 0x2000 + 63 = 0x203F.
    EXPECT_EQ(head(chip.requests()[1], 5), (Bytes{0x53, 0x00, 0x00, 0x20, 0x3F}));
    // The address argument is added to the array's lower bound and does not replace it: 0x2000 +
    // 0x10 = 0x2010.
    ASSERT_EQ(run(write, transaction, {dataArray({7, 8}, 0x2000), _variant_t(0x10L)}).hr, S_OK);
    EXPECT_EQ(chip.memory.ram(0x2010, 2), (Bytes{7, 8}));
    // Two runs have used this transaction, yet one name is recorded: a transaction that already
    // has a name is not named again.
    EXPECT_EQ(transaction->names(), std::vector<std::wstring>{L"Writing ram"});

    // A hole is no byte of the image: the memory under it stays.
    chip.memory.setRam(0x3001, {0xEE});
    std::vector<_variant_t> holed{_variant_t(static_cast<unsigned char>(1)), _variant_t(),
                                  _variant_t(static_cast<unsigned char>(3))};
    ASSERT_EQ(run(write, transaction, {boardtest::arrayValue(boardtest::variantArray(holed, 0x3000))}).hr, S_OK);
    EXPECT_EQ(chip.memory.ram(0x3000, 3), (Bytes{1, 0xEE, 3}));

    // The low byte of each value goes out; another argument type is refused.
    ASSERT_EQ(run(write, transaction, {boardtest::arrayValue(boardtest::variantArray({_variant_t(0x1234L)}, 0x40))}).hr, S_OK);
    EXPECT_EQ(chip.memory.ram(0x40, 1), Bytes{0x34});
    const auto refused = run(write, transaction, {_variant_t(1L)});
    EXPECT_EQ(refused.hr, E_FAIL);
    EXPECT_EQ(refused.error, L"The parameter's variant type is incorrect");
    // Three faults are queued because a block has three attempts; with fewer, a later attempt
    // could still succeed and hide the error.
    chip.board.messenger->inject(Fault::nak, 3);
    const auto nak = run(write, transaction, {dataArray({1})});
    EXPECT_EQ(nak.hr, kNoAck);
}

// The attempts are counted per block and not per run. The log shows this, as a repeated block
// appears as an identical request.
TEST(RamCommands, RamWriteTriesEachBlockThreeTimes)
{
    RamChip chip;
    chip.board.messenger->maxReceive = 10; // five bytes a block
    const IKV_CommandPtr write = chip.command(L"RamWrite");
    const auto transaction = chip.transaction(write);

    // Two time-outs use up the first two attempts of block one, and the third goes through. With
    // the second block's single request that makes four, the last one at 0x100 + 5 = 0x105 with
    // the remaining three bytes.
    chip.board.messenger->inject(Fault::timeOutReceive, 2);
    const auto retried = run(write, transaction, {dataArray(counting(8)), _variant_t(0x100L)});
    ASSERT_EQ(retried.hr, S_OK) << narrow(retried.error);
    const auto requests = chip.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0], requests[1]);
    EXPECT_EQ(requests[1], requests[2]);
    EXPECT_EQ(requests[3], (Bytes{0x53, 0x00, 0x00, 0x01, 0x05, 6, 7, 8}));
    EXPECT_EQ(chip.memory.ram(0x100, 8), counting(8));

    // Three failures: the third one's error, and the blocks before stay written.
    chip.board.messenger->inject(Fault::timeOutReceive, 2);
    // The last fault differs from the two before it, so the error code tells which attempt is
    // reported: kNoAck can come from the third one alone. The log grows from four requests to
    // seven.
    chip.board.messenger->inject(Fault::nak);
    const auto failed = run(write, transaction, {dataArray({9, 9}), _variant_t(0x200L)});
    EXPECT_EQ(failed.hr, kNoAck);
    EXPECT_EQ(failed.error, L"ACK not received from the board");
    EXPECT_EQ(chip.requests().size(), 7u);
}

// In this mode the request is 0x13 with a two-byte address. The shorter header leaves 68 - 3 = 65
// bytes for data, so 70 bytes go out as 65 and 5.
TEST(RamCommands, SixteenBitRamWriteStaysInsideTheFirst64K)
{
    RamChip chip;
    chip.board.messenger->maxReceive = 68;
    const IKV_CommandPtr write = chip.command(L"RamWrite", {{L"WorkingMode", L"16bit"}});
    const auto transaction = chip.transaction(write);
    ASSERT_EQ(run(write, transaction, {dataArray(counting(70)), _variant_t(0xFF00L)}).hr, S_OK);
    EXPECT_EQ(head(chip.requests()[0], 3), (Bytes{0x13, 0xFF, 0x00}));
    EXPECT_EQ(dataLengths(chip.requests(), 3), (std::vector<size_t>{65, 5}));
    EXPECT_EQ(chip.memory.ram(0xFF00, 70), counting(70));

    // A write that would run past 0xFFFF into the bottom of the memory is refused whole.
    const size_t before = chip.requests().size();
    // 0xFFF0 + 0x60 = 0x10050, which is 0x50 bytes too many for a two-byte address. Even the 0x10
    // bytes that would fit are not sent, so the range has to be checked before the first block.
    const auto wrapping = run(write, transaction, {dataArray(counting(0x60)), _variant_t(0xFFF0L)});
    EXPECT_EQ(wrapping.hr, kInvalidValue);
    EXPECT_EQ(chip.requests().size(), before);
    // 0x0031 is one of the addresses the surplus would reach if the address wrapped round to zero.
    EXPECT_FALSE(chip.memory.ramWritten(0x0031));
}

// The index of the address space is the first argument and the second element of the request. The
// write adds the lower bound 0x10 to the address 0x1000, so the data lies at 0x1010.
TEST(RamCommands, AddressSpacesReadAndWriteByIndex)
{
    RamChip chip;
    chip.board.messenger->maxReceive = 16;
    const IKV_CommandPtr write = chip.command(L"RamWriteAddrSpace");
    const IKV_CommandPtr read = chip.command(L"RamReadAddrSpace");
    const auto transaction = chip.transaction(write);
    IKV_ResourcePtr(read)->JoinTransaction(transaction);

    ASSERT_EQ(run(write, transaction, {_variant_t(3L), dataArray(counting(12), 0x10), _variant_t(0x1000L)}).hr, S_OK);
    // Ten bytes a block: the six-element header and the data fit one message.
    EXPECT_EQ(chip.requests()[0], (Bytes{0x57, 3, 0x00, 0x00, 0x10, 0x10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(chip.memory.space(3, 0x1010, 12), counting(12));
    // The same address in plain RAM still reads zero, which shows that the write went to space 3
    // and nowhere else.
    EXPECT_EQ(chip.memory.ram(0x1010, 1), Bytes{0});

    const auto outcome = run(read, transaction, {_variant_t(3L), _variant_t(0x1010L), _variant_t(12L)});
    ASSERT_EQ(outcome.hr, S_OK) << narrow(outcome.error);
    EXPECT_EQ(memorytest::bytesOf(outcome.results[0]), counting(12));
    EXPECT_EQ(memorytest::lowerBoundOf(outcome.results[0]), 0x1010);
    // The read request carries the index, four address bytes and four count bytes after 0x56.
    EXPECT_EQ(chip.requests().back(), (Bytes{0x56, 3, 0x00, 0x00, 0x10, 0x10, 0x00, 0x00, 0x00, 12}));

    // Checked: an index above 255 is refused before anything is sent.
    EXPECT_EQ(run(read, transaction, {_variant_t(256L), _variant_t(0L), _variant_t(1L)}).hr, kInvalidValue);
}

// NVRAM is written in two steps: requests of 0x13 load a piece of the image into the chip's RAM
// buffer, then one request of 0x15 programs that piece from the buffer into NVRAM. The program
// request must follow all loads of its piece, as the next piece reuses the same buffer.
TEST(RamCommands, NvramWriteGoesThroughTheChipBuffer)
{
    RamChip chip;
    chip.board.setComponentProperty(L"ChipBufferAddress", L"0x2000");
    chip.board.setComponentProperty(L"ChipBufferSize", L"0x1000");
    // The load header is 0x13 and a two-byte address, three elements, so 0x103 - 3 = 0x100 bytes
    // of data remain.
    chip.board.messenger->maxReceive = 0x103; // 0x100 bytes a chip buffer block
    const IKV_CommandPtr write = chip.command(L"NVRAMWrite");
    const auto transaction = chip.transaction(write);

    Bytes image;
    for (int i = 0; i < 0x1800; ++i)
        image.push_back(static_cast<unsigned char>(i * 7));
    const auto outcome = run(write, transaction, {dataArray(image), _variant_t(0x100L)});
    ASSERT_EQ(outcome.hr, S_OK) << narrow(outcome.error);
    EXPECT_EQ(chip.memory.nvram(0x100, 0x1800), image);
    std::vector<Bytes> programs;
    size_t loads = 0;
    for (const Bytes& request : chip.requests()) {
        if (request[0] == 0x15)
            programs.push_back(request);
        else
            ++loads;
    }
    // After 0x15 come the buffer address, the NVRAM address and the length, two bytes each. The
    // image of 0x1800 bytes exceeds the buffer of 0x1000, so it is programmed as 0x1000 bytes at
    // 0x0100 and 0x0800 bytes at 0x1100.
    EXPECT_EQ(programs, (std::vector<Bytes>{{0x15, 0x20, 0x00, 0x01, 0x00, 0x10, 0x00},
                                            {0x15, 0x20, 0x00, 0x11, 0x00, 0x08, 0x00}}));
    // 0x1000 / 0x100 = 16 loads for the first piece and 8 for the second make 24, or 0x18.
    EXPECT_EQ(loads, 0x18u);
    EXPECT_EQ(head(chip.requests()[0], 3), (Bytes{0x13, 0x20, 0x00}));
    // Requests 0 to 15 load the first piece and request 16 programs it, so request 17 is the first
    // load of the second piece, again at the start of the buffer.
    EXPECT_EQ(head(chip.requests()[17], 3), (Bytes{0x13, 0x20, 0x00}));
    EXPECT_EQ(transaction->names(), std::vector<std::wstring>{L"writing nvram"});

    // A chip buffer of no bytes, or of more than 16 bits can count, is refused.
    for (const wchar_t* size : {L"0", L"0x10000"}) {
        // The property is changed on a board whose command has already run, and the next run obeys
        // it, so the buffer size is not fixed when the command is added.
        chip.board.setComponentProperty(L"ChipBufferSize", size);
        EXPECT_EQ(run(write, transaction, {dataArray({1})}).hr, kInvalidValue);
    }
}

TEST(RamCommands, MessagesTooSmallForOneByteAreRefused)
{
    RamChip chip;
    const IKV_CommandPtr read = chip.command(L"RamRead");
    const IKV_CommandPtr write = chip.command(L"RamWrite");
    const auto transaction = chip.transaction(read);
    IKV_ResourcePtr(write)->JoinTransaction(transaction);
    chip.board.messenger->maxSend = 1;
    // The five header elements of a RamWrite request use up all of this, so no data byte would
    // fit. Without the refusal, a block size of zero could never advance through the data.
    chip.board.messenger->maxReceive = 5;
    const auto read1 = run(read, transaction, {_variant_t(0L), _variant_t(1L)});
    EXPECT_EQ(read1.hr, kInvalidValue);
    EXPECT_EQ(read1.error, L"Invalid parameter value: MaxSendSize 0 leaves no room for data");
    EXPECT_EQ(run(write, transaction, {dataArray({1})}).hr, kInvalidValue);
    EXPECT_TRUE(chip.requests().empty());
}

// ---- over register requests ----

TEST(RegisterMemoryCommands, ReadCoversTheRangeWithFourByteEntriesFirst)
{
    RamChip chip;
    chip.board.messenger->firmware.setRegisters(0x100, counting(10, 0x10));
    const IKV_CommandPtr read = chip.command(L"MemReadViaRegRead");
    const auto transaction = chip.transaction(read);

    const auto outcome = run(read, transaction, {_variant_t(0x100L), _variant_t(10L)});
    ASSERT_EQ(outcome.hr, S_OK) << narrow(outcome.error);
    EXPECT_EQ(chip.requests(), (std::vector<Bytes>{{0x46, 2, 0x01, 0x00, 4, 0x01, 0x04, 4, 0x01, 0x08, 1, 0x01, 0x09, 1}}));
    EXPECT_EQ(memorytest::bytesOf(outcome.results[0]), counting(10, 0x10));
    EXPECT_EQ(memorytest::lowerBoundOf(outcome.results[0]), 0x100);
    EXPECT_EQ(transaction->names(), std::vector<std::wstring>{L"Reading memory"});

    // The end 0x1000000 needs four address bytes.
    ASSERT_EQ(run(read, transaction, {_variant_t(0xFFFFF0L), _variant_t(0x10L)}).hr, S_OK);
    EXPECT_EQ(head(chip.requests().back(), 6), (Bytes{0x46, 4, 0x00, 0xFF, 0xFF, 0xF0}));

    // Blocks of the messenger's size: 16 elements leave room for three entries of w = 2.
    chip.board.messenger->maxSend = 16;
    const size_t before = chip.requests().size();
    ASSERT_EQ(run(read, transaction, {_variant_t(0x100L), _variant_t(10L)}).hr, S_OK);
    const auto requests = chip.requests();
    EXPECT_EQ(requests.size() - before, 1u);
    // All ten bytes still go in one request: 2 elements of header and 4 entries of 3 elements make
    // 14.
    EXPECT_EQ(requests.back(), (Bytes{0x46, 2, 0x01, 0x00, 4, 0x01, 0x04, 4, 0x01, 0x08, 1, 0x01, 0x09, 1}));
    chip.board.messenger->maxSend = 10; // four entries of w = 1: two 4-byte ones, then the two bytes left
    ASSERT_EQ(run(read, transaction, {_variant_t(0x10L), _variant_t(10L)}).hr, S_OK);
    EXPECT_EQ(chip.requests().size() - requests.size(), 2u);
    // The second request starts at 0x18, so the first one covered the eight bytes from 0x10 to
    // 0x17.
    EXPECT_EQ(chip.requests().back(), (Bytes{0x46, 1, 0x18, 1, 0x19, 1}));

    // Size 0 sends nothing.
    const size_t sent = chip.requests().size();
    const auto empty = run(read, transaction, {_variant_t(0x300L), _variant_t(0L)});
    ASSERT_EQ(empty.hr, S_OK);
    EXPECT_EQ(memorytest::lowerBoundOf(empty.results[0]), 0x300);
    EXPECT_EQ(chip.requests().size(), sent);
}

// The property is compared by exact spelling: "Little endian" reverses the bytes of a four-byte
// entry, while "little endian" leaves the order as it is. The fifth byte travels in an entry of
// its own and stays as it is in both cases.
TEST(RegisterMemoryCommands, LittleEndianSwapsTheFourByteEntriesOnly)
{
    RamChip chip;
    chip.board.messenger->firmware.setRegisters(0x40, {0x11, 0x22, 0x33, 0x44, 0x55});
    const IKV_CommandPtr little = chip.command(L"MemReadViaRegRead", {{L"Endianess", L"Little endian"}});
    const IKV_CommandPtr other = chip.command(L"MemReadViaRegRead", {{L"Endianess", L"little endian"}});
    const IKV_CommandPtr write = chip.command(L"MemWriteViaRegWrite", {{L"Endianess", L"Little endian"}});
    const auto transaction = chip.transaction(little);
    IKV_ResourcePtr(other)->JoinTransaction(transaction);
    IKV_ResourcePtr(write)->JoinTransaction(transaction);

    EXPECT_EQ(memorytest::bytesOf(run(little, transaction, {_variant_t(0x40L), _variant_t(5L)}).results.at(0)),
              (Bytes{0x44, 0x33, 0x22, 0x11, 0x55}));
    EXPECT_EQ(memorytest::bytesOf(run(other, transaction, {_variant_t(0x40L), _variant_t(5L)}).results.at(0)),
              (Bytes{0x11, 0x22, 0x33, 0x44, 0x55}));
    ASSERT_EQ(run(write, transaction, {dataArray({1, 2, 3, 4, 5}), _variant_t(0x80L)}).hr, S_OK);
    // A write entry is address, length and data. The bytes 1, 2, 3, 4 go out as 4, 3, 2, 1 at
    // 0x80, and the single byte 5 goes unchanged to 0x84.
    EXPECT_EQ(chip.requests().back(), (Bytes{0x47, 1, 0x80, 4, 4, 3, 2, 1, 0x84, 1, 5}));
    EXPECT_EQ(chip.board.messenger->firmware.registers(0x80, 5), (Bytes{4, 3, 2, 1, 5}));
}

TEST(RegisterMemoryCommands, WriteSendsEntriesAtTheirAddressesAndChecksTheAcknowledgement)
{
    RamChip chip;
    const IKV_CommandPtr write = chip.command(L"MemWriteViaRegWrite");
    const auto transaction = chip.transaction(write);

    ASSERT_EQ(run(write, transaction, {dataArray({1, 2, 3, 4, 5, 6}), _variant_t(0x20L)}).hr, S_OK);
    // Six bytes make one entry of four and two of one, each with its own address: 0x20, 0x24 and
    // 0x25. All three share the one header of 0x47 and the address width.
    EXPECT_EQ(chip.requests(), (std::vector<Bytes>{{0x47, 1, 0x20, 4, 1, 2, 3, 4, 0x24, 1, 5, 0x25, 1, 6}}));
    EXPECT_EQ(chip.board.messenger->firmware.registers(0x20, 6), (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(transaction->names(), std::vector<std::wstring>{L"Writing memory"});

    // The array's lower bound counts: 300 bytes from a buffer at 0x1000, in several requests.
    ASSERT_EQ(run(write, transaction, {dataArray(counting(300), 0x1000)}).hr, S_OK);
    EXPECT_EQ(chip.board.messenger->firmware.registers(0x1000, 300), counting(300));
    // The log already holds the request of the first write, so more than two means that the 300
    // bytes took at least two.
    EXPECT_GT(chip.requests().size(), 2u);

    chip.board.messenger->inject(Fault::nak);
    const auto refused = run(write, transaction, {dataArray({1})});
    EXPECT_EQ(refused.hr, kNoAck);
    chip.board.messenger->inject(Fault::wrongLength);
    EXPECT_EQ(run(write, transaction, {dataArray({1})}).hr, kUnexpectedReply);
    chip.board.messenger->maxReceive = 5;
    EXPECT_EQ(run(write, transaction, {dataArray({1})}).hr, kInvalidValue);
}

// ---- the legacy forms ----

TEST(LegacyRamCommands, WritesInPiecesOfTheMessengerAtTheirAddresses)
{
    RamChip chip;
    chip.board.messenger->maxReceive = 68;
    const IKV_CommandPtr write = chip.command(L"LegacyRamWrite");
    const IKV_CommandPtr write2 = chip.command(L"LegacyRamWrite2");
    const auto transaction = chip.transaction(write);
    IKV_ResourcePtr(write2)->JoinTransaction(transaction);

    ASSERT_EQ(run(write, transaction, {dataArray(counting(300)), _variant_t(0x1000L)}).hr, S_OK);
    const auto requests = chip.requests();
    // 300 = 4 * 65 + 40, and each piece starts 0x41 after the one before, which carries into the
    // high address byte at the fifth: 0x10C3 + 0x41 = 0x1104.
    EXPECT_EQ(dataLengths(requests, 3), (std::vector<size_t>{65, 65, 65, 65, 40}));
    std::vector<Bytes> heads;
    for (const Bytes& request : requests)
        heads.push_back(head(request, 3));
    EXPECT_EQ(heads, (std::vector<Bytes>{{0x13, 0x10, 0x00}, {0x13, 0x10, 0x41}, {0x13, 0x10, 0x82}, {0x13, 0x10, 0xC3},
                                         {0x13, 0x11, 0x04}}));
    EXPECT_EQ(chip.memory.ram(0x1000, 300), counting(300));
    EXPECT_EQ(transaction->names(), std::vector<std::wstring>{L"Writing ram"});

    // Without an address at the array's lower bound; a value above a byte fails the descriptions' check.
    ASSERT_EQ(run(write, transaction, {dataArray({0x34}, 0x200)}).hr, S_OK);
    EXPECT_EQ(chip.requests().back(), (Bytes{0x13, 0x02, 0x00, 0x34}));
    // This differs from RamWrite, which accepts the same value 0x1234 and sends its low byte.
    EXPECT_EQ(run(write, transaction, {boardtest::arrayValue(boardtest::variantArray({_variant_t(0x1234L)}))}).hr,
              kInvalidValue);
    // Past 0xFFFF would land at the bottom: refused before anything is sent.
    const size_t before = chip.requests().size();
    EXPECT_EQ(run(write, transaction, {dataArray(counting(0x60)), _variant_t(0xFFF0L)}).hr, kInvalidValue);
    EXPECT_EQ(chip.requests().size(), before);

    // An empty array is a success that sends nothing, so the index taken in before still points at
    // the first request of the next run.
    ASSERT_EQ(run(write2, transaction, {dataArray({})}).hr, S_OK);
    EXPECT_EQ(chip.requests().size(), before);
    ASSERT_EQ(run(write2, transaction, {dataArray(counting(70)), _variant_t(0x12345678L)}).hr, S_OK);
    EXPECT_EQ(head(chip.requests()[before], 5), (Bytes{0x53, 0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(dataLengths({chip.requests()[before], chip.requests()[before + 1]}, 5), (std::vector<size_t>{63, 7}));
    EXPECT_EQ(chip.memory.ram(0x12345678, 70), counting(70));

    const auto refused = run(write, transaction, {_variant_t(3L)});
    EXPECT_EQ(refused.hr, kInvalidValue); // the descriptions' check comes first
    chip.board.messenger->inject(Fault::nak);
    // One refused block ends this command's run, whereas the RamWrite test queues three refusals
    // to see the same error.
    EXPECT_EQ(run(write2, transaction, {dataArray({1})}).hr, kNoAck);
}

// LegacyRamRead goes word by word through the registers and LegacyRamRead2 in blocks from RAM. The
// same content is planted in both places so that the two results can be compared with the same
// bytes.
TEST(LegacyRamCommands, ReadsWordByWordAndInBlocks)
{
    RamChip chip;
    chip.memory.setRam(0x0400, counting(6));
    // Each pair is swapped because a register holds its high byte first while the read returns the
    // low byte first: 2, 1 comes back as 1, 2.
    chip.board.messenger->firmware.setRegisters(0x0400, {2, 1, 4, 3, 6, 5}); // the same bytes as words
    const IKV_CommandPtr read = chip.command(L"LegacyRamRead");
    const IKV_CommandPtr read2 = chip.command(L"LegacyRamRead2");
    const auto transaction = chip.transaction(read);
    IKV_ResourcePtr(read2)->JoinTransaction(transaction);

    const auto words = run(read, transaction, {_variant_t(0x400L), _variant_t(5L)});
    ASSERT_EQ(words.hr, S_OK) << narrow(words.error);
    EXPECT_EQ(memorytest::bytesOf(words.results[0]), counting(5));
    // Five bytes need three words; the second byte of the last word is read but not returned.
    EXPECT_EQ(chip.requests().size(), 3u);
    // The word-by-word form leaves the transaction unnamed, while the block form below names it.
    EXPECT_TRUE(transaction->names().empty());
    const auto blocks = run(read2, transaction, {_variant_t(0x400L), _variant_t(6L)});
    ASSERT_EQ(blocks.hr, S_OK);
    EXPECT_EQ(memorytest::bytesOf(blocks.results[0]), counting(6));
    EXPECT_EQ(chip.requests().back(), (Bytes{0x52, 0, 0, 0x04, 0x00, 0, 0, 0, 6}));
    EXPECT_EQ(transaction->names(), std::vector<std::wstring>{L"Reading ram"});

    // Saved, the image starts at the address read.
    const auto file = std::filesystem::temp_directory_path() / "kv-legacy-read.bin";
    std::filesystem::remove(file);
    ASSERT_EQ(run(read, transaction, {_variant_t(0x400L), _variant_t(4L), _variant_t(file.wstring().c_str())}).hr, S_OK);
    // The file holds just the four bytes read, with no padding from zero up to 0x400.
    EXPECT_EQ(std::filesystem::file_size(file), 4u);
    // A word reply with the wrong address is refused.
    chip.board.messenger->inject(Fault::wrongFirst);
    EXPECT_EQ(run(read, transaction, {_variant_t(0x400L), _variant_t(2L)}).hr, S_OK); // element 0 is not checked
    chip.board.messenger->inject(Fault::wrongLength);
    EXPECT_EQ(run(read, transaction, {_variant_t(0x400L), _variant_t(2L)}).hr, kUnexpectedReply);
}

// ---- RAM fill ----

TEST(RamFill, RunsTheNamedWriteCommandWithCountCopiesOfTheValue)
{
    RamChip chip;
    // The write command is added first because the fill looks for it while being added, and that
    // add fails if no command of the name is found.
    const IKV_CommandPtr write = chip.command(L"RamWrite", {{L"FeatureType", L"Command"}, {L"Name", L"RamWrite"}});
    const IKV_CommandPtr fill = chip.command(L"RamFill", {{L"Write", L"RamWrite"}});
    const auto transaction = chip.transaction(fill);

    ASSERT_EQ(run(fill, transaction, {_variant_t(0x100L), _variant_t(16L), _variant_t(0xAAL)}).hr, S_OK);
    EXPECT_EQ(chip.memory.ram(0x100, 16), Bytes(16, 0xAA));
    EXPECT_EQ(chip.requests(), (std::vector<Bytes>{{0x53, 0, 0, 0x01, 0x00, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA,
                                                    0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}}));
    EXPECT_EQ(transaction->names(), std::vector<std::wstring>{L"Filling ram"});

    // A caller's name stays; count 0 runs the write with an empty array.
    const auto named = memorytest::recording(chip.board.transaction());
    // The name is set on the inner transaction, past the recorder, so an empty list afterwards
    // proves that the fill did not set one of its own.
    named->inner->put_Name(_bstr_t(L"outer"));
    // The fill is still joined to the first transaction, which is closed before the fill joins the
    // next one.
    ASSERT_EQ(transaction->Close(), S_OK);
    IKV_ResourcePtr(fill)->JoinTransaction(named);
    ASSERT_EQ(run(fill, named, {_variant_t(0x200L), _variant_t(0L), _variant_t(1L)}).hr, S_OK);
    EXPECT_TRUE(named->names().empty());
    EXPECT_EQ(chip.requests().size(), 1u);

    // A value above a byte does not convert; nothing is sent.
    EXPECT_TRUE(FAILED(run(fill, named, {_variant_t(0x200L), _variant_t(2L), _variant_t(256L)}).hr));
    EXPECT_EQ(chip.requests().size(), 1u);
    // A time-out of the write repeats the whole fill (RamWrite tries its block three times first).
    chip.board.messenger->inject(Fault::timeOutReceive, 3);
    ASSERT_EQ(run(fill, named, {_variant_t(0x300L), _variant_t(2L), _variant_t(0x55L)}).hr, S_OK);
    EXPECT_EQ(chip.requests().size(), 1u + 4u);
    EXPECT_EQ(chip.memory.ram(0x300, 2), (Bytes{0x55, 0x55}));
}

TEST(RamFill, ConnectNeedsAConnectedCommandOfThatName)
{
    RamChip chip;
    // The messenger is a feature of that name, but no command.
    IKV_PropertiesPtr(chip.board.messengerHolder)->SetProperty(_bstr_t(L"Name"), _bstr_t(L"Writer"));
    const IKV_ElectronicComponentFeaturePtr fill = memorytest::createCommand(L"RamFill");
    EXPECT_EQ(chip.board.add(fill, L"fill", {{L"Write", L"Writer"}}), static_cast<HRESULT>(0x800455F5));
    EXPECT_EQ(boardtest::lastErrorText(), L"Feature is not connected");
    // The command that failed to connect holds no write command, so joining and running it return
    // an error code.
    EXPECT_EQ(IKV_ResourcePtr(fill)->JoinTransaction(chip.board.transaction()), E_POINTER);
    EXPECT_EQ(run(IKV_CommandPtr(fill), chip.board.transaction(), {_variant_t(0L), _variant_t(1L), _variant_t(1L)}).hr,
              E_POINTER);
    // Without "Write" at all.
    const IKV_ElectronicComponentFeaturePtr unnamed = memorytest::createCommand(L"RamFill");
    EXPECT_TRUE(FAILED(chip.board.add(unnamed, L"unnamed")));
}

// ---- replies from the wire, mutated ----

// Each read meets replies cut, lengthened or changed at random (seeded): it returns the right
// bytes or fails with an error, and never crashes or hangs.
TEST(MemoryReplies, MutatedRepliesAnswerRightOrFailCleanly)
{
    RamChip chip;
    // The fixed seed makes each run of the test repeat the same replies. The handlers and the
    // sizes below draw from this one generator, so an added or removed draw changes everything
    // that follows.
    std::mt19937 random(20261216);
    // Every reply of the reads comes from a second firmware and is mutated on its way, one in two.
    boardsim::ChipFirmware truth;
    truth.memory().setRam(0x100, counting(40));
    truth.memory().setNvram(0x100, counting(40));
    truth.setRegisters(0x100, counting(40));
    for (std::uint8_t request : {0x52, 0x06, 0x17, 0x46}) {
        auto& firmware = chip.board.messenger->firmware;
        // The handlers hold references to random and truth, so no command may be run once these
        // two are gone.
        firmware.setHandler(request, [&random, &truth](const boardsim::ChipFirmware::Bytes& message) {
            boardsim::ChipFirmware::Bytes reply = truth.answer(message);
            switch (random() % 6) {
            // The new length lies between zero and the full length, so now and then this case
            // leaves the reply whole.
            case 0:
                reply.resize(random() % (reply.size() + 1));
                break;
            case 1:
                reply.push_back(static_cast<uint8_t>(random()));
                break;
            // The mask is between 1 and 255 and never zero, so the chosen byte is sure to change.
            // The check for an empty reply also keeps the modulo from dividing by zero.
            case 2:
                if (!reply.empty())
                    reply[random() % reply.size()] ^= static_cast<uint8_t>(1 + random() % 255);
                break;
            default:
                break;
            }
            // A reply cut down to nothing is replaced by one byte, so the messenger is not handed
            // an empty message.
            return reply.empty() ? boardsim::ChipFirmware::Bytes{0x0B} : reply;
        });
    }
    // Small messages spread a longer read over several replies, so a bad one can also arrive in
    // the middle of a read.
    chip.board.messenger->maxSend = 12;
    const IKV_CommandPtr commands[] = {chip.command(L"RamRead"), chip.command(L"RamRead", {{L"WorkingMode", L"UsingRegisters"}}),
                                       chip.command(L"NVRAMRead"), chip.command(L"MemReadViaRegRead")};
    const auto transaction = chip.transaction(commands[0]);
    int good = 0;
    int failed = 0;
    // The commands take turns, so each of the four gets 50 of the 200 rounds.
    for (int round = 0; round < 200; ++round) {
        const IKV_CommandPtr& command = commands[round % 4];
        // Sizes run from 1 to 40 and stay within the 40 bytes planted at 0x100.
        const long size = 1 + static_cast<long>(random() % 40);
        const auto outcome = run(command, transaction, {_variant_t(0x100L), _variant_t(size)});
        if (FAILED(outcome.hr)) {
            ++failed;
            continue;
        }
        ++good;
        ASSERT_EQ(outcome.results.size(), 1u);
        const Bytes read = memorytest::bytesOf(outcome.results[0]);
        // A changed data byte cannot be told from memory; the length and bounds always hold.
        EXPECT_EQ(read.size(), static_cast<size_t>(size));
        EXPECT_EQ(memorytest::lowerBoundOf(outcome.results[0]), 0x100);
    }
    // Both counts must be above zero, or the rounds would have exercised just one of the two
    // outcomes.
    EXPECT_GT(good, 0);
    EXPECT_GT(failed, 0);
}

// ---- memory accessors over the address-space commands ----

// MemoryReadViaAccessor and MemoryWriteViaAccessor through two "MemoryAccessor" features, each a
// window of its own address space over RamReadAddrSpace and RamWriteAddrSpace, to the firmware.
TEST(AccessorChain, AccessorsOverTheAddressSpaceCommands)
{
    RamChip chip;
    // The returned pointers are dropped here; from now on the accessors reach both commands by the
    // names given in these properties, so the commands are added before them.
    chip.command(L"RamReadAddrSpace", {{L"FeatureType", L"Command"}, {L"Name", L"SpaceRead"}});
    chip.command(L"RamWriteAddrSpace", {{L"FeatureType", L"Command"}, {L"Name", L"SpaceWrite"}});
    const struct {
        const wchar_t* uid;
        const wchar_t* space;
        const wchar_t* start;
        const wchar_t* end;
    } windows[] = {{L"low", L"1", L"0x0000", L"0x1000"}, {L"high", L"2", L"0x1000", L"0x2000"}};
    for (const auto& window : windows) {
        IKV_ElectronicComponentFeaturePtr accessor;
        boardtest::make<CKavrel::MemoryAccessorImp>(accessor);
        ASSERT_EQ(chip.board.add(accessor, window.uid,
                                 {{L"FeatureType", L"MemoryAccessor"}, {L"Read", L"SpaceRead"}, {L"Write", L"SpaceWrite"},
                                  {L"AddressSpace", window.space}, {L"StartMemory", window.start}, {L"EndMemory", window.end}}),
                  S_OK)
            << narrow(boardtest::lastErrorText());
    }
    const IKV_CommandPtr write = chip.command(L"MemoryWriteViaAccessor");
    const IKV_CommandPtr read = chip.command(L"MemoryReadViaAccessor");
    const auto transaction = chip.transaction(write);
    IKV_ResourcePtr(read)->JoinTransaction(transaction);

    // 0x20 bytes at 0x0FF0: 0x10 into space 1, 0x10 into space 2, read back across both.
    const auto written = run(write, transaction, {dataArray(counting(0x20)), _variant_t(0x0FF0L)});
    ASSERT_EQ(written.hr, S_OK) << narrow(written.error);
    EXPECT_EQ(chip.memory.space(1, 0x0FF0, 0x10), counting(0x10));
    // The second argument of counting is the first value, so this is the second half of the 0x20
    // bytes: 0x11 to 0x20.
    EXPECT_EQ(chip.memory.space(2, 0x1000, 0x10), counting(0x10, 0x11));
    const auto outcome = run(read, transaction, {_variant_t(0x0FF0L), _variant_t(0x20L)});
    ASSERT_EQ(outcome.hr, S_OK) << narrow(outcome.error);
    EXPECT_EQ(memorytest::bytesOf(outcome.results[0]), counting(0x20));
    // Unlike the direct RAM reads, which return the address as the lower bound, this read returns
    // an array that starts at 0.
    EXPECT_EQ(memorytest::lowerBoundOf(outcome.results[0]), 0);
    // 0x1FF8 + 0x10 = 0x2008, eight bytes past the last window. The whole read fails, although its
    // first eight bytes are covered.
    const auto beyond = run(read, transaction, {_variant_t(0x1FF8L), _variant_t(0x10L)});
    EXPECT_EQ(beyond.hr, static_cast<HRESULT>(0x80045F73));
}

} // namespace
