#include "vod/PrefaultedMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

using vod::PrefaultedMemory;

// Small and large blocks are zeroed, writable and aligned; a large block may be given back while
// its pages are still being faulted in, and blocks left over go with the resource.
TEST(PrefaultedMemory, BlocksAreUsableWhileTheirPagesComeIn)
{
    PrefaultedMemory memory;
    for (size_t bytes : {size_t{4096}, size_t{1} << 20, size_t{64} << 20, size_t{200} << 20}) {
        SCOPED_TRACE(bytes);
        auto* block = static_cast<uint8_t*>(memory.allocate(bytes, 64));
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 64);
        EXPECT_EQ(0, block[0] | block[bytes / 2] | block[bytes - 1]);
        const size_t head = std::min(bytes / 2, size_t{1} << 16);
        std::memset(block, 0xA5, head);
        block[bytes - 1] = 7;
        EXPECT_EQ(0xA5, block[head - 1]);
        EXPECT_EQ(7, block[bytes - 1]);
        if (bytes == (size_t{64} << 20))
            memory.deallocate(block, bytes, 64);
    }
    std::pmr::monotonic_buffer_resource arena(1 << 20, &memory);
    for (int i = 0; i < 1000; ++i)
        std::memset(arena.allocate(100000, 8), i, 100000);
}
