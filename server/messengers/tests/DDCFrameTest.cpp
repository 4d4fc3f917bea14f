// The DDC/CI host frame.
#include "CommonDDC2BIImp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<unsigned char> frameOf(std::vector<unsigned char> payload, int address)
{
    const ztk::buffer bytes(payload.data(), static_cast<unsigned long>(payload.size()));
    const ztk::auto_ptr<ztk::buffer> frame = CKavrel::CommonDDC2BIImp::buildFrame(bytes, address);
    return std::vector<unsigned char>(frame->data(), frame->data() + frame->size());
}

TEST(DDCFrameTest, Frames)
{
    struct Case {
        std::vector<unsigned char> payload;
        int address;
        std::vector<unsigned char> frame;
    };
    // The last byte is the XOR of all before it: 6E ^ 51 ^ 82 ^ 01 ^ 02 = BE. Address 0x16E gives
    // the same frame as 0x6E because just its low byte is used.
    const Case cases[] = {
        {{0x01, 0x02}, 0x6E, {0x6E, 0x51, 0x82, 0x01, 0x02, 0xBE}},
        {{}, 0x6E, {0x6E, 0x51, 0x80, 0xBF}},
        {{0x01, 0x02}, 0x16E, {0x6E, 0x51, 0x82, 0x01, 0x02, 0xBE}},
        {{0x10}, 0x00, {0x00, 0x51, 0x81, 0x10, 0x51 ^ 0x81 ^ 0x10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frameOf(c.payload, c.address), c.frame);
    // The length byte keeps 8 bits of a long payload.
    const std::vector<unsigned char> frame = frameOf(std::vector<unsigned char>(130, 0), 0x6E);
    // Address, 0x51, length and checksum add four bytes to the 130. As 130 is 0x82, its top bit
    // merges with the 0x80 flag, and the length byte equals that of a two-byte payload.
    EXPECT_EQ(frame.size(), 134u);
    EXPECT_EQ(frame[2], 0x80 | 130);
}

} // namespace
