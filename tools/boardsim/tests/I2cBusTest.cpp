// The bus model decoding a master's lines into transactions, with the slaves and faults.
#include "boardsim/DdcResponder.h"
#include "boardsim/I2cBus.h"
#include "boardsim/LedBlSlave.h"
#include "boardsim/RegisterFile.h"
#include "boardsim/TestMaster.h"

#include <gtest/gtest.h>

#include <thread>

using namespace boardsim;

namespace {

// Checks the bus model at the level of its two wires. A TestMaster drives SDA and SCL through
// callbacks, the bus decodes the changes into transactions for the attached slave, and the tests
// compare the bytes read, the slave's contents and the bus log. Address bytes carry the 7-bit
// address shifted left with the read bit last, so slave 0x40 is 0x80 to write and 0x81 to read.
// Taking the log empties it of finished transactions. The later tests attach a display and an LED
// slave to a bus in the same way.
class Bus : public testing::Test {
protected:
    void SetUp() override
    {
        registers = std::make_shared<RegisterFile>();
        bus.attach(0x40, registers);
    }
    std::string log() { return I2cBus::describe(bus.takeLog()); }

    I2cBus bus;
    std::shared_ptr<RegisterFile> registers;
    TestMaster master{[this](bool sda, bool scl) { bus.setMasterLines(sda, scl); },
                      [this] { return bus.sda(); }, [this] { return bus.scl(); }};
};

} // namespace

TEST_F(Bus, WritesThenReadsWithARepeatedStart)
{
    master.start();
    EXPECT_TRUE(master.write(0x80));
    EXPECT_TRUE(master.write(0x05));
    // The first byte after the address set the register pointer to 5; A5 goes there and 3C to
    // register 6.
    EXPECT_TRUE(master.write(0xA5));
    EXPECT_TRUE(master.write(0x3C));
    master.start();
    EXPECT_TRUE(master.write(0x81));
    EXPECT_EQ(0x00, master.read(false));   // the pointer has moved on to register 7
    master.stop();
    EXPECT_EQ((std::vector<uint8_t>{0xA5, 0x3C}), registers->get(5, 2));
    EXPECT_EQ("40w:05 a5 3c:restart;40r:00:stop", log());
}

TEST_F(Bus, ReadingFollowsThePointerUntilTheMasterDeclines)
{
    registers->set(0x10, {0x12, 0x34, 0x56});
    master.start();
    master.write(0x80);
    master.write(0x10);
    master.start();
    master.write(0x81);
    // Passing true acknowledges the byte and asks for another; false ends the reading.
    EXPECT_EQ(0x12, master.read(true));
    EXPECT_EQ(0x34, master.read(true));
    EXPECT_EQ(0x56, master.read(false));
    // After the master's not-acknowledge the slave leaves SDA alone.
    EXPECT_TRUE(bus.sda());
    master.stop();
    EXPECT_EQ("40w:10:restart;40r:12 34 56:stop", log());
}

TEST_F(Bus, AbsentAddressesAndFaultsAreNotAcknowledged)
{
    master.start();
    EXPECT_FALSE(master.write(0x20));
    master.stop();
    bus.faults(0x40).nackAddress = true;
    master.start();
    EXPECT_FALSE(master.write(0x80));
    master.stop();
    bus.faults(0x40) = SlaveFaults{};
    // Counts from 0 after the address byte: the register pointer passes, and 77 is refused and not
    // stored, though the log still shows it.
    bus.faults(0x40).nackWrittenByte = 1;
    master.start();
    EXPECT_TRUE(master.write(0x80));
    EXPECT_TRUE(master.write(0x00));
    EXPECT_FALSE(master.write(0x77));
    master.stop();
    EXPECT_EQ(0x00, registers->get(0, 1)[0]);
    EXPECT_EQ("10w::nack;40w::nack;40w:00 77:stop", log());
}

TEST_F(Bus, StretchHoldsSclForRealTimeBeforeEachByteSent)
{
    bus.faults(0x40).stretch = std::chrono::milliseconds(20);
    master.start();
    master.write(0x81);
    // The master lets SCL go, but the slave still holds it low until its 20 ms are over.
    bus.setMasterLines(true, true);   // the first bit's clock
    EXPECT_FALSE(bus.scl());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(bus.scl());

    // A long hold that the test ends at once.
    bus.faults(0x40).stretch = std::chrono::seconds(60);
    bus.setMasterLines(true, false);
    master.read(true);
    master.stop();
    master.start();
    master.write(0x81);
    bus.setMasterLines(true, true);
    EXPECT_FALSE(bus.scl());
    bus.releaseStretch();
    EXPECT_TRUE(bus.scl());
}

TEST_F(Bus, StuckLinesOverrideEveryDriver)
{
    bus.setStuck(Line::Scl, false);
    bus.setMasterLines(true, true);
    EXPECT_FALSE(bus.scl());
    bus.setStuck(Line::Scl, std::nullopt);
    EXPECT_TRUE(bus.scl());
    // Stuck high wins as well, although the master pulls SDA low.
    bus.setStuck(Line::Sda, true);
    bus.setMasterLines(false, true);
    EXPECT_TRUE(bus.sda());
}

TEST_F(Bus, TakingTheLogKeepsATransactionInProgress)
{
    master.start();
    master.write(0x80);
    master.write(0x01);
    // The open transaction is held back, so it appears below whole and once.
    EXPECT_EQ("", log());
    master.write(0x02);
    master.stop();
    EXPECT_EQ("40w:01 02:stop", log());
}

TEST(DdcResponder, ServesQueuedRepliesThenTheNullMessage)
{
    I2cBus bus;
    auto display = std::make_shared<DdcResponder>(0x37);
    bus.attach(0x37, display);
    display->queueMessage({0x02, 0x00});
    TestMaster master([&](bool sda, bool scl) { bus.setMasterLines(sda, scl); }, [&] { return bus.sda(); },
                      [&] { return bus.scl(); });
    auto readReply = [&](int count) {
        std::vector<uint8_t> reply;
        master.start();
        // 0x6F is address 0x37 with the read bit set.
        master.write(0x6F);
        // The last byte is not acknowledged, which tells the responder to stop sending.
        for (int i = 0; i < count; ++i)
            reply.push_back(master.read(i + 1 < count));
        master.stop();
        return reply;
    };
    // Checksum: 0x50 ^ 0x6E ^ 0x82 ^ 0x02 ^ 0x00 = 0xBE.
    EXPECT_EQ((std::vector<uint8_t>{0x6E, 0x82, 0x02, 0x00, 0xBE}), readReply(5));
    EXPECT_EQ((std::vector<uint8_t>{0x6E, 0x80, 0xBE}), readReply(3));
}

TEST_F(Bus, LedBlSlaveReachesItsPagesThroughTheIndexRegister)
{
    auto led = std::make_shared<LedBlSlave>(0x10);
    bus.attach(0x41, led);
    led->setSpace(0x10000001, 0x05, {0x34, 0x12});
    led->setDirect(0x2A, {0x01, 0x80});
    // The index, most significant byte first, one byte per transaction.
    for (const auto& [sub, byte] : std::vector<std::pair<uint8_t, uint8_t>>{{0x13, 0x10}, {0x12, 0}, {0x11, 0}, {0x10, 1}}) {
        master.start();
        master.write(0x82);
        master.write(sub);
        master.write(byte);
        master.stop();
    }
    EXPECT_EQ(led->index(), 0x10000001u);
    master.start();
    master.write(0x82);
    // The top bit selects the paged space, so 0x85 is offset 5 of the page the index names;
    // sub-addresses without it, such as 0x2B below, reach the direct registers.
    master.write(0x85);
    master.start();
    master.write(0x83);
    EXPECT_EQ(0x34, master.read(true));
    EXPECT_EQ(0x12, master.read(false));
    master.stop();
    master.start();
    master.write(0x82);
    master.write(0x2B);
    master.start();
    master.write(0x83);
    EXPECT_EQ(0x80, master.read(false));
    master.stop();
    master.start();
    master.write(0x82);
    // 0xFF is offset 0x7F, the last of the page.
    master.write(0xFF);
    master.write(0xEE);
    master.stop();
    EXPECT_EQ(led->space(0x10000001, 0x7F, 1), std::vector<uint8_t>{0xEE});
    // Reads are logged byte by byte with the advancing sub-address; setting the pointer alone
    // leaves no entry.
    EXPECT_EQ(led->takeLog(), "w 13 10; w 12 00; w 11 00; w 10 01; r 85; r 86; r 2b; w ff ee");
    EXPECT_EQ(led->takeLog(), "");
}
