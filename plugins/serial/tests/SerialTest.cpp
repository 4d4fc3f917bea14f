// The serial plug-in, loaded as the server loads it: FTDI adapters through the D2XX stand-in and
// a Wine COM port through a pseudo-terminal, both leading to the board simulator's byte pipe.
#include "ComBridge.h"
#include "PluginLibrary.h"
#include "ReceiveBuffer.h"
#include "ftd2xx_sim.h"
#include "kvp/Identifiers.h"
#include "kvp/Parsers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using kvp_test::Kvp;
using kvp_test::PluginLibrary;

namespace {

using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The lines a logger received.
class LogCapture {
public:
    // Static, so that its address fits the plug-in's plain function pointer; the capture to fill
    // comes back as the context number that SetUpTestSuite registered. Calls can come from several
    // threads at once, hence the lock.
    static void receive(intptr_t context, const char* text)
    {
        auto* capture = reinterpret_cast<LogCapture*>(context);
        std::lock_guard<std::mutex> hold(capture->m_lock);
        // Copies the text into the list, so the caller's pointer is needed only during this call.
        capture->m_lines.emplace_back(text);
    }
    bool contains(const std::string& line) const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Compares whole lines, so a trailing space or a missing word in the expected text makes
        // the search fail.
        return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
    }
    bool containsPrefix(const std::string& prefix) const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // rfind with position 0 can only match at the very start, so a prefix found later in the
        // line does not count.
        return std::any_of(m_lines.begin(), m_lines.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
    void clear()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_lines.clear();
    }
    // The first line that starts with `prefix`, or an empty text.
    std::string firstWithPrefix(const std::string& prefix) const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (const std::string& line : m_lines)
            if (line.rfind(prefix, 0) == 0)
                return line;
        return {};
    }

private:
    // Mutable because the const lookups must lock it too.
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
};

// HKLM's FTDI bus entries, as the adapter driver leaves them, for the duration of a test suite.
class FtdiRegistry {
public:
    // Each key name ends in the adapter's serial number and one more letter: the tests expect
    // SIM0001A to be matched with the adapter attached as SIM0001, and GONE01A to be logged as
    // GONE01. The three entries differ in what backs them, so one scan meets each case.
    FtdiRegistry()
    {
        add(L"VID_0403+PID_6001+SIM0001A", L"COM12");
        add(L"VID_0403+PID_6001+SIM0002A", L"COM3");     // also a COM name the system answers for
        add(L"VID_0403+PID_6001+GONE01A", L"COM20");     // an adapter not plugged in
        // An entry with another product id and no subkeys. The device test expects the scan to log
        // its name as unexpected and to go on without offering a port for it.
        HKEY other = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(bus) + L"\\VID_0403+PID_6010+OTHER1A").c_str(), 0,
                        nullptr, 0, KEY_WRITE, nullptr, &other, nullptr);
        RegCloseKey(other);
    }
    // Removes the whole FTDIBUS tree, including whatever else stood there before the constructor
    // ran.
    ~FtdiRegistry() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, bus); }

private:
    static constexpr const wchar_t* bus = L"System\\CurrentControlSet\\Enum\\FTDIBUS";

    static void add(const std::wstring& adapter, const std::wstring& portName)
    {
        HKEY key = nullptr;
        const std::wstring path = std::wstring(bus) + L"\\" + adapter + L"\\0000\\Device Parameters";
        // A failed ASSERT returns from add alone; the constructor then carries on with the next
        // entry.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE,
                                                 nullptr, &key, nullptr));
        // The size is in bytes and includes the terminator: COM12 is 5 characters, so (5 + 1) * 2
        // = 12 bytes.
        RegSetValueExW(key, L"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(portName.c_str()),
                       static_cast<DWORD>((portName.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
};

// The plug-in with its loggers, a simulated board and the attached adapters: SIM0001 leads to
// the board, SIM0002 to a loopback port where nobody listens.
class Serial : public testing::Test {
protected:
    // The order matters. The board must run before an adapter can lead to its data port, the
    // library must be loaded before Kvp is built on it, and the registry entries and adapters must
    // exist before the first initialise, so that the device list can contain them.
    static void SetUpTestSuite()
    {
        s_registry = std::make_unique<FtdiRegistry>();
        s_board = std::make_unique<boardsim::BoardSimProcess>();
        BoardSim_DetachAdapters();
        BoardSim_AttachAdapter("SIM0001", s_board->dataPort());
        BoardSim_AttachAdapter("SIM0002", refusingPort());
        s_library = std::make_unique<PluginLibrary>(L"Serial.ckvp");
        s_kvp = std::make_unique<Kvp>(*s_library);
        // The loggers are set once, before any test initialises the plug-in, so the messages of
        // initialising are captured as well. The captures are static objects and so outlive the
        // library that holds their addresses.
        s_library->function<KVP_SetLoggerFunction>("KVP_SetStdOutLogger")(&LogCapture::receive,
                                                                           reinterpret_cast<intptr_t>(&s_out));
        s_library->function<KVP_SetLoggerFunction>("KVP_SetStdErrLogger")(&LogCapture::receive,
                                                                           reinterpret_cast<intptr_t>(&s_err));
    }
    static void TearDownTestSuite()
    {
        // Takes things down in the opposite order: the plug-in is finalised and its function table
        // dropped while the library is still loaded, and the adapters are detached before the
        // board they lead to goes.
        s_kvp->Finalize();
        s_kvp.reset();
        s_library.reset();
        BoardSim_DetachAdapters();
        s_board.reset();
        s_registry.reset();
    }
    void SetUp() override
    {
        // The logs are emptied before initialising, not after, because some tests look for lines
        // written while the plug-in starts.
        s_out.clear();
        s_err.clear();
        ASSERT_EQ(0, kvp().initialize());
        // One board process serves the whole suite, so each test resets it instead of starting
        // from what the previous test left.
        board().query("reset");
    }
    void TearDown() override { kvp().Finalize(); }

    static const Kvp& kvp() { return *s_kvp; }
    static boardsim::BoardSimProcess& board() { return *s_board; }

    static std::vector<std::wstring> deviceNames()
    {
        int count = 0;
        EXPECT_EQ(0, kvp().GetNumberOfDevices(&count));
        std::vector<std::wstring> names;
        for (int device = 0; device < count; ++device)
            names.push_back(kvp().deviceName(device));
        return names;
    }
    // Looks the device up by name because its index depends on how many COM ports the system lists
    // first. A missing name fails the test without stopping it and yields the number of devices,
    // an index just past the end that the plug-in refuses.
    static int deviceIndex(const std::wstring& name)
    {
        const auto names = deviceNames();
        const auto found = std::find(names.begin(), names.end(), name);
        EXPECT_NE(found, names.end()) << "no device " << std::string(name.begin(), name.end());
        return static_cast<int>(found - names.begin());
    }
    // Uses protocol 0, the only one a device has, and returns -1 when allocation fails. Nothing
    // here releases the handle, and the connection table outlives finalisation, so handle numbers
    // depend on the tests run before and must be compared relatively.
    static int allocate(const std::wstring& port)
    {
        int handle = -1;
        EXPECT_EQ(0, kvp().AllocateConnection(deviceIndex(port), 0, &handle));
        return handle;
    }
    // A connected connection on the adapter that leads to the board.
    static int connectedAdapter()
    {
        const int handle = allocate(L"COM12");
        EXPECT_EQ(0, kvp().Connect(handle));
        // Waits until the board itself sees the connection; bytes it was told to send before that
        // might have nobody to go to.
        waitFor([] { return board().query("pipe connected") == "1"; });
        return handle;
    }
    // COM7 joined to the board, and a connected connection on it; no bridge when it cannot be
    // made (the failure says why).
    struct BridgedPort {
        // Null when bridging failed, so a test has to check it before using the handle, which is
        // then still -1. As a local of the test body it is destroyed before TearDown finalises the
        // plug-in.
        std::unique_ptr<serial_test::ComBridge> bridge;
        int handle = -1;
    };
    static BridgedPort connectedComPort()
    {
        BridgedPort port;
        try {
            // The bridge comes first: it makes the terminal behind COM7, without which Connect has
            // nothing to open. Its constructor throws when the port cannot be made, and that
            // becomes a recorded failure instead of an exception leaving this helper.
            port.bridge = std::make_unique<serial_test::ComBridge>(L"COM7", board());
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            return port;
        }
        // Here the bridge, not the plug-in, holds the connection to the board, so the pipe can be
        // awaited before the port is opened.
        waitFor([] { return board().query("pipe connected") == "1"; });
        port.handle = allocate(L"COM7");
        EXPECT_EQ(0, kvp().Connect(port.handle));
        return port;
    }
    static std::string adapterState(const char* serialNumber = "SIM0001")
    {
        char text[512];
        // An answer of no length becomes a fixed text that matches no item, so the check using it
        // fails and does not read an unfilled buffer.
        return BoardSim_AdapterState(serialNumber, text, sizeof text) > 0 ? text : "<unknown>";
    }
    static bool stateHas(const std::string& item, const char* serialNumber = "SIM0001")
    {
        // Pads both sides with spaces so that only a whole item matches, also at either end of the
        // list: baud=9600 is not found in baud=96000.
        return (" " + adapterState(serialNumber) + " ").find(" " + item + " ") != std::string::npos;
    }
    // Polls about every 5 ms for up to 10 seconds. The condition is tried once before the deadline
    // matters, and a call under way is not interrupted. Running out of time records a failure but
    // lets the test continue.
    template <class Condition>
    static void waitFor(Condition&& condition)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        bool met = condition();
        while (!met && Clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(5));
            met = condition();
        }
        EXPECT_TRUE(met);
    }
    // Asks for exactly as many bytes as the vector holds, so callers choose the length by sizing
    // it. The received count is checked only on success, where it must equal that size; after a
    // time-out or an error the caller judges by the status alone.
    static int read(int handle, Bytes& bytes, int timeoutMs)
    {
        int received = 0;
        const int status = kvp().StreamRead(handle, bytes.data(), static_cast<int>(bytes.size()), &received, timeoutMs);
        if (status == 0) {
            EXPECT_EQ(static_cast<int>(bytes.size()), received);
        }
        return status;
    }
    static int write(int handle, const Bytes& bytes)
    {
        return kvp().StreamWrite(handle, bytes.data(), static_cast<int>(bytes.size()), 0);
    }
    // A read of 0 bytes with time-out 0: the plug-in's look at the port.
    static int look(int handle)
    {
        unsigned char none = 0;
        // Starts at -1 so that the check below proves the plug-in itself wrote the 0.
        int received = -1;
        const int status = kvp().StreamRead(handle, &none, 0, &received, 0);
        EXPECT_EQ(0, received);
        return status;
    }
    // The board closes the pipe after 3 of 5 bytes. The port's reader thread ends on the failure;
    // reads report it at once instead of waiting out their time, what arrived before stays
    // readable, and writes fail. A look tells the device gone once those bytes are read, and
    // none of the looks puts a byte on the line.
    static void expectVanishingIsAReadError(int handle)
    {
        board().query("pipe received");
        EXPECT_EQ(0, look(handle));
        // The limit has to be set before the send; otherwise all five bytes could pass and the
        // pipe would stay open.
        board().query("pipe close-after 3");
        board().query("pipe send 01 02 03 04 05");
        Bytes eight(8);
        const auto started = Clock::now();
        // Eight bytes are wanted but only three can come. Status 15 within 6 seconds, out of a
        // time-out of 8, shows that the read was ended by the failure and not by its deadline;
        // waiting it out would have given status 1.
        EXPECT_EQ(15, read(handle, eight, 8000));
        EXPECT_LT(since(started), milliseconds(6000));
        EXPECT_TRUE(s_err.containsPrefix("Error executing KVP_StreamRead: the port's reader has stopped"));
        EXPECT_EQ(0, look(handle)) << "bytes still to be read";
        Bytes three(3);
        // The failed read of eight consumed nothing, so a read of exactly three still succeeds
        // after the reader has stopped.
        EXPECT_EQ(0, read(handle, three, 100));
        EXPECT_EQ(Bytes({1, 2, 3}), three);
        // With the buffer empty the look reports the device's loss as 2000 plus the Windows error
        // code: ERROR_DEVICE_NOT_CONNECTED is 1167, which gives 3167.
        EXPECT_EQ(2000 + ERROR_DEVICE_NOT_CONNECTED, look(handle)) << s_err.firstWithPrefix("Serial");
        EXPECT_EQ(kvp::systemMessageText(ERROR_DEVICE_NOT_CONNECTED), kvp().errorText(2000 + ERROR_DEVICE_NOT_CONNECTED));
        Bytes one(1);
        // Asking for even a single byte now fails with the read error, although the time-out would
        // allow 5 seconds for one to arrive.
        EXPECT_EQ(15, read(handle, one, 5000));
        EXPECT_EQ(16, write(handle, {0x01}));
        EXPECT_EQ("", board().query("pipe received"));
    }
    // While a thread keeps reading the connection and the board keeps sending, the port is
    // closed, opened and its line changed, many times over: every read answers (bytes, a
    // time-out, or the port closed), nothing crashes, and the port still carries bytes after.
    static void expectClosingWhileReadingIsSafe(int handle)
    {
        constexpr int kCycles = 200;
        // Shared by the three threads, hence atomic: the main thread clears running to stop both
        // loops, and reads the counters after joining.
        std::atomic<bool> running{true};
        std::atomic<int> reads{0}, answered{0};
        // Until this thread is joined it is the only one that queries the board; the main thread
        // makes its next query after the join.
        std::thread sender([&] {
            while (running)
                board().query("pipe send 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55");
        });
        std::thread reader([&] {
            Bytes four(4);
            while (running) {
                int received = 0;
                // Calls the plug-in directly because here a time-out or a closed port is as good
                // an answer as bytes. The short time-out keeps the loop turning, so reads keep
                // meeting the port in all its states.
                const int status = kvp().StreamRead(handle, four.data(), 4, &received, 20);
                ++reads;
                // Counts the statuses allowed here: 0 for bytes, 1 for a time-out, 11 for a port
                // that is closed at that moment. Any other status leaves answered behind reads.
                answered += status == 0 || status == 1 || status == 11 ? 1 : 0;
            }
        });
        // Bounds the run if the cycles are slow; stopping early then shows as a cycle count below
        // 200.
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        int cycles = 0;
        for (; cycles < kCycles && Clock::now() < deadline; ++cycles) {
            // The two remainders run against each other, so rate and parity change in different
            // steps: cycle 0 sets 115200 and none, 1 sets 57600 and even, 2 sets 115200 and even,
            // 3 sets 57600 and none. Both are set while the port is open, so they reach it under a
            // running read.
            EXPECT_EQ(0, kvp().SetProperty(handle, 0, L"Baud Rate", cycles % 2 ? L"57600" : L"115200"));
            EXPECT_EQ(0, kvp().SetProperty(handle, 2, L"Parity", cycles % 3 ? L"even" : L"none"));
            EXPECT_EQ(0, kvp().Disconnect(handle));
            EXPECT_EQ(0, kvp().Connect(handle));
        }
        // Must come before the joins, since both threads loop until it is false.
        running = false;
        reader.join();
        sender.join();
        std::printf("%d closes, opens and line changes during %d reads\n", cycles, reads.load());
        EXPECT_EQ(kCycles, cycles);
        EXPECT_EQ("", s_err.firstWithPrefix("Error executing KVP_SetProperty"));
        EXPECT_EQ("", s_err.firstWithPrefix("Error executing KVP_StreamRead: the port's reader"));
        // Equal counts mean that no read gave an unexpected status; the next check keeps this from
        // passing with no reads at all.
        EXPECT_EQ(reads.load(), answered.load());
        EXPECT_GT(reads.load(), 0);

        // The last cycle, 199, left the parity even because 199 % 3 is 1. The parity is put back,
        // and the port is closed and opened before the board sends again, because the read below
        // must get 0c 0d and no 55 left from the earlier sending.
        ASSERT_EQ(0, kvp().SetProperty(handle, 2, L"Parity", L"none"));
        ASSERT_EQ(0, kvp().Disconnect(handle));
        ASSERT_EQ(0, kvp().Connect(handle));
        board().query("pipe send 0c 0d");
        Bytes two(2);
        ASSERT_EQ(0, read(handle, two, 5000));
        EXPECT_EQ(Bytes({0x0c, 0x0d}), two);
        EXPECT_EQ(0, kvp().Disconnect(handle));
    }
    static milliseconds since(Clock::time_point start)
    {
        return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    }

    static LogCapture s_out;
    static LogCapture s_err;

private:
    static uint16_t refusingPort()
    {
        // Port 0 lets the system choose a free number, which is read back while the socket still
        // holds it. The probe goes when the function returns, and the number remains as one to be
        // refused at.
        boardsim::Socket probe = boardsim::listenOnLoopback(0);
        return boardsim::localPort(probe);
    }

    static std::unique_ptr<FtdiRegistry> s_registry;
    static std::unique_ptr<boardsim::BoardSimProcess> s_board;
    static std::unique_ptr<PluginLibrary> s_library;
    static std::unique_ptr<Kvp> s_kvp;
};

LogCapture Serial::s_out;
LogCapture Serial::s_err;
std::unique_ptr<FtdiRegistry> Serial::s_registry;
std::unique_ptr<boardsim::BoardSimProcess> Serial::s_board;
std::unique_ptr<PluginLibrary> Serial::s_library;
std::unique_ptr<Kvp> Serial::s_kvp;

} // namespace

TEST_F(Serial, IdentityAndExports)
{
    std::wstring name;
    // SetUp has initialised the plug-in already, so this also shows that initialising again
    // without finalising succeeds.
    ASSERT_EQ(0, kvp().initialize(&name));
    EXPECT_EQ(L"SERIAL_PLUGIN", name);
    EXPECT_TRUE(s_out.contains("Initializing serial communication"));
    wchar_t buffer[kvp_test::hostBufferSize];
    int version = 0;
    // The name has 13 characters and needs room for 14. A buffer that is merely too small gives
    // 12, while a size of 0 or a null version pointer gives 13.
    EXPECT_EQ(12, kvp().Initialize(&version, buffer, 13));   // the name and no terminator
    EXPECT_EQ(13, kvp().Initialize(&version, buffer, 0));
    EXPECT_EQ(13, kvp().Initialize(nullptr, buffer, kvp_test::hostBufferSize));
    // A null pointer is answered with 4 here, not with the 13 that the other calls in this test
    // give for one.
    EXPECT_EQ(4, kvp().GetNumberOfDevices(nullptr));
    EXPECT_EQ(2, kvp().RefreshDeviceList());
    EXPECT_EQ(0, kvp().Cancel());

    PluginLibrary library(L"Serial.ckvp");
    for (const char* absent : {"KVP_I2CWrite", "KVP_I2CRead", "KVP_I2CWriteThenRead", "KVP_DDCSend",
                               "KVP_DDCReceive", "KVP_MemoryRead"})
        EXPECT_FALSE(library.exports(absent)) << absent;
    // Preset to -1, so a count of 0 can only have been written by the plug-in.
    int count = -1;
    EXPECT_EQ(0, library.function<KVP_GetDeviceCountFunction>("KVP_GetDevicePropertyCount")(0, &count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(13, library.function<KVP_GetDeviceCountFunction>("KVP_GetDevicePropertyCount")(0, nullptr));
    EXPECT_EQ(13, library.function<KVP_GetPropertyFunction>("KVP_GetDeviceProperty")(0, 0, buffer, 10, buffer, 10));
    EXPECT_EQ(13, library.function<KVP_SetDevicePropertyFunction>("KVP_SetDeviceProperty")(0, 0, L"1"));
    count = -1;
    EXPECT_EQ(0, library.function<KVP_GetProtocolPropertyCountFunction>("KVP_GetProtocolPropertyCount")(0, 0, &count));
    EXPECT_EQ(0, count);
}

TEST_F(Serial, DevicesComPortsFirstThenAdaptersEachPortOnce)
{
    const std::vector<std::wstring> names = deviceNames();
    // Must stop the test when it fails: the subtractions below would wrap around on a shorter
    // list.
    ASSERT_GE(names.size(), 3u);
    // The adapters come last, in port-name order; COM3 is an adapter's port, so it is offered
    // once, as the adapter.
    EXPECT_EQ(L"COM12", names[names.size() - 2]);
    // The order is that of texts, not of numbers: COM12 precedes COM3 because the character 1
    // sorts before 3.
    EXPECT_EQ(L"COM3", names.back());
    const std::vector<std::wstring> comPorts(names.begin(), names.end() - 2);
    EXPECT_TRUE(std::is_sorted(comPorts.begin(), comPorts.end()));
    EXPECT_EQ(comPorts.end(), std::find(comPorts.begin(), comPorts.end(), L"COM3"));
    // COM7 is listed although this test makes no bridge for it, so being listed does not mean that
    // the port can be opened.
    EXPECT_NE(comPorts.end(), std::find(comPorts.begin(), comPorts.end(), L"COM7"));
    for (int device = 0; device < static_cast<int>(names.size()); ++device) {
        EXPECT_EQ(kvp::bus_type::serial, kvp().busType(device));
        int protocols = 0;
        EXPECT_EQ(0, kvp().GetNumberOfProtocols(device, &protocols));
        EXPECT_EQ(1, protocols);
        EXPECT_EQ(L"serial", kvp().protocolName(device, 0));
        EXPECT_EQ(kvp::protocol_type::serial, kvp().protocolType(device, 0));
    }
    wchar_t buffer[16];
    EXPECT_EQ(13, kvp().GetDeviceName(static_cast<int>(names.size()), buffer, 16));
    EXPECT_EQ(13, kvp().GetProtocolName(0, 1, buffer, 16));

    // Two adapters are attached while the registry names three of the expected product; the one
    // missing from the attached ones is reported as not connected and not offered. These lines
    // come from this test's own start, as SetUp cleared the log just before.
    EXPECT_TRUE(s_out.contains("FTDI: found 2 signatures"));
    EXPECT_TRUE(s_out.contains("Found serial number SIM0002 "));
    EXPECT_TRUE(s_out.contains("Found ftdi port : COM12"));
    EXPECT_TRUE(s_out.contains("FTDI with serial num GONE01 is not connected"));
    EXPECT_TRUE(s_err.contains("Unexpected key name: VID_0403+PID_6010+OTHER1A (should start with 'VID_0403+PID_6001+')"));
}

TEST_F(Serial, StatusTexts)
{
    // Codes outside the table, 0 included, share one text. From 2001 on, the code minus 2000 is a
    // Windows error, so 2005 has the system's text for error 5, while 2000 itself has no error
    // behind it and counts as unknown.
    const std::pair<int, const wchar_t*> texts[] = {
        {1, L"Timeout"},
        {8, L"Invalid protocol"},
        {11, L"Not connected"},
        {15, L"Read error"},
        {16, L"Write error"},
        {17, L"Current operation has been cancelled"},
        {100, L"Failed to connect to serial port"},
        {101, L"Failed to disconnect from serial port"},
        {0, L"Unknown error code"},
        {-1, L"Unknown error code"},
        {18, L"Unknown error code"},
        {2000, L"Unknown error code"},
    };
    for (const auto& [status, text] : texts)
        EXPECT_EQ(text, kvp().errorText(status)) << status;
    EXPECT_EQ(kvp::systemMessageText(5), kvp().errorText(2005));
    wchar_t small[7];
    // Timeout has 7 characters and would need a buffer of 8.
    EXPECT_EQ(13, kvp().GetErrorText(1, small, 7));   // "Timeout" without its terminator
}

TEST_F(Serial, PropertiesConvertAtOnce)
{
    const int handle = allocate(L"COM12");
    int count = 0;
    ASSERT_EQ(0, kvp().GetPropertyCount(handle, &count));
    EXPECT_EQ(7, count);
    const std::pair<const wchar_t*, const wchar_t*> defaults[] = {
        {L"Baud Rate", L"115200"}, {L"Stop Bits", L"1"}, {L"Parity", L"none"}, {L"Data Bits", L"8"},
        {L"Port Name", L"COM12"}, {L"Delay After Write", L"0"}, {L"Delay After Single Byte Write", L"0"},
    };
    for (int index = 0; index < 7; ++index)
        EXPECT_EQ(std::make_pair(std::wstring(defaults[index].first), std::wstring(defaults[index].second)),
                  kvp().property(handle, index));

    struct Case {
        int index;
        const wchar_t* value;
        int status;
        const wchar_t* readBack;   // null: unchanged
    };
    // Status 14 means that the text did not convert, 13 that the index is out of range or the
    // property is fixed. Matching is exact: a leading space, a capital letter or a trailing zero
    // is refused. The two delays take any text, even abc, and still read back as 0.
    const Case cases[] = {
        {1, L"1.5", 0, L"1.5"},   {1, L"3", 14, nullptr},     {1, L"1.50", 14, nullptr},
        {0, L"9600", 0, L"9600"}, {0, L" 9600", 14, nullptr}, {0, L"96x", 14, nullptr},
        {0, L"", 14, nullptr},    {2, L"even", 0, L"even"},   {2, L"Even", 14, nullptr},
        {2, L"space", 0, L"space"}, {3, L"7", 0, L"7"},       {3, L"9", 14, nullptr},
        {4, L"COM1", 13, nullptr}, {5, L"250", 0, L"0"},      {6, L"abc", 0, L"0"},
        {7, L"1", 13, nullptr},   {-1, L"1", 13, nullptr},
    };
    for (const Case& c : cases) {
        // Read afresh for every case because the cases build on each other: after 1.5 was stored,
        // the refused 3 must leave 1.5 and not the default. The range test avoids asking for a
        // property that does not exist.
        const std::wstring before = c.index >= 0 && c.index < 7 ? kvp().property(handle, c.index).second : L"";
        // The wrong name does no harm, since the index alone selects the property; the null check
        // further down shows that a name must still be given.
        EXPECT_EQ(c.status, kvp().SetProperty(handle, c.index, L"ignored name", c.value)) << c.index;
        if (c.index >= 0 && c.index < 7) {
            EXPECT_EQ(c.readBack != nullptr ? c.readBack : before, kvp().property(handle, c.index).second) << c.index;
        }
    }
    EXPECT_TRUE(s_err.contains("Error executing KVP_SetProperty: wrong stop bits"));
    EXPECT_TRUE(s_err.contains("Error executing KVP_SetProperty: wrong parity"));
    EXPECT_TRUE(s_err.contains("Error executing KVP_SetProperty: wrong data bits"));
    EXPECT_EQ(13, kvp().SetProperty(handle, 0, nullptr, L"1"));
    EXPECT_EQ(13, kvp().SetProperty(handle, 0, L"Baud Rate", nullptr));

    wchar_t name[32];
    wchar_t value[8];
    // The name's 9 characters plus the terminator need 10, so 9 fails and 10 passes, with the
    // stored 9600 fitting easily in the 8 for the value.
    EXPECT_EQ(13, kvp().GetProperty(handle, 0, name, 9, value, 8));   // "Baud Rate" needs 10
    EXPECT_EQ(0, kvp().GetProperty(handle, 0, name, 10, value, 8));
    EXPECT_EQ(13, kvp().GetProperty(handle, 0, nullptr, 10, value, 8));
}

TEST_F(Serial, HandlesAreOneBasedAndSurviveFinalisation)
{
    const int first = allocate(L"COM12");
    const int second = allocate(L"COM12");
    // Two connections may share one device, and handles are given out in sequence.
    EXPECT_EQ(first + 1, second);
    int handle = 0;
    // Protocol 1 is one past the only protocol of the device.
    EXPECT_EQ(13, kvp().AllocateConnection(deviceIndex(L"COM12"), 1, &handle));
    EXPECT_EQ(13, kvp().AllocateConnection(-1, 0, &handle));
    EXPECT_EQ(13, kvp().AllocateConnection(0, 0, nullptr));
    int count = 0;
    // Covers 0, a negative number and the first handle not yet given out.
    for (int bad : {0, -1, second + 1})
        EXPECT_EQ(13, kvp().GetPropertyCount(bad, &count)) << bad;

    EXPECT_EQ(0, kvp().ReleaseConnection(first));
    // Releasing twice is accepted, while every other call on the released handle is refused with
    // 13. A handle that was never given out cannot be released either, as the last check of this
    // group shows.
    EXPECT_EQ(0, kvp().ReleaseConnection(first));
    EXPECT_EQ(13, kvp().GetPropertyCount(first, &count));
    EXPECT_EQ(13, kvp().Connect(first));
    EXPECT_EQ(13, kvp().Disconnect(first));
    EXPECT_EQ(13, kvp().SetProperty(first, 0, L"Baud Rate", L"9600"));
    EXPECT_EQ(13, kvp().ReleaseConnection(second + 1));

    // The connection table outlives finalisation; the devices come back at the same places.
    ASSERT_EQ(0, kvp().SetProperty(second, 2, L"Parity", L"odd"));
    kvp().Finalize();
    EXPECT_EQ(13, kvp().GetPropertyCount(second, &count));   // no device 0 now
    ASSERT_EQ(0, kvp().initialize());
    EXPECT_EQ(L"odd", kvp().property(second, 2).second);
    // The next handle follows on from second: neither the release of first nor the finalisation
    // made a number available again.
    EXPECT_EQ(second + 1, allocate(L"COM12"));
}

TEST_F(Serial, AdapterWriteAndReadWithItsLineState)
{
    const int handle = connectedAdapter();
    EXPECT_TRUE(stateHas("open=1"));
    // The connection's default rate, set on opening; the last check of this test finds 9600, the
    // adapter's own rate, again after closing.
    EXPECT_TRUE(stateHas("baud=115200"));
    EXPECT_TRUE(stateHas("timeouts=0,0,0,0,0"));
    EXPECT_TRUE(stateHas("mask=0"));

    ASSERT_EQ(0, write(handle, {0x04, 0x30, 0x6e, 0x5e}));
    EXPECT_TRUE(s_out.contains("KVP_StreamWrite: attempting to write 4 bytes"));
    EXPECT_TRUE(s_out.contains("KVP_StreamWrite: write succeeded"));
    // The write can return before the board has taken in all the bytes, so its record is polled
    // and not compared once.
    waitFor([] { return board().query("pipe received") == "04 30 6e 5e"; });

    board().query("pipe send 01 02 03");
    Bytes reply(3);
    ASSERT_EQ(0, read(handle, reply, 2000));
    EXPECT_EQ(Bytes({1, 2, 3}), reply);
    EXPECT_TRUE(s_out.contains("KVP_StreamRead: attempting to read 3 bytes timeout 2000"));
    EXPECT_TRUE(s_out.contains("[serial comm read]: successful read 3"));
    EXPECT_TRUE(s_out.contains("KVP_StreamRead: read succeeded"));

    // Closing restores the adapter's state as it was found.
    EXPECT_EQ(0, kvp().Disconnect(handle));
    EXPECT_TRUE(stateHas("open=0"));
    EXPECT_TRUE(stateHas("baud=9600"));
}

TEST_F(Serial, SettingsReachTheOpenAdapter)
{
    const int handle = connectedAdapter();
    ASSERT_EQ(0, kvp().SetProperty(handle, 2, L"Parity", L"even"));
    EXPECT_TRUE(stateHas("parity=2"));
    // Checking follows the parity: it is on with even and off again with none.
    EXPECT_TRUE(stateHas("checking=1"));
    ASSERT_EQ(0, kvp().SetProperty(handle, 2, L"Parity", L"none"));
    EXPECT_TRUE(stateHas("parity=0"));
    EXPECT_TRUE(stateHas("checking=0"));
    ASSERT_EQ(0, kvp().SetProperty(handle, 1, L"Stop Bits", L"2"));
    ASSERT_EQ(0, kvp().SetProperty(handle, 3, L"Data Bits", L"7"));
    ASSERT_EQ(0, kvp().SetProperty(handle, 0, L"Baud Rate", L"57600"));
    EXPECT_TRUE(stateHas("baud=57600"));
    EXPECT_TRUE(stateHas("bits=7"));
    EXPECT_TRUE(stateHas("stop=2"));

    // The adapter refuses a rate of 0: the value stays stored, the call reports 14.
    EXPECT_EQ(14, kvp().SetProperty(handle, 0, L"Baud Rate", L"0"));
    EXPECT_EQ(L"0", kvp().property(handle, 0).second);
    EXPECT_TRUE(stateHas("baud=57600"));

    // A second connection's settings are applied when it transfers.
    const int other = allocate(L"COM12");
    // The adapter is already open through the first connection, whose 57600 and 7 bits are on the
    // line. The write has to bring back this connection's untouched defaults.
    ASSERT_EQ(0, kvp().Connect(other));
    ASSERT_EQ(0, write(other, {0x55}));
    EXPECT_TRUE(stateHas("baud=115200"));
    EXPECT_TRUE(stateHas("bits=8"));
}

TEST_F(Serial, ReadWaitsForTheRestAndTimesOutKeepingWhatArrived)
{
    const int handle = connectedAdapter();
    board().query("pipe send 01 02 03 04 05");
    Bytes ten(10);
    const auto started = Clock::now();
    EXPECT_EQ(1, read(handle, ten, 300));
    // The bound is 10 ms below the time-out to allow for clock granularity. The added transmission
    // time is negligible at 115200 baud: 10 characters of 9 bits take about 0.8 ms.
    EXPECT_GE(since(started), milliseconds(290));
    EXPECT_TRUE(s_out.contains("[serial comm read]: about to time out. Available bytes in buffer: 5"));
    EXPECT_TRUE(s_err.contains("Error executing KVP_StreamRead: timeout"));

    // The five stay buffered; five more complete the next read, which waits for them.
    board().query("pipe delay 200");
    board().query("pipe send 06 07 08 09 0a");
    // Only five new bytes come, so ten can be delivered only if the timed-out read left its five
    // in the buffer, in order.
    ASSERT_EQ(0, read(handle, ten, 5000));
    EXPECT_EQ(Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), ten);
}

TEST_F(Serial, TransmissionTimeExtendsTheDeadline)
{
    const int handle = connectedAdapter();
    ASSERT_EQ(0, kvp().SetProperty(handle, 0, L"Baud Rate", L"300"));
    // 10 characters of 8 data bits and 1 stop bit at 300 baud: 300 ms, doubled.
    Bytes ten(10);
    const auto started = Clock::now();
    // The board sends nothing, so the read has to run to its full deadline.
    EXPECT_EQ(1, read(handle, ten, 100));
    // 100 ms asked for plus twice 300 ms makes 700, less 10 ms of tolerance. Without the extension
    // the read would end after about 100.
    EXPECT_GE(since(started), milliseconds(690));
}

TEST_F(Serial, BufferGrowsBeyondItsFirstSizeWithoutLosingAByte)
{
    const int handle = connectedAdapter();
    board().query("pipe echo on");
    // A little more than the buffer's first size: the adapter reader takes one byte per request,
    // which costs about 0.1 ms a byte under Wine.
    Bytes sent(CKavrel::ReceiveBuffer::initialCapacity + 500);
    // The second term makes bytes 256 places apart differ: index 0 gives 0 and index 256 gives
    // 1792 + 1, which is 1 as a byte. Without it the pattern would repeat every 256 bytes, and a
    // lost block of that size could go unnoticed.
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<unsigned char>(i * 7 + i / 256);
    ASSERT_EQ(0, write(handle, sent));
    Bytes echoed(sent.size());
    // One read asks for everything, so the buffer must come to hold 500 bytes more than its first
    // size before the read can be satisfied.
    ASSERT_EQ(0, read(handle, echoed, 30000));
    EXPECT_EQ(sent, echoed);
}

TEST_F(Serial, AdapterVanishingMidTransferIsAReadErrorNotATimeout)
{
    const int handle = connectedAdapter();
    expectVanishingIsAReadError(handle);
    // The failure is logged by itself as well as through the calls that run into it.
    EXPECT_TRUE(s_err.containsPrefix("Serial communication error"));
    EXPECT_TRUE(s_err.containsPrefix("Error executing KVP_StreamWrite: Serial WriteFile call error"));
    Bytes one(1);

    // Closing and opening again reaches the board anew.
    ASSERT_EQ(0, kvp().Disconnect(handle));
    ASSERT_EQ(0, kvp().Connect(handle));
    waitFor([] { return board().query("pipe connected") == "1"; });
    board().query("pipe send 2a");
    ASSERT_EQ(0, read(handle, one, 5000));
    EXPECT_EQ(0x2a, one[0]);
}

TEST_F(Serial, OpenCountAndFailedConnects)
{
    const int first = allocate(L"COM12");
    const int second = allocate(L"COM12");
    EXPECT_EQ(11, kvp().Disconnect(first));   // never connected
    ASSERT_EQ(0, kvp().Connect(first));
    ASSERT_EQ(0, kvp().Connect(second));      // only counts
    EXPECT_EQ(0, kvp().Disconnect(first));
    // One of the two connections still counts, so the adapter stays open until the second one
    // disconnects.
    EXPECT_TRUE(stateHas("open=1"));
    EXPECT_EQ(0, kvp().Disconnect(second));
    EXPECT_TRUE(stateHas("open=0"));
    EXPECT_EQ(11, kvp().Disconnect(second));

    // SIM0002 (COM3) leads nowhere: the connect fails and counts nothing.
    const int refused = allocate(L"COM3");
    EXPECT_EQ(100, kvp().Connect(refused));
    EXPECT_TRUE(s_err.containsPrefix("Error executing KVP_Connect: Cannot open serial port COM3"));
    // Status 11 shows that the failed connect was not counted; had it been, there would be
    // something to close.
    EXPECT_EQ(11, kvp().Disconnect(refused));
    EXPECT_TRUE(stateHas("open=0", "SIM0002"));
}

TEST_F(Serial, StreamArguments)
{
    const int handle = allocate(L"COM12");
    unsigned char data[4] = {};
    int received = 0;
    // The connection is never opened in this test, so a 13 here also shows that the arguments are
    // judged before the state of the port; the last three calls, with valid arguments, get 11.
    EXPECT_EQ(13, kvp().StreamWrite(handle, nullptr, 4, 0));
    EXPECT_EQ(13, kvp().StreamWrite(handle, data, 0, 0));
    EXPECT_EQ(13, kvp().StreamRead(handle, data, 4, nullptr, 100));
    EXPECT_EQ(13, kvp().StreamRead(handle, nullptr, 4, &received, 100));
    // A length of 0 is accepted only together with a time-out of 0, which makes the call a look at
    // the port.
    EXPECT_EQ(13, kvp().StreamRead(handle, data, 0, &received, 100));
    EXPECT_EQ(13, kvp().StreamRead(handle, data, 0, nullptr, 0));
    EXPECT_EQ(13, kvp().StreamWrite(handle + 1, data, 4, 0));
    EXPECT_EQ(13, kvp().StreamRead(handle + 1, data, 0, &received, 0));
    EXPECT_EQ(11, kvp().StreamWrite(handle, data, 4, 0));   // not connected
    EXPECT_EQ(11, kvp().StreamRead(handle, data, 4, &received, 100));
    EXPECT_EQ(11, kvp().StreamRead(handle, data, 0, &received, 0));
}

// A Wine COM port: the plug-in's Win32 comm code over a pseudo-terminal joined to the board.
TEST_F(Serial, ComPortWriteReadAndTimeOut)
{
    const BridgedPort port = connectedComPort();
    ASSERT_TRUE(port.bridge);
    const int handle = port.handle;
    // Set after connecting, so the change goes to the open port, and the transfers below run with
    // it.
    ASSERT_EQ(0, kvp().SetProperty(handle, 2, L"Parity", L"even"));

    ASSERT_EQ(0, write(handle, {0x10, 0x20, 0x30}));
    waitFor([] { return board().query("pipe received") == "10 20 30"; });
    board().query("pipe send 0a 0b 0c 0d");
    Bytes four(4);
    ASSERT_EQ(0, read(handle, four, 5000));
    EXPECT_EQ(Bytes({0x0a, 0x0b, 0x0c, 0x0d}), four);

    const auto started = Clock::now();
    // Nothing more was sent and the first read took all four bytes, so this one can only time out.
    EXPECT_EQ(1, read(handle, four, 300));
    EXPECT_GE(since(started), milliseconds(290));

    // The port opens again after a close, with the bridge still there.
    ASSERT_EQ(0, kvp().Disconnect(handle));
    ASSERT_EQ(0, kvp().Connect(handle));
    // Sent only after the port is open again, so the byte must come through the new opening.
    board().query("pipe send 5a");
    Bytes one(1);
    ASSERT_EQ(0, read(handle, one, 5000));
    EXPECT_EQ(0x5a, one[0]);
    EXPECT_EQ(0, kvp().Disconnect(handle));
}

TEST_F(Serial, ComPortVanishingMidTransferIsAReadErrorNotATimeout)
{
    const BridgedPort port = connectedComPort();
    ASSERT_TRUE(port.bridge);
    const int handle = port.handle;
    expectVanishingIsAReadError(handle);

    // Closing a port whose device has gone may report the failure, and closes it all the same;
    // with the terminal gone the port no longer opens.
    ASSERT_TRUE(port.bridge->waitUntilGone());
    const int disconnected = kvp().Disconnect(handle);
    EXPECT_TRUE(disconnected == 0 || disconnected == 101) << disconnected;
    // Even when the call above reported 101 the connection is no longer counted, so a second
    // disconnect finds nothing to close.
    EXPECT_EQ(11, kvp().Disconnect(handle));
    EXPECT_EQ(100, kvp().Connect(handle));
}

TEST_F(Serial, ClosingAndChangingTheAdapterWhileReadingIsSafe)
{
    // The helper disconnects the handle at its end, so nothing is left to close here.
    expectClosingWhileReadingIsSafe(connectedAdapter());
}
