// The flash exchanges every flash command and typed feature shares: the CRC-16, the blocks of an
// image, the chip-buffer load and program against the simulator's flash firmware, in process.
#include "BoardFakes.h"

#include "BoardBytes.h"
#include "ChipBufferWrite.h"
#include "FlashCrc.h"
#include "FlashImage.h"

#include "boardsim/FlashFirmware.h"

#include <gtest/gtest.h>

namespace {

using boardtest::Bytes;
using boardtest::variantArray;

constexpr HRESULT kUnexpectedReply = static_cast<HRESULT>(0x80045648);
constexpr HRESULT kNoAck = static_cast<HRESULT>(0x80045649);
constexpr HRESULT kInvalidValue = static_cast<HRESULT>(0x80045631);

// The exchange functions report failure by throwing, so this turns either exception type into its
// code for comparison, and S_OK means nothing was thrown. Any other exception goes through to the
// test framework.
HRESULT failureOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const kcl::Exception& error) {
        return error.code();
    } catch (const _com_error& error) {
        return error.Error();
    }
    return S_OK;
}

// An image of the bytes from `lowerBound` on; -1 stands for a hole.
boardtest::Array image(const std::vector<int>& bytes, long lowerBound = 0)
{
    // The caller keeps the returned array in a variable declared before the FlashImage made from
    // its raw pointer, so that the array outlives the view.
    std::vector<_variant_t> values;
    for (const int byte : bytes)
        values.push_back(byte < 0 ? _variant_t() : _variant_t(static_cast<unsigned char>(byte)));
    return boardtest::Array(variantArray(values, lowerBound));
}

// 3, 10, 17 and so on; 7 is odd, so all 256 byte values occur before the sequence repeats.
std::vector<int> counting(size_t count)
{
    std::vector<int> bytes;
    for (size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<int>((i * 7 + 3) & 0xFF));
    return bytes;
}

TEST(FlashCrc, KnownValues)
{
    const uint8_t abc[] = {0x61, 0x62, 0x63};
    const uint8_t ff[] = {0xFF};
    EXPECT_EQ(CKavrel::flashCrc16(abc, 3), 0xEB62);
    EXPECT_EQ(CKavrel::flashCrc16(ff, 1), 0x2DC1);
    // No bytes give 0x1021 and not 0, and a null pointer is allowed when the count is 0.
    EXPECT_EQ(CKavrel::flashCrc16(nullptr, 0), 0x1021);
    // The firmware has its own implementation of the CRC; the two must agree or every program
    // request would be refused.
    const Bytes long_(1000, 0xA5);
    EXPECT_EQ(CKavrel::flashCrc16(long_.data(), long_.size()), boardsim::FlashFirmware::crc16(long_.data(), long_.size()));
}

// Positions are indices into the image, not addresses: the lower bound 0x8000 does not appear in
// `first`.
TEST(FlashImage, BlocksStartAndEndWithBytes)
{
    const boardtest::Array holes = image({-1, -1, 1, 2, -1, 3, -1, -1, 4, -1}, 0x8000);
    const CKavrel::FlashImage read(holes.get());
    EXPECT_EQ(read.lowerBound(), 0x8000);
    EXPECT_EQ(read.count(), 10);
    // The search skips the holes at 0 and 1 and takes up to five elements from index 2, which are
    // 1, 2, a hole, 3 and a hole. The last hole is cut off, leaving four.
    auto block = CKavrel::nextBlock(read, 0, 5);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->first, 2);
    EXPECT_EQ(block->count, 4); // 1 2 _ 3, the trailing holes dropped
    // A hole between bytes cannot be left out of a block, so the caller chooses what fills it.
    EXPECT_EQ(CKavrel::blockBytes(read, *block, 0xFF), (Bytes{1, 2, 0xFF, 3}));
    EXPECT_EQ(CKavrel::blockBytes(read, *block, 0x00), (Bytes{1, 2, 0x00, 3}));
    // From index 6 the next byte is the 4 at index 8, and the hole after it ends the block at one
    // byte.
    block = CKavrel::nextBlock(read, 6, 5);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->first, 8);
    EXPECT_EQ(block->count, 1);
    // Only a hole is left from index 9 on, which gives no block and so ends a loop over the image.
    EXPECT_FALSE(CKavrel::nextBlock(read, 9, 5));
}

TEST(FlashImage, BlockImageCarriesAddressLengthAndCrc)
{
    const Bytes image = CKavrel::blockImage(0x00010000, Bytes{0x61, 0x62, 0x63});
    // Address and length in four bytes each, the data, then the CRC widened to four bytes, all
    // high byte first. The CRC covers the data alone: 0xEB62 is the known value of these three
    // bytes.
    EXPECT_EQ(image, (Bytes{0x00, 0x01, 0x00, 0x00, 0, 0, 0, 3, 0x61, 0x62, 0x63, 0x00, 0x00, 0xEB, 0x62}));
}

// The exchanges through the in-process user messenger to the firmware with the flash.
class ChipBufferExchange : public ::testing::Test {
protected:
    ChipBufferExchange()
    {
        flash.install(chip.messenger->firmware);
        transaction = chip.transaction();
        // The messenger is used here without a command to do it, so the fixture joins it to the
        // transaction that exchange() hands over.
        chip.messenger->JoinTransaction(transaction);
    }

    CKavrel::BoardExchange exchange()
    {
        return CKavrel::messengerExchange(IKV_MessengerPtr(chip.messenger->GetUnknown()), transaction, 1000);
    }

    boardtest::Board chip;
    boardsim::FlashFirmware flash{0x20000, 0x1000};
    ATL::CComPtr<IKV_Transaction> transaction;
};

TEST_F(ChipBufferExchange, LoadInPiecesOfTheReceiveLimitAndProgram)
{
    const Bytes data(300, 0x5C);
    // Each load request spends three bytes on the request byte and the buffer address, so a
    // receive limit of 64 leaves 61 for data: 4 * 61 = 244, and the last piece carries 56 in 59
    // bytes. The CRC returned is that of the whole block, not of a piece.
    const uint16_t crc = CKavrel::loadChipBuffer(exchange(), data, 0x1000, 64);
    EXPECT_EQ(crc, CKavrel::flashCrc16(data.data(), data.size()));
    const auto requests = chip.messenger->requests();
    ASSERT_EQ(requests.size(), 5u); // 61 61 61 61 56
    EXPECT_EQ(requests[0].size(), 64u);
    // The second piece goes to 0x1000 + 61 = 0x103D.
    EXPECT_EQ(Bytes(requests[1].begin(), requests[1].begin() + 3), (Bytes{0x13, 0x10, 0x3D}));
    EXPECT_EQ(requests[4].size(), 59u);
    const auto types = chip.messenger->requestTypes();
    // Only the request byte is a VT_I4; address and data are VT_UI1.
    EXPECT_EQ(types[0][0], VT_I4);
    EXPECT_EQ(types[0][1], VT_UI1);
    EXPECT_EQ(types[0][63], VT_UI1);
    EXPECT_EQ(flash.chipBuffer(0x1000, 300), data);

    // The program request copies what the load left in the chip buffer, so the load must come
    // first and its CRC must be passed on. The length 300 travels as 0x01 0x2C.
    CKavrel::programFromChipBuffer(exchange(), 0x4000, 0x1000, 300, crc);
    EXPECT_EQ(chip.messenger->requests().back(),
              (Bytes{0x1A, 0x00, 0x40, 0x00, 0x0F, 0x10, 0x00, 0x01, 0x2C, static_cast<uint8_t>(crc >> 8),
                     static_cast<uint8_t>(crc)}));
    EXPECT_EQ(flash.flash(0x4000, 300), data);
}

TEST_F(ChipBufferExchange, WholeImageInBufferSizedBlocksWithItsHoles)
{
    std::vector<int> bytes = counting(0x1800);
    bytes[0] = -1;      // a hole at the start of the first block
    bytes[0x17FF] = -1; // and at the end of the last
    bytes[0x100] = -1;  // and one inside
    const boardtest::Array held = image(bytes, 0x2000);
    const CKavrel::FlashImage read(held.get());
    std::vector<double> progress;
    // The arguments give a destination of lower bound plus offset, 0x2000 + 0x10 for index 0, and
    // a chip buffer at 0x1000 that holds 0x1000 bytes.
    CKavrel::writeThroughChipBuffer(exchange(), read, 0x10, {0x1000, 0x1000}, 64,
                                    [&](double done) { progress.push_back(done); });
    std::vector<Bytes> programs;
    for (const Bytes& request : chip.messenger->requests())
        if (request[0] == 0x1A)
            programs.push_back(request);
    ASSERT_EQ(programs.size(), 2u);
    // The hole at index 0 moves the first block to index 1, so its destination is 0x2011. It still
    // takes a full 0x1000 bytes.
    EXPECT_EQ(Bytes(programs[0].begin(), programs[0].begin() + 9), (Bytes{0x1A, 0x00, 0x20, 0x11, 0x0F, 0x10, 0x00, 0x10, 0x00}));
    // The second block starts at index 0x1001, destination 0x3011, and ends at 0x17FE because the
    // last element is a hole: 0x7FE bytes.
    EXPECT_EQ(Bytes(programs[1].begin(), programs[1].begin() + 9), (Bytes{0x1A, 0x00, 0x30, 0x11, 0x0F, 0x10, 0x00, 0x07, 0xFE}));
    // Progress is reported after each block as the index just past it over the element count, so
    // an image that ends in holes stops short of 1.
    EXPECT_EQ(progress, (std::vector<double>{0x1001 / double(0x1800), 0x17FF / double(0x1800)}));
    // Reading from 0x2010 lines the flash up with the image's indices. The holes at either end
    // were never sent, while the one at 0x100 was programmed as 0xFF, which leaves an erased byte
    // as it was.
    const Bytes written = flash.flash(0x2010, 0x1800);
    EXPECT_EQ(written[0], 0xFF);
    EXPECT_EQ(written[0x100], 0xFF);
    EXPECT_EQ(written[0x17FF], 0xFF);
    EXPECT_EQ(written[0x101], bytes[0x101]);
    EXPECT_EQ(written[0x17FE], bytes[0x17FE]);
}

TEST_F(ChipBufferExchange, AnImageOfHolesSendsNothing)
{
    const boardtest::Array held = image({-1, -1, -1});
    const CKavrel::FlashImage read(held.get());
    // With no block to send, neither the chip buffer is loaded nor a program requested, and the
    // empty progress function is not called.
    CKavrel::writeThroughChipBuffer(exchange(), read, 0, {}, 64, {});
    EXPECT_TRUE(chip.messenger->requests().empty());
}

TEST_F(ChipBufferExchange, SettingsWithoutRoomAndFarAddressesAreRefusedBeforeAnyRequest)
{
    const boardtest::Array held = image(counting(16));
    const CKavrel::FlashImage read(held.get());
    // Each case spoils one setting and keeps the others valid, so the code returned belongs to
    // that setting.
    struct Case {
        CKavrel::ChipBuffer buffer;
        long maxReceive;
        uint32_t offset;
        HRESULT expected;
    };
    const Case cases[] = {
        {{0x10000, 0x1000}, 64, 0, E_INVALIDARG},   // source address above two bytes
        {{0x1000, 0}, 64, 0, kInvalidValue},        // no block
        {{0x1000, 0x10000}, 64, 0, kInvalidValue},  // a length the requests cannot carry
        {{0x1000, 0x1000}, 3, 0, kInvalidValue},    // no byte per load
        {{0x1000, 0x1000}, 64, 0x1000000, E_INVALIDARG}, // destination above three bytes
    };
    for (const Case& test : cases) {
        EXPECT_EQ(failureOf([&] { CKavrel::writeThroughChipBuffer(exchange(), read, test.offset, test.buffer, test.maxReceive, {}); }),
                  test.expected);
        // The requests add up over the cases, so this also fails if an earlier case had sent one.
        EXPECT_TRUE(chip.messenger->requests().empty());
    }
}

TEST_F(ChipBufferExchange, ADestinationBeyondThreeBytesAfterHolesIsRefused)
{
    std::vector<int> bytes(20, -1);
    bytes[19] = 1;
    const boardtest::Array held = image(bytes);
    const CKavrel::FlashImage read(held.get());
    // The offset 0xFFFFF0 fits in three bytes by itself, but the only byte sits at index 19, and
    // 0xFFFFF0 + 19 = 0x1000003 does not. The limit has to be checked on the block's own
    // destination, not just on the start.
    EXPECT_EQ(failureOf([&] { CKavrel::writeThroughChipBuffer(exchange(), read, 0xFFFFF0, {}, 64, {}); }), E_INVALIDARG);
    EXPECT_TRUE(chip.messenger->requests().empty());
}

TEST_F(ChipBufferExchange, CorruptedLoadAndRefusalsFailTheWrite)
{
    const boardtest::Array held = image(counting(100));
    const CKavrel::FlashImage read(held.get());
    flash.injectFault(boardsim::FlashFirmware::Fault::corrupt, 1);
    EXPECT_EQ(failureOf([&] { CKavrel::writeThroughChipBuffer(exchange(), read, 0, {}, 64, {}); }), kNoAck);
    EXPECT_EQ(flash.flash(0, 1), Bytes{0xFF});

    // The typed feature's verdict: only 0x0B is a refusal.
    const CKavrel::AckCheck onlyNak{.onlyNakRefuses = true};
    flash.injectFault(boardsim::FlashFirmware::Fault::refuse, 1);
    EXPECT_EQ(failureOf([&] { CKavrel::writeThroughChipBuffer(exchange(), read, 0, {}, 64, {}, onlyNak); }), kNoAck);
    // The same spoiled first byte gets two verdicts: with onlyNakRefuses it is an unexpected
    // reply, with the default check below it is a missing acknowledgement. A wrong length is an
    // unexpected reply under the default check.
    chip.messenger->inject(boardtest::Fault::wrongFirst);
    EXPECT_EQ(failureOf([&] { CKavrel::writeThroughChipBuffer(exchange(), read, 0, {}, 64, {}, onlyNak); }), kUnexpectedReply);
    chip.messenger->inject(boardtest::Fault::wrongFirst);
    EXPECT_EQ(failureOf([&] { CKavrel::writeThroughChipBuffer(exchange(), read, 0, {}, 64, {}); }), kNoAck);
    chip.messenger->inject(boardtest::Fault::wrongLength);
    EXPECT_EQ(failureOf([&] { CKavrel::writeThroughChipBuffer(exchange(), read, 0, {}, 64, {}); }), kUnexpectedReply);

    // The faults are used up by now, so the same image goes through: a failed write leaves nothing
    // behind that blocks the next one.
    CKavrel::writeThroughChipBuffer(exchange(), read, 0, {}, 64, {});
    EXPECT_EQ(flash.flash(0, 100), CKavrel::blockBytes(read, {0, 100}, 0xFF));
}

} // namespace
