// The D2XX stand-in: its entry points by ordinal, an adapter's EEPROM serial number, and
// overlapped transfers to the simulated board.
#include "boardsim/BoardSimProcess.h"
#include "ftd2xx_sim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One board process serves the whole suite, while each test starts with a single freshly attached
// adapter, FT0042, joined to the board's data port, and with the board reset, so adapters and
// board state left by an earlier test do not carry over.
class Ftd2xx : public testing::Test {
protected:
    static void SetUpTestSuite() { s_board = new boardsim::BoardSimProcess(); }
    static void TearDownTestSuite()
    {
        delete s_board;
        s_board = nullptr;
    }
    void SetUp() override
    {
        BoardSim_DetachAdapters();
        // A fatal failure here makes googletest skip the test body, so no test runs without its
        // adapter.
        ASSERT_EQ(0, BoardSim_AttachAdapter("FT0042", s_board->dataPort()));
        s_board->query("reset");
    }
    void TearDown() override { BoardSim_DetachAdapters(); }

    // The serial number flag makes the first argument a serial number rather than a port name, and
    // the overlapped flag lets a read return as pending instead of blocking.
    static FT_HANDLE openPort()
    {
        return FT_W32_CreateFile("FT0042", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED | FT_OPEN_BY_SERIAL_NUMBER, nullptr);
    }

    static boardsim::BoardSimProcess* s_board;
};

boardsim::BoardSimProcess* Ftd2xx::s_board = nullptr;

} // namespace

TEST_F(Ftd2xx, EntryPointsAreExportedByOrdinalOnly)
{
    const HMODULE library = GetModuleHandleW(L"FTD2XX.dll");
    ASSERT_NE(nullptr, library);
    const std::pair<int, FARPROC> ordinals[] = {
        {1, reinterpret_cast<FARPROC>(&FT_Open)},
        {38, reinterpret_cast<FARPROC>(&FT_EE_Read)},
        {44, reinterpret_cast<FARPROC>(&FT_W32_ReadFile)},
        {70, reinterpret_cast<FARPROC>(&FT_CreateDeviceInfoList)},
    };
    for (const auto& [ordinal, function] : ordinals)
        EXPECT_EQ(function, GetProcAddress(library, MAKEINTRESOURCEA(ordinal))) << ordinal;
    // A lookup by name has to fail even for a function that the ordinal lookup has just found.
    EXPECT_EQ(nullptr, GetProcAddress(library, "FT_Open"));
}

TEST_F(Ftd2xx, CountOpenByIndexAndReadTheSerialNumber)
{
    DWORD count = 0;
    ASSERT_EQ(FT_OK, FT_CreateDeviceInfoList(&count));
    EXPECT_EQ(1u, count);
    FT_HANDLE device = nullptr;
    ASSERT_EQ(FT_OK, FT_Open(0, &device));
    // FT_EE_Read writes its texts through the pointers in the record, so the buffers must exist
    // and be hooked in before the call.
    char manufacturer[64] = {}, id[16] = {}, description[64] = {}, serialNumber[16] = {};
    FT_PROGRAM_DATA data{};
    // D2XX checks the record's header: Signature1 must be zero, which the braces above give, and
    // Signature2 all ones.
    data.Signature2 = 0xFFFFFFFF;
    data.Version = 2;
    data.Manufacturer = manufacturer;
    data.ManufacturerId = id;
    data.Description = description;
    data.SerialNumber = serialNumber;
    ASSERT_EQ(FT_OK, FT_EE_Read(device, &data));
    EXPECT_STREQ("FT0042", serialNumber);
    EXPECT_EQ(FT_OK, FT_Close(device));
    // The first close ended the handle, so the same value must now be refused.
    EXPECT_EQ(FT_INVALID_HANDLE, FT_Close(device));
    EXPECT_EQ(FT_DEVICE_NOT_FOUND, FT_Open(1, &device));
}

TEST_F(Ftd2xx, WriteThenReadBackOneByOneThroughPendingReads)
{
    const FT_HANDLE port = openPort();
    ASSERT_NE(INVALID_HANDLE_VALUE, port);
    EXPECT_EQ(INVALID_HANDLE_VALUE, openPort());   // no sharing
    // With echo on, the board sends back what is written, which is the only source of the bytes
    // read below.
    s_board->query("pipe echo on");
    OVERLAPPED overlapped{};
    // Manual reset keeps the event signalled after the WaitForSingleObject below, so that wait
    // does not use up the signal before the result is fetched.
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    unsigned char byte = 0;
    DWORD transferred = 0;
    // Nothing has arrived: the read waits.
    ASSERT_FALSE(FT_W32_ReadFile(port, &byte, 1, &transferred, &overlapped));
    EXPECT_EQ(static_cast<DWORD>(ERROR_IO_PENDING), FT_W32_GetLastError(port));
    // FALSE only polls, so a read still waiting reports incomplete instead of blocking the test.
    EXPECT_FALSE(FT_W32_GetOverlappedResult(port, &overlapped, &transferred, FALSE));
    EXPECT_EQ(static_cast<DWORD>(ERROR_IO_INCOMPLETE), FT_W32_GetLastError(port));

    const unsigned char sent[3] = {0x11, 0x22, 0x33};
    OVERLAPPED writing{};
    ASSERT_TRUE(FT_W32_WriteFile(port, sent, 3, &transferred, &writing));
    EXPECT_EQ(3u, transferred);
    // The echo of the write completes the read begun before it. That read asked for one byte and
    // gets 0x11, leaving 0x22 and 0x33 for the loop.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(overlapped.hEvent, 5000));
    ASSERT_TRUE(FT_W32_GetOverlappedResult(port, &overlapped, &transferred, TRUE));
    EXPECT_EQ(1u, transferred);
    EXPECT_EQ(0x11, byte);
    for (unsigned char expected : {0x22, 0x33}) {
        // Queued bytes complete at once, or after a wait when they are still on their way.
        if (!FT_W32_ReadFile(port, &byte, 1, &transferred, &overlapped)) {
            ASSERT_EQ(static_cast<DWORD>(ERROR_IO_PENDING), FT_W32_GetLastError(port));
            ASSERT_TRUE(FT_W32_GetOverlappedResult(port, &overlapped, &transferred, TRUE));
        }
        EXPECT_EQ(expected, byte);
    }

    // A pending read ends with the board's pipe.
    ASSERT_FALSE(FT_W32_ReadFile(port, &byte, 1, &transferred, &overlapped));
    s_board->query("pipe close");
    // The wait is TRUE and has no time limit, so this returns only because closing the pipe
    // completes the outstanding read with an error.
    EXPECT_FALSE(FT_W32_GetOverlappedResult(port, &overlapped, &transferred, TRUE));
    EXPECT_EQ(static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED), FT_W32_GetLastError(port));
    EXPECT_FALSE(FT_W32_WriteFile(port, sent, 1, &transferred, &writing));
    EXPECT_TRUE(FT_W32_CloseHandle(port));
    CloseHandle(overlapped.hEvent);
}
