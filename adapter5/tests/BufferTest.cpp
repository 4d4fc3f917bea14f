// The memory image: writes over holes and records, relocation, CRC, merging, and its HEX and
// binary files.
#include "BufferTestSupport.h"
#include "buffer/Buffer.h"
#include "buffer/BufferErrors.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using adaptertest::readFile;
using adaptertest::writeFile;
using Kavrel::Buffer;
using Kavrel::BufferRef;

// The bytes run first, first + 1 and so on, and wrap after 0xFF because the element type is one
// byte. counting(0x30, 0x80) gives 0x80 to 0xAF, so a byte's value tells a test which position of
// the source it came from.
std::vector<std::uint8_t> counting(std::size_t count, std::uint8_t first = 0)
{
    std::vector<std::uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// "start:size" of every record.
std::string layout(const Buffer& image)
{
    // Numbers are upper-case hex without a prefix, and every item ends in a space, so expected
    // strings need that trailing space. An image without records gives an empty string.
    std::string text;
    char item[32];
    for (const auto& [start, record] : image.records()) {
        std::snprintf(item, sizeof item, "%X:%X ", static_cast<unsigned>(start), static_cast<unsigned>(record->size()));
        text += item;
    }
    return text;
}

// Turns the outcome of a load into text a test can compare. A null message becomes "", which still
// differs from "loaded", so a failure without a message cannot pass for success. Exceptions
// outside kcl::Exception are not caught and fail the calling test.
std::string failureOf(const std::string& path, std::uint32_t mergeGap = 0)
{
    try {
        Buffer::load(path, mergeGap);
    } catch (const kcl::Exception& failure) {
        return failure.what() ? failure.what() : "";
    }
    return "loaded";
}

TEST(MemoryImage, EmptyImage)
{
    BufferRef image(new Buffer(128));
    EXPECT_EQ(image->getStartAddress(), 0u);
    EXPECT_EQ(image->getEndAddress(), 0u);
    EXPECT_EQ(image->getSize(), 0u);
    // The CRC over zero bytes is 0x1021, not 0, even when the image holds no records.
    EXPECT_EQ(image->crc(0, 0), 0x1021);
    EXPECT_FALSE(image->nextRecord());
    // The file is seeded with "x" before save runs, so reading back "" shows that the save
    // replaced the old content instead of leaving it or appending to it.
    image->save(writeFile("empty.bin", "x"));
    EXPECT_EQ(readFile((adaptertest::scratchFolder() / "empty.bin").string()), "");
    const std::string hex = writeFile("empty.hex", "");
    image->save(hex);
    // A HEX file needs its end record even without data, so an empty image still writes that one
    // line, ended by CR LF.
    EXPECT_EQ(readFile(hex), ":00000001FF\r\n");
}

TEST(MemoryImage, Crc)
{
    BufferRef image(new Buffer(0));
    image->setMem(0x100, reinterpret_cast<const std::uint8_t*>("abc"), 3);
    image->setMem(0x200, reinterpret_cast<const std::uint8_t*>("123456789"), 9);
    EXPECT_EQ(image->crc(0x100, 3), 0xEB62);
    EXPECT_EQ(image->crc(0x200, 9), 0x5E86);
    // A hole feeds 0xFF for each of its bytes.
    BufferRef holes(new Buffer(0));
    const std::uint8_t ff[] = {0xFF, 0xFF, 'a', 'b', 'c'};
    holes->setMem(0x0FE, ff, sizeof ff);
    // The range 0x0FE to 0x102 starts two bytes before the first record of image. The second image
    // stores 0xFF at those two addresses explicitly, so equal CRCs show that a hole and stored
    // 0xFF bytes count the same.
    EXPECT_EQ(image->crc(0x0FE, 5), holes->crc(0x0FE, 5));
}

TEST(MemoryImage, SetMemFillsHolesAndOverwritesNeighbours)
{
    BufferRef image(new Buffer(0));
    const auto a = counting(16, 0x00);
    image->setMem(0x100, a.data(), 16);
    image->setMem(0x110, a.data(), 16);
    // The first record ends at 0x10F and the second starts at 0x110, yet they stay separate:
    // setMem does not join records that touch, unlike loading a file.
    EXPECT_EQ(layout(*image), "100:10 110:10 ");
    image->setMem(0x140, a.data(), 16);
    const auto b = counting(0x30, 0x80);
    // The write covers 0x118 to 0x147. It replaces the last 8 bytes of the record at 0x110,
    // creates a 0x20-byte record for the hole at 0x120, and replaces the first 8 bytes of the
    // record at 0x140.
    image->setMem(0x118, b.data(), static_cast<std::uint32_t>(b.size()));
    EXPECT_EQ(layout(*image), "100:10 110:10 120:20 140:10 ");
    EXPECT_EQ(image->getSize(), 0x50u);
    EXPECT_EQ(image->records().at(0x110)->data[8], 0x80);
    // Address 0x140 is 0x28 bytes into the write, and 0x80 + 0x28 = 0xA8. Offset 8 of the same
    // record lies past the end of the write and keeps its old 0x08.
    EXPECT_EQ(image->records().at(0x140)->data[0x00], 0xA8);
    EXPECT_EQ(image->records().at(0x140)->data[0x08], 0x08);
    // A write of zero bytes must not leave an empty record behind, so the count stays at 4.
    image->setMem(0x500, a.data(), 0);
    EXPECT_EQ(image->recordCount(), 4u);
}

TEST(MemoryImage, RelocateAndWalk)
{
    BufferRef image(new Buffer(0));
    const auto a = counting(4);
    image->setMem(0x1000, a.data(), 4);
    image->setMem(0x1800, a.data(), 4);
    // The lowest record moves to the given address and the others keep their distance from it:
    // 0x1800 was 0x800 above the start and becomes 0x2800.
    image->relocate(0x2000);
    EXPECT_EQ(layout(*image), "2000:4 2800:4 ");
    // nextRecord moves a cursor held in the image, so these calls depend on their order. Past the
    // last record it returns null, and restart puts the cursor back at the first one.
    EXPECT_EQ(image->nextRecord()->address, 0x2000u);
    EXPECT_EQ(image->nextRecord()->address, 0x2800u);
    EXPECT_FALSE(image->nextRecord());
    image->restart();
    EXPECT_EQ(image->nextRecord()->address, 0x2000u);
}

TEST(ImageFiles, MergeGapJoinsRuns)
{
    // Three runs of 16 bytes at 0x1000, 0x1090 and 0x10A0. The first ends before 0x1010, which
    // leaves a gap of 0x80 = 128 bytes, and the last two touch.
    const std::string text = ":10100000000102030405060708090A0B0C0D0E0F68\r\n"
                             ":10109000000102030405060708090A0B0C0D0E0FD8\r\n"
                             ":1010A000000102030405060708090A0B0C0D0E0FC8\r\n"
                             ":00000001FF\r\n";
    const std::string path = writeFile("merge.hex", text);
    // A gap exactly as large as mergeGap is still bridged. The joined record runs from 0x1000 to
    // 0x10AF, 0xB0 bytes, with 0xFF at offsets 0x10 to 0x8F where the file has no data.
    BufferRef wide = Buffer::load(path, 128);
    EXPECT_EQ(layout(*wide), "1000:B0 ");
    EXPECT_EQ(wide->records().at(0x1000)->data[0x10], 0xFF);
    EXPECT_EQ(wide->records().at(0x1000)->data[0x8F], 0xFF);
    EXPECT_EQ(wide->records().at(0x1000)->data[0x91], 0x01);
    // Records that touch join even with no gap allowed.
    EXPECT_EQ(layout(*Buffer::load(path, 0)), "1000:10 1090:20 ");
}

TEST(ImageFiles, HexRecordsAddressesAndDuplicates)
{
    // Extended linear (04) and segment (02) bases; a wrong checksum is refused.
    EXPECT_EQ(layout(*Buffer::load(writeFile("linear.hex", ":020000040001F9\r\n:03000000010203F7\r\n:00000001FF"), 0)),
              "10000:3 ");
    // The linear base 0x0001 is shifted left by 16 bits and the segment base 0x1000 by 4, so both
    // files put their bytes at 0x10000. The linear file also shows that the end record needs no
    // line break after it.
    EXPECT_EQ(layout(*Buffer::load(writeFile("segment.hex", ":020000021000EC\r\n:03000000010203F7\r\n:00000001FF\r\n"), 0)),
              "10000:3 ");
    // The first of two records at one address is kept; an overlapping one only fills holes.
    BufferRef image = Buffer::load(writeFile("dup.hex", ":020000001122CB\r\n:02000000334487\r\n"
                                                        ":03000100AABBCCCB\r\n:00000001FF\r\n"),
                                   0);
    // Address 0 keeps 11 22, and the second record there, 33 44, is dropped whole. Of AA BB CC at
    // address 1, AA loses to the 22 already present, while BB and CC fill addresses 2 and 3. The
    // touching pieces then join into one record of 4 bytes.
    EXPECT_EQ(layout(*image), "0:4 ");
    EXPECT_EQ(image->records().at(0)->data[1], 0x22);
    EXPECT_EQ(image->records().at(0)->data[2], 0xBB);
    EXPECT_EQ(image->getSize(), 4u);
}

TEST(ImageFiles, HexSyntaxErrors)
{
    // Each text breaks one rule, and the message tells which check caught it. The type 06 line
    // carries a correct checksum, so only its type can be at fault. In checksum.hex the bytes add
    // up to 9, which calls for F7, not F8.
    const struct {
        const char* name;
        const char* text;
        const char* message;
    } cases[] = {
        {"lf.hex", ":03000000010203F7\n:00000001FF\n", "Unexpected character found in .hex file.(Error Code:00030005)"},
        {"noeof.hex", ":03000000010203F7\r\n", "Unexpected end of file in .hex file.(Error Code:00030006)"},
        {"type6.hex", ":00000006FA\r\n:00000001FF\r\n", "Unrecognized record type in .hex file.(Error Code:00030007)"},
        {"letter.hex", ":0300000001G203F7\r\n:00000001FF\r\n", "Unexpected character found in .hex file.(Error Code:00030005)"},
        {"blankrest.hex", ":00000001FF  ", "Unexpected end of file in .hex file.(Error Code:00030006)"},
        {"empty-line.hex", ":03000000010203F7\r\n\r\n:00000001FF\r\n",
         "Unexpected character found in .hex file.(Error Code:00030005)"},
        {"checksum.hex", ":03000000010203F8\r\n:00000001FF\r\n", "Checksum error in .hex file.(Error Code:00030008)"},
        {"empty.hex", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(writeFile(c.name, c.text)), c.message) << c.name;
    EXPECT_EQ(failureOf((adaptertest::scratchFolder() / "missing.hex").string()),
              "Hex file not found.(Error Code:0002000A)");
    // A missing .bin file fails with an empty message, whereas a missing .hex file has a text of
    // its own. An empty .hex file also gives the empty message.
    EXPECT_EQ(failureOf((adaptertest::scratchFolder() / "missing.bin").string()), "");
}

TEST(ImageFiles, Extensions)
{
    const std::string invalid = "Invalid file format. Currently only .BIN and .HEX files are supported.(Error Code:00030004)";
    // The case of the extension does not matter. A binary file carries no addresses, so its bytes
    // are placed from address 0.
    EXPECT_EQ(layout(*Buffer::load(writeFile("IMAGE.HEX", ":00000001FF\r\n"), 0)), "");
    EXPECT_EQ(layout(*Buffer::load(writeFile("image.Bin", "abc"), 0)), "0:3 ");
    BufferRef image(new Buffer(0));
    // Only the last extension counts, so "image.hex.bak" is refused. Each file exists and holds
    // valid HEX text, which leaves its name as the reason, and save must refuse the same names
    // with the same message as load.
    for (const char* name : {"image", "image.hex.bak", "image.s19"}) {
        EXPECT_EQ(failureOf(writeFile(name, ":00000001FF\r\n")), invalid) << name;
        try {
            image->save((adaptertest::scratchFolder() / name).string());
            ADD_FAILURE() << "saved " << name;
        } catch (const Kavrel::EBuffer& failure) {
            EXPECT_EQ(failure.what(), invalid);
        }
    }
}

TEST(ImageFiles, HexLinesAndBlocks)
{
    BufferRef image(new Buffer(0));
    const std::uint8_t three[] = {1, 2, 3};
    image->setMem(0x10000, three, 3);
    const std::string first = writeFile("lines.hex", "");
    image->save(first);
    EXPECT_EQ(readFile(first), ":020000040001F9\r\n:03000000010203F7\r\n:00000001FF\r\n");

    BufferRef split(new Buffer(0));
    const auto bytes = counting(70);
    // The 70 bytes start 16 below the 64 KB boundary. A data line cannot cross it, so 16 bytes
    // come first, then a new base line, then the other 54 as 32 (0x20) and 22 (0x16).
    split->setMem(0xFFF0, bytes.data(), 70);
    const std::string second = writeFile("split.hex", "");
    split->save(second);
    const std::string text = readFile(second);
    std::vector<std::string> lines;
    // Only text ended by CR LF is collected, so the count of 6 also requires a line break after
    // the end record.
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], ":020000040000FA");
    EXPECT_EQ(lines[1].substr(0, 9), ":10FFF000");
    EXPECT_EQ(lines[2], ":020000040001F9");
    EXPECT_EQ(lines[3].substr(0, 9), ":20000000");
    EXPECT_EQ(lines[4].substr(0, 9), ":16002000");
    EXPECT_EQ(lines[5], ":00000001FF");
    // What was written reads back.
    BufferRef back = Buffer::load(second, 0);
    // The three data lines join again across the 64 KB boundary, because addresses are compared
    // with their base applied: 0xFFFF and 0x10000 touch.
    EXPECT_EQ(layout(*back), "FFF0:46 ");
    EXPECT_EQ(back->crc(0xFFF0, 70), split->crc(0xFFF0, 70));
}

TEST(ImageFiles, BinaryHolesAndFailedSaves)
{
    BufferRef image(new Buffer(0));
    const std::uint8_t ab[] = {0xAA, 0xBB};
    image->setMem(0x10, ab, 2);
    image->setMem(0x50, ab, 2);
    const std::string path = writeFile("holes.bin", "");
    image->save(path);
    const std::string bytes = readFile(path);
    // The file starts at the first record, not at address 0, so its size is 0x52 - 0x10 = 0x42.
    // The hole from 0x12 to 0x4F becomes 0x3E bytes of 0xFF at offset 2, which puts the second
    // record at offset 0x40.
    ASSERT_EQ(bytes.size(), 0x42u);
    EXPECT_EQ(bytes.substr(2, 0x3E), std::string(0x3E, '\xFF'));
    // char may be signed, and 0xAA would then compare as a negative number without the cast.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0x40]), 0xAA);

    const std::string noFolder = (adaptertest::scratchFolder() / "no-such-folder" / "x").string();
    for (const char* extension : {".bin", ".hex"}) {
        try {
            image->save(noFolder + extension);
            ADD_FAILURE() << "saved into a missing folder";
        } catch (const Kavrel::EBuffer& failure) {
            EXPECT_STREQ(failure.what(), "Specified file cannot be opened.(Error Code:00030002)");
        }
    }
}

} // namespace
