// Reading reply packets and the speed table over a scripted channel.
#include "ScriptedChannel.h"
#include "usbbridge/EUSB.h"
#include "usbbridge/SpeedTable.h"

#include <gtest/gtest.h>

using namespace CKavrel;

namespace {

// The status a call throws, or 0.
template <class Call>
int statusOf(Call&& call)
{
    try {
        call();
    } catch (const EUSB& e) {
        return e.status();
    }
    return 0;
}

} // namespace

TEST(ReplyPackets, PacketsAreJoinedUntilTheLastOne)
{
    ScriptedChannel channel;
    // The low six bits of a packet's first byte count its payload and the top two give its kind:
    // 0x05 is five bytes with more to follow, 0x43 three bytes in the last packet.
    channel.packets = {{0x05, 1, 2, 3, 4, 5}, {0x43, 6, 7, 8}};
    uint8_t reply[16] = {};
    EXPECT_EQ(8u, readReply(channel, sizeof reply, reply));
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6, 7, 8}), Bytes(reply, reply + 8));

    // Kind 11 also means more packets follow.
    channel.packets = {{0xC1, 9}, {0x40}};
    // The closing 0x40 is a last packet without payload, so only the one byte from 0xC1 is
    // counted.
    EXPECT_EQ(1u, readReply(channel, sizeof reply, reply));
}

TEST(ReplyPackets, FaultsRaiseTheirStatus)
{
    struct Case {
        const char* what;
        std::deque<Bytes> packets;
        size_t capacity;
        int status;
    };
    // 0x45 promises five payload bytes, so a packet of four bytes in all fails on its size, while
    // the full one of six fails on the room of 4. 0x01 asks for another packet, and the script
    // then has none to give.
    const Case cases[] = {
        {"NACK, payload ignored", {{0x85, 1, 2, 3, 4, 5}}, 16, UsbNack},
        {"size not n + 1", {{0x45, 1, 2, 3}}, 16, UsbReadFailed},
        {"more than the room left", {{0x45, 1, 2, 3, 4, 5}}, 4, UsbReadFailed},
        {"no packet: the read failed", {}, 16, UsbReadFailed},
        {"the last packet never comes", {{0x01, 1}}, 16, UsbReadFailed},
        {"an empty packet", {Bytes{}}, 16, UsbReadFailed},
    };
    for (const Case& c : cases) {
        // A new channel for each case keeps packets left unread by one from reaching the next.
        ScriptedChannel channel;
        channel.packets = c.packets;
        uint8_t reply[64];
        EXPECT_EQ(c.status, statusOf([&] { readReply(channel, c.capacity, reply); })) << c.what;
    }
}

TEST(ReplyPackets, StatusReplyMustBeTheLastPacket)
{
    ScriptedChannel channel;
    // Each call takes one packet, so the checks follow the script's order: a last packet whose
    // payload is ignored, one that announces more and is therefore refused, and a NACK.
    channel.packets = {{0x42, 1, 2}, {0x02, 1, 2}, {0x80}};
    EXPECT_EQ(0, statusOf([&] { readStatusPacket(channel); }));
    EXPECT_EQ(UsbReadFailed, statusOf([&] { readStatusPacket(channel); }));
    EXPECT_EQ(UsbNack, statusOf([&] { readStatusPacket(channel); }));
}

namespace {

// A speed reply: byte 0 unused, the count, then each speed in kHz, little-endian.
Bytes speedReply(std::initializer_list<unsigned> kHz)
{
    Bytes payload{0, static_cast<uint8_t>(kHz.size())};
    for (unsigned speed : kHz) {
        payload.push_back(static_cast<uint8_t>(speed));
        payload.push_back(static_cast<uint8_t>(speed >> 8));
    }
    // The header goes in after the rest because it needs the payload's size: three speeds make 2 +
    // 6 = 8 bytes and the header 0x48. Its six bits limit the payload to 63 bytes.
    payload.insert(payload.begin(), static_cast<uint8_t>(0x40 | payload.size()));
    return payload;
}

} // namespace

TEST(SpeedTable, QueryFillsTheTableInTheBridgesOrder)
{
    ScriptedChannel channel;
    channel.packets = {speedReply({100, 400, 1000})};
    SpeedTable table;
    table.query(channel);
    EXPECT_EQ((std::vector<int32_t>{100000, 400000, 1000000}), table.speeds());
    EXPECT_EQ((Bytes{0x00, 0x01, 0x01}), channel.sent.at(0));

    // A count beyond what the reply carries keeps the speeds that are there.
    channel.packets = {{0x44, 0, 5, 0x64, 0x00}};
    // 0x44 announces four payload bytes: the unused one, a count of 5 and a single speed, 0x0064
    // or 100 kHz. The result also shows that a query replaces the earlier three speeds.
    table.query(channel);
    EXPECT_EQ((std::vector<int32_t>{100000}), table.speeds());
}

TEST(SpeedTable, ChoiceTakesTheClosestLowerIndexOnATie)
{
    ScriptedChannel channel;
    channel.packets = {speedReply({100, 400})};
    SpeedTable table;
    table.query(channel);
    EXPECT_EQ(0, table.choose(100000));
    // 250 kHz lies 150 kHz from both speeds, so the lower index wins.
    EXPECT_EQ(0, table.choose(250000));
    // A frequency above the fastest speed settles for that speed.
    EXPECT_EQ(1, table.choose(500000));
    EXPECT_EQ(1, table.choose(400001));
    for (int32_t frequency : {0, -5, 40000})   // 40 kHz: 100 kHz is no closer than 0 Hz
        EXPECT_EQ(SpeedQueryFailed, statusOf([&] { table.choose(frequency); })) << frequency;
}

TEST(SpeedTable, AnEmptyOrShortSpeedReply)
{
    ScriptedChannel channel;
    SpeedTable table;
    // A count of zero is a valid reply, so the query succeeds and the failure shows only when a
    // speed is chosen. The one-byte payload further down ends before the count, so there the query
    // itself fails.
    channel.packets = {speedReply({})};
    table.query(channel);
    EXPECT_TRUE(table.speeds().empty());
    EXPECT_EQ(SpeedQueryFailed, statusOf([&] { table.choose(100000); }));

    channel.packets = {{0x41, 0}};
    EXPECT_EQ(SpeedQueryFailed, statusOf([&] { table.query(channel); }));
}

TEST(SpeedTable, SelectionIsSentOnlyWhenItChanges)
{
    ScriptedChannel channel;
    // The two 0x40 packets answer the two selections that are expected; a further one would find
    // the script empty and fail.
    channel.packets = {speedReply({100, 400}), {0x40}, {0x40}};
    SpeedTable table;
    table.query(channel);
    table.selectIndex(channel, 0);
    table.select(channel, 120000);   // index 0 again: nothing sent
    table.select(channel, 400000);
    // The speed query and two selections; 120 kHz is closest to 100 kHz, so it added nothing.
    ASSERT_EQ(3u, channel.sent.size());
    EXPECT_EQ((Bytes{0x00, 0x02, 0x02, 0x00}), channel.sent[1]);
    EXPECT_EQ((Bytes{0x00, 0x02, 0x02, 0x01}), channel.sent[2]);
    EXPECT_EQ(1, table.selected());

    // With two speeds, 2 is the first index out of range, and refusing it must leave the selection
    // as it was.
    EXPECT_EQ(InvalidSpeedIndex, statusOf([&] { table.selectIndex(channel, 2); }));
    EXPECT_EQ(1, table.selected());
}
