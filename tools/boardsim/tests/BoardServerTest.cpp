// boardsim.exe as a test starts it: the byte pipe on one port, control on another.
#include "boardsim/BoardSimProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace boardsim;

namespace {

// Blocks until at least `count` bytes have come or the connection ends. The result may be shorter
// at the end, or longer, since one recv takes up to 256 bytes; an empty string means that nothing
// came before the end.
std::string receiveSome(const Socket& socket, size_t count)
{
    std::string data;
    while (data.size() < count) {
        char buffer[256];
        const int n = recv(socket.get(), buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
    }
    return data;
}

template <class Condition>
bool eventually(Condition&& condition)
{
    // Tries 500 times with 10 ms between, so it gives up after about five seconds.
    for (int i = 0; i < 500; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

TEST(BoardServer, PipeAndControlOverLoopback)
{
    BoardSimProcess board;
    EXPECT_EQ("0", board.query("pipe connected"));
    Socket host = connectToLoopback(board.dataPort());
    ASSERT_TRUE(eventually([&] { return board.query("pipe connected") == "1"; }));

    const char hello[] = "\x01\x02\xff";
    send(host.get(), hello, 3, 0);
    std::string received;
    ASSERT_TRUE(eventually([&] {
        const std::string more = board.query("pipe received");
        // The bytes may arrive over several queries, so the pieces are joined with a space, and
        // none is added for an empty one.
        received += (received.empty() || more.empty() ? "" : " ") + more;
        return received == "01 02 ff";
    }));

    board.query("pipe corrupt 1");
    board.query("pipe send 10 20");
    // Corruption inverts one byte: 0x10 becomes 0xEF, and 0x20 passes unchanged.
    EXPECT_EQ(std::string("\xef\x20", 2), receiveSome(host, 2));

    // A second host connection replaces the first, which sees the end.
    Socket replacement = connectToLoopback(board.dataPort());
    EXPECT_EQ("", receiveSome(host, 1));
    board.query("pipe send 33");
    EXPECT_EQ("\x33", receiveSome(replacement, 1));
    board.query("pipe close");
    EXPECT_EQ("", receiveSome(replacement, 1));
    EXPECT_TRUE(eventually([&] { return board.query("pipe connected") == "0"; }));

    // command() hands back the error text, while query() throws on it.
    EXPECT_EQ(0u, board.command("pipe send xyz").rfind("error ", 0));
    EXPECT_THROW(board.query("no such command"), std::runtime_error);
}
