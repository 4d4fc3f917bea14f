// The port I/O stand-in: the registers of a port wired to the simulated board's bus.
#include "boardsim/TestMaster.h"
#include "dlportio_sim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

constexpr ULONG base = 0x278;
constexpr UCHAR sdaStatus = 0x80;
constexpr UCHAR sclStatus = 0x08;

// Sends one command and gives back its reply. A reply that does not fit the buffer comes back as
// an error text, so an ASSERT_EQ against "ok" fails instead of comparing stale characters.
std::string control(const std::string& command)
{
    char reply[1024];
    return BoardSim_Control(command.c_str(), reply, sizeof reply) >= 0 ? reply : "error too long";
}

// The default cable: data bit 7 set pulls SDA low, control bit 3 clear pulls SCL low.
void drive(bool sdaReleased, bool sclReleased)
{
    // 0x7F leaves only bit 7 clear, so SDA is released; 0xFF sets it and pulls SDA low. In the
    // control register 0x4F and 0x47 differ just in bit 3 (0x08), the SCL bit.
    DlPortWritePortUchar(base, sdaReleased ? 0x7F : 0xFF);
    DlPortWritePortUchar(base + 2, sclReleased ? 0x4F : 0x47);
}

bool status(UCHAR mask)
{
    return (DlPortReadPortUchar(base + 1) & mask) != 0;
}

// Wires the port at 278, the hexadecimal form of base, to a freshly reset board. The port table
// outlives a single test, so TearDown takes the port off again.
class DlPortIO : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ("ok", control("reset"));
        ASSERT_EQ("ok", control("port 278 board"));
    }
    void TearDown() override { control("port 278 absent"); }

    boardsim::TestMaster master{drive, [] { return status(sdaStatus); }, [] { return status(sclStatus); }};
};

} // namespace

TEST_F(DlPortIO, RegistersDriveAndReadTheLines)
{
    drive(true, true);
    EXPECT_EQ(sdaStatus | sclStatus, DlPortReadPortUchar(base + 1));
    drive(false, true);
    EXPECT_EQ(sclStatus, DlPortReadPortUchar(base + 1));
    drive(true, false);
    EXPECT_EQ(sdaStatus, DlPortReadPortUchar(base + 1));
    // Data and control read back what was written.
    EXPECT_EQ(0x7F, DlPortReadPortUchar(base));
    // These are the values of the last drive(true, false): 0x7F for SDA released, 0x47 for SCL
    // low.
    EXPECT_EQ(0x47, DlPortReadPortUchar(base + 2));
    // Where no port answers, reads float high and writes go nowhere.
    EXPECT_EQ(0xFF, DlPortReadPortUchar(0x378 + 1));
    // At a wired port this value would pull SDA low. SDA still reads released below, and SCL is
    // low only from the earlier drive(true, false).
    DlPortWritePortUchar(0x378, 0xFF);
    EXPECT_EQ("ok sda=released scl=low", control("i2c master"));
}

TEST_F(DlPortIO, BitLevelWriteReachesTheSlave)
{
    ASSERT_EQ("ok", control("i2c add ddc 37"));
    master.start();
    // The address byte is the 7-bit address shifted left, with the read bit last: 0x37 << 1 = 0x6E
    // for a write.
    EXPECT_TRUE(master.write(0x6E));
    EXPECT_TRUE(master.write(0x51));
    EXPECT_TRUE(master.write(0x80));
    master.stop();
    EXPECT_EQ("ok 37w:51 80:stop", control("i2c log"));
}

TEST_F(DlPortIO, StuckLinesAndStretchingShowInTheStatusRegister)
{
    control("i2c stuck scl low");
    drive(true, true);
    EXPECT_FALSE(status(sclStatus));
    control("i2c stuck scl off");
    EXPECT_TRUE(status(sclStatus));

    control("i2c add registers 40");
    control("i2c stretch 40 600000");
    master.start();
    // 0x40 << 1 | 1 = 0x81 addresses the slave for reading.
    ASSERT_TRUE(master.write(0x81));
    const auto released = std::chrono::steady_clock::now();
    drive(true, true);
    while (!status(sclStatus)) {
    }
    // The clock was started before the lines were released, so the whole stretch lies inside the
    // measured time; the bound stays 10 ms under 600.
    EXPECT_GE(std::chrono::steady_clock::now() - released, std::chrono::milliseconds(590));
}

TEST(DlPortIOControl, ReplyBufferRules)
{
    char small[4];
    EXPECT_EQ(-1, BoardSim_Control("i2c master", small, sizeof small));
    // "ok" and its terminator take three of the four characters; the returned length leaves the
    // terminator out.
    EXPECT_EQ(2, BoardSim_Control("reset", small, sizeof small));
    EXPECT_STREQ("ok", small);
    char reply[64];
    EXPECT_GT(BoardSim_Control("port 378 sideways", reply, sizeof reply), 0);
    EXPECT_EQ(0, std::string(reply).rfind("error ", 0));
}
