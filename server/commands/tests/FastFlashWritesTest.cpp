// FastFlashWrite through the in-process user messenger and a raw stream or I2C feature to the
// simulator's flash firmware, and FastFlashWriteAux and FastFastFlashWriteAux through the
// in-process memory-in feature to the sink's flash mailbox: announcements, block images with
// their types, the waits, the retries of a refused block, lines and frames.
#include "FlashFakes.h"

#include "CommandCreationStrings.h"
#include "FastFlashWrites.h"
#include "FlashAuxCommandBaseImp.h"
#include "factory/CreationStrings.h"

#include <gtest/gtest.h>

namespace {

using boardtest::Array;
using boardtest::Bytes;
using boardtest::MemoryWrite;
using boardtest::variantArray;

// kNoAck is what a write ends with once its tries at a refused or corrupted block are used up;
// kInvalidValue is the answer to a buffer or split size that leaves no room for a block.
constexpr HRESULT kNoAck = static_cast<HRESULT>(0x80045649);
constexpr HRESULT kInvalidValue = static_cast<HRESULT>(0x80045631);

// The step of 29 is odd, so the values run through all 256 bytes before repeating (3, 32, 61 ...
// with the default seed). Two seeds that differ modulo 256 differ at every index, which lets a
// test tell new data from what an earlier write left in the flash.
Bytes pattern(size_t count, unsigned seed = 3)
{
    Bytes bytes;
    for (size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<uint8_t>((i * 29 + seed) & 0xFF));
    return bytes;
}

// Packs the bytes as VT_UI1 elements of an array inside one variant. The lower bound matters to
// the commands: it is added to the address argument, so it moves the image in the flash.
_variant_t imageValue(const Bytes& bytes, long lowerBound = 0)
{
    std::vector<_variant_t> values;
    for (const uint8_t byte : bytes)
        values.emplace_back(byte);
    return boardtest::arrayValue(variantArray(values, lowerBound));
}

// Time stands still at 0.0 and a sleep just records its length, so a test can compare the exact
// waits without spending them. The clock keeps a pointer to this object, which must therefore stay
// in place while a command can still use it.
struct Sleeps {
    std::vector<unsigned long> taken;
    CKavrel::WaitClock clock()
    {
        return {[] { return 0.0; }, [this](unsigned long ms) { taken.push_back(ms); }};
    }
};

class FastFlashWrite : public ::testing::Test {
protected:
    FastFlashWrite()
    {
        // The creation strings are program-wide state: they must be set before command() creates
        // anything by key, and the destructor empties them again for the next fixture.
        CKavrel::setProgramCreationStrings(CKavrel::commandCreationStrings());
        flash.install(chip.messenger->firmware);
        transaction = chip.transaction();
    }
    ~FastFlashWrite() override { CKavrel::setProgramCreationStrings({}); }

    // The raw channel `raw` of kind T, named by the messenger's "Raw".
    template <class T>
    T* addRaw()
    {
        T* raw = boardtest::make<T>(m_raw);
        raw->flash = &flash;
        raw->messenger = chip.messenger;
        chip.add(m_raw, L"raw");
        // The command finds the raw channel through this property, whose value must equal the uid
        // used in the add above. The uid and the holder are fixed, so a test calls this once.
        chaintest::setProperty(chip.messengerHolder, L"Raw", L"raw");
        return raw;
    }

    IKV_CommandPtr command(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> properties = {})
    {
        const IKV_ElectronicComponentFeaturePtr feature(CKavrel::createByCreationString(_bstr_t(L"FastFlashWrite")));
        // The counter gives each command of a test its own uid (fast1, fast2), so several can sit
        // on the board together.
        const std::wstring uid = L"fast" + std::to_wstring(++m_commands);
        EXPECT_EQ(chip.add(feature, uid.c_str(), properties), S_OK) << boardtest::lastErrorText();
        EXPECT_EQ(IKV_ResourcePtr(feature)->JoinTransaction(transaction), S_OK);
        const IKV_CommandPtr command(feature);
        // The interface pointer is first cast to the common command base, and from there
        // dynamic_cast reaches the implementation that has setClock. The clock has to be in place
        // before Execute, or the waits would be real and go unrecorded.
        dynamic_cast<CKavrel::FastFlashWriteImp*>(static_cast<CKavrel::CommandImp*>(command.GetInterfacePtr()))
            ->setClock(sleeps.clock());
        return command;
    }

    HRESULT run(const IKV_CommandPtr& command, const std::vector<_variant_t>& arguments)
    {
        const Array given(variantArray(arguments));
        SAFEARRAY* out = nullptr;
        const HRESULT hr = command->Execute(transaction, given.get(), &out);
        if (out)
            SafeArrayDestroy(out);
        return hr;
    }

    boardtest::Board chip;
    boardsim::FlashFirmware flash{0x40000, 0x1000};
    ATL::CComPtr<IKV_Transaction> transaction;
    Sleeps sleeps;

private:
    IKV_ElectronicComponentFeaturePtr m_raw;
    int m_commands = 0;
};

TEST_F(FastFlashWrite, BlocksOnTheStreamWithOneMillisecondWaits)
{
    auto* raw = addRaw<boardtest::FlashRawStream>();
    const IKV_CommandPtr write = command({{L"FastFlashWaitAfterDDCWrite", L"50"}});
    // 0x1800 bytes make two blocks, 0x1000 and then 0x800, hence two announcements and two raw
    // writes below.
    const Bytes data = pattern(0x1800);
    EXPECT_EQ(run(write, {imageValue(data), _variant_t(0x10000L)}), S_OK) << boardtest::lastErrorText();
    EXPECT_EQ(chip.messenger->requests(), (std::vector<Bytes>{{0x10}, {0x10}}));
    EXPECT_EQ(chip.messenger->requestTypes()[0], std::vector<VARTYPE>{VT_I4});
    ASSERT_EQ(raw->log.writes.size(), 2u);
    const MemoryWrite& first = raw->log.writes[0];
    // The block opens with its address and its data length, four bytes each with the high byte
    // first: 0x00010000 and 0x00001000. Four more bytes follow the data, which makes the 12 added
    // to the block size.
    EXPECT_EQ(Bytes(first.bytes.begin(), first.bytes.begin() + 8), (Bytes{0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00}));
    EXPECT_EQ(first.bytes.size(), 0x1000u + 12);
    // All elements are VT_UI1 except the first two of the four trailing ones, which are VT_I4. The
    // types are checked as well as the values because the raw channel receives variants, not plain
    // bytes.
    std::vector<VARTYPE> types(first.bytes.size(), VT_UI1);
    types[types.size() - 4] = types[types.size() - 3] = VT_I4;
    EXPECT_EQ(first.types, types);
    // Two waits for each of the two blocks. The 50 ms property set above has no effect on a
    // stream; the next test shows it working on I2C.
    EXPECT_EQ(sleeps.taken, (std::vector<unsigned long>{1, 1, 1, 1}));
    EXPECT_EQ(flash.flash(0x10000, 0x1800), data);
}

TEST_F(FastFlashWrite, OnI2CTheWaitsComeFromTheProperties)
{
    addRaw<boardtest::FlashRawI2C>();
    const IKV_CommandPtr plain = command();
    EXPECT_EQ(run(plain, {imageValue(pattern(10))}), S_OK);
    // Without the properties, I2C waits 1 ms after the write and 1 ms before the read, the same as
    // a stream.
    EXPECT_EQ(sleeps.taken, (std::vector<unsigned long>{1, 1}));

    sleeps.taken.clear();
    const IKV_CommandPtr waiting = command({{L"FastFlashWaitAfterDDCWrite", L"50"}, {L"FastFlashWaitBeforeDDCRead", L"7"}});
    EXPECT_EQ(run(waiting, {imageValue(pattern(10))}), S_OK);
    EXPECT_EQ(sleeps.taken, (std::vector<unsigned long>{50, 7}));
    EXPECT_EQ(flash.flash(0, 10), pattern(10));
}

TEST_F(FastFlashWrite, ARefusedBlockIsTriedThreeTimes)
{
    addRaw<boardtest::FlashRawStream>();
    const IKV_CommandPtr write = command();
    // Three faults cover all three tries. The three requests counted below show that each try
    // announces the block anew instead of just sending its data again.
    flash.injectFault(boardsim::FlashFirmware::Fault::refuse, 3);
    EXPECT_EQ(run(write, {imageValue(pattern(32))}), kNoAck);
    EXPECT_EQ(boardtest::lastErrorText(), L"ACK not received from the board. Received 0xb");
    EXPECT_EQ(chip.messenger->requests().size(), 3u);

    // Two corrupted blocks, then the third try lands.
    flash.injectFault(boardsim::FlashFirmware::Fault::corrupt, 2);
    EXPECT_EQ(run(write, {imageValue(pattern(32))}), S_OK);
    EXPECT_EQ(flash.flash(0, 32), pattern(32));
    // The image uses seed 9, so it differs from the flash content at every byte. Finding the old
    // pattern afterwards proves that none of the three corrupted tries was stored.
    flash.injectFault(boardsim::FlashFirmware::Fault::corrupt, 3);
    EXPECT_EQ(run(write, {imageValue(pattern(32, 9))}), kNoAck);
    EXPECT_EQ(flash.flash(0, 32), pattern(32));
}

TEST_F(FastFlashWrite, AMessengerFailureEndsTheWriteAtOnce)
{
    addRaw<boardtest::FlashRawStream>();
    const IKV_CommandPtr write = command();
    chip.messenger->inject(boardtest::Fault::timeOutSend);
    // The messenger's own error code comes back unchanged instead of kNoAck, and the request log
    // stays empty because the announcement did not get through.
    EXPECT_EQ(run(write, {imageValue(pattern(32))}), static_cast<HRESULT>(0x800455F0));
    EXPECT_TRUE(chip.messenger->requests().empty());
    // The property is changed after the command was connected, and the same command refuses the
    // next write, so the size is looked up during Execute.
    chip.setComponentProperty(L"ChipBufferSize", L"0");
    EXPECT_EQ(run(write, {imageValue(pattern(32))}), kInvalidValue);
}

// The aux fast writes to the sink's mailbox.
class FastAuxWrites : public ::testing::Test {
protected:
    FastAuxWrites()
    {
        CKavrel::setProgramCreationStrings(CKavrel::commandCreationStrings());
        boardtest::make<boardtest::PlainFeature>(m_connector);
        chip.add(m_connector, L"conn");
        memory = boardtest::make<boardtest::SinkMemoryIn>(m_memory);
        chip.add(m_memory, L"memin");
        transaction = chip.transaction();
    }
    ~FastAuxWrites() override { CKavrel::setProgramCreationStrings({}); }

    IKV_CommandPtr command(const wchar_t* key, std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> more = {})
    {
        const IKV_ElectronicComponentFeaturePtr feature(CKavrel::createByCreationString(_bstr_t(key)));
        const std::wstring uid = key + std::to_wstring(++m_commands);
        EXPECT_EQ(chip.add(feature, uid.c_str(), {{L"PhysicalConnector", L"conn"}}), S_OK) << boardtest::lastErrorText();
        // These properties are set after the feature was added and without LoadFromProperties, so
        // this suits settings that the command looks up while it executes.
        for (const auto& [name, value] : more)
            chaintest::setProperty(feature, name, value);
        IKV_ResourcePtr(feature)->JoinTransaction(transaction);
        const IKV_CommandPtr command(feature);
        dynamic_cast<CKavrel::FlashAuxCommandBaseImp*>(static_cast<CKavrel::CommandImp*>(command.GetInterfacePtr()))
            ->setClock({[this] { return m_time += 0.001; }, [this](unsigned long ms) { m_time += ms / 1000.0; }});
        return command;
    }

    HRESULT run(const IKV_CommandPtr& command, const std::vector<_variant_t>& arguments)
    {
        const Array given(variantArray(arguments));
        SAFEARRAY* out = nullptr;
        const HRESULT hr = command->Execute(transaction, given.get(), &out);
        if (out)
            SafeArrayDestroy(out);
        return hr;
    }

    // The writes after each block's clear, body and length byte.
    std::vector<std::vector<MemoryWrite>> blocks()
    {
        std::vector<std::vector<MemoryWrite>> found;
        // A write to 0x10000 is the clear that opens a block, and the writes after it belong to
        // that block. The first logged write has to be such a clear, since back() needs an entry;
        // call clearLog between commands, not in the middle of one.
        for (const MemoryWrite& write : memory->writes()) {
            if (write.address == 0x10000)
                found.emplace_back();
            else
                found.back().push_back(write);
        }
        // Drops the announcement's body and length byte, leaving the image writes. Each block must
        // have at least these two writes after its clear.
        for (auto& block : found)
            block.erase(block.begin(), block.begin() + 2);
        return found;
    }

    boardsim::AuxFlashMailbox& mailbox() { return memory->sink.flashMailbox(); }

    boardtest::Board chip;
    ATL::CComObject<boardtest::SinkMemoryIn>* memory = nullptr;
    ATL::CComPtr<IKV_Transaction> transaction;

private:
    double m_time = 0;
    int m_commands = 0;
    IKV_ElectronicComponentFeaturePtr m_connector;
    IKV_ElectronicComponentFeaturePtr m_memory;
};

TEST_F(FastAuxWrites, LinesOfTheAnnouncedBlocks)
{
    const IKV_CommandPtr write = command(L"FastFlashWriteAux");
    // A block carries at most 468 image bytes, so 500 bytes split into 468 and 32. The lower bound
    // 0x100 and the address 0x1000 add up to 0x1100, which the header and the final flash check
    // both expect.
    const Bytes data = pattern(500);
    EXPECT_EQ(run(write, {imageValue(data, 0x100), _variant_t(0x1000L)}), S_OK) << boardtest::lastErrorText();
    // The last byte is a checksum over the length byte and the body before it: 3 + 0x10 = 0x13.
    // The length of 3 counts the two body bytes and itself.
    EXPECT_EQ(memory->writes()[1].bytes, (Bytes{0x10, 0x13}));
    EXPECT_EQ(memory->writes()[1].types, (std::vector<VARTYPE>{VT_I4, VT_UI2}));
    EXPECT_EQ(memory->writes()[2].bytes, Bytes{3});
    const auto written = blocks();
    ASSERT_EQ(written.size(), 2u);
    // Each line takes two writes, its 15 bytes and its count, so the 32 lines show up as 64
    // entries.
    EXPECT_EQ(written[0].size(), 2u * 32); // 468 + 12 bytes in 15-byte lines
    EXPECT_EQ(written[0][0].address, 0x20001);
    EXPECT_EQ(Bytes(written[0][0].bytes.begin(), written[0][0].bytes.begin() + 8), (Bytes{0, 0, 0x11, 0x00, 0, 0, 0x01, 0xD4}));
    EXPECT_EQ(mailbox().flash().flash(0x1100, 500), data);
}

TEST_F(FastAuxWrites, FramesOfTheSplitSize)
{
    const IKV_CommandPtr write = command(L"FastFastFlashWriteAux");
    const Bytes data = pattern(498 + 288 + 188 - 12 - 12); // blocks 498 and 464
    // 786 image bytes split into blocks of 498 and 288. Each gains 12 bytes of framing, giving the
    // 510 and 300 bytes that are cut into frames below. A frame holds 255 bytes and a count as its
    // 256th.
    EXPECT_EQ(run(write, {imageValue(pattern(498 + 288))}), S_OK) << boardtest::lastErrorText();
    auto written = blocks();
    ASSERT_EQ(written.size(), 2u);
    // 510 bytes: two whole frames of 256, each in 16 writes of 16, each ending with its count 255.
    ASSERT_EQ(written[0].size(), 32u);
    for (size_t i = 0; i < 32; ++i) {
        EXPECT_EQ(written[0][i].address, static_cast<long>(0x20000 + 16 * i));
        EXPECT_EQ(written[0][i].bytes.size(), 16u);
        EXPECT_EQ(written[0][i].types, std::vector<VARTYPE>(16, VT_UI1));
    }
    // In a whole frame the count travels as the last byte of the sixteenth write; a short frame
    // needs a separate write for it, as the second block shows.
    EXPECT_EQ(written[0][15].bytes.back(), 255);
    EXPECT_EQ(written[0][31].bytes.back(), 255);
    // 300 bytes: a whole frame, then 45 bytes in 16, 16 and 13 and their count alone at offset 255.
    ASSERT_EQ(written[1].size(), 16u + 4u);
    EXPECT_EQ(written[1][16].address, 0x20000 + 256);
    EXPECT_EQ(written[1][18].bytes.size(), 13u);
    EXPECT_EQ(written[1][19].address, 0x20000 + 256 + 255);
    EXPECT_EQ(written[1][19].bytes, Bytes{45});
    EXPECT_EQ(mailbox().flash().flash(0, 498 + 288), pattern(498 + 288));

    // 200 bytes: the bytes and the count at offset 255.
    memory->clearLog();
    // 188 image bytes and 12 of framing make 200, which go out as twelve writes of 16 and one of
    // 8, followed by the count.
    EXPECT_EQ(run(write, {imageValue(pattern(188, 5))}), S_OK);
    written = blocks();
    ASSERT_EQ(written.size(), 1u);
    ASSERT_EQ(written[0].size(), 13u + 1u);
    EXPECT_EQ(written[0][12].bytes.size(), 200u - 12 * 16);
    EXPECT_EQ(written[0][13].address, 0x20000 + 255);
    EXPECT_EQ(written[0][13].bytes, Bytes{200});
    EXPECT_EQ(mailbox().flash().flash(0, 188), pattern(188, 5));
    (void)data;
}

TEST_F(FastAuxWrites, BlockLimitsOfTheChipBufferSizeAndRefusedSettings)
{
    struct Case {
        const wchar_t* key;
        const wchar_t* chipBufferSize;
        size_t firstBlock;
    };
    // The first block is what fits into the buffer less 12 bytes of framing. Lines hold 15 bytes
    // per 16 of buffer: 512 / 16 * 15 - 12 = 468. Frames hold 255 per 256: 2 * 255 - 12 = 498, 4 *
    // 255 - 12 = 1008, and 255 - 12 = 243.
    const Case cases[] = {
        {L"FastFlashWriteAux", L"512", 468},
        {L"FastFastFlashWriteAux", L"512", 498},
        {L"FastFastFlashWriteAux", L"1024", 1008},
        {L"FastFastFlashWriteAux", L"256", 243},
    };
    for (const Case& test : cases) {
        chip.setComponentProperty(L"ChipBufferSize", test.chipBufferSize);
        const IKV_CommandPtr write = command(test.key);
        memory->clearLog();
        EXPECT_EQ(run(write, {imageValue(pattern(1200))}), S_OK);
        // The first image write starts with the block header for both commands, because a line's
        // count is written after its bytes and a frame's count sits at the end. Bytes 4 to 7 are
        // the length, high byte first.
        const Bytes header = blocks()[0][0].bytes;
        const uint32_t length = (header[4] << 24) | (header[5] << 16) | (header[6] << 8) | header[7];
        EXPECT_EQ(length, test.firstBlock);
        EXPECT_EQ(mailbox().flash().flash(0, 1200), pattern(1200));
        IKV_ElectronicComponentFeaturePtr(write)->Disconnect();
    }
    // One byte less than a 256-byte frame leaves no whole frame in the buffer, so the write is
    // refused.
    chip.setComponentProperty(L"ChipBufferSize", L"255");
    EXPECT_EQ(run(command(L"FastFastFlashWriteAux"), {imageValue(pattern(10))}), kInvalidValue);
    // The buffer goes back to a size that works, so the refusal that follows comes from the split
    // size of 15 alone.
    chip.setComponentProperty(L"ChipBufferSize", L"512");
    EXPECT_EQ(run(command(L"FastFastFlashWriteAux", {{L"FastFlashRawSplitSize", L"15"}}), {imageValue(pattern(10))}),
              kInvalidValue);
    // The simulated mailbox must use the same split size as the command to find the counts. With
    // 16, each frame holds 15 bytes, so 40 + 12 = 52 bytes take three whole frames and one of 7.
    mailbox().setSplitSize(16);
    EXPECT_EQ(run(command(L"FastFastFlashWriteAux", {{L"FastFlashRawSplitSize", L"16"}}), {imageValue(pattern(40))}), S_OK);
    EXPECT_EQ(mailbox().flash().flash(0, 40), pattern(40));
}

} // namespace
