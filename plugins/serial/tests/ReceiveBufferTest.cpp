// The receive buffer's room making: it moves unread bytes only when it must and grows to the
// exact size needed.
#include "ReceiveBuffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <vector>

using CKavrel::ReceiveBuffer;

namespace {

void put(ReceiveBuffer& buffer, const std::vector<unsigned char>& bytes)
{
    unsigned char* room = buffer.makeRoom(bytes.size());
    std::copy(bytes.begin(), bytes.end(), room);
    buffer.advance(bytes.size());
}

std::vector<unsigned char> sequence(size_t count, unsigned char first)
{
    std::vector<unsigned char> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

} // namespace

TEST(ReceiveBuffer, MovesUnreadBytesToTheStartOnlyWhenTheEndIsFull)
{
    ReceiveBuffer buffer;
    const size_t capacity = ReceiveBuffer::initialCapacity;
    std::vector<unsigned char> taken(capacity);
    put(buffer, std::vector<unsigned char>(capacity - 10, 0xAA));
    ASSERT_TRUE(buffer.take(taken.data(), capacity - 20));   // 10 unread, 10 free at the end

    // Fits after the write index: nothing moves.
    put(buffer, sequence(10, 1));
    EXPECT_EQ(capacity, buffer.capacity());
    // Fits only with the space before the read index: the 20 unread bytes move to the start.
    put(buffer, sequence(30, 100));
    EXPECT_EQ(capacity, buffer.capacity());
    ASSERT_EQ(50u, buffer.unread());
    ASSERT_TRUE(buffer.take(taken.data(), 50));
    EXPECT_EQ(std::vector<unsigned char>(10, 0xAA), std::vector<unsigned char>(taken.begin(), taken.begin() + 10));
    EXPECT_EQ(sequence(10, 1), std::vector<unsigned char>(taken.begin() + 10, taken.begin() + 20));
    EXPECT_EQ(sequence(30, 100), std::vector<unsigned char>(taken.begin() + 20, taken.begin() + 50));
}

TEST(ReceiveBuffer, GrowsToExactlyTheUnreadBytesPlusTheNewOnes)
{
    ReceiveBuffer buffer;
    const size_t capacity = ReceiveBuffer::initialCapacity;
    const std::vector<unsigned char> first = sequence(capacity - 5, 7);
    put(buffer, first);
    put(buffer, sequence(25, 3));
    EXPECT_EQ(capacity + 20, buffer.capacity());
    std::vector<unsigned char> taken(capacity + 20);
    EXPECT_FALSE(buffer.take(taken.data(), capacity + 21));   // never a partial copy
    ASSERT_TRUE(buffer.take(taken.data(), capacity + 20));
    EXPECT_EQ(first, std::vector<unsigned char>(taken.begin(), taken.begin() + first.size()));
    EXPECT_EQ(sequence(25, 3), std::vector<unsigned char>(taken.begin() + first.size(), taken.end()));
}

TEST(ReceiveBuffer, MoreThanTheRoomMadeIsAnOverflow)
{
    ReceiveBuffer buffer;
    buffer.makeRoom(1);
    try {
        buffer.advance(2);
        FAIL() << "no overflow";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("read buffer overflow", e.what());
    }
    EXPECT_EQ(0u, buffer.unread());
}
