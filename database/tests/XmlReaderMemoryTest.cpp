// The memory that the XML reader gives XmlLite: blocks of any size, kept apart and intact.
#include "vod/XmlReaderMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using vod::XmlReaderMemory;

namespace {

// The deleter gives back the reference that create() hands out; the object is reference counted,
// so it must end through Release and not through delete.
struct Released {
    void operator()(XmlReaderMemory* memory) const { memory->Release(); }
};
using Memory = std::unique_ptr<XmlReaderMemory, Released>;

// Each live block is filled with one byte value of its own, and the whole block is checked just
// before it is freed in the loop, so a block that overlaps another shows up as a wrong byte.
TEST(XmlReaderMemory, BlocksOfEverySizeKeepTheirBytes)
{
    Memory memory(XmlReaderMemory::create());
    std::mt19937 random(31);
    struct Block {
        unsigned char* bytes;
        size_t size;
        unsigned char fill;
    };
    std::vector<Block> live;
    for (int step = 0; step < 20000; ++step) {
        // About one step in three frees and the others allocate, so the live set keeps growing, to
        // roughly 6,700 blocks after 20,000 steps.
        if (!live.empty() && random() % 3 == 0) {
            const size_t pick = random() % live.size();
            const Block block = live[pick];
            for (size_t i = 0; i < block.size; ++i)
                ASSERT_EQ(block.fill, block.bytes[i]) << "block of " << block.size << " at byte " << i;
            memory->Free(block.bytes);
            // The last entry fills the gap, so removal needs no shifting; `block` is a copy and
            // stays valid.
            live[pick] = live.back();
            live.pop_back();
            continue;
        }
        // Mostly small blocks, sometimes one past the pooled sizes.
        const size_t size = random() % 8 == 0 ? 1000 + random() % 3000 : random() % 200;
        // The size can be 0, and even then the block must be non-null, aligned to 16 and report
        // size 0.
        auto* bytes = static_cast<unsigned char*>(memory->Alloc(size));
        ASSERT_NE(nullptr, bytes);
        ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(bytes) % 16);
        EXPECT_EQ(size, memory->GetSize(bytes));
        const auto fill = static_cast<unsigned char>(random());
        std::memset(bytes, fill, size);
        live.push_back({bytes, size, fill});
    }
    for (const Block& block : live)
        memory->Free(block.bytes);
}

TEST(XmlReaderMemory, ReallocKeepsTheContents)
{
    Memory memory(XmlReaderMemory::create());
    const char text[] = "0123456789abcdef0123456789";
    // Grown within its pooled size, past it, into a block of its own, then shrunk.
    char* block = static_cast<char*>(memory->Realloc(nullptr, sizeof text));
    ASSERT_NE(nullptr, block);
    std::memcpy(block, text, sizeof text);
    for (const size_t size : {30u, 200u, 5000u, 100000u, 12u}) {
        block = static_cast<char*>(memory->Realloc(block, size));
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(size, memory->GetSize(block));
        // At size 12 only the first 12 bytes can be compared; the larger sizes compare all 27,
        // terminator included.
        EXPECT_EQ(0, std::memcmp(block, text, std::min(size, sizeof text))) << size;
    }
    EXPECT_EQ(nullptr, memory->Realloc(block, 0));  // freed
    memory->Free(nullptr);
    EXPECT_EQ(static_cast<SIZE_T>(-1), memory->GetSize(nullptr));
}

TEST(XmlReaderMemory, IsAComObjectThatEndsWithItsLastReference)
{
    XmlReaderMemory* memory = XmlReaderMemory::create();
    IUnknown* unknown = nullptr;
    ASSERT_EQ(S_OK, memory->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
    IStream* stream = nullptr;
    EXPECT_EQ(E_NOINTERFACE, memory->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream)));
    EXPECT_EQ(nullptr, stream);
    // Two references are held here, from create() and the successful QueryInterface; the refused
    // one must add none, or this count would be 2.
    EXPECT_EQ(1u, unknown->Release());
    EXPECT_EQ(0u, memory->Release());
}

} // namespace
