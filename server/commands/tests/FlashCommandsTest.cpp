// FlashID, FlashErase, FlashCRC, FlashRead and FlashWrite through the in-process user messenger
// to the simulator's flash firmware: the requests byte for byte with their types, the replies
// they refuse, the blocks, holes and progress of the reads and writes.
#include "BoardFakes.h"
#include "TestCommands.h"

#include "CommandCreationStrings.h"
#include "FlashCrc.h"
#include "factory/CreationStrings.h"

#include "boardsim/FlashFirmware.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using boardtest::Array;
using boardtest::Bytes;
using boardtest::variantArray;

// The two verdicts the tests tell apart: a reply of the wrong shape, and a reply that came but
// does not acknowledge the request.
constexpr HRESULT kUnexpectedReply = static_cast<HRESULT>(0x80045648);
constexpr HRESULT kNoAck = static_cast<HRESULT>(0x80045649);

// The bytes run 1, 14, 27, 40 and so on. Since 13 is odd, 256 bytes pass before the sequence
// repeats, so bytes swapped or lost inside a block show up in a comparison.
std::vector<int> counting(size_t count)
{
    std::vector<int> bytes;
    for (size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<int>((i * 13 + 1) & 0xFF));
    return bytes;
}

// An image value of the bytes from `lowerBound` on; -1 stands for a hole.
_variant_t imageValue(const std::vector<int>& bytes, long lowerBound = 0)
{
    // A hole is an element left VT_EMPTY, which keeps its index: the bytes after it stay at their
    // own addresses. The lower bound is the flash address of the first element.
    std::vector<_variant_t> values;
    for (const int byte : bytes)
        values.push_back(byte < 0 ? _variant_t() : _variant_t(static_cast<unsigned char>(byte)));
    return boardtest::arrayValue(variantArray(values, lowerBound));
}

// Meant for values without holes: the conversion to bytes would turn a -1 into 0xFF.
Bytes bytesOf(const std::vector<int>& values)
{
    return Bytes(values.begin(), values.end());
}

// Each test gets its own board, with the simulated flash answering the messenger's requests. A
// test makes a command by its key, executes it with run(), which keeps the returned values in
// `results`, and then looks at those, at the flash and at the requests the messenger recorded.
class FlashCommands : public ::testing::Test {
protected:
    FlashCommands()
    {
        // Must come before the first command(), which looks its key up in these strings. They are
        // program-wide, so the destructor empties them again for the next test.
        CKavrel::setProgramCreationStrings(CKavrel::commandCreationStrings());
        flash.install(chip.messenger->firmware);
        transaction = chip.transaction();
    }
    ~FlashCommands() override { CKavrel::setProgramCreationStrings({}); }

    // The command is added to the chip before use because it takes its messenger and its settings
    // from the component, and it joins the same transaction that run() passes to Execute.
    IKV_CommandPtr command(const wchar_t* key)
    {
        const IKV_ElectronicComponentFeaturePtr feature(CKavrel::createByCreationString(_bstr_t(key)));
        EXPECT_EQ(chip.add(feature, key), S_OK);
        IKV_ResourcePtr(feature)->JoinTransaction(transaction);
        return IKV_CommandPtr(feature);
    }

    // `results` is replaced at every run, including a failed one, so checks on it and text() speak
    // of the latest run only.
    HRESULT run(const IKV_CommandPtr& command, const std::vector<_variant_t>& arguments)
    {
        const Array given(variantArray(arguments));
        SAFEARRAY* out = nullptr;
        const HRESULT hr = command->Execute(transaction, given.get(), &out);
        // The values are copied out first, as the array is destroyed right after. A command
        // without results may leave `out` null.
        results = boardtest::valuesOf(out);
        if (out)
            SafeArrayDestroy(out);
        return hr;
    }

    // The text is made from the results handed back to the command, so run() has to come first.
    std::wstring text(const IKV_CommandPtr& command)
    {
        const Array given(variantArray(results));
        BSTR text = nullptr;
        EXPECT_EQ(command->GetResultText(given.get(), 80, 0, &text), S_OK);
        // Attaches the BSTR without copying it, so that it is freed when `held` goes.
        const _bstr_t held(text, false);
        return static_cast<const wchar_t*>(held);
    }

    // Records the transaction's progress when each request of `request` reaches the board.
    std::vector<double> progressAt(uint8_t request)
    {
        // Shared between the handler, which goes on adding to it during later runs, and
        // progressSeen(), which reads it afterwards.
        auto seen = std::make_shared<std::vector<double>>();
        // This handler takes the place of the flash firmware's own for that request byte, so it
        // must pass the message to flash.answer() itself or the board would stop behaving like a
        // flash. A recorded -1 would mean that no progress was given.
        chip.messenger->firmware.setHandler(request, [this, seen](const Bytes& message) {
            double progress = -1;
            transaction->get_Progress(&progress);
            seen->push_back(progress);
            return flash.answer(message);
        });
        m_progress = seen;
        return {};
    }
    // Needs a progressAt() before it, since the list exists only from then on. A second
    // progressAt() starts a new list.
    std::vector<double> progressSeen() const { return *m_progress; }

    boardtest::Board chip;
    // 0x40000 bytes in sectors of 0x1000, so the sectors are 0 to 0x3F and sector 3 starts at
    // 0x3000.
    boardsim::FlashFirmware flash{0x40000, 0x1000};
    ATL::CComPtr<IKV_Transaction> transaction;
    std::vector<_variant_t> results;

private:
    std::shared_ptr<std::vector<double>> m_progress;
};

TEST_F(FlashCommands, EraseSendsItsSectorAndWantsTheAcknowledgement)
{
    const IKV_CommandPtr erase = command(L"FlashErase");
    flash.setFlash(0x3000, {1, 2, 3});
    flash.setFlash(0x5000, {4});
    // Sector 3 covers 0x3000 to 0x3FFF: the bytes there go back to 0xFF while the one at 0x5000
    // stays.
    EXPECT_EQ(run(erase, {_variant_t(3L)}), S_OK);
    EXPECT_EQ(flash.flash(0x3000, 3), (Bytes{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(flash.flash(0x5000, 1), Bytes{4});
    // Without an argument the sector is sent as 0xFFFF, which erases the whole flash.
    EXPECT_EQ(run(erase, {}), S_OK);
    EXPECT_EQ(flash.flash(0x5000, 1), Bytes{0xFF});
    EXPECT_EQ(chip.messenger->requests(), (std::vector<Bytes>{{0x19, 0x00, 0x03}, {0x19, 0xFF, 0xFF}}));
    // The request byte travels as VT_I4 and the sector's two bytes, high byte first, as VT_UI1.
    // The types are part of what the board side is given, so they are held to as strictly as the
    // values.
    EXPECT_EQ(chip.messenger->requestTypes()[0], (std::vector<VARTYPE>{VT_I4, VT_UI1, VT_UI1}));
    EXPECT_TRUE(results.empty());

    // An injected fault spoils one exchange only, which is why each failing run needs its own.
    chip.messenger->inject(boardtest::Fault::nak);
    EXPECT_EQ(run(erase, {}), kNoAck);
    EXPECT_EQ(boardtest::lastErrorText(), L"ACK not received from the board");
    chip.messenger->inject(boardtest::Fault::wrongLength);
    EXPECT_EQ(run(erase, {}), kUnexpectedReply);
    EXPECT_EQ(run(erase, {_variant_t(0x100L)}), kNoAck); // off the flash: the board refuses
    EXPECT_EQ(run(erase, {}), S_OK);                      // and the command stays usable
}

TEST_F(FlashCommands, CrcAndIdAskTheBoardAndShowTheirTexts)
{
    const IKV_CommandPtr crc = command(L"FlashCRC");
    const Bytes data{0x61, 0x62, 0x63};
    flash.setFlash(0x10000, data);
    EXPECT_EQ(run(crc, {_variant_t(0x10000L), _variant_t(3L)}), S_OK);
    // The request byte, then the address and the length in three bytes each, high byte first:
    // 0x10000 is 01 00 00 and 3 is 00 00 03.
    EXPECT_EQ(chip.messenger->requests().back(), (Bytes{0x1C, 0x01, 0x00, 0x00, 0x00, 0x00, 0x03}));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(V_VT(&results[0]), VT_UI2);
    EXPECT_EQ(V_UI2(&results[0]), 0xEB62);
    EXPECT_EQ(text(crc), L"Calculating CRC... Done. CRC: 0xEB62\r\n");

    // A fixed answer in place of the flash's own shows that the result is taken from the reply,
    // high byte first, and not computed on the host: 0x12 0x34 gives 0x1234.
    chip.messenger->firmware.setHandler(0x1C, [](const Bytes&) { return Bytes{0x1C, 0x12, 0x34}; });
    EXPECT_EQ(run(crc, {_variant_t(0x10000L), _variant_t(0x100L)}), S_OK);
    EXPECT_EQ(chip.messenger->requests().back(), (Bytes{0x1C, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00}));
    EXPECT_EQ(text(crc), L"Calculating CRC... Done. CRC: 0x1234\r\n");
    // The CRC command checks the first reply byte: 0x1C passes above, 0x0C counts as no
    // acknowledgement.
    chip.messenger->firmware.setHandler(0x1C, [](const Bytes&) { return Bytes{0x0C, 0x12, 0x34}; });
    EXPECT_EQ(run(crc, {_variant_t(0L), _variant_t(1L)}), kNoAck);

    const IKV_CommandPtr id = command(L"FlashID");
    // FlashID shares the request byte 0x1C but goes by the reply's length alone: a first byte of
    // 0x00 is accepted here, while the two-byte reply further down is refused.
    chip.messenger->firmware.setHandler(0x1C, [](const Bytes&) { return Bytes{0x00, 0xC2, 0x20}; });
    EXPECT_EQ(run(id, {}), S_OK);
    EXPECT_EQ(chip.messenger->requests().back(), (Bytes{0x1C, 0xFF, 0x00, 0x00, 0x20, 0x00, 0x00}));
    // Here all seven elements are VT_I4, unlike the erase request, whose argument bytes are
    // VT_UI1.
    EXPECT_EQ(chip.messenger->requestTypes().back(), std::vector<VARTYPE>(7, VT_I4));
    ASSERT_EQ(results.size(), 1u);
    // One 16-bit result holds both numbers, the manufacturer in the high byte and the ID in the
    // low one. The text splits them again.
    EXPECT_EQ(V_UI2(&results[0]), 0xC220);
    EXPECT_EQ(text(id), L"Flash Manufacturer: 0xC2 ID: 0x20\r\n");
    chip.messenger->firmware.setHandler(0x1C, [](const Bytes&) { return Bytes{0x1C, 0xC2}; });
    EXPECT_EQ(run(id, {}), kUnexpectedReply);
}

TEST_F(FlashCommands, ReadInBlocksOfTheSendLimitWithTheAddressAsLowerBound)
{
    const IKV_CommandPtr read = command(L"FlashRead");
    const std::vector<int> data = counting(300);
    flash.setFlash(0x1000, bytesOf(data));
    progressAt(0x1B);
    EXPECT_EQ(run(read, {_variant_t(0x1000L), _variant_t(300L)}), S_OK);
    std::vector<size_t> sizes;
    // The last byte of a read request is its length: four blocks of 63 make 252 and the fifth asks
    // for the remaining 48.
    for (const Bytes& request : chip.messenger->requests())
        sizes.push_back(request.back());
    EXPECT_EQ(sizes, (std::vector<size_t>{63, 63, 63, 63, 48}));
    // The second block starts at 0x1000 + 63 = 0x103F, sent as three address bytes.
    EXPECT_EQ(chip.messenger->requests()[1], (Bytes{0x1B, 0x00, 0x10, 0x3F, 63}));
    const std::vector<double> progress = progressSeen();
    ASSERT_EQ(progress.size(), 5u);
    // The progress is noted as a request arrives, so it counts the blocks finished before it: 0 at
    // the first, 63 of 300 at the second, 252 of 300 at the fifth. The full 1.0 is there only once
    // the run is over.
    EXPECT_DOUBLE_EQ(progress[1], 63.0 / 300);
    EXPECT_DOUBLE_EQ(progress[4], 252.0 / 300);
    double last = 0;
    transaction->get_Progress(&last);
    EXPECT_EQ(last, 1.0);

    ASSERT_EQ(results.size(), 1u);
    SAFEARRAY* array = V_ARRAY(&results[0]);
    // The lower bound carries the start address to GetResultText, whose first line is therefore
    // headed 1000 and not 0.
    long lower = 0;
    SafeArrayGetLBound(array, 1, &lower);
    EXPECT_EQ(lower, 0x1000);
    EXPECT_NE(text(read).find(L"1000: "), std::wstring::npos);

    // However large the limit, a block stays at 254 bytes, so 600 bytes go as 254, 254 and 92. The
    // first run made requests 0 to 4, which makes index 6 the second block of this one.
    chip.messenger->maxSend = 1000;
    EXPECT_EQ(run(read, {_variant_t(0L), _variant_t(600L)}), S_OK);
    EXPECT_EQ(chip.messenger->requests().back().back(), 600 - 2 * 254);
    EXPECT_EQ(chip.messenger->requests()[6].back(), 254);

    // A read has no refusal verdict for a wrong first byte: it is an unexpected reply, not a
    // missing acknowledgement.
    chip.messenger->inject(boardtest::Fault::wrongFirst);
    EXPECT_EQ(run(read, {_variant_t(0L), _variant_t(4L)}), kUnexpectedReply);
    // A block holds one byte less than the send limit, so a limit of 1 leaves no room for data.
    chip.messenger->maxSend = 1;
    EXPECT_EQ(run(read, {_variant_t(0L), _variant_t(4L)}), static_cast<HRESULT>(0x80045631));
}

TEST_F(FlashCommands, WriteThroughTheChipBufferAtTheLowerBoundAndAddress)
{
    const IKV_CommandPtr write = command(L"FlashWrite");
    const std::vector<int> data = counting(100);
    EXPECT_EQ(run(write, {imageValue(data, 0x8000), _variant_t(0x10L)}), S_OK);
    const Bytes program = chip.messenger->requests().back();
    // The destination is the lower bound plus the address argument, 0x8000 + 0x10 = 0x8010, in
    // three bytes. The chip buffer's address 0x1000 and the length 100 follow in two bytes each,
    // and the CRC, left out here, closes the request.
    EXPECT_EQ(Bytes(program.begin(), program.begin() + 9), (Bytes{0x1A, 0x00, 0x80, 0x10, 0x0F, 0x10, 0x00, 0x00, 100}));
    EXPECT_EQ(flash.flash(0x8010, 100), bytesOf(data));
    EXPECT_TRUE(results.empty());

    // Settings taken afresh from the component at every run.
    chip.setComponentProperty(L"ChipBufferSize", L"0x1000");
    chip.setComponentProperty(L"ChipBufferAddress", L"0x2000");
    progressAt(0x1A);
    EXPECT_EQ(run(write, {imageValue(counting(0x1800))}), S_OK);
    // 0x1800 bytes through a buffer of 0x1000 take two programs. The second arrives with 0x1000 of
    // 0x1800 done, two thirds, as the progress moves only after a block is programmed.
    EXPECT_EQ(progressSeen(), (std::vector<double>{0.0, 0x1000 / double(0x1800)}));
    EXPECT_EQ(flash.flash(0, 0x1800), bytesOf(counting(0x1800)));
    const std::vector<int> image = counting(0x1800);
    EXPECT_EQ(flash.chipBuffer(0x2000, 4), bytesOf(std::vector<int>(image.begin() + 0x1000, image.begin() + 0x1004)));

    // 0x10000 is the first address that two bytes cannot hold. The unchanged request count shows
    // that the refusal comes before anything is loaded.
    chip.setComponentProperty(L"ChipBufferAddress", L"0x10000");
    const size_t before = chip.messenger->requests().size();
    EXPECT_EQ(run(write, {imageValue(data)}), E_INVALIDARG);
    EXPECT_EQ(boardtest::lastErrorText(), L"Source address greater than 2 bytes");
    EXPECT_EQ(chip.messenger->requests().size(), before);
    EXPECT_EQ(run(write, {_variant_t(5L)}), static_cast<HRESULT>(0x80045631)); // not an array: the check
}

TEST_F(FlashCommands, AByteCorruptedOnTheWayFailsTheWrite)
{
    const IKV_CommandPtr write = command(L"FlashWrite");
    flash.injectFault(boardsim::FlashFirmware::Fault::corrupt, 1);
    // The CRC sent with the program is that of the bytes meant, not of those that arrived, so the
    // board refuses and the flash keeps its erased 0xFF.
    EXPECT_EQ(run(write, {imageValue(counting(64))}), kNoAck);
    EXPECT_EQ(flash.flash(0, 64), Bytes(64, 0xFF));
}

TEST_F(FlashCommands, ReadToAFileGivesNoResultsAndTheGenericText)
{
    const IKV_CommandPtr read = command(L"FlashRead");
    // The generic text starts with the command's name, which has to be set here because the test
    // makes the command by key alone.
    IKV_PropertiesPtr(read)->SetProperty(_bstr_t(L"Name"), _bstr_t(L"FlashRead"));
    flash.setFlash(0x20, {0xDE, 0xAD});
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "flash-read-test.bin";
    // The file has a fixed name, so one left by an earlier run is removed first; otherwise the
    // size check could pass on old data.
    std::filesystem::remove(file);
    EXPECT_EQ(run(read, {_variant_t(0x20L), _variant_t(2L), _variant_t(file.wstring().c_str())}), S_OK)
        << boardtest::lastErrorText();
    // With a file name as the third argument the bytes go to the file only, and the empty results
    // make the command fall back to the generic text.
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(text(read), L"FlashRead: Command Successful.\r\n");
    EXPECT_EQ(std::filesystem::file_size(file), 2u);
    std::filesystem::remove(file);
}

} // namespace
