// The compiled file's writer: pieces of every size through its buffer, zeros, words patched
// afterwards, and a longer file that was there before.
#include "vod/FileOutput.h"
#include "vod/VodError.h"

#include "VodTestSupport.h"

#include <random>

using namespace vod;
using namespace vod::testing;

TEST(FileOutput, WritesEveryPieceInOrderAcrossItsBlocks)
{
    cmn::testing::TempFolder folder;
    const std::string path = folder.file("out.bin");
    writeFile(path, std::string(5 << 20, 'x'));
    std::vector<uint8_t> expected;
    {
        FileOutput out(path);
        std::mt19937 random(3);
        while (expected.size() < (3u << 20) + 12345) {
            // Mostly small pieces, some larger than the buffer.
            const size_t size = random() % 4 == 0 ? random() % 1500000 : random() % 100;
            if (random() % 3 == 0) {
                out.zeros(size);
                expected.insert(expected.end(), size, 0);
            } else {
                std::vector<uint8_t> piece(size);
                for (uint8_t& byte : piece)
                    byte = static_cast<uint8_t>(random());
                out.bytes(piece.data(), piece.size());
                expected.insert(expected.end(), piece.begin(), piece.end());
            }
            const uint32_t word = random();
            out.word(word);
            expected.insert(expected.end(), reinterpret_cast<const uint8_t*>(&word),
                            reinterpret_cast<const uint8_t*>(&word) + 4);
        }
        EXPECT_EQ(expected.size(), out.position());
        // A word still in the buffer cannot be patched in the file.
        EXPECT_THROW(out.patch(expected.size() - 4, 1), Error);
        out.flush();
        for (const uint64_t at : {uint64_t{16}, uint64_t{(1 << 20) - 2}, uint64_t{expected.size() - 4}}) {
            const uint32_t word = 0xA1B2C3D4u + static_cast<uint32_t>(at);
            out.patch(at, word);
            std::memcpy(expected.data() + at, &word, sizeof word);
        }
    }
    EXPECT_EQ(expected, readBytes(path));
}
