// The read-ahead reader must hand a handler exactly what the plain reader does, in the same
// order, and fail with the same message at the same place.
#include "vod/VodError.h"
#include "vod/XmlReadAhead.h"

#include "GeneratedDatabase.h"
#include "VodTestSupport.h"

#include <random>

using namespace vod;
using namespace vod::testing;

namespace {

// Records every call as one line; throws vod::Error at the call numbered `failAt`.
class RecordingHandler : public XmlEventHandler {
public:
    explicit RecordingHandler(size_t failAt = SIZE_MAX) : m_failAt(failAt) {}

    std::vector<std::wstring> calls;

    void onElementStart(std::wstring_view name) override { record(L"<" + std::wstring(name)); }
    void onAttribute(std::wstring_view name, std::wstring_view value) override
    {
        record(L"@" + std::wstring(name) + L"=" + std::wstring(value));
    }
    void onStartTagEnd() override { record(L">"); }
    void onText(std::wstring_view value) override { record(L"#" + std::wstring(value)); }
    void onElementEnd() override { record(L"/"); }

private:
    void record(std::wstring call)
    {
        if (calls.size() == m_failAt)
            throw Error("the handler refuses");
        calls.push_back(std::move(call));
    }

    size_t m_failAt;
};

struct Outcome {
    std::vector<std::wstring> calls;
    std::string error;  // empty when the file was read to its end
};

template <typename Read>
Outcome readWith(Read read, const std::string& path, size_t failAt = SIZE_MAX)
{
    RecordingHandler handler(failAt);
    Outcome outcome;
    try {
        read(path, handler);
    } catch (const Error& error) {
        outcome.error = error.what();
    }
    outcome.calls = std::move(handler.calls);
    return outcome;
}

Outcome readPlain(const std::string& path, size_t failAt = SIZE_MAX)
{
    return readWith([](const std::string& p, XmlEventHandler& h) { read_xml_file(p, h); }, path, failAt);
}

Outcome readAhead(const std::string& path, size_t failAt = SIZE_MAX)
{
    return readWith(read_xml_file_ahead, path, failAt);
}

void expectSame(const Outcome& plain, const Outcome& ahead)
{
    EXPECT_EQ(plain.error, ahead.error);
    ASSERT_EQ(plain.calls.size(), ahead.calls.size());
    for (size_t i = 0; i < plain.calls.size(); ++i)
        ASSERT_EQ(plain.calls[i], ahead.calls[i]) << "call " << i;
}

} // namespace

TEST(XmlReadAhead, HandsOverTheSameCallsAsThePlainReader)
{
    cmn::testing::TempFolder folder;
    // Many chunks, and texts longer than a chunk's text room.
    const std::string large = folder.file("large.xml");
    writeGeneratedChip(large, 1, DatabaseShape{1, 800, 4});
    const std::string longText = folder.file("long.xml");
    writeFile(longText, database("D", "<object uid=\"o\"><property name=\"Blob\">" + std::string(100000, 'x') +
                                          "</property></object>"));
    const std::string fixture = folder.file("scaler.xml");
    writeFile(fixture, scalerDatabase());
    for (const std::string& path : {large, longText, fixture}) {
        SCOPED_TRACE(path);
        const Outcome plain = readPlain(path);
        EXPECT_EQ("", plain.error);
        EXPECT_GT(plain.calls.size(), 10u);
        expectSame(plain, readAhead(path));
    }
}

TEST(XmlReadAhead, ErrorsNameTheSamePlace)
{
    cmn::testing::TempFolder folder;
    const std::string large = folder.file("large.xml");
    writeGeneratedChip(large, 2, DatabaseShape{1, 300, 4});
    // A handler that fails at its first call, at an attribute, at a start tag's end, at a text,
    // at an end, and far into the file (the reading thread many chunks ahead).
    const size_t total = readPlain(large).calls.size();
    for (size_t failAt : {size_t{0}, size_t{1}, size_t{5}, size_t{9}, size_t{12}, total / 2, total - 1}) {
        SCOPED_TRACE(failAt);
        const Outcome plain = readPlain(large, failAt);
        EXPECT_NE(std::string::npos, plain.error.find(large + ", line ")) << plain.error;
        expectSame(plain, readAhead(large, failAt));
    }
    // A parse error after many sound nodes: the handler sees them all first.
    const std::string broken = folder.file("broken.xml");
    const std::vector<uint8_t> bytes = readBytes(large);
    std::string text(bytes.begin(), bytes.end());
    text.insert(text.size() * 2 / 3, "<a b=\"1\" b=\"2\"/>");
    writeFile(broken, text);
    const Outcome plain = readPlain(broken);
    EXPECT_NE(std::string::npos, plain.error.find("not well-formed")) << plain.error;
    expectSame(plain, readAhead(broken));
    const std::string missing = folder.file("missing.xml");
    expectSame(readPlain(missing), readAhead(missing));
}

// Mutated databases (bytes changed, inserted, dropped, the file cut): each one is read to its
// end or fails cleanly, and the read-ahead reader does the same as the plain one.
TEST(XmlReadAhead, MutatedFilesBehaveAsWithThePlainReader)
{
    cmn::testing::TempFolder folder;
    const std::string source = scalerDatabase();
    const std::string path = folder.file("mutated.xml");
    std::mt19937 random(31);
    const char alphabet[] = "<>/=\"'&;! ?x\0\xC3\xA4\xFF";
    for (int round = 0; round < 150; ++round) {
        std::string text = source;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int edit = 0; edit < edits && !text.empty(); ++edit) {
            const size_t at = random() % text.size();
            const char byte = alphabet[random() % (sizeof alphabet - 1)];
            switch (random() % 4) {
            case 0: text[at] = byte; break;
            case 1: text.insert(at, 1, byte); break;
            case 2: text.erase(at, 1 + random() % 8); break;
            default: text.resize(at); break;
            }
        }
        writeFile(path, text);
        SCOPED_TRACE(round);
        expectSame(readPlain(path), readAhead(path));
    }
}

TEST(XmlReadAhead, FilesReadAheadAreHandedOverInTheirOrder)
{
    cmn::testing::TempFolder folder;
    std::vector<std::string> paths;
    for (int chip = 0; chip < 4; ++chip) {
        paths.push_back(folder.file("chip" + std::to_string(chip) + ".xml"));
        writeGeneratedChip(paths.back(), chip, DatabaseShape{4, 200 + 50 * chip, 4});
    }
    paths.push_back(folder.file("cut.xml"));
    writeFile(paths.back(), scalerDatabase().substr(0, 300));
    paths.push_back(folder.file("missing.xml"));
    paths.push_back(paths.front());  // the same file twice
    XmlReadAhead files(paths, 3);
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        expectSame(readPlain(paths[i]),
                   readWith([&](const std::string&, XmlEventHandler& h) { files.read(i, h); }, paths[i]));
    }
}

TEST(XmlReadAhead, AHandlerThatFailsStopsTheReadingsAhead)
{
    cmn::testing::TempFolder folder;
    std::vector<std::string> paths;
    for (int chip = 0; chip < 4; ++chip) {
        paths.push_back(folder.file("chip" + std::to_string(chip) + ".xml"));
        writeGeneratedChip(paths.back(), chip, DatabaseShape{4, 2000, 4});
    }
    for (size_t failAt : {size_t{0}, size_t{40}, size_t{100000}}) {
        XmlReadAhead files(paths, 3);
        const Outcome outcome =
            readWith([&](const std::string&, XmlEventHandler& h) { files.read(1, h); }, paths[1], failAt);
        EXPECT_EQ(failAt, outcome.calls.size());
        EXPECT_NE(std::string::npos, outcome.error.find(paths[1] + ", line ")) << outcome.error;
    }  // the readings still going are stopped here
}
