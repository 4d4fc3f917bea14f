// Damaged input, each case in a fresh client process (database_probe): a compiled file with bit
// flips, truncations and header edits, and XML files cut short, with NUL bytes, a bare
// byte-order mark, random bytes, bytes outside their declared encoding or no database at all.
// Every case must end in time with no crash and either answer as the sound input does or fail
// with a clear text; a compiled file without its check record answers as its XML says. The
// cases are seeded, so a failure repeats.
#include "DatabaseTestSupport.h"
#include "ProbeProcess.h"

#include "vod/VodValidation.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <random>

using namespace dbo::testing;
using vod::testing::readBytes;
using vod::testing::writeFile;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr DWORD kCaseTimeLimitMs = 30000;
constexpr size_t kParallel = 4;

const std::vector<std::string> kSteps{"show",  "chip1",      "show", "reg2",   "show",
                                      "conn1", "find",       "ObjectType", "ElectronicComponent",
                                      "find",  "Name",       "CTRL", "get",    "featDdc"};

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

bool isCleanFailure(const std::string& line, const std::string& mustName)
{
    const size_t fail = line.find(": fail 0x");
    return fail != std::string::npos && line.size() > fail + 20 && line.find(mustName, fail) != std::string::npos;
}

struct Case {
    std::string name;
    Bytes vod;   // written as "databases.vod" beside the XML when not empty
    Bytes xml;   // written as "scaler.xml"
    bool mustFail = false;
};

class MutationTest : public ::testing::Test {
protected:
    // Runs the cases kParallel at a time, each in an application data folder of its own.
    std::vector<std::string> run(const std::vector<Case>& cases)
    {
        std::vector<std::string> outputs(cases.size());
        for (size_t first = 0; first < cases.size(); first += kParallel) {
            std::vector<std::unique_ptr<Probe>> probes;
            for (size_t i = first; i < std::min(cases.size(), first + kParallel); ++i)
                probes.push_back(start(cases[i], i));
            for (size_t i = 0; i < probes.size(); ++i)
                outputs[first + i] = probes[i]->output();
        }
        return outputs;
    }

    std::unique_ptr<Probe> start(const Case& c, size_t number)
    {
        const std::string appData = root.file("case" + std::to_string(number));
        CreateDirectoryA(appData.c_str(), nullptr);
        const std::string repository = appData + "\\Repository";
        CreateDirectoryA(repository.c_str(), nullptr);
        writeFile(repository + "\\scaler.xml", std::string(c.xml.begin(), c.xml.end()));
        if (!c.vod.empty())
            writeFile(repository + "\\databases.vod", std::string(c.vod.begin(), c.vod.end()));
        return std::make_unique<Probe>(appData, kSteps, root.path(), appData + "\\output.txt", kCaseTimeLimitMs);
    }

    // Every case ended by itself, with one line per step. A compiled file written without its
    // check record is rebuilt from the XML before use, whatever the full check says of it (a
    // damaged text, or a reference turned into another valid one, passes that check), so the
    // answers are the sound ones. Bad XML fails every step with the file's name.
    void check(const std::vector<Case>& cases, const std::vector<std::string>& outputs, const std::string& sound,
               const std::string& failureNames)
    {
        const std::vector<std::string> soundLines = lines(sound);
        size_t soundLayouts = 0;
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].name + "\n" + outputs[i]);
            const std::vector<std::string> got = lines(outputs[i]);
            ASSERT_EQ(got.size(), soundLines.size());
            if (!cases[i].vod.empty() && vod::find_damage(cases[i].vod.data(), cases[i].vod.size()).empty())
                ++soundLayouts;
            for (size_t j = 0; j < got.size(); ++j) {
                if (cases[i].mustFail)
                    EXPECT_TRUE(isCleanFailure(got[j], failureNames)) << got[j];
                else
                    EXPECT_EQ(got[j], soundLines[j]);
            }
        }
        std::printf("%zu of %zu cases passed the full check; every one answered as the XML says\n", soundLayouts,
                    cases.size());
    }

    Bytes soundXml() const
    {
        const std::string text = scalerDatabase();
        return Bytes(text.begin(), text.end());
    }

    // The sound answers, and the compiled file they come from.
    std::pair<std::string, Bytes> soundRun()
    {
        Case sound{"sound", {}, soundXml()};
        const std::string output = run({sound}).front();
        return {output, readBytes(root.file("case0\\Repository\\databases.vod"))};
    }

    cmn::testing::TempFolder root;
};

void putWord(Bytes& bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

TEST_F(MutationTest, DamagedCompiledFilesAreRegeneratedOrFailCleanly)
{
    const auto [sound, vodBytes] = soundRun();
    ASSERT_EQ(lines(sound).size(), 6u) << sound;
    ASSERT_EQ(sound.find("fail"), std::string::npos) << sound;

    std::mt19937 random(56);
    const auto offset = [&](size_t size) { return static_cast<size_t>(random() % size); };
    std::vector<Case> cases;
    const auto damaged = [&](std::string name, Bytes bytes) {
        cases.push_back({std::move(name), std::move(bytes), soundXml()});
    };
    for (int i = 0; i < 100; ++i) {
        Bytes bytes = vodBytes;
        const size_t at = offset(bytes.size());
        const int bit = static_cast<int>(random() % 8);
        bytes[at] ^= static_cast<uint8_t>(1 << bit);
        damaged("bit " + std::to_string(bit) + " at " + std::to_string(at), std::move(bytes));
    }
    for (int i = 0; i < 12; ++i) {
        Bytes bytes = vodBytes;
        std::string name = "16 bits:";
        for (int flip = 0; flip < 16; ++flip) {
            const size_t at = offset(bytes.size());
            bytes[at] ^= static_cast<uint8_t>(1 << (random() % 8));
            name += " " + std::to_string(at);
        }
        damaged(name, std::move(bytes));
    }
    // A letter of a text changed in place ("Registers" read as "Regksters"): the layout stays sound.
    std::vector<size_t> letters;
    for (size_t at = vod::header::kSize; at < vodBytes.size(); ++at)
        if (std::isalpha(vodBytes[at]))
            letters.push_back(at);
    for (int i = 0; i < 40; ++i) {
        Bytes bytes = vodBytes;
        const size_t at = letters[offset(letters.size())];
        bytes[at] = static_cast<uint8_t>(bytes[at] == 'k' ? 'q' : 'k');
        damaged("letter at " + std::to_string(at), std::move(bytes));
    }
    for (int i = 0; i < 20; ++i) {
        const size_t size = 20 + offset(vodBytes.size() - 20);
        Bytes bytes(vodBytes.begin(), vodBytes.begin() + size);
        putWord(bytes, 16, static_cast<uint32_t>(size));  // the size word agrees
        damaged("cut to " + std::to_string(size), std::move(bytes));
    }
    const struct {
        const char* name;
        size_t offset;
        uint32_t value;
    } edits[] = {{"index table far out", 28, 0xFFFFFFF0}, {"group table far out", 32, 0xFFFFFFF0},
                 {"group table at 0", 32, 0},            {"database count", 52, 0x10000000},
                 {"group count", 0, 0},                  {"string count", 0, 0}};
    for (const auto& edit : edits) {
        Bytes bytes = vodBytes;
        const vod::testing::FileImage file(vodBytes);
        size_t at = edit.offset;
        uint32_t value = edit.value;
        if (std::string(edit.name) == "group count")
            at = file.word(32), value = 0x3FFFFFFF;
        else if (std::string(edit.name) == "string count")
            at = file.word(32) + 4 + 4 * file.word(file.word(32)), value = 0x7FFFFFFF;
        putWord(bytes, at, value);
        damaged(edit.name, std::move(bytes));
    }
    check(cases, run(cases), sound, "");
}

TEST_F(MutationTest, BadXmlFailsWithTheFileName)
{
    const std::string sound = soundRun().first;
    const Bytes xml = soundXml();
    std::mt19937 random(31);
    std::vector<Case> cases;
    const auto bad = [&](std::string name, Bytes bytes) {
        cases.push_back({std::move(name), {}, std::move(bytes), true});
    };
    for (int i = 0; i < 24; ++i) {
        const size_t size = random() % xml.size();
        bad("cut to " + std::to_string(size), Bytes(xml.begin(), xml.begin() + size));
    }
    // Inside a text whose end is cut off: XmlLite would report that text for ever.
    const std::string inText = "<property name=\"Name\">STATUS";
    const std::string text(xml.begin(), xml.end());
    bad("cut inside a text", Bytes(xml.begin(), xml.begin() + text.find(inText) + inText.size()));
    for (int i = 0; i < 16; ++i) {
        Bytes bytes = xml;
        const size_t at = random() % bytes.size();
        bytes[at] = 0;
        bad("NUL at " + std::to_string(at), std::move(bytes));
    }
    Bytes nulInText = xml;
    nulInText[text.find("STATUS") + 2] = 0;
    bad("NUL inside a text", std::move(nulInText));
    bad("empty", {});
    bad("bare byte-order mark", {0xEF, 0xBB, 0xBF});
    bad("UTF-16 byte-order mark", {0xFF, 0xFE});
    Bytes noise(64 * 1024);
    for (uint8_t& byte : noise)
        byte = static_cast<uint8_t>(random());
    bad("random bytes", std::move(noise));
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"utf-8\"?>" +
                               vod::testing::database("DbScaler", "<object uid=\"chip\xE4\"/>");
    bad("Latin-1 declared UTF-8", Bytes(latin1.begin(), latin1.end()));
    const std::string other = "<?xml version=\"1.0\"?><catalog><item uid=\"chip1\"/></catalog>";
    bad("not a chip database", Bytes(other.begin(), other.end()));
    check(cases, run(cases), sound, "scaler.xml");
}

} // namespace
