// Intel HEX files: the reader's records and failures, the writer's layout, and a seeded
// mutation run over valid files.
#include "HelperExceptions.h"
#include "HexFile.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using CKavrel::EHEXFileParser;
using CKavrel::HEXFileParser;
using CKavrel::MemoryImage;

// The failure codes of EHEXFileParser as the tests expect them, written out as numbers so that a
// changed code shows up here.
constexpr HRESULT kUnexpectedCharacter = static_cast<HRESULT>(0x80045A00);
constexpr HRESULT kUnexpectedEnd = static_cast<HRESULT>(0x80045A01);
constexpr HRESULT kUnknownRecord = static_cast<HRESULT>(0x80045A02);
constexpr HRESULT kBadChecksum = static_cast<HRESULT>(0x80045A03);

std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The bytes are a named local so that they outlive the parser working on them, and the image is
// returned by value so that it outlives both. Failures pass through to the caller.
MemoryImage parsed(const std::string& text)
{
    const std::vector<std::uint8_t> bytes = bytesOf(text);
    HEXFileParser parser(bytes);
    parser.parse();
    return parser.image();
}

// Turns a parse into a code that a table can compare: S_OK when it succeeds. Exceptions other than
// EHEXFileParser are not caught and fail the calling test.
HRESULT failureOf(const std::string& text)
{
    try {
        parsed(text);
    } catch (const EHEXFileParser& failure) {
        return failure.code();
    }
    return S_OK;
}

// "addr:xx" per byte, "--" for a gap.
std::string listing(const MemoryImage& image)
{
    std::string text;
    char item[16];
    // Each item ends in a blank, the last one too, which is why the expected strings do.
    for (std::uint32_t index = 0; index < image.size(); ++index) {
        if (image.marks()[index])
            snprintf(item, sizeof item, "%02X ", image.bytes()[index]);
        else
            snprintf(item, sizeof item, "-- ");
        text += item;
    }
    return text;
}

TEST(HexReader, ExtendedLinearAddressThenData)
{
    const MemoryImage image = parsed(":020000040001F9\r\n:0400100001020304E2\r\n:00000001FF\r\n");
    // The type 04 record gives the upper 16 bits, 0x0001, and the data record the offset 0x0010:
    // 0x00010000 + 0x0010 = 0x00010010.
    EXPECT_EQ(0x00010010u, image.start());
    EXPECT_EQ("01 02 03 04 ", listing(image));
}

TEST(HexReader, RecordsApartLoadAsOneImageWithGapsAndLaterRecordsWin)
{
    // 2 bytes at 0x10, 2 at 0x20 (a gap of 14 between), then 0x11 overwritten.
    const MemoryImage image = parsed(":02001000AABB89\r\n:02002000CCDD35\r\n:01001100EE00\r\n:00000001FF");
    EXPECT_EQ(0x10u, image.start());
    // The span runs from 0x10 to 0x21: 2 bytes, the gap of 14 and 2 more make 18, which is 0x12.
    EXPECT_EQ(0x12u, image.size());
    EXPECT_EQ("AA EE -- -- -- -- -- -- -- -- -- -- -- -- -- -- CC DD ", listing(image));
    // Index 5 is address 0x15, inside the gap: it is unmarked, yet its byte has a defined value.
    EXPECT_EQ(MemoryImage::kGapByte, image.bytes()[5]);
}

TEST(HexReader, SegmentAddressStartRecordsBlanksAndLowerCaseDigits)
{
    // Segment 0x1000 gives base 0x10000; types 03 and 05 are read and dropped.
    const MemoryImage image = parsed(" \t:020000021000EC \r\n:0400000300001234B3\r\n:0400000500001234B1\r\n"
                                     ":02000500abcd81\r\n:00000001FF\r\n\r\n \r");
    // The segment base 0x10000 plus the record's offset 0x0005. Blanks before the first colon and
    // ahead of a line end are passed over, and so are the blank lines behind the end record.
    EXPECT_EQ(0x10005u, image.start());
    EXPECT_EQ("AB CD ", listing(image));
}

TEST(HexReader, AFileWithoutDataIsAnEmptyImageAtZero)
{
    // The address record moves the base to 0x10000, but without a data byte the start stays 0.
    const MemoryImage image = parsed(":020000040001F9\r\n:00000001FF");
    EXPECT_EQ(0u, image.start());
    EXPECT_EQ(0u, image.size());
}

TEST(HexReader, FailuresName)
{
    // Each text is meant to have one fault, so the code cannot come from another one. The checksum
    // of the type 06 record, for example, is right for that type: the bytes add up to 0x24, and
    // 0x100 - 0x24 = 0xDC. With the checksum E3, the bytes before it add up to 0x1E and call for
    // E2.
    const struct {
        const char* what;
        std::string text;
        HRESULT code;
    } cases[] = {
        {"LF-only line end", ":0400100001020304E2\n:00000001FF\n", kUnexpectedCharacter},
        {"no end record", ":0400100001020304E2\r\n", kUnexpectedEnd},
        {"empty file", "", kUnexpectedEnd},
        {"record type 06", ":0400100601020304DC\r\n:00000001FF\r\n", kUnknownRecord},
        {"digit G", ":04001000010203G4E2\r\n:00000001FF\r\n", kUnexpectedCharacter},
        {"wrong checksum", ":0400100001020304E3\r\n:00000001FF\r\n", kBadChecksum},
        {"truncated data", ":04001000010203", kUnexpectedEnd},
        {"truncated checksum", ":0400100001020304E", kUnexpectedEnd},
        {"no colon", "0400100001020304E2\r\n", kUnexpectedCharacter},
        {"empty line between records", ":0400100001020304E2\r\n\r\n:00000001FF\r\n", kUnexpectedCharacter},
        {"text behind the end record", ":00000001FF\r\nX", kUnexpectedCharacter},
        {"blanks at the end", ":00000001FF\r\n  ", kUnexpectedEnd},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.code, failureOf(c.text)) << c.what;
}

// Cuts the text at each CR LF and drops the line end. A last line without one is reported and left
// out.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = text.find("\r\n", begin);
        EXPECT_NE(std::string::npos, end) << "every line ends in CR LF";
        // Without this break, npos + 2 would wrap round to 1 and the loop would start over near
        // the beginning of the text.
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 2;
    }
    return lines;
}

// The record's length, offset and type fields.
std::string head(const std::string& line)
{
    // One colon, two digits of length, four of offset and two of type make 9 characters.
    return line.substr(0, 9);
}

TEST(HexWriter, RecordsStayInsideTheir64KiBBlock)
{
    MemoryImage image;
    // The 100 bytes cross the border at 0x10000: 16 bytes lie below it and 84 above. The 84 are
    // split into 32, 32 and 20 (0x14), with an address record in front, so with the end record
    // there are six lines.
    image.fill(0xFFF0, 100, 0x5A);
    const std::vector<std::string> lines = linesOf(CKavrel::hexText(image));
    ASSERT_EQ(6u, lines.size());
    EXPECT_EQ(":10FFF000", head(lines[0]));
    EXPECT_EQ(":020000040001F9", lines[1]);
    EXPECT_EQ(":20000000", head(lines[2]));
    EXPECT_EQ(":20002000", head(lines[3]));
    EXPECT_EQ(":14004000", head(lines[4]));
    EXPECT_EQ(":00000001FF", lines[5]);
    // The written text reads back as the same image.
    const MemoryImage back = parsed(CKavrel::hexText(image));
    EXPECT_EQ(image.start(), back.start());
    EXPECT_EQ(image.bytes(), back.bytes());
}

TEST(HexWriter, BelowTheFirstBlockNoAddressRecordAndGapsAreWrittenAsData)
{
    MemoryImage image;
    // Makes 40 bytes from address 0 that are all gap; the write below then marks the one at
    // address 3. At 32 bytes to a record this gives two data records, of 32 and 8 bytes.
    image.extendToCover(0, 40);
    const std::uint8_t one[] = {0x12};
    const std::uint8_t valid[] = {1};
    image.write(3, one, valid, 1);
    const std::vector<std::string> lines = linesOf(CKavrel::hexText(image));
    ASSERT_EQ(3u, lines.size());
    // Three gap bytes, the written 0x12 and 28 more gap bytes fill the 32. The sum of all the
    // record's bytes is 0x13 modulo 256, hence the checksum ED.
    EXPECT_EQ(":20000000FFFFFF12" + std::string(28 * 2, 'F') + "ED", lines[0]);
    EXPECT_EQ(":08002000FFFFFFFFFFFFFFFFE0", lines[1]);
    EXPECT_EQ(":00000001FF", lines[2]);
}

TEST(HexWriter, AnEmptyImageIsTheEndRecordAlone)
{
    EXPECT_EQ(":00000001FF\r\n", CKavrel::hexText(MemoryImage()));
}

// Every mutation of valid files (a byte changed, dropped, doubled or the file cut) either
// parses or fails with the parser's own error; none crashes or runs away.
TEST(HexReader, MutatedFilesParseOrFailCleanly)
{
    MemoryImage source;
    // 70 bytes across the border at 0x20000, 16 below and 54 above, so this seed also holds
    // address records for the mutations to hit.
    source.fill(0x1FFF0, 70, 0x3C);
    // The third seed has data at 0 and at 0x40000000, a span of more than 1 GB, which is over the
    // image's limit. The last one puts 16 bytes at 0xFFFFFFF0, so they end exactly at the top of
    // the 32-bit address space.
    const std::vector<std::string> seeds = {
        CKavrel::hexText(source),
        ":020000021000EC\r\n:0400000300001234B3\r\n:02000500ABCD81\r\n:00000001FF\r\n",
        // Spans too large to hold and records at the top of the address space.
        ":10000000000102030405060708090A0B0C0D0E0F78\r\n:020000044000BA\r\n"
        ":10000000000102030405060708090A0B0C0D0E0F78\r\n:00000001FF\r\n",
        ":02000004FFFFFC\r\n:10FFF000000102030405060708090A0B0C0D0E0F89\r\n:00000001FF\r\n",
    };
    // The length is given because the text contains a null character: built from the pointer
    // alone, the string would stop there and lose the last two of its 26 characters.
    const std::string alphabet(":0123456789ABCDEFafG \t\r\n\0\xFF", 26);
    // A fixed seed gives the same sequence on each run, so a failing text can be produced again.
    std::mt19937 random(20261215);
    int parsedCount = 0;
    int failedCount = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = seeds[round % seeds.size()];
        const int edits = 1 + static_cast<int>(random() % 3);
        // The test for empty text is needed because a deletion or a cut can leave nothing, and the
        // modulo below would then divide by zero.
        for (int edit = 0; edit < edits && !text.empty(); ++edit) {
            const std::size_t at = random() % text.size();
            switch (random() % 4) {
            case 0:
                text[at] = alphabet[random() % alphabet.size()];
                break;
            case 1:
                text.erase(at, 1);
                break;
            case 2:
                text.insert(at, 1, text[at]);
                break;
            default:
                // Cuts the file in front of the chosen byte; position 0 leaves an empty file.
                text.resize(at);
                break;
            }
        }
        try {
            const MemoryImage image = parsed(text);
            EXPECT_LE(image.size(), MemoryImage::kMaxSize) << text;
            // Added up in 64 bits, since an image may end exactly at 2^32: 0xFFFFFFF0 + 16 would
            // be 0 in 32 bits.
            EXPECT_LE(std::uint64_t{image.start()} + image.size(), std::uint64_t{1} << 32) << text;
            // What loads writes a file that loads back to the same image.
            if (image.size() > 0 && image.size() < 0x100000) {
                const MemoryImage again = parsed(CKavrel::hexText(image));
                EXPECT_EQ(image.start(), again.start()) << text;
                // Only start and bytes are compared. Gaps are written out as data, so they come
                // back as marked bytes and the marks may differ.
                EXPECT_EQ(image.bytes(), again.bytes()) << text;
            }
            ++parsedCount;
        } catch (const EHEXFileParser&) {
            ++failedCount;
        } catch (const std::runtime_error& refused) {
            // These two refusals arrive as plain runtime errors and not as the parser's type.
            // Their exact texts are checked so that no other runtime error passes for a refusal.
            const std::string what = refused.what();
            EXPECT_TRUE(what == "image larger than 256 MB." || what == "beyond the 32-bit address space.") << what;
            ++failedCount;
        }
    }
    EXPECT_GT(failedCount, 0);
    // Each round that ends adds one to one of the two counters, so the sum must reach the full
    // 3000.
    EXPECT_GT(parsedCount + failedCount, 2999);
}

} // namespace
