// FlashIDAux, FlashEraseAux, FlashCRCAux and FlashWriteAux through an in-process memory-in
// feature to the simulated sink's flash mailbox: the mailbox writes byte for byte with their
// types, the waits and polling limits on a test clock (and once on the real one), the blocks
// and lines of a write, the refusals and withheld replies.
#include "FlashFakes.h"

#include "CommandCreationStrings.h"
#include "FlashAuxCommandBaseImp.h"
#include "factory/CreationStrings.h"

#include "boardsim/FlashFirmware.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using boardtest::Array;
using boardtest::Bytes;
using boardtest::MemoryWrite;
using boardtest::variantArray;

// Two failures are kept apart here: kUnexpectedReply when no answer arrives before the limit,
// kNoAck when the sink answers with a refusal or finds a block corrupted. kInvalidValue means that
// the settings leave no room for a block.
constexpr HRESULT kUnexpectedReply = static_cast<HRESULT>(0x80045648);
constexpr HRESULT kNoAck = static_cast<HRESULT>(0x80045649);
constexpr HRESULT kInvalidValue = static_cast<HRESULT>(0x80045631);

// Time that moves by each sleep and a little with every look at it.
struct TestClock {
    double time = 0;
    std::vector<unsigned long> sleeps;

    // The extra millisecond per look lets a loop that polls without sleeping run into its limit: a
    // limit of one second is over after at most a thousand looks. The lambdas point to this
    // object, so it must stay in place while commands use it.
    CKavrel::WaitClock clock()
    {
        return {[this] { return time += 0.001; }, [this](unsigned long ms) {
                    sleeps.push_back(ms);
                    time += ms / 1000.0;
                }};
    }
};

// The values are int rather than bytes so that a test can put -1 in a place where imageValue
// should leave an empty element.
std::vector<int> counting(size_t count)
{
    std::vector<int> bytes;
    for (size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<int>((i * 11 + 5) & 0xFF));
    return bytes;
}

Bytes countingBytes(size_t count)
{
    const std::vector<int> values = counting(count);
    return Bytes(values.begin(), values.end());
}

// A negative entry becomes an empty variant, the others become VT_UI1. This is how a test builds
// an image with gaps.
_variant_t imageValue(const std::vector<int>& bytes, long lowerBound = 0)
{
    std::vector<_variant_t> values;
    for (const int byte : bytes)
        values.push_back(byte < 0 ? _variant_t() : _variant_t(static_cast<unsigned char>(byte)));
    return boardtest::arrayValue(variantArray(values, lowerBound));
}

class FlashAuxCommands : public ::testing::Test {
protected:
    FlashAuxCommands()
    {
        CKavrel::setProgramCreationStrings(CKavrel::commandCreationStrings());
        boardtest::make<boardtest::PlainFeature>(m_connector);
        chip.add(m_connector, L"conn");
        memory = boardtest::make<boardtest::SinkMemoryIn>(m_memory);
        chip.add(m_memory, L"memin");
        transaction = chip.transaction();
    }
    ~FlashAuxCommands() override { CKavrel::setProgramCreationStrings({}); }

    // The key also serves as the uid. Pass false for testClock to leave the command on its own
    // clock, which measures real time.
    IKV_CommandPtr command(const wchar_t* key, bool testClock = true)
    {
        const IKV_ElectronicComponentFeaturePtr feature(CKavrel::createByCreationString(_bstr_t(key)));
        EXPECT_EQ(chip.add(feature, key, {{L"PhysicalConnector", L"conn"}}), S_OK) << boardtest::lastErrorText();
        EXPECT_EQ(IKV_ResourcePtr(feature)->JoinTransaction(transaction), S_OK);
        const IKV_CommandPtr command(feature);
        if (testClock)
            base(command)->setClock(clock.clock());
        return command;
    }
    static CKavrel::FlashAuxCommandBaseImp* base(const IKV_CommandPtr& command)
    {
        return dynamic_cast<CKavrel::FlashAuxCommandBaseImp*>(static_cast<CKavrel::CommandImp*>(command.GetInterfacePtr()));
    }

    HRESULT run(const IKV_CommandPtr& command, const std::vector<_variant_t>& arguments)
    {
        const Array given(variantArray(arguments));
        SAFEARRAY* out = nullptr;
        const HRESULT hr = command->Execute(transaction, given.get(), &out);
        // The values are taken before the array is destroyed, and each run replaces those of the
        // previous one.
        results = boardtest::valuesOf(out);
        if (out)
            SafeArrayDestroy(out);
        return hr;
    }

    boardsim::AuxFlashMailbox& mailbox() { return memory->sink.flashMailbox(); }

    boardtest::Board chip;
    ATL::CComObject<boardtest::SinkMemoryIn>* memory = nullptr;
    ATL::CComPtr<IKV_Transaction> transaction;
    TestClock clock;
    std::vector<_variant_t> results;

private:
    IKV_ElectronicComponentFeaturePtr m_connector;
    IKV_ElectronicComponentFeaturePtr m_memory;
};

const std::vector<VARTYPE> kClearTypes(16, VT_I4);

TEST_F(FlashAuxCommands, CrcMessageWithItsChecksumWaitsAndPolls)
{
    const IKV_CommandPtr crc = command(L"FlashCRCAux");
    mailbox().flash().setFlash(0x123456, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    EXPECT_EQ(run(crc, {_variant_t(0x123456L), _variant_t(0x10L)}), S_OK) << boardtest::lastErrorText();
    const std::vector<MemoryWrite> writes = memory->writes();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].address, 0x10000);
    EXPECT_EQ(writes[0].bytes, Bytes(16, 0));
    EXPECT_EQ(writes[0].types, kClearTypes);
    EXPECT_EQ(writes[1].address, 0x20001);
    // Command byte, three address bytes, three length bytes, then a checksum over the length byte
    // and all of these: 9 + 0x1C + 0x12 + 0x34 + 0x56 + 0x10 = 0xD1. The length of 9, written
    // afterwards to the address just below, counts the eight body bytes and itself.
    EXPECT_EQ(writes[1].bytes, (Bytes{0x1C, 0x12, 0x34, 0x56, 0x00, 0x00, 0x10, 0xD1}));
    EXPECT_EQ(writes[1].types, (std::vector<VARTYPE>{VT_I4, VT_UI1, VT_UI1, VT_UI1, VT_UI1, VT_UI1, VT_UI1, VT_UI2}));
    EXPECT_EQ(writes[2].address, 0x20000);
    EXPECT_EQ(writes[2].bytes, Bytes{9});
    EXPECT_EQ(writes[2].types, std::vector<VARTYPE>{VT_I4});
    EXPECT_EQ(clock.sleeps, (std::vector<unsigned long>{1, 250, 10}));
    ASSERT_EQ(results.size(), 1u);
    const Bytes range = mailbox().flash().flash(0x123456, 16);
    // The expected value is computed by the simulator's own CRC routine over the same 16 bytes, so
    // no constant has to be kept in step with the data.
    EXPECT_EQ(V_UI2(&results[0]), boardsim::FlashFirmware::crc16(range.data(), range.size()));

    // A reply that never comes: every 10 ms for 5 s.
    mailbox().withholdNext(1);
    clock.sleeps.clear();
    EXPECT_EQ(run(crc, {_variant_t(0L), _variant_t(1L)}), kUnexpectedReply);
    // The first two sleeps are the fixed waits of 1 and 250 ms. Five seconds of 10 ms polls would
    // be 500, but each look at the clock adds a millisecond too, so the test asks for 400.
    EXPECT_GE(clock.sleeps.size(), 2u + 400u);
}

TEST_F(FlashAuxCommands, IdAndItsTextAndNoBoardAfterDisconnect)
{
    const IKV_CommandPtr id = command(L"FlashIDAux");
    mailbox().flash().setId(0xC2, 0x20);
    EXPECT_EQ(run(id, {}), S_OK);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(V_VT(&results[0]), VT_UI2);
    // The first id byte becomes the high one: 0xC2 and 0x20 give 0xC220.
    EXPECT_EQ(V_UI2(&results[0]), 0xC220);
    EXPECT_EQ(memory->writes()[1].types, (std::vector<VARTYPE>{VT_I4, VT_I4, VT_I4, VT_I4, VT_I4, VT_I4, VT_I4, VT_UI2}));
    // The sum is 0x144, of which the low byte 0x44 is sent. The body bytes not named here are zero
    // and add nothing.
    EXPECT_EQ(memory->writes()[1].bytes.back(), (9 + 0x1C + 0xFF + 0x20) & 0xFF);
    // The reply is there at the first read, and this command has no fixed wait before it.
    EXPECT_TRUE(clock.sleeps.empty());

    IKV_ElectronicComponentFeaturePtr(id)->Disconnect();
    // A disconnected command fails with an error code instead of reaching for the board it had.
    EXPECT_EQ(run(id, {}), E_POINTER);
}

TEST_F(FlashAuxCommands, EraseWaitsThenPollsForTheTimeoutInWholeSeconds)
{
    const IKV_CommandPtr erase = command(L"FlashEraseAux");
    mailbox().flash().setFlash(0x2000, {1});
    EXPECT_EQ(run(erase, {}), S_OK);
    EXPECT_EQ(mailbox().flash().flash(0x2000, 1), Bytes{0xFF});
    // Without an argument both parameter bytes are 0xFF. The checksum wraps: 5 + 0x19 + 0xFF +
    // 0xFF = 0x21C, sent as 0x1C.
    EXPECT_EQ(memory->writes()[1].bytes, (Bytes{0x19, 0xFF, 0xFF, 0x1C}));
    EXPECT_EQ(memory->writes()[2].bytes, Bytes{5});
    EXPECT_EQ(clock.sleeps, std::vector<unsigned long>{500});

    // A refusal is told only at the limit: CommandTimeout 1500 polls for one second.
    chaintest::setProperty(erase, L"CommandTimeout", L"1500");
    // The command is already connected, so the changed timeout has to be loaded explicitly before
    // it counts.
    IKV_ElectronicComponentFeaturePtr(erase)->LoadFromProperties();
    mailbox().refuseNext(1);
    memory->clearLog();
    const double before = clock.time;
    EXPECT_EQ(run(erase, {_variant_t(2L)}), kNoAck);
    // 1500 ms is cut to one whole second of polling, and the fixed 500 ms wait comes on top, which
    // gives the 1.5 seconds.
    EXPECT_GE(clock.time - before, 1.5);
    EXPECT_GT(memory->reads(), 100u);

    // Below one second: one read, then the verdict.
    chaintest::setProperty(erase, L"CommandTimeout", L"999");
    IKV_ElectronicComponentFeaturePtr(erase)->LoadFromProperties();
    mailbox().withholdNext(1);
    memory->clearLog();
    // 999 ms cuts down to zero seconds, yet one read is still made before the command gives up.
    // The reply is withheld here, not refused, hence the other error code.
    EXPECT_EQ(run(erase, {_variant_t(2L)}), kUnexpectedReply);
    EXPECT_EQ(memory->reads(), 1u);
}

TEST_F(FlashAuxCommands, WriteInBlocksAndLinesAtTheLowerBoundAboveTheAuxBase)
{
    const IKV_CommandPtr write = command(L"FlashWriteAux");
    std::vector<int> image = counting(600);
    // The two gaps behave differently. The empty first element is skipped, so writing starts at
    // 0x20001, while the empty element inside the image is written as 0xFF.
    image[0] = -1;
    image[10] = -1;
    EXPECT_EQ(run(write, {imageValue(image)}), S_OK) << boardtest::lastErrorText();
    const std::vector<MemoryWrite> writes = memory->writes();
    // Block 1: clear, body, length 13, then 32 lines of the 480-byte image.
    EXPECT_EQ(writes[1].address, 0x20001);
    const Bytes body = writes[1].bytes;
    // After the command byte come the address 0x020001 and, from the sixth byte on, the length
    // 0x000001D4 = 468. With 12 bytes of framing that is 480, or 32 lines of 15.
    EXPECT_EQ(Bytes(body.begin(), body.begin() + 9), (Bytes{0x1A, 0x02, 0x00, 0x01, 0x0F, 0x00, 0x00, 0x01, 0xD4}));
    EXPECT_EQ(writes[1].types[4], VT_I4);
    EXPECT_EQ(writes[2].bytes, Bytes{13});
    for (size_t k = 0; k < 32; ++k) {
        EXPECT_EQ(writes[3 + 2 * k].address, static_cast<long>(0x20001 + 16 * k));
        EXPECT_EQ(writes[3 + 2 * k].bytes.size(), 15u);
        EXPECT_EQ(writes[4 + 2 * k].address, static_cast<long>(0x20000 + 16 * k));
        EXPECT_EQ(writes[4 + 2 * k].types, std::vector<VARTYPE>{VT_I4});
    }
    EXPECT_EQ(writes[67].address, 0x10000); // the second block's clear
    Bytes expected = Bytes(image.begin(), image.end());
    expected[10] = 0xFF;
    EXPECT_EQ(mailbox().flash().flash(0x20001, 599), Bytes(expected.begin() + 1, expected.end()));
    // The skipped first address still reads 0xFF, the value of flash that nothing was written to.
    EXPECT_EQ(mailbox().flash().flash(0x20000, 1), Bytes{0xFF});

    // Twice the same block size; [Address] shifts the image.
    memory->clearLog();
    // Base 0x20000, argument 0x100 and lower bound 0x40 add up to 0x20140, whose bytes 02 01 40
    // appear in the body.
    EXPECT_EQ(run(write, {imageValue(counting(600), 0x40), _variant_t(0x100L)}), S_OK);
    const Bytes shifted = memory->writes()[1].bytes;
    EXPECT_EQ(Bytes(shifted.begin() + 1, shifted.begin() + 4), (Bytes{0x02, 0x01, 0x40}));
    EXPECT_EQ(shifted[8], 0xD4);
    EXPECT_EQ(mailbox().flash().flash(0x20140, 600), countingBytes(600));
}

TEST_F(FlashAuxCommands, ACorruptedBlockAndSettingsWithoutRoomFail)
{
    const IKV_CommandPtr write = command(L"FlashWriteAux");
    // A single corrupted block is enough to fail: unlike FastFlashWrite, this command does not try
    // again, and the flash keeps its erased bytes.
    mailbox().flash().injectFault(boardsim::FlashFirmware::Fault::corrupt, 1);
    EXPECT_EQ(run(write, {imageValue(counting(40))}), kNoAck);
    EXPECT_EQ(mailbox().flash().flash(0x20000, 40), Bytes(40, 0xFF));

    chip.setComponentProperty(L"ChipBufferSize", L"15");
    memory->clearLog();
    EXPECT_EQ(run(write, {imageValue(counting(40))}), kInvalidValue);
    // A buffer of 15 cannot hold one 16-byte line, and the refusal comes before even the clear is
    // written.
    EXPECT_TRUE(memory->writes().empty());
    chip.setComponentProperty(L"ChipBufferSize", L"16"); // three bytes a block
    // One line of 15 bytes less 12 of framing leaves three image bytes, so seven bytes go out as
    // blocks of 3, 3 and 1.
    EXPECT_EQ(run(write, {imageValue(counting(7))}), S_OK);
    EXPECT_EQ(mailbox().flash().flash(0x20000, 7), countingBytes(7));
}

TEST_F(FlashAuxCommands, VersionPollsEachByteForASecond)
{
    const IKV_CommandPtr version = command(L"VersionReadAux");
    mailbox().setVersion(2, 0x10, std::chrono::milliseconds(0));
    EXPECT_EQ(run(version, {}), S_OK) << boardtest::lastErrorText();
    EXPECT_EQ(memory->reads(), 2u);
    ASSERT_EQ(results.size(), 1u);
    // The single result is itself an array, the major byte followed by the minor one.
    const std::vector<_variant_t> bytes = boardtest::valuesOf(V_ARRAY(&results[0]));
    ASSERT_EQ(bytes.size(), 2u);
    EXPECT_EQ(V_VT(&bytes[0]), VT_UI1);
    EXPECT_EQ(V_UI1(&bytes[0]), 2);
    EXPECT_EQ(V_UI1(&bytes[1]), 0x10);
    const Array given(variantArray(results));
    BSTR text = nullptr;
    ASSERT_EQ(version->GetResultText(given.get(), 80, 0, &text), S_OK);
    // The minor byte is shown in hexadecimal, so 0x10 reads as 10 and not 16. Passing false hands
    // the string over to the _bstr_t, which frees it.
    EXPECT_EQ(std::wstring(_bstr_t(text, false)), L"Firmware Version: 2.10\r\n");
    BSTR name = nullptr;
    transaction->get_Name(&name);
    EXPECT_EQ(std::wstring(_bstr_t(name, false)), L"Reading firmware version");

    // A major byte that stays 0: a second of reads, then the minor one; 0 is no error.
    memory->sink.setDpcd(0x50A, {0, 0});
    memory->clearLog();
    EXPECT_EQ(run(version, {}), S_OK);
    EXPECT_GT(memory->reads(), 100u);
    EXPECT_EQ(V_UI1(&boardtest::valuesOf(V_ARRAY(&results[0]))[0]), 0);

    // No byte ever came: no version.
    memory->readCount = 0;
    // The reads now deliver no bytes at all, which counts as a failure, unlike a byte that was
    // read as 0.
    EXPECT_EQ(run(version, {}), kUnexpectedReply);
}

TEST_F(FlashAuxCommands, TheIdLimitIsOneSecondOfRealTime)
{
    // No test clock is set, so this run checks that the limit also holds with the command's own
    // clock; the test really takes about a second.
    const IKV_CommandPtr id = command(L"FlashIDAux", false);
    mailbox().withholdNext(1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run(id, {}), kUnexpectedReply);
    // The 50 ms of slack below the full second keep small timer differences from failing the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(950));
}

} // namespace
