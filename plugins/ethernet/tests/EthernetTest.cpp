// The TCP plug-in, loaded as the server loads it, against the board simulator's byte pipe on
// loopback.
#include "WaitTime.h"
#include "boardsim/BoardSimProcess.h"
#include "PluginLibrary.h"
#include "kvp/Identifiers.h"
#include "kvp/Parsers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using kvp_test::Kvp;
using kvp_test::PluginLibrary;

namespace {

using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;

// Shares one loaded plug-in and one simulator process across the suite, while each test
// initialises and finalises the plug-in around itself. Finalising drops the connections, so a test
// may leave its handles unreleased. The handle count runs on from test to test, so tests compare
// handles with each other and not with fixed numbers.
class Ethernet : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_library = std::make_unique<PluginLibrary>(L"Ethernet.ckvp");
        s_kvp = std::make_unique<Kvp>(*s_library);
        s_board = std::make_unique<boardsim::BoardSimProcess>();
    }
    static void TearDownTestSuite()
    {
        // Reverse order of creation: the Kvp was built on the library, so it has to go before it.
        s_board.reset();
        s_kvp.reset();
        s_library.reset();
    }
    void SetUp() override
    {
        ASSERT_EQ(0, kvp().initialize());
        board().query("reset");
    }
    void TearDown() override { kvp().Finalize(); }

    static const Kvp& kvp() { return *s_kvp; }
    static boardsim::BoardSimProcess& board() { return *s_board; }

    static int allocate()
    {
        // Handles start at 0, so -1 cannot be mistaken for one if the allocation fails.
        int handle = -1;
        EXPECT_EQ(0, kvp().AllocateConnection(0, 0, &handle));
        return handle;
    }
    static int setEndpoint(int handle, const wchar_t* address, int port)
    {
        // The first status that is not 0 is returned, and the port is then left unset.
        const int status = kvp().SetProperty(handle, 0, L"address", address);
        return status != 0 ? status : kvp().SetProperty(handle, 1, L"port", std::to_wstring(port).c_str());
    }
    // A connection to the simulator, once the simulator has taken it.
    static int connected(const wchar_t* address = L"127.0.0.1")
    {
        const int handle = allocate();
        EXPECT_EQ(0, setEndpoint(handle, address, board().dataPort()));
        EXPECT_EQ(0, kvp().Connect(handle));
        // A TCP connect can complete from the listen queue before the peer accepts it, so the
        // simulator is asked until it reports the connection.
        waitFor([] { return board().query("pipe connected") == "1"; });
        return handle;
    }
    template <class Condition>
    static void waitFor(Condition&& condition)
    {
        // Polls every 5 ms for up to 5 s. The condition is tried once before any sleep, and a miss
        // is recorded without ending the test.
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        bool met = condition();
        while (!met && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            met = condition();
        }
        EXPECT_TRUE(met);
    }

private:
    static std::unique_ptr<PluginLibrary> s_library;
    static std::unique_ptr<Kvp> s_kvp;
    static std::unique_ptr<boardsim::BoardSimProcess> s_board;
};

std::unique_ptr<PluginLibrary> Ethernet::s_library;
std::unique_ptr<Kvp> Ethernet::s_kvp;
std::unique_ptr<boardsim::BoardSimProcess> Ethernet::s_board;

// A loopback port nobody listens on.
int refusingPort()
{
    // The number is read while the probe still holds the port; the probe goes out of scope on
    // return.
    boardsim::Socket probe = boardsim::listenOnLoopback(0);
    return boardsim::localPort(probe);
}

} // namespace

TEST(WaitTime, SecondsFromOneSecondUpElseMilliseconds)
{
    struct Case {
        int timeoutMs;
        long seconds;
        long microseconds;
    };
    // 1500 and 2500 lose their half second, 999 and 1000 sit on either side of the switch between
    // the fields, and 0 makes a select that only polls.
    const Case cases[] = {{1500, 1, 0}, {2500, 2, 0}, {999, 0, 999000}, {1000, 1, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        const timeval wait = CKavrel::waitTimeFor(c.timeoutMs);
        EXPECT_EQ(c.seconds, wait.tv_sec) << c.timeoutMs;
        EXPECT_EQ(c.microseconds, wait.tv_usec) << c.timeoutMs;
    }
}

TEST_F(Ethernet, IdentityDeviceAndExports)
{
    std::wstring name;
    // SetUp has already initialised the plug-in, so this is a repeated call, which must succeed as
    // well.
    ASSERT_EQ(0, kvp().initialize(&name));
    EXPECT_EQ(L"TCP_PLUGIN", name);
    int count = 0;
    ASSERT_EQ(0, kvp().GetNumberOfDevices(&count));
    EXPECT_EQ(1, count);
    // 13 is the status of kvp::NullArgument, which the plug-in also gives for a device index out
    // of range.
    EXPECT_EQ(13, kvp().GetNumberOfDevices(nullptr));
    EXPECT_EQ(L"Ethernet", kvp().deviceName(0));
    EXPECT_EQ(kvp::bus_type::tcp, kvp().busType(0));
    EXPECT_EQ(L"tcp", kvp().protocolName(0, 0));
    EXPECT_EQ(kvp::protocol_type::tcp, kvp().protocolType(0, 0));
    wchar_t buffer[kvp_test::hostBufferSize];
    EXPECT_EQ(13, kvp().GetDeviceName(1, buffer, kvp_test::hostBufferSize));
    EXPECT_EQ(13, kvp().GetProtocolType(0, 1, buffer, kvp_test::hostBufferSize));
    EXPECT_EQ(13, kvp().GetNumberOfProtocols(1, &count));
    int version = 0;
    // "TCP_PLUGIN" has ten characters and needs an eleventh place for its terminator, so a
    // capacity of 10 is too small (12), while 0 is an invalid argument (13).
    EXPECT_EQ(12, kvp().Initialize(&version, buffer, 10));
    EXPECT_EQ(13, kvp().Initialize(&version, buffer, 0));
    EXPECT_EQ(0, kvp().RefreshDeviceList());
    EXPECT_EQ(2, kvp().Cancel());

    // The handle is a real one, so the 2 below means the call is not implemented and is not a
    // complaint about the handle.
    const int handle = allocate();
    unsigned char data[4] = {};
    int received = 0;
    EXPECT_EQ(2, kvp().I2CWrite(handle, data, 4));
    EXPECT_EQ(2, kvp().I2CRead(handle, data, 4));
    EXPECT_EQ(2, kvp().I2CWriteThenRead(handle, data, 1, data, 1));
    EXPECT_EQ(2, kvp().DDCSend(handle, data, 4));
    EXPECT_EQ(2, kvp().DDCReceive(handle, data, 4, &received));

    PluginLibrary library(L"Ethernet.ckvp");
    // These names must be missing from the exports altogether; a stub answering "not implemented"
    // would fail here.
    for (const char* absent : {"KVP_GetDevicePropertyCount", "KVP_SetStdOutLogger", "KVP_MemoryRead"})
        EXPECT_FALSE(library.exports(absent)) << absent;
}

TEST_F(Ethernet, StatusTexts)
{
    // 10, 11 and 0 have no text of their own, and neither has 2000, the base to which socket
    // errors are added.
    const std::pair<int, const wchar_t*> texts[] = {
        {8, L"Invalid port"},      {9, L"Invalid connection"}, {10, L"Unknown error code"},
        {11, L"Unknown error code"}, {1001, L"Win socket initialization error"},
        {1004, L"Port not open"},  {2000, L"Unknown error code"}, {0, L"Unknown error code"},
    };
    for (const auto& [status, text] : texts)
        EXPECT_EQ(text, kvp().errorText(status)) << status;
    // Above 2000 the remainder is a Windows error number, and its system message is the text:
    // 12061 stands for 10061, connection refused.
    EXPECT_EQ(kvp::systemMessageText(WSAECONNREFUSED), kvp().errorText(2000 + WSAECONNREFUSED));
}

TEST_F(Ethernet, HandlesCountUpForTheLibrarysLifetime)
{
    const int first = allocate();
    const int second = allocate();
    EXPECT_EQ(first + 1, second);
    int handle = 0;
    // Three refused allocations: unknown device, unknown protocol, nowhere to put the handle. None
    // of them may use up a number, which the last check of this test relies on.
    EXPECT_EQ(13, kvp().AllocateConnection(1, 0, &handle));
    EXPECT_EQ(8, kvp().AllocateConnection(0, 1, &handle));
    EXPECT_EQ(13, kvp().AllocateConnection(0, 0, nullptr));

    EXPECT_EQ(0, kvp().ReleaseConnection(first));
    int count = 0;
    // Once released, a handle is unknown to every call that takes it, a second release included.
    EXPECT_EQ(9, kvp().ReleaseConnection(first));
    EXPECT_EQ(9, kvp().Connect(first));
    EXPECT_EQ(9, kvp().Disconnect(first));
    EXPECT_EQ(9, kvp().GetPropertyCount(first, &count));
    EXPECT_EQ(13, kvp().GetPropertyCount(second, nullptr));
    ASSERT_EQ(0, kvp().GetPropertyCount(second, &count));
    EXPECT_EQ(2, count);

    // Finalisation drops the connections but not the count.
    kvp().Finalize();
    ASSERT_EQ(0, kvp().initialize());
    // `second` was never released, so it is the finalisation that made it invalid.
    EXPECT_EQ(9, kvp().GetPropertyCount(second, &count));
    EXPECT_EQ(second + 1, allocate());
}

TEST_F(Ethernet, ConnectionProperties)
{
    const int handle = allocate();
    EXPECT_EQ(std::make_pair(std::wstring(L"address"), std::wstring()), kvp().property(handle, 0));
    EXPECT_EQ(0, kvp().SetProperty(handle, 0, L"address", L"board.local"));
    // Hexadecimal is accepted on the way in, and the port reads back in decimal: 0x1f90 is 8080.
    EXPECT_EQ(0, kvp().SetProperty(handle, 1, L"port", L"0x1f90"));
    EXPECT_EQ(std::make_pair(std::wstring(L"address"), std::wstring(L"board.local")), kvp().property(handle, 0));
    EXPECT_EQ(std::make_pair(std::wstring(L"port"), std::wstring(L"8080")), kvp().property(handle, 1));
    // Above the range, below it, and no number at all: each is an invalid value (7).
    EXPECT_EQ(7, kvp().SetProperty(handle, 1, L"port", L"70000"));
    EXPECT_EQ(7, kvp().SetProperty(handle, 1, L"port", L"-1"));
    EXPECT_EQ(7, kvp().SetProperty(handle, 1, L"port", L""));
    // The name has to belong to the index, so "address" at the port's index is refused before its
    // value is looked at.
    EXPECT_EQ(13, kvp().SetProperty(handle, 1, L"address", L"80"));
    EXPECT_EQ(13, kvp().SetProperty(handle, 2, L"port", L"80"));
    EXPECT_EQ(13, kvp().SetProperty(handle, 0, L"address", nullptr));
    // `handle` is the newest one given out, so the number after it belongs to no connection.
    EXPECT_EQ(9, kvp().SetProperty(handle + 1, 0, L"address", L"x"));
    // None of the refused settings above has touched the stored port.
    EXPECT_EQ(L"8080", kvp().property(handle, 1).second);

    // Eight places hold "address" and its terminator exactly, but "board.local" needs twelve.
    wchar_t name[8];
    wchar_t value[8];
    EXPECT_EQ(13, kvp().GetProperty(handle, 0, name, 8, value, 8));   // "board.local" does not fit
    EXPECT_EQ(13, kvp().GetProperty(handle, 2, name, 8, value, 8));
    EXPECT_EQ(9, kvp().GetProperty(handle + 1, 0, name, 8, value, 8));
}

TEST_F(Ethernet, SendsAllAndReceivesExactlyByAddressAndHostName)
{
    // The numeric address is used directly, while the name goes through the resolver.
    for (const wchar_t* address : {L"127.0.0.1", L"localhost"}) {
        const int handle = connected(address);
        board().query("pipe echo on");
        // Far above ReadAhead::kChunk, so receives go straight into the caller's buffer until
        // fewer than 4096 bytes are wanted. The pattern repeats only every 256 bytes, so a shift
        // by less than that shows in the comparison.
        Bytes sent(100000);
        for (size_t i = 0; i < sent.size(); ++i)
            sent[i] = static_cast<unsigned char>(i * 7);
        ASSERT_EQ(0, kvp().StreamWrite(handle, sent.data(), static_cast<int>(sent.size()), 2000));
        Bytes echoed(sent.size());
        int received = 0;
        ASSERT_EQ(0, kvp().StreamRead(handle, echoed.data(), static_cast<int>(echoed.size()), &received, 2000));
        EXPECT_EQ(static_cast<int>(sent.size()), received);
        EXPECT_EQ(sent, echoed);
        EXPECT_EQ(0, kvp().Disconnect(handle));
        EXPECT_EQ(0, kvp().ReleaseConnection(handle));
    }
}

TEST_F(Ethernet, ReadGathersDelayedPiecesAndKeepsWaitingPerPiece)
{
    const int handle = connected();
    board().query("pipe delay 300");
    // The pieces hold 3, 2 and 1 bytes. The read adds each receive to its count and goes on until
    // it has all 6.
    board().query("pipe send 01 02 03");
    board().query("pipe send 04 05");
    board().query("pipe send 06");
    unsigned char buffer[6] = {};
    int received = 0;
    // Each wait lasts at most 999 ms; the whole read takes longer than one of them would allow.
    ASSERT_EQ(0, kvp().StreamRead(handle, buffer, 6, &received, 999));
    EXPECT_EQ(6, received);
    EXPECT_EQ(Bytes({1, 2, 3, 4, 5, 6}), Bytes(buffer, buffer + 6));
}

TEST_F(Ethernet, BytesBeyondAReadComeWithTheNextReadsButNotAfterAReconnect)
{
    const int handle = connected();
    board().query("pipe send 01 02 03 04 05");
    unsigned char buffer[8] = {};
    int received = 0;
    // One byte is asked for, but the receive takes whatever has arrived, up to a chunk. The
    // surplus is kept, and the next read starts with it.
    ASSERT_EQ(0, kvp().StreamRead(handle, buffer, 1, &received, 1000));
    EXPECT_EQ(0x01, buffer[0]);
    ASSERT_EQ(0, kvp().StreamRead(handle, buffer, 4, &received, 1000));
    EXPECT_EQ(Bytes({2, 3, 4, 5}), Bytes(buffer, buffer + 4));
    // Nothing more is there: a read that does not wait finds none.
    EXPECT_EQ(1, kvp().StreamRead(handle, buffer, 1, &received, 0));

    board().query("pipe send 06 07");
    // Leaves 07 unread, either kept with the socket object or still waiting in the system.
    ASSERT_EQ(0, kvp().StreamRead(handle, buffer, 1, &received, 1000));
    EXPECT_EQ(0x06, buffer[0]);
    // The old connection's byte goes with it.
    ASSERT_EQ(0, kvp().Disconnect(handle));
    // Without this wait, the old connection could still be counted and satisfy the wait for the
    // new one.
    waitFor([] { return board().query("pipe connected") == "0"; });
    ASSERT_EQ(0, kvp().Connect(handle));
    waitFor([] { return board().query("pipe connected") == "1"; });
    board().query("pipe send 08");
    // Kept bytes belong to the ClientSocket, and a connect makes a new one, so 08 comes first and
    // not 07.
    ASSERT_EQ(0, kvp().StreamRead(handle, buffer, 1, &received, 1000));
    EXPECT_EQ(0x08, buffer[0]);
}

TEST_F(Ethernet, ReadTimesOutWithWhatArrived)
{
    const int handle = connected();
    board().query("pipe send 0a 0b 0c 0d");
    unsigned char buffer[10] = {};
    int received = 0;
    const auto started = Clock::now();
    // Four of the ten bytes arrive, then a wait of 300 ms runs out: status 1, with the count and
    // the bytes so far delivered.
    EXPECT_EQ(1, kvp().StreamRead(handle, buffer, 10, &received, 300));
    // The bound is 50 ms below the time-out, leaving room for differences between timers.
    EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(250));
    EXPECT_EQ(4, received);
    EXPECT_EQ(Bytes({0x0a, 0x0b, 0x0c, 0x0d}), Bytes(buffer, buffer + 4));

    // The connection stays usable.
    board().query("pipe send 0e");
    // The four bytes were handed out by the read that timed out, so they do not come again.
    EXPECT_EQ(0, kvp().StreamRead(handle, buffer, 1, &received, 1000));
    EXPECT_EQ(0x0e, buffer[0]);
}

TEST_F(Ethernet, PeerClosingMidTransferEndsTheRead)
{
    const int handle = connected();
    board().query("pipe close-after 3");
    board().query("pipe send 01 02 03 04 05");
    unsigned char buffer[8] = {};
    int received = 0;
    const auto started = Clock::now();
    // Once the three bytes are taken, the receive returns 0, which the read reports as a reset.
    EXPECT_EQ(2000 + WSAECONNRESET, kvp().StreamRead(handle, buffer, 8, &received, 5000));
    // Well under the 5 s time-out, so the close itself ended the read and not a wait running out.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(4));
    // The count is updated as bytes arrive, so it is right even though the read ended in an
    // exception.
    EXPECT_EQ(3, received);
    // Reconnecting reaches the board again.
    EXPECT_EQ(0, kvp().Disconnect(handle));
    // The disconnect before it is needed: after the peer's close the connection still counts as
    // connected, and a connect would return at once without a new socket.
    EXPECT_EQ(0, kvp().Connect(handle));
}

// A read of 0 bytes with time-out 0 looks at the link: it moves no byte, tells a close only once
// every byte the peer sent before it has been read, and leaves a request's answer to its read.
TEST_F(Ethernet, ALookAtTheLinkTellsThePeersCloseOnceNothingWaits)
{
    const int handle = connected();
    unsigned char none = 0;
    int received = -1;
    const auto look = [&] {
        // Starts at -1, so the 0 checked below must have been written by the look.
        received = -1;
        const int status = kvp().StreamRead(handle, &none, 0, &received, 0);
        EXPECT_EQ(0, received);
        return status;
    };
    board().query("pipe received");
    EXPECT_EQ(0, look());

    board().query("pipe echo on");
    const unsigned char request[3] = {0x11, 0x22, 0x33};
    ASSERT_EQ(0, kvp().StreamWrite(handle, request, 3, 1000));
    // The answer may or may not be there yet, and the look passes either way. It also leaves the
    // written mark set, so the read below still waits before its first receive.
    EXPECT_EQ(0, look());
    unsigned char buffer[4] = {};
    ASSERT_EQ(0, kvp().StreamRead(handle, buffer, 3, &received, 2000));
    EXPECT_EQ(Bytes({0x11, 0x22, 0x33}), Bytes(buffer, buffer + 3));
    EXPECT_EQ("11 22 33", board().query("pipe received")) << "a look sent bytes";
    board().query("pipe echo off");

    // The board sends three bytes and hangs up: the close is behind them on the socket, then
    // behind the one a read kept.
    board().query("pipe send 01 02 03");
    board().query("pipe close");
    // From here on the simulator has hung up, so the looks below pass because of unread bytes and
    // not because the link is still open.
    waitFor([] { return board().query("pipe connected") == "0"; });
    EXPECT_EQ(0, look()) << "bytes waiting on the socket";
    // Takes two bytes; a receive that brought all three keeps 03, and the next look then returns
    // before it touches the socket.
    ASSERT_EQ(0, kvp().StreamRead(handle, buffer, 2, &received, 1000));
    EXPECT_EQ(Bytes({1, 2}), Bytes(buffer, buffer + 2));
    EXPECT_EQ(0, look()) << "a byte kept from the last receive";
    ASSERT_EQ(0, kvp().StreamRead(handle, buffer, 1, &received, 1000));
    EXPECT_EQ(0x03, buffer[0]);
    EXPECT_EQ(2000 + WSAECONNRESET, look());
    // Seeing the close uses nothing up, so it is reported again, to a look and to a read alike.
    EXPECT_EQ(2000 + WSAECONNRESET, look());
    EXPECT_EQ(2000 + WSAECONNRESET, kvp().StreamRead(handle, buffer, 1, &received, 100));

    // Connected again, the link stands.
    ASSERT_EQ(0, kvp().Disconnect(handle));
    ASSERT_EQ(0, kvp().Connect(handle));
    waitFor([] { return board().query("pipe connected") == "1"; });
    EXPECT_EQ(0, look());
    EXPECT_EQ("", board().query("pipe received"));
}

TEST_F(Ethernet, WriteTimesOutWhenThePeerStopsReading)
{
    const int handle = connected();
    board().query("pipe hold on");
    // Far more than the loopback buffers hold; the send waits at most 1 s per select.
    Bytes flood(64 * 1024 * 1024, 0x55);
    const auto started = Clock::now();
    // Once the buffers are full, send would block, and a wait of 1 s passes without room for more:
    // status 1.
    EXPECT_EQ(1, kvp().StreamWrite(handle, flood.data(), static_cast<int>(flood.size()), 1000));
    // The time-out applies to each wait and starts anew after progress, so the whole write may
    // take longer than 1 s. The bound is therefore loose.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(30));
}

TEST_F(Ethernet, StreamArgumentsAndUnconnectedStreams)
{
    const int handle = allocate();
    unsigned char data[4] = {};
    int received = 0;
    // The checks run in a fixed order, which the three groups below follow: arguments (13), then
    // the handle (9), then whether it is connected (2000 plus the socket error).
    EXPECT_EQ(13, kvp().StreamWrite(handle, nullptr, 4, 100));
    EXPECT_EQ(13, kvp().StreamWrite(handle, data, 0, 100));
    EXPECT_EQ(13, kvp().StreamRead(handle, data, 4, nullptr, 100));
    // Length 0 with a time-out is no look at the link. The next line is one, but it still needs a
    // place for the count.
    EXPECT_EQ(13, kvp().StreamRead(handle, data, 0, &received, 100));
    EXPECT_EQ(13, kvp().StreamRead(handle, data, 0, nullptr, 0));
    EXPECT_EQ(9, kvp().StreamWrite(handle + 1, data, 4, 100));
    EXPECT_EQ(9, kvp().StreamRead(handle + 1, data, 4, &received, 100));
    EXPECT_EQ(9, kvp().StreamRead(handle + 1, data, 0, &received, 0));
    EXPECT_EQ(2000 + WSAENOTCONN, kvp().StreamWrite(handle, data, 4, 100));
    EXPECT_EQ(2000 + WSAENOTCONN, kvp().StreamRead(handle, data, 4, &received, 100));
    EXPECT_EQ(2000 + WSAENOTCONN, kvp().StreamRead(handle, data, 0, &received, 0));
}

TEST_F(Ethernet, ConnectToASilentEndpointEndsInTime)
{
    // A listener that accepts nothing, with its queue filled: further handshakes go unanswered.
    boardsim::Socket silent = boardsim::listenOnLoopback(0);
    listen(silent.get(), 0);
    std::vector<boardsim::Socket> queued;
    for (int i = 0; i < 4; ++i) {
        boardsim::Socket filler(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        // Non-blocking, so a connect that gets no answer does not stop the loop.
        boardsim::setNonBlocking(filler);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(boardsim::localPort(silent));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(filler.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
        // Kept until the test ends: a filler that closed would give up its place in the queue.
        queued.push_back(std::move(filler));
    }
    // Gives the fillers' handshakes time to settle before the plug-in tries its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int handle = allocate();
    ASSERT_EQ(0, setEndpoint(handle, L"127.0.0.1", boardsim::localPort(silent)));
    const auto started = Clock::now();
    // The error is raised by the plug-in itself when its 10 s select reports neither success nor
    // failure; 15 s leaves some slack.
    EXPECT_EQ(2000 + WSAETIMEDOUT, kvp().Connect(handle));
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(15));
}

TEST_F(Ethernet, ConnectFailures)
{
    const int refused = allocate();
    ASSERT_EQ(0, setEndpoint(refused, L"127.0.0.1", refusingPort()));
    const int status = kvp().Connect(refused);
    // The refusal arrives after the non-blocking connect has returned: select wakes, and the
    // reason is read from the socket's SO_ERROR.
    EXPECT_EQ(2000 + WSAECONNREFUSED, status);
    EXPECT_EQ(kvp::systemMessageText(WSAECONNREFUSED), kvp().errorText(status));

    const int unresolvable = allocate();
    // The .invalid domain is reserved and never resolves. There is no socket error number to add
    // here, so the status is 2000 alone.
    ASSERT_EQ(0, setEndpoint(unresolvable, L"no-such-board.invalid", 80));
    EXPECT_EQ(2000, kvp().Connect(unresolvable));

    // A failed connect leaves the connection closed and ready to try again.
    unsigned char data[1] = {};
    EXPECT_EQ(2000 + WSAENOTCONN, kvp().StreamWrite(refused, data, 1, 100));
    // The same handle gets a new endpoint without a disconnect, since a connection is marked
    // connected only after its connect has succeeded.
    ASSERT_EQ(0, setEndpoint(refused, L"127.0.0.1", board().dataPort()));
    EXPECT_EQ(0, kvp().Connect(refused));
}
