// CSV text in both directions (quoting, CR LF rules, every decoding error with its byte and
// offset), verification, the column operations, and a seeded mutation run of the decoder.
#include "kcl/CSV.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using kcl::CSV;
using Table = CSV::Table;

// Turns an expected exception into its text for EXPECT_EQ. When nothing is thrown, the marker "<no
// error>" comes back, so a call that should have failed shows up as a plain mismatch of texts.
// Only exceptions derived from std::exception are caught.
std::string errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "<no error>";
}

// Passes the text on as a C string, so decoding ends at the first NUL even if the std::string
// holds more after it. A decoding exception leaves through this helper to the caller, which
// errorOf relies on.
Table decoded(const std::string& text)
{
    Table table;
    CSV::decode(table, text.c_str());
    return table;
}

TEST(CsvDecode, AcceptedTexts)
{
    const struct {
        const char* text;
        Table table;
    } cases[] = {
        {"", {}},
        {"a,b", {{"a", "b"}}},
        {"a,b\r\n", {{"a", "b"}}},                       // a final CR LF adds no record
        {"a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},
        {",\r\n,", {{"", ""}, {"", ""}}},                // empty fields
        {" a , b ", {{" a ", " b "}}},                   // spaces kept
        {"\"x,\"\"y\"\"\",z", {{"x,\"y\"", "z"}}},       // comma and doubled quotes
        {"\"\"", {{""}}},                                // two quotes: an empty field
        {"\"a\r\nb\",\"c\nd\",\"e\rf\"", {{"a\r\nb", "c\nd", "e\rf"}}},
        {"\"q\"\r\n\"r\"", {{"q"}, {"r"}}},              // closing quote before CR LF
        {"a\r\n\r\n", {{"a"}, {""}}},                    // one column: an empty line is a record
        {"\x80\xff,\x7f", {{"\x80\xff", "\x7f"}}},       // high bytes are plain data
    };
    // PrintToString escapes control and high bytes, so a failing case can be told from its message
    // even when it holds only CR, LF or quotes.
    for (const auto& c : cases)
        EXPECT_EQ(c.table, decoded(c.text)) << testing::PrintToString(std::string(c.text));
}

TEST(CsvDecode, ErrorsNameTheByteAndItsOffsetInTheWholeText)
{
    // Offsets count from the start of the whole text, not of the record: in the first case "a,b"
    // CR LF takes 0 to 4, the space 5, c 6, and the quote is at 7. Where the text ends too early,
    // the reported byte is the final NUL, shown as " 0", at an offset equal to the length. Byte
    // 0xe9 appears as 0xffffffe9 because the expected text assumes a signed char widened to 32
    // bits. The last two cases decode as CSV but fail verification: an empty line counts as one
    // field where the header has two.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"a,b\r\n c\"d,e", "Decoding eror: field should be quoted.\n Character: 0x22, Offset: 7"},
        {"a, \"b\"", "Decoding eror: field should be quoted.\n Character: 0x22, Offset: 3"},
        {"a\nb", "Decoding eror: field should be quoted.\n Character: 0xa, Offset: 1"},
        {"a\rb", "Decoding eror: expecting end of record.\n Character: 0x62, Offset: 2"},
        {"a\r", "Decoding eror: expecting end of record.\n Character:  0, Offset: 2"},
        {"\"a\"b", "Decoding eror: expecting end of field or end of record.\n Character: 0x62, Offset: 3"},
        {"\"a\"\rx", "Decoding eror: expecting end of field or end of record.\n Character: 0xd, Offset: 3"},
        {"\"a\"\xe9", "Decoding eror: expecting end of field or end of record.\n Character: 0xffffffe9, Offset: 3"},
        {"x\r\n\"abc", "Decoding eror: ending quote is missing.\n Character:  0, Offset: 7"},
        {"a,b\r\nc", "CSV Table verification error: Record field count mismatch.\n"
                     "Expected count: 2, Actual count: 1, Record index: 1"},
        {"a,b\r\n\r\nc,d", "CSV Table verification error: Record field count mismatch.\n"
                           "Expected count: 2, Actual count: 1, Record index: 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.message, errorOf([&] { decoded(c.text); })) << testing::PrintToString(std::string(c.text));
}

TEST(CsvDecode, AFailedDecodeKeepsTheRecordsBeforeTheFailingOne)
{
    // The old content must vanish even though the decode fails. The third record breaks at the f
    // after a lone CR, so the two finished records stay and nothing of the third is added.
    Table table{{"old"}};
    EXPECT_THROW(CSV::decode(table, "a,b\r\nc,d\r\ne\rf"), CSV::Error);
    EXPECT_EQ((Table{{"a", "b"}, {"c", "d"}}), table);
}

TEST(CsvDecode, RecordsOneByOne)
{
    // Offsets in this text: a 0, comma 1, opening quote 2, b 3, the quoted CR LF 4 and 5, closing
    // quote 6, the record's CR LF 7 and 8, c 9, NUL 10.
    const char* text = "a,\"b\r\n\"\r\nc";
    // The stale entry shows that decodeRecord replaces the record's content instead of adding to
    // it.
    CSV::Record record{"stale"};
    // The return value is the offset at which the next record starts, so it can be passed straight
    // back in as the last argument.
    EXPECT_EQ(9, CSV::decodeRecord(record, text, 0)); // after the CR LF
    EXPECT_EQ((CSV::Record{"a", "b\r\n"}), record);
    EXPECT_EQ(10, CSV::decodeRecord(record, text, 9)); // at the NUL
    EXPECT_EQ(CSV::Record{"c"}, record);
    // Starting at the NUL gives -1, which differs from the 10 returned after the last record. A
    // loop over records has to stop at -1, not at the first offset that reaches the end.
    EXPECT_EQ(-1, CSV::decodeRecord(record, text, 10));
}

TEST(CsvVerify, HeaderWithoutFields)
{
    // A table without records is valid. Table{{}} below holds one record that has no fields, and
    // that one is refused at index 0.
    EXPECT_NO_THROW(CSV::verify(Table{}));
    EXPECT_EQ("CSV Table verification error: Zero record field count.\nRecord index: 0.",
              errorOf([] { CSV::verify(Table{{}}); }));
    // The first record sets the expected count. Records are numbered from 0 with the header
    // included, so the third one is reported as index 2.
    EXPECT_EQ("CSV Table verification error: Record field count mismatch.\n"
              "Expected count: 1, Actual count: 2, Record index: 2",
              errorOf([] { CSV::verify(Table{{"h"}, {"1"}, {"2", "3"}}); }));
}

TEST(CsvEncode, QuotesOnlyWhatNeedsIt)
{
    EXPECT_EQ("", CSV::encode(Table{}));
    // Spaces alone do not call for quotes. CR LF stands between records and not after the last
    // one; the final comma belongs to the empty third field.
    EXPECT_EQ("a, b ,\r\n,c,", CSV::encode(Table{{"a", " b ", ""}, {"", "c", ""}}));
    // The five characters x,"y" become nine: each inner quote is doubled, which gives seven, and
    // the enclosing pair adds two.
    EXPECT_EQ("\"x,\"\"y\"\"\"", CSV::encodeField("x,\"y\""));
    EXPECT_EQ("\"a\rb\"", CSV::encodeField("a\rb"));
    EXPECT_EQ("\"a\nb\"", CSV::encodeField("a\nb"));
    EXPECT_EQ("\"\"\"\"", CSV::encodeField("\""));
    EXPECT_EQ("\xe9t\xe9", CSV::encodeField("\xe9t\xe9"));
}

TEST(CsvEncode, RoundTrip)
{
    // Mixes what could be lost on the way: an empty field at the start of a record, line breaks
    // inside a field, outer spaces and a field made only of quotes. Each record has three fields,
    // because decoding also verifies the counts.
    const Table table{{"RegisterName", "Value", "Note"},
                      {"CTRL", "0x1F", "a, \"quoted\" one"},
                      {"", "", "multi\r\nline\n"},
                      {" lead", "trail ", "\"\""}};
    EXPECT_EQ(table, decoded(CSV::encode(table)));
}

TEST(CsvColumns, Queries)
{
    const Table table{{"a", "b", "a"}, {"1", "2", "3"}, {"4", "5", "6"}};
    EXPECT_TRUE(CSV::hasColumn(table, "b"));
    // Header names are compared with regard to case.
    EXPECT_FALSE(CSV::hasColumn(table, "B"));
    EXPECT_FALSE(CSV::hasColumn(Table{}, "a"));
    EXPECT_EQ(0u, CSV::getColumnIndex(table, "a")); // the first of two equal names
    EXPECT_EQ("Table header name 'x' does not exist", errorOf([&] { CSV::getColumnIndex(table, "x"); }));
    // An empty table gets the same "does not exist" text here, while getColumn below reports
    // "Table is empty" for it.
    EXPECT_EQ("Table header name 'a' does not exist", errorOf([] { CSV::getColumnIndex(Table{}, "a"); }));

    // Starts with a leftover value to show that getColumn replaces the output vector. The header
    // name is not part of the result, so three records yield two values.
    std::vector<std::string> values{"stale"};
    CSV::getColumn(table, "b", values);
    EXPECT_EQ((std::vector<std::string>{"2", "5"}), values);
    CSV::getColumn(table, 2u, values);
    EXPECT_EQ((std::vector<std::string>{"3", "6"}), values);
    // A table with only a header is not an empty table: the call succeeds and clears the values
    // left from the call before.
    CSV::getColumn(Table{{"h"}}, "h", values);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ("Table is empty", errorOf([&] { CSV::getColumn(Table{}, "a", values); }));
    EXPECT_EQ("Table is empty", errorOf([&] { CSV::getColumn(Table{}, 0u, values); }));
    EXPECT_EQ("Table header name 'x' does not exist", errorOf([&] { CSV::getColumn(table, "x", values); }));
    // With three columns the valid indexes are 0 to 2, so 3 is the first one refused.
    EXPECT_EQ("Table header index (3) is out of bounds", errorOf([&] { CSV::getColumn(table, 3u, values); }));
}

TEST(CsvColumns, InsertIndexRules)
{
    Table table;
    // A table without a header has no position 0 to insert at. Only -1, which appends, can create
    // the first column, and it creates the header record too.
    EXPECT_EQ("Invalid insert index", errorOf([&] { CSV::insertColumn(table, "a", 0); }));
    CSV::insertColumn(table, "a", -1);
    EXPECT_EQ(Table{{"a"}}, table);
    table.push_back({"1"});
    // The header grows from a to a,c, then a,b,c, then _,a,b,c. The data record gets an empty
    // field at the same position each time, so its "1" stays under a.
    CSV::insertColumn(table, "c", -1);
    CSV::insertColumn(table, "b", 1);
    CSV::insertColumn(table, "_", 0);
    EXPECT_EQ((Table{{"_", "a", "b", "c"}, {"", "1", "", ""}}), table);

    // The table now has four columns. Index 4, one past the last, is refused like 9, so appending
    // is possible only through -1.
    for (const int index : {4, 9, -2})
        EXPECT_EQ("Invalid insert index", errorOf([&] { CSV::insertColumn(table, "n", index); })) << index;
    // The name is checked before the index: 9 is out of range too, yet the message is about the
    // existing name.
    for (const int index : {-1, 0, 9})
        EXPECT_EQ("Table header name 'b' already exist", errorOf([&] { CSV::insertColumn(table, "b", index); }));
    // Same table as before the two loops: a refused insert changes neither the header nor the
    // data.
    EXPECT_EQ((Table{{"_", "a", "b", "c"}, {"", "1", "", ""}}), table);
}

TEST(CsvColumns, RenameAndRemove)
{
    Table table{{"a", "b", "c"}, {"1", "2", "3"}};
    CSV::renameColumn(table, "b", "a"); // duplicates are not prevented
    EXPECT_EQ((CSV::Record{"a", "a", "c"}), table.front());
    EXPECT_EQ("Table header name 'b' does not exist", errorOf([&] { CSV::renameColumn(table, "b", "x"); }));
    // Two columns are now named a, and only the first goes, together with its "1". The second
    // keeps its value "2".
    CSV::removeColumn(table, "a");
    EXPECT_EQ((Table{{"a", "c"}, {"2", "3"}}), table);
    EXPECT_EQ("Table header name 'b' does not exist", errorOf([&] { CSV::removeColumn(table, "b"); }));
    EXPECT_EQ("Table header name 'b' does not exist", errorOf([] {
                  Table empty;
                  CSV::renameColumn(empty, "b", "x");
              }));
}

// Random edits of valid texts: each one decodes to a regular table that survives a round
// trip, or fails with one of the decoder's own texts naming an offset inside the text.
TEST(CsvDecode, MutatedTextsDecodeOrFailCleanly)
{
    // The three seeds take turns by round number. They cover plain records, quoted fields with a
    // final CR LF, and empty fields with high bytes.
    const std::string seeds[] = {
        "RegisterName,BitfieldName,RegisterAddress,Bitfield,Value\r\nCTRL,,0x1A,,0xFF\r\nCTRL,MODE,0x1A,4-7,3",
        "a,\"b,\"\"c\"\"\"\r\n\"x\r\ny\",z\r\n",
        "\"\",\"\"\r\n,\r\n\xe9,\x80",
    };
    const char alphabet[] = {',', '"', '\r', '\n', 'a', ' ', '\x80', '\xff', '\0'};
    // A fixed seed makes a failing round repeatable. The standard fixes the numbers this engine
    // produces, and taking remainders instead of a library distribution keeps the edits
    // independent of the library in use.
    std::mt19937 random(58);
    int decodedCount = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text = seeds[round % 3];
        const int edits = 1 + static_cast<int>(random() % 4);
        // The check for empty text is needed because erasing can use up the whole text, and the
        // remainder by size() below would then divide by zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = random() % text.size();
            // The array holds single chars, so sizeof is also the number of entries; the NUL at
            // its end takes part like the others.
            const char byte = alphabet[random() % sizeof alphabet];
            switch (random() % 3) {
            case 0: text[at] = byte; break;
            case 1: text.insert(text.begin() + static_cast<long>(at), byte); break;
            default: text.erase(at, 1);
            }
        }
        // The decoder gets a C string and sees nothing after an inserted NUL, so offsets are
        // measured against this part. Without a NUL, find returns npos and substr keeps the whole
        // text.
        const std::string visible = text.substr(0, text.find('\0'));
        Table table;
        try {
            CSV::decode(table, text.c_str());
            ++decodedCount;
            // A last record of one empty field is written as nothing and does not come back.
            Table written = table;
            // For example, the records "a" and "" are written as a and CR LF. Decoding takes that
            // final CR LF as the end of the first record, so one record returns.
            if (!written.empty() && written.back() == CSV::Record{""})
                written.pop_back();
            EXPECT_EQ(written, decoded(CSV::encode(table))) << testing::PrintToString(visible);
        } catch (const CSV::Error& error) {
            const std::string message = error.what();
            const std::size_t offset = message.find("Offset: ");
            // Finding the prefix with rfind at position 0 is a test for "starts with". Decoding
            // messages must carry an offset; verification messages carry a record index instead
            // and are only checked by their prefix.
            if (message.rfind("Decoding eror: ", 0) == 0) {
                ASSERT_NE(std::string::npos, offset) << message;
                // The number begins 8 characters on, after "Offset: ". An offset equal to the size
                // is allowed, since it names the NUL that ends the text.
                EXPECT_LE(std::stoul(message.substr(offset + 8)), visible.size()) << message;
            } else {
                EXPECT_EQ(0u, message.rfind("CSV Table verification error: ", 0)) << message;
            }
        }
    }
    // Guards against an empty success: if nearly all mutated texts were refused, the round-trip
    // check above would hardly run and the test would still pass.
    EXPECT_GT(decodedCount, 100);
}

} // namespace
