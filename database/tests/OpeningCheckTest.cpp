// The opening check: a file's digest against the record of the bytes that last passed the full
// check, and the full check for any other bytes.
#include "VodTestSupport.h"

#include "vod/ContentDigest.h"
#include "vod/OpeningCheck.h"
#include "vod/VodFormat.h"

#include <random>

using namespace vod;
using namespace vod::testing;

namespace {

constexpr size_t kBlock = 4u << 20;  // the digest's block

TEST(ContentDigest, EveryFlippedBitAndEveryLengthTellsTheBytesApart)
{
    std::vector<uint8_t> bytes(2 * kBlock + 37);
    std::mt19937 random(3);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(random());
    const uint64_t sound = content_digest(bytes.data(), bytes.size());
    EXPECT_EQ(sound, content_digest(bytes.data(), bytes.size()));

    // Lane starts and ends, a stripe's tail, block edges, the bytes after the last stripe.
    for (const size_t at : {size_t{0}, size_t{7}, size_t{8}, size_t{31}, size_t{32}, kBlock - 1, kBlock,
                            2 * kBlock + 31, 2 * kBlock + 32, 2 * kBlock + 36}) {
        for (const int bit : {0, 7}) {
            bytes[at] ^= static_cast<uint8_t>(1 << bit);
            EXPECT_NE(sound, content_digest(bytes.data(), bytes.size())) << at << " bit " << bit;
            bytes[at] ^= static_cast<uint8_t>(1 << bit);
        }
    }
    // Two words swapped, in a lane and across lanes.
    std::swap(bytes[100], bytes[108]);
    EXPECT_NE(sound, content_digest(bytes.data(), bytes.size()));
    std::swap(bytes[100], bytes[108]);
    // The same bytes cut or lengthened by a zero byte.
    EXPECT_NE(sound, content_digest(bytes.data(), bytes.size() - 1));
    bytes.push_back(0);
    EXPECT_NE(sound, content_digest(bytes.data(), bytes.size()));
    EXPECT_NE(content_digest(bytes.data(), 0), content_digest(bytes.data(), 1));
}

class OpeningCheck : public ::testing::Test {
protected:
    // The check of the file at `path` holding `bytes`, as an opening sees it.
    std::string open(const std::vector<uint8_t>& bytes)
    {
        writeFile(path, std::string(bytes.begin(), bytes.end()));
        const MappedDatabase db(path);
        return find_damage_at_opening(path, db.base(), bytes.size());
    }
    std::string record() const
    {
        const std::vector<uint8_t> text = readBytes(check_record_path(path));
        return std::string(text.begin(), text.end());
    }

    const CompiledFixture scaler{{scalerDatabase()}};
    const CompiledFixture timer{{timerDatabase()}};
    cmn::testing::TempFolder folder;
    const std::string path = folder.file("databases.vod");
};

TEST_F(OpeningCheck, SoundBytesAreRecordedAndDamageAfterwardsIsStillFound)
{
    const std::vector<uint8_t> sound = readBytes(scaler.output());
    ASSERT_EQ("", open(sound));
    const std::string soundRecord = record();
    ASSERT_FALSE(soundRecord.empty());
    EXPECT_EQ("", open(sound));

    // Damaged after it was recorded: the group table's offset, and the file cut with its size
    // word made to agree.
    std::vector<uint8_t> damaged = sound;
    damaged[header::kGroupTableOffset] ^= 0x40;
    EXPECT_NE(std::string::npos, open(damaged).find(" at offset ")) << open(damaged);
    std::vector<uint8_t> cut(sound.begin(), sound.end() - 24);
    const uint32_t size = static_cast<uint32_t>(cut.size());
    std::memcpy(cut.data() + header::kFileSizeOffset, &size, sizeof size);
    EXPECT_NE("", open(cut));
    // A damaged file leaves the record of the sound bytes as it was.
    EXPECT_EQ(soundRecord, record());
    EXPECT_EQ("", open(sound));
}

TEST_F(OpeningCheck, ARecordVouchesOnlyForItsOwnBytes)
{
    const std::vector<uint8_t> first = readBytes(scaler.output());
    const std::vector<uint8_t> second = readBytes(timer.output());
    ASSERT_EQ("", open(first));
    const std::string firstRecord = record();
    // Other sound bytes under the name are checked in full and recorded in their turn.
    EXPECT_EQ("", open(second));
    EXPECT_NE(firstRecord, record());

    // A cut, changed or missing record costs only the full check.
    for (const std::string& text : {firstRecord.substr(0, firstRecord.size() / 2), std::string("x"), std::string()}) {
        writeFile(check_record_path(path), text);
        EXPECT_EQ("", open(first)) << text;
        EXPECT_EQ(firstRecord, record());
    }
    DeleteFileA(check_record_path(path).c_str());
    EXPECT_EQ("", open(first));
    EXPECT_EQ(firstRecord, record());
}

} // namespace
