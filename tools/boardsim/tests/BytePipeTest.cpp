// The byte pipe's faults on the way to the host.
#include "boardsim/BytePipe.h"

#include <gtest/gtest.h>

using namespace boardsim;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes dueNow(BytePipe& pipe)
{
    return pipe.takeDue(Clock::now());
}

} // namespace

TEST(BytePipe, DropCorruptAndCloseAfter)
{
    BytePipe pipe;
    pipe.setConnected(true);
    pipe.dropNext(1);
    pipe.corruptNext(1);
    pipe.send({1, 2, 3, 4});
    EXPECT_EQ(Bytes({0xFD, 3, 4}), dueNow(pipe));

    pipe.closeAfter(2);
    pipe.send({5, 6, 7});
    EXPECT_EQ(Bytes({5, 6}), dueNow(pipe));
    EXPECT_TRUE(pipe.closeRequested());
    // Nothing meant for the closed connection reaches the next one.
    pipe.setConnected(false);
    EXPECT_FALSE(pipe.closeRequested());
    EXPECT_FALSE(pipe.nextDue().has_value());
}

TEST(BytePipe, DelayedChunksKeepTheirOrder)
{
    BytePipe pipe;
    pipe.setDelay(std::chrono::milliseconds(100));
    pipe.send({1});
    pipe.setDelay(std::chrono::milliseconds(0));
    pipe.send({2});
    EXPECT_EQ(Bytes(), dueNow(pipe));
    EXPECT_EQ(Bytes({1, 2}), pipe.takeDue(Clock::now() + std::chrono::milliseconds(150)));
}

TEST(BytePipe, LateChunksAndBytesAroundTheNext)
{
    BytePipe pipe;
    pipe.lateNext(std::chrono::milliseconds(100), 1);
    pipe.aheadOfNext({7, 7});
    pipe.behindNext({9});
    pipe.send({1});
    // Only the first chunk is late; the next one keeps its place behind it.
    pipe.send({2});
    EXPECT_EQ(Bytes(), dueNow(pipe));
    EXPECT_EQ(Bytes({7, 7, 1, 9, 2}), pipe.takeDue(Clock::now() + std::chrono::milliseconds(150)));
    pipe.send({3});
    EXPECT_EQ(Bytes({3}), dueNow(pipe));
    // Bytes meant to go with a chunk on a connection that closed do not reach the next one.
    pipe.aheadOfNext({8});
    pipe.behindNext({8});
    pipe.setConnected(false);
    pipe.send({4});
    EXPECT_EQ(Bytes({4}), dueNow(pipe));
}

TEST(BytePipe, EchoAndReceived)
{
    BytePipe pipe;
    const uint8_t incoming[] = {9, 8};
    pipe.received(incoming, 2);
    EXPECT_EQ(Bytes(), dueNow(pipe));
    pipe.setEcho(true);
    pipe.received(incoming, 1);
    EXPECT_EQ(Bytes({9}), dueNow(pipe));
    EXPECT_EQ(Bytes({9, 8, 9}), pipe.takeReceived());
    EXPECT_EQ(Bytes(), pipe.takeReceived());
}
