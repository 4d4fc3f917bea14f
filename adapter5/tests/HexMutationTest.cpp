// Seeded, bounded mutations of HEX and binary files: each load gives an image that keeps the
// no-overlap rule, or fails with one of the reader's own exceptions; never a crash or a hang.
#include "BufferTestSupport.h"
#include "buffer/Buffer.h"
#include "kcl/Exception.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Damages a valid HEX text with a seeded generator, writes each result to a file and hands it to
// Buffer::load. An image that loads goes through recordsDoNotOverlap; a kcl::Exception counts as a
// proper refusal. The seed text already asks for an overlap: its last data record lands at
// 0x10008, inside the 16 bytes loaded at 0x10000.
const std::string kSeedHex = ":020000040001F9\r\n"
                             ":10000000000102030405060708090A0B0C0D0E0F78\r\n"
                             ":03002000010203D7\r\n"
                             ":020000021000EC\r\n"
                             ":0400000300001234B3\r\n"
                             ":0400000500001234B1\r\n"
                             ":03000800AABBCCC4\r\n"
                             ":00000001FF\r\n";

// Compares each start with the end of the record before it, which relies on records() running in
// ascending address order. Records that touch are fine: 16 bytes at 0x10000 end at 0x10010, and
// the next may start there.
bool recordsDoNotOverlap(const Kavrel::Buffer& image)
{
    std::uint64_t end = 0;
    bool first = true;
    for (const auto& [start, record] : image.records()) {
        if (!first && start < end)
            return false;
        first = false;
        // Summed in 64 bits, so a record that ends at the top of a 32-bit address space gives
        // 0x100000000 instead of wrapping to 0 and hiding an overlap.
        end = static_cast<std::uint64_t>(start) + record->size();
    }
    return true;
}

// Applies one to four edits, each replacing a character, inserting one, erasing up to three, or
// cutting off the rest. Later edits work on the result of earlier ones, so the text may become
// empty on the way.
std::string mutated(std::string text, std::mt19937& random)
{
    static const char alphabet[] = ":0123456789ABCDEFabcdefG \t\r\n\x00\xFF";
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int edit = 0; edit < edits; ++edit) {
        const std::size_t at = text.empty() ? 0 : random() % text.size();
        // Subtracting 1 leaves out the literal's closing zero; the zero byte written inside the
        // alphabet can still be picked.
        const char c = alphabet[random() % (sizeof alphabet - 1)];
        switch (random() % 4) {
        case 0:
            if (!text.empty())
                text[at] = c;
            break;
        case 1:
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
            break;
        case 2:
            if (!text.empty())
                text.erase(at, 1 + random() % 3);
            break;
        default:
            text.resize(at);
            break;
        }
    }
    return text;
}

TEST(ImageFileMutation, HexAndBinaryAnswerOrFailCleanly)
{
    // The fixed seed makes every run produce the same texts, so a failing round number is enough
    // to reproduce a case.
    std::mt19937 random(20261215);
    int loaded = 0;
    for (int round = 0; round < 1500; ++round) {
        // Every third round uses the .bin name while the second load argument alternates with odd
        // and even rounds, so six rounds cover each combination.
        const bool hex = round % 3 != 0;
        const std::string path = adaptertest::writeFile(hex ? "mutated.hex" : "mutated.bin", mutated(kSeedHex, random));
        try {
            Kavrel::BufferRef image = Kavrel::Buffer::load(path, round % 2 ? 128 : 0);
            ASSERT_TRUE(recordsDoNotOverlap(*image)) << "round " << round;
            ++loaded;
        } catch (const kcl::Exception&) {
        }
    }
    // Without this the test would also pass if each file were refused and no image were ever
    // checked.
    EXPECT_GT(loaded, 0);
}

} // namespace
