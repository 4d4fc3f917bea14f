// The opening check: the file that the check record names is compared block by block where it is
// read, any other file gets the full check; damage after the check is found where it is read.
#include "GeneratedDatabase.h"
#include "VodTestSupport.h"

#include "vod/ContentDigest.h"
#include "vod/OpeningCheck.h"
#include "vod/VodFormat.h"

#include <random>

using namespace vod;
using namespace vod::testing;

namespace {

constexpr size_t kBlock = kDigestBlock;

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

TEST(ContentDigest, IsTheBlocksCombinedAndAFlipChangesOnlyItsBlock)
{
    std::vector<uint8_t> bytes(3 * kBlock + 5);
    std::mt19937 random(4);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(random());
    const std::vector<uint64_t> sound = block_digests(bytes.data(), bytes.size());
    ASSERT_EQ(sound.size(), 4u);
    EXPECT_EQ(combine_digests(bytes.size(), sound), content_digest(bytes.data(), bytes.size()));
    bytes[kBlock + 9] ^= 1;
    const std::vector<uint64_t> flipped = block_digests(bytes.data(), bytes.size());
    for (size_t block = 0; block < sound.size(); ++block)
        EXPECT_EQ(block == 1, sound[block] != flipped[block]) << block;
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
    // The digests the record holds.
    std::vector<uint64_t> recordedBlocks() const
    {
        const auto read = read_check_record(check_record_path(path));
        return read ? read->blocks : std::vector<uint64_t>();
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
    EXPECT_EQ("", open(sound));
    const std::string soundRecord = record();
    ASSERT_FALSE(soundRecord.empty());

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
    const std::vector<uint64_t> firstBlocks = recordedBlocks();
    ASSERT_EQ(firstBlocks, block_digests(first.data(), first.size()));
    // Other sound bytes under the name are checked in full and recorded in their turn.
    EXPECT_EQ("", open(second));
    EXPECT_NE(firstBlocks, recordedBlocks());

    // A cut, changed or missing record costs only the full check.
    std::string flipped = firstRecord;
    flipped[flipped.size() / 2] ^= 1;
    for (const std::string& text : {firstRecord.substr(0, firstRecord.size() / 2), flipped, std::string("x"),
                                    std::string()}) {
        writeFile(check_record_path(path), text);
        EXPECT_EQ("", open(first)) << text;
        EXPECT_EQ(firstBlocks, recordedBlocks());
    }
    DeleteFileA(check_record_path(path).c_str());
    EXPECT_EQ("", open(first));
    EXPECT_EQ(firstBlocks, recordedBlocks());
}

// A file of many blocks, damaged after its check where only some look-ups read.
class DamageAfterTheCheck : public ::testing::Test {
protected:
    DamageAfterTheCheck()
    {
        const vod::testing::DatabaseShape shape{2, 800, 4};
        std::vector<std::string> files;
        for (int chip = 0; chip < shape.chips; ++chip) {
            files.push_back(folder.file("chip" + std::to_string(chip) + ".xml"));
            vod::testing::writeGeneratedChip(files.back(), chip, shape);
        }
        xml_to_vod(files, path);
        sound = readBytes(path);
        first = vod::testing::generatedRegisterUid(0, 0);
        last = vod::testing::generatedRegisterUid(1, shape.registersPerChip - 1);
    }

    // Opens the file as a new process would; every opening is its own mapping.
    std::unique_ptr<MappedDatabase> open(std::string& damage) const
    {
        auto db = std::make_unique<MappedDatabase>(path);
        damage = find_damage_at_opening(path, db->base(), sound.size());
        return db;
    }
    // Offsets of the uid's object record and of the uid's text.
    std::pair<uint32_t, uint32_t> placesOf(const std::string& uid) const
    {
        const FileImage image(sound);
        const MappedDatabase db(path);
        const uint32_t text = find_string(db.base(), uid.c_str());
        return {image.word(text - kStringRecordHeader), text};
    }
    std::string nameOf(const MappedDatabase& db, const std::string& uid) const
    {
        return get_property_value(db.base(), db.object(uid.c_str()), "Name");
    }

    cmn::testing::TempFolder folder;
    const std::string path = folder.file("databases.vod");
    std::vector<uint8_t> sound;
    std::string first, last;
};

TEST_F(DamageAfterTheCheck, TheLookUpThatReadsTheDamagedBlockFailsAndTheNextOpeningRegenerates)
{
    const auto [lastRecord, lastText] = placesOf(last);
    const uint32_t firstRecord = placesOf(first).first;
    ASSERT_GT(sound.size(), 8 * kDigestBlock);
    ASSERT_NE(lastRecord / kDigestBlock, firstRecord / kDigestBlock);

    std::string damage;
    open(damage);  // the full check, which records the digests
    ASSERT_EQ("", damage);
    damageKeepingTheTimes(path, lastRecord + 4);  // its property count
    {
        const auto db = open(damage);
        ASSERT_EQ("", damage);  // the file the record names: its blocks are compared where read
        EXPECT_EQ(nameOf(*db, first), "REG_0");
        const std::string expected = "the compiled database '" + path +
                                     "' is damaged: bytes unlike those that were checked at offset " +
                                     std::to_string(lastRecord / kDigestBlock * kDigestBlock);
        for (int again = 0; again < 2; ++again)
            EXPECT_TRUE(failsWith([&] { nameOf(*db, last); }, expected));
        EXPECT_EQ(nameOf(*db, first), "REG_0");
        EXPECT_EQ(mapping_digest(db->base(), sound.size()), content_digest(sound.data(), sound.size()));
    }
    // The record now says so: the next opening reports the damage, so the file is regenerated.
    open(damage);
    EXPECT_EQ(damage, "bytes unlike those that were checked at offset " +
                          std::to_string(lastRecord / kDigestBlock * kDigestBlock));
}

TEST_F(DamageAfterTheCheck, EveryPartALookUpReadsIsCompared)
{
    const auto [lastRecord, lastText] = placesOf(last);
    const uint32_t nameText = placesOf("REG_799").second;
    const FileImage image(sound);
    const uint32_t groupTable = image.word(header::kGroupTableOffset);
    // The group list that holds the uid, which its search reads.
    uint32_t list = 0;
    for (uint32_t g = 0; g < image.word(groupTable) && !list; ++g) {
        const uint32_t at = image.word(groupTable + 4 + 4 * g);
        for (uint32_t i = 0; i < image.word(at); ++i)
            list = image.word(at + 4 + 4 * i) == lastText ? at : list;
    }
    ASSERT_NE(list, 0u);
    const struct {
        const char* part;
        uint32_t offset;
    } cases[] = {{"the group table's offset", header::kGroupTableOffset},
                 {"the group count", groupTable},
                 {"the count of the uid's group list", list},
                 {"the uid's text", lastText + 1},
                 {"the uid's string record", lastText - kStringRecordHeader},
                 {"the record's uid", lastRecord},
                 {"the record's first property value", lastRecord + 8 + 8},
                 {"the Name's text", nameText + 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        writeFile(path, std::string(sound.begin(), sound.end()));
        std::string damage;
        open(damage);
        ASSERT_EQ("", damage);
        damageKeepingTheTimes(path, c.offset);
        const auto db = open(damage);
        ASSERT_EQ("", damage);
        EXPECT_TRUE(failsWith([&] { nameOf(*db, last); }, "is damaged: bytes unlike those that were checked"));
    }
}

} // namespace
