// The USB bridge driver library over the simulated board's bridge devices: the shared table,
// bus scans with firmware downloads, opening, pipes and transfers, and a second process.
#include "boardsim/BoardSimProcess.h"

#include "SharedTable.h"
#include "usblink/UsbLink.h"
#include "usbsim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// Runs a command on this process's simulated board and returns what follows "ok " in the reply. A
// reply that does not begin with "ok" fails the test but does not end it.
std::string sim(const std::string& command)
{
    char reply[4096];
    if (UsbSim_Control(command.c_str(), reply, sizeof reply) < 0)
        return "error reply too long";
    EXPECT_EQ(0u, std::string(reply).rfind("ok", 0)) << command << " -> " << reply;
    // "ok 00 01 01" gives "00 01 01". A bare "ok" has two characters and gives an empty string, so
    // substr is never asked to start past the end.
    return std::string(reply).size() > 3 ? std::string(reply).substr(3) : std::string();
}

// Has to match the path the library records character for character, since slots are found by its
// hash. Product 3 is the ready bridge.
std::wstring pathOf(const char* serial, int product = 3)
{
    wchar_t text[256];
    swprintf(text, 256, L"\\\\?\\usb#vid_12b7&pid_%04x#%hs#{22da5ba6-8057-4dbb-95cb-10cf84f9b6d2}",
             product, serial);
    return text;
}

// The slot holding a path, found by its hash as a caller of the library finds it.
int idOf(const char* serial)
{
    // Hashes the path with product 3 even for an unconfigured bridge, because the scan records
    // such a bridge under the path it will have once its firmware runs.
    uint32_t table[256];
    usblink::buildCrcTable(table);
    return VRXUsb_GetDeviceIdByHandle(static_cast<int>(usblink::pathHash(table, pathOf(serial))));
}

// The library in a second process (usblink_peer.exe), one command line at a time.
class Peer {
public:
    Peer()
    {
        // Both pipes are created with inheritable ends, so that the child can take over its two.
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        HANDLE childInput = nullptr;
        HANDLE childOutput = nullptr;
        HANDLE input = nullptr;
        HANDLE output = nullptr;
        CreatePipe(&childInput, &input, &inherit, 0);
        CreatePipe(&output, &childOutput, &inherit, 0);
        m_input.reset(input);
        m_output.reset(output);
        // This process's own ends must not be inherited. If the peer held a copy of the write end
        // of its own input, closing m_input would never give it end of input, and the destructor
        // would wait its full 10 s.
        SetHandleInformation(input, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childInput;
        startup.hStdOutput = childOutput;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        // Quoted because the folder may contain spaces. CreateProcessW may write into the command
        // line, so it gets a modifiable buffer.
        std::wstring command = L"\"" + boardsim::programFolder() + L"usblink_peer.exe\"";
        PROCESS_INFORMATION process = {};
        if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &startup, &process)) {
            CloseHandle(process.hThread);
            m_process.reset(process.hProcess);
        }
        // The child has its own copies by now. With these closed, the output pipe breaks when the
        // peer ends, and call() stops at once instead of waiting for its deadline.
        CloseHandle(childInput);
        CloseHandle(childOutput);
    }
    ~Peer()
    {
        m_input.reset();   // end of input: the peer leaves
        // A peer that has not left after 10 s is ended by force, so that it can't outlive the test
        // and keep a device open.
        if (m_process.get() != nullptr && WaitForSingleObject(m_process.get(), 10000) != WAIT_OBJECT_0)
            TerminateProcess(m_process.get(), 1);
    }

    bool started() const { return m_process.get() != nullptr; }

    // The peer's answer to one line; "<no answer>" after 30 s.
    std::string call(const std::string& line)
    {
        // The peer reads its input by lines, so without the line feed it would go on waiting.
        const std::string text = line + "\n";
        DWORD written = 0;
        WriteFile(m_input.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        std::string answer;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            DWORD available = 0;
            if (!PeekNamedPipe(m_output.get(), nullptr, 0, nullptr, &available, nullptr))
                break;
            // ReadFile would block on an empty pipe and the deadline would never be checked, hence
            // the look at the pipe first.
            if (available == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            char c = 0;
            DWORD read = 0;
            // One byte at a time, so nothing behind the line feed is taken from the pipe before
            // the next call.
            ReadFile(m_output.get(), &c, 1, &read, nullptr);
            if (c == '\n')
                return answer;
            if (c != '\r')
                answer += c;
        }
        return "<no answer>";
    }
    int value(const std::string& line)
    {
        const std::string answer = call(line);
        // An answer that is no number, such as "<no answer>", throws here. It becomes a test
        // failure and -100, the value the peer itself prints for an unknown function.
        try {
            return std::stoi(answer);
        } catch (const std::exception&) {
            ADD_FAILURE() << line << " -> " << answer;
            return -100;
        }
    }

private:
    boardsim::OwnedHandle m_input;
    boardsim::OwnedHandle m_output;
    boardsim::OwnedHandle m_process;
};

class UsbLink : public testing::Test {
protected:
    void SetUp() override
    {
        sim("usb clear");
        sim("reset");
        sim("i2c add registers 40");
    }
    void TearDown() override
    {
        // Slots run from 0 to 7; the tests treat 8 as out of range. Some tests end with a device
        // open, and it would still be open for the next test in this process.
        for (int id = 0; id < 8; ++id)
            VRXUsb_CloseDevice(id);
    }
};

// The three bytes the tests write to pipe 0x02, in the form in which the simulator lists them.
const std::string speedQuery = "00 01 01";

} // namespace

TEST_F(UsbLink, AScanRecordsReadyBridgesAndLoadsTheUnconfiguredOnes)
{
    sim("usb add A ready");
    sim("usb add B unconfigured 1");
    ASSERT_EQ(1, VRXUsb_InitDriver());
    const int a = idOf("A");
    const int b = idOf("B");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // A lower bound, as the shared table may hold more than the two bridges of this test.
    EXPECT_GE(VRXUsb_GetDeviceCount(), 2);
    // The loader, then the firmware, each written with the CPU held in reset.
    const std::string reset = "a0:7f92:1 a0:e600:1";
    // Two pairs come before each image and one after it. In the firmware tests downloadRecords
    // sends a single pair ahead of the internal records and none behind them, so the other two
    // surround that call.
    const std::string hold = reset + " " + reset;
    EXPECT_EQ(hold + " a0:0000:3 a0:0080:16 " + reset + " " + hold +
                  " a0:0000:3 a0:0100:16 a0:0110:8 " + reset,
              sim("usb controls B"));

    // The ready path is recorded as loading until the bridge comes back.
    EXPECT_EQ(VRXUsb_Loading, VRXUsb_OpenDevice(b));
    EXPECT_EQ(VRXUsb_NotOpen, VRXUsb_GetDeviceStatus(b));
    // B is still away at this scan and is back at the next one, which is why the same two calls
    // are made twice with different results.
    EXPECT_EQ(1, VRXUsb_RescanBus());
    EXPECT_EQ(VRXUsb_Loading, VRXUsb_OpenDevice(b));
    EXPECT_EQ(1, VRXUsb_RescanBus());
    EXPECT_EQ(b, VRXUsb_OpenDevice(b));
    EXPECT_EQ(b, idOf("B"));   // the same slot
    // Reading the list empties it, so this covers the requests since the last reading: a bridge
    // that came back ready gets no second download.
    EXPECT_EQ("", sim("usb controls B"));
    // Frees B again, so that both bridges are available to the open with -1 below and the lower
    // slot wins.
    EXPECT_EQ(1, VRXUsb_CloseDevice(b));

    // A negative id picks the first free ready device.
    EXPECT_EQ(std::min(a, b), VRXUsb_OpenDevice(-1));
}

TEST_F(UsbLink, ARescanWhileLoadingDoesNotDownloadAgain)
{
    // This bridge never comes back after its download, so its slot stays in the loading state
    // through the rescan.
    sim("usb add C unconfigured never");
    ASSERT_EQ(1, VRXUsb_InitDriver());
    EXPECT_NE("", sim("usb controls C"));
    const int c = idOf("C");
    ASSERT_GE(c, 0);
    EXPECT_EQ(1, VRXUsb_RescanBus());
    EXPECT_EQ("", sim("usb controls C"));
    EXPECT_EQ(VRXUsb_Loading, VRXUsb_OpenDevice(c));
}

TEST_F(UsbLink, AnOpenDeviceMovesBytesOverItsPipes)
{
    sim("usb add A ready");
    ASSERT_EQ(1, VRXUsb_InitDriver());
    const int a = idOf("A");
    ASSERT_GE(a, 0);
    EXPECT_EQ(VRXUsb_NotOpen, VRXUsb_GetDeviceStatus(a));
    unsigned char data[64] = {0x00, 0x01, 0x01};
    // A device that is not open gives 0 here, while a failed transfer on an open one gives -1.
    EXPECT_EQ(0, VRXUsb_Write(a, 0x02, data, 3));   // not open yet

    ASSERT_EQ(a, VRXUsb_OpenDevice(a));
    EXPECT_EQ(VRXUsb_OpenHere, VRXUsb_GetDeviceStatus(a));
    // A second open is refused even in the process that holds the device; it does not return the
    // id again.
    EXPECT_EQ(VRXUsb_NoDevice, VRXUsb_OpenDevice(a));
    unsigned char pipes[16] = {};
    // The result is the number of pipes the device has, not the number copied: with room for one,
    // 2 is returned and the second byte stays 0.
    EXPECT_EQ(2, VRXUsb_GetReadPipes(a, pipes, 1));
    EXPECT_EQ((std::vector<unsigned char>{0x81, 0x00}), std::vector<unsigned char>(pipes, pipes + 2));
    EXPECT_EQ(1, VRXUsb_GetWritePipes(a, pipes, 16));
    EXPECT_EQ(0x02, pipes[0]);
    EXPECT_EQ(-1, VRXUsb_GetReadPipes(a, nullptr, 16));
    EXPECT_EQ(-1, VRXUsb_GetReadPipes(8, pipes, 16));

    EXPECT_EQ(3, VRXUsb_Write(a, 0x02, data, 3));
    EXPECT_EQ(speedQuery, sim("usb commands A"));
    // Seven bytes: the leading byte and the six it announces.
    EXPECT_EQ(7, VRXUsb_Read(a, 0x81, data, 64));
    EXPECT_EQ(0x46, data[0]);   // the last packet, 6 bytes
    // Nothing more to read: the read times out instead of waiting for ever.
    EXPECT_EQ(-1, VRXUsb_Read(a, 0x81, data, 64));
    EXPECT_EQ(-1, VRXUsb_Read(a, 0x86, data, 64));

    // Unplugged while open.
    sim("usb remove A");
    // The slot stays claimed after the unplugging. Transfers fail, closing still succeeds, and
    // after the next scan the device can no longer be opened.
    EXPECT_EQ(-1, VRXUsb_Write(a, 0x02, data, 3));
    EXPECT_EQ(-1, VRXUsb_Read(a, 0x81, data, 64));
    EXPECT_EQ(1, VRXUsb_CloseDevice(a));
    EXPECT_EQ(1, VRXUsb_RescanBus());
    EXPECT_EQ(VRXUsb_NoDevice, VRXUsb_OpenDevice(a));
    EXPECT_EQ(0, VRXUsb_CloseDevice(8));
    EXPECT_EQ(VRXUsb_NoDevice, VRXUsb_GetDeviceStatus(-1));
    EXPECT_EQ(-1, VRXUsb_GetDeviceHandle(8));
}

TEST_F(UsbLink, TwoProcessesShareTheTable)
{
    sim("usb add A ready");
    ASSERT_EQ(1, VRXUsb_InitDriver());
    const int a = idOf("A");
    ASSERT_GE(a, 0);
    const int count = VRXUsb_GetDeviceCount();

    Peer peer;
    ASSERT_TRUE(peer.started());
    // Each process has its own simulated board, so the peer needs an A too. The same serial gives
    // the same path, and so the same hash and slot.
    EXPECT_EQ("ok", peer.call("sim usb add A ready"));
    // The table is set up already: the peer only scans, and finds the same slot.
    EXPECT_EQ(1, peer.value("init"));
    EXPECT_EQ(count, peer.value("count"));
    EXPECT_EQ(a, peer.value("open " + std::to_string(a)));

    EXPECT_EQ(VRXUsb_OpenElsewhere, VRXUsb_GetDeviceStatus(a));
    EXPECT_EQ(VRXUsb_NoDevice, VRXUsb_OpenDevice(a));
    unsigned char data[3] = {0x00, 0x01, 0x01};
    // Open elsewhere counts as not open here: 0 is returned, and the empty command list shows that
    // nothing reached the board.
    EXPECT_EQ(0, VRXUsb_Write(a, 0x02, data, 3));
    EXPECT_EQ("", sim("usb commands A"));
    EXPECT_EQ(1, VRXUsb_CloseDevice(a));   // not ours: nothing closes
    // Proves that the close above, in spite of its result 1, left the peer's device open.
    EXPECT_EQ(3, peer.value("write " + std::to_string(a)));

    EXPECT_EQ(1, peer.value("close " + std::to_string(a)));
    EXPECT_EQ(VRXUsb_NotOpen, VRXUsb_GetDeviceStatus(a));
    EXPECT_EQ(a, VRXUsb_OpenDevice(a));
    // The peer prints the bare status number. The roles are now exchanged: seen from the peer, the
    // device is open in another process.
    EXPECT_EQ(-5, peer.value("status " + std::to_string(a)));
}

TEST_F(UsbLink, ADeviceLeftOpenByAProcessThatEndedCanBeOpenedAgain)
{
    sim("usb add A ready");
    ASSERT_EQ(1, VRXUsb_InitDriver());
    const int a = idOf("A");
    ASSERT_GE(a, 0);
    {
        // The inner block ends the peer through its destructor. The peer leaves its input loop and
        // returns from main without a close command.
        Peer peer;
        ASSERT_TRUE(peer.started());
        peer.call("sim usb add A ready");
        EXPECT_EQ(1, peer.value("init"));
        EXPECT_EQ(a, peer.value("open " + std::to_string(a)));
        EXPECT_EQ(VRXUsb_OpenElsewhere, VRXUsb_GetDeviceStatus(a));
    }   // the peer ends without closing
    // No scan runs between the peer's end and this open, so the claim of the ended process must
    // lapse without one.
    EXPECT_EQ(a, VRXUsb_OpenDevice(a));
    EXPECT_EQ(VRXUsb_OpenHere, VRXUsb_GetDeviceStatus(a));
}
