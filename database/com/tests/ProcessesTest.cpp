// The process-wide database seen from fresh client processes (database_probe): regeneration of
// a missing, damaged or stale compiled file, a first failure that later requests recover from,
// processes that open the database at once while it is compiled, a malformed XML file, and
// installation and rebuilding.
#include "DatabaseTestSupport.h"
#include "ProbeProcess.h"

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

using namespace dbo::testing;
using vod::testing::readBytes;
using vod::testing::writeFile;

namespace {

class ProcessesTest : public ::testing::Test {
protected:
    void SetUp() override { CreateDirectoryA(repository().c_str(), nullptr); }

    std::string repository() const { return appData.file("Repository"); }
    std::string databaseFile() const { return repository() + "\\databases.vod"; }

    // Runs probes at once, each with its own steps, and returns their outputs in order.
    std::vector<std::string> runTogether(const std::vector<std::vector<std::string>>& stepLists)
    {
        std::vector<std::unique_ptr<Probe>> probes;
        for (const auto& steps : stepLists)
            probes.push_back(std::make_unique<Probe>(appData.path(), steps, work.path(),
                                                     work.file("probe" + std::to_string(++m_probes) + ".txt")));
        std::vector<std::string> outputs;
        for (const auto& probe : probes)
            outputs.push_back(probe->output());
        return outputs;
    }
    std::string run(const std::vector<std::string>& steps) { return runTogether({steps}).front(); }

    // The compiles of every probe so far, from the compiler's timing report beside the file.
    unsigned compiles() const
    {
        std::ifstream report(repository() + "\\vodCompiler__xml_to_vod.txt");
        const std::regex hits("vodCompiler__xml_to_vod\\.txt: ([0-9]+) hit\\(s\\)");
        unsigned total = 0;
        for (std::string line; std::getline(report, line);) {
            std::smatch match;
            if (std::regex_search(line, match, hits))
                total += static_cast<unsigned>(std::stoul(match[1]));
        }
        return total;
    }

    void ageDatabaseFile() const
    {
        HANDLE file = CreateFileA(databaseFile().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER time{{now.dwLowDateTime, now.dwHighDateTime}};
        time.QuadPart -= 3600ull * 10000000ull; // an hour ago
        const FILETIME past{time.LowPart, time.HighPart};
        SetFileTime(file, nullptr, nullptr, &past);
        CloseHandle(file);
    }

    std::vector<std::string> temporaryFiles(const char* pattern = "*.tmp") const
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((repository() + "\\" + pattern).c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do
                names.push_back(found.cFileName);
            while (FindNextFileA(search, &found));
            FindClose(search);
        }
        return names;
    }

    cmn::testing::TempFolder appData;
    cmn::testing::TempFolder work;
    unsigned m_probes = 0;
};

TEST_F(ProcessesTest, CompiledOnceThenMappedByLaterProcesses)
{
    writeFile(repository() + "\\scaler.xml", scalerDatabase());
    EXPECT_EQ(run({"get", "chip1", "get", "reg2"}), "get chip1: ok\nget reg2: ok\n");
    EXPECT_EQ(compiles(), 1u);
    EXPECT_EQ(run({"get", "chip1"}), "get chip1: ok\n");
    EXPECT_EQ(compiles(), 1u);
}

TEST_F(ProcessesTest, DamagedOrStaleFilesAreRegenerated)
{
    writeFile(repository() + "\\scaler.xml", scalerDatabase());
    ASSERT_EQ(run({"get", "chip1"}), "get chip1: ok\n");

    // A size word one off.
    std::vector<uint8_t> bytes = readBytes(databaseFile());
    bytes[16] ^= 1;
    writeFile(databaseFile(), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(run({"get", "chip1"}), "get chip1: ok\n");
    EXPECT_EQ(compiles(), 2u);
    EXPECT_TRUE(vod::is_valid_file(databaseFile()));

    // An XML file newer than the compiled file.
    writeFile(repository() + "\\timer.xml", timerDatabase());
    ageDatabaseFile();
    EXPECT_EQ(run({"get", "chip2", "get", "chip1"}), "get chip2: ok\nget chip1: ok\n");
    EXPECT_EQ(compiles(), 3u);
}

// A later process trusts the bytes an earlier one checked in full, and only those: a file
// damaged after that check, where only the full check sees it, is still found and regenerated.
TEST_F(ProcessesTest, DamageAfterAnEarlierProcessCheckedTheFileIsFound)
{
    writeFile(repository() + "\\scaler.xml", scalerDatabase());
    ASSERT_EQ(run({"get", "chip1"}), "get chip1: ok\n");
    ASSERT_FALSE(readBytes(databaseFile() + ".checked").empty());
    ASSERT_EQ(run({"get", "chip1"}), "get chip1: ok\n");
    ASSERT_EQ(compiles(), 1u);

    // The first group list's count: header, size and every offset stay as they were.
    std::vector<uint8_t> bytes = readBytes(databaseFile());
    const vod::testing::FileImage image(bytes);
    const uint32_t firstList = image.word(image.word(32) + 4);
    bytes[firstList] ^= 0x10;
    ASSERT_NE("", vod::find_damage(bytes.data(), bytes.size()));
    writeFile(databaseFile(), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(run({"get", "chip1", "get", "reg2"}), "get chip1: ok\nget reg2: ok\n");
    EXPECT_EQ(compiles(), 2u);
    const std::vector<uint8_t> regenerated = readBytes(databaseFile());
    EXPECT_EQ("", vod::find_damage(regenerated.data(), regenerated.size()));
}

// Damage that leaves the file as its check record names it (same size, times and file) is found
// by the read that reaches it: that call fails with the damage, and the next process regenerates.
TEST_F(ProcessesTest, DamageFoundWhereItIsReadFailsThatCallAndTheNextProcessRegenerates)
{
    writeFile(repository() + "\\scaler.xml", scalerDatabase());
    ASSERT_EQ(run({"get", "chip1"}), "get chip1: ok\n");
    ASSERT_EQ(run({"get", "chip1"}), "get chip1: ok\n");

    const vod::testing::FileImage image(readBytes(databaseFile()));
    vod::testing::damageKeepingTheTimes(databaseFile(), image.word(image.word(32) + 4));
    const std::string output = run({"get", "chip1", "get", "reg2"});
    const std::string failure = "fail 0x80004005 the compiled database '";
    const std::string damage = "\\databases.vod' is damaged: bytes unlike those that were checked at offset 0\n";
    EXPECT_EQ(output.rfind("get chip1: " + failure, 0), 0u) << output;
    EXPECT_NE(output.find(damage + "get reg2: " + failure), std::string::npos) << output;
    EXPECT_EQ(compiles(), 1u);

    EXPECT_EQ(run({"get", "chip1", "get", "reg2"}), "get chip1: ok\nget reg2: ok\n");
    EXPECT_EQ(compiles(), 2u);
    const std::vector<uint8_t> regenerated = readBytes(databaseFile());
    EXPECT_EQ("", vod::find_damage(regenerated.data(), regenerated.size()));
}

// A compiled file that no check record vouches for (its record lost, or the file copied alone)
// is rebuilt from the XML files before it is used; with no XML files it is checked in full.
TEST_F(ProcessesTest, AFileWithoutItsCheckRecordIsRebuiltFromTheXml)
{
    writeFile(repository() + "\\scaler.xml", scalerDatabase());
    ASSERT_EQ(run({"get", "chip1"}), "get chip1: ok\n");
    const std::string record = databaseFile() + ".checked";
    ASSERT_TRUE(DeleteFileA(record.c_str()));
    EXPECT_EQ(run({"get", "chip1"}), "get chip1: ok\n");
    EXPECT_EQ(compiles(), 2u);
    EXPECT_FALSE(readBytes(record).empty());
    EXPECT_EQ(run({"get", "chip1"}), "get chip1: ok\n");
    EXPECT_EQ(compiles(), 2u);

    ASSERT_TRUE(DeleteFileA(record.c_str()));
    ASSERT_TRUE(DeleteFileA((repository() + "\\scaler.xml").c_str()));
    EXPECT_EQ(run({"get", "chip1"}), "get chip1: ok\n");
    EXPECT_EQ(compiles(), 2u);
    EXPECT_FALSE(readBytes(record).empty());
}

TEST_F(ProcessesTest, AFailedFirstRequestIsTriedAgainByTheNext)
{
    const std::string source = work.file("scaler.xml");
    writeFile(source, scalerDatabase());
    EXPECT_EQ(run({"get", "chip1", "get", "chip1", "copy", source, repository() + "\\scaler.xml", "get", "chip1"}),
              "get chip1: fail 0x80004005 Generating VOD database: No database XML fles found\n"
              "get chip1: fail 0x80004005 Generating VOD database: No database XML fles found\n"
              "copy " + repository() + "\\scaler.xml: ok\n"
              "get chip1: ok\n");
}

// Big enough that its compile lasts while other processes start.
std::string bigDatabase()
{
    std::string body;
    for (int i = 0; i < 3000; ++i) {
        const std::string n = std::to_string(i);
        body += "<object uid=\"obj" + n + "\" index=\"G" + std::to_string(i % 7) +
                "\"><property name=\"ObjectType\">Register</property><property name=\"Name\">R" + n +
                "</property><property name=\"Address\">0x" + n + "</property></object>";
    }
    return vod::testing::database("DbBig", body);
}

TEST_F(ProcessesTest, ProcessesOpeningTogetherWaitForOneCompile)
{
    writeFile(repository() + "\\big.xml", bigDatabase());

    // Two processes, and two more whose threads ask at once.
    const std::vector<std::string> steps{"get", "obj0", "get", "obj2999"};
    const std::vector<std::string> threadSteps{"threads", "obj2999", "get", "obj0"};
    const std::vector<std::string> outputs = runTogether({steps, threadSteps, steps, threadSteps});
    for (size_t i = 0; i < outputs.size(); ++i)
        EXPECT_EQ(outputs[i], i % 2 ? "threads obj2999: ok\nget obj0: ok\n" : "get obj0: ok\nget obj2999: ok\n");
    EXPECT_EQ(compiles(), 1u);
    EXPECT_TRUE(vod::is_valid_file(databaseFile()));
    EXPECT_TRUE(temporaryFiles().empty());
}

TEST_F(ProcessesTest, MalformedXmlFailsTheCompileAndLeavesTheCompiledFileWhole)
{
    writeFile(repository() + "\\scaler.xml", scalerDatabase());
    ASSERT_EQ(run({"get", "chip1"}), "get chip1: ok\n");
    const std::vector<uint8_t> before = readBytes(databaseFile());

    writeFile(repository() + "\\broken.xml", "<database uid=\"x\" version=\"1\" file_version=\"1\" "
                                             "ckavrel_version=\"7\"><object uid=\"a\"></database>");
    ageDatabaseFile();
    const std::string output = run({"get", "chip1"});
    EXPECT_EQ(output.rfind("get chip1: fail 0x80004005 ", 0), 0u) << output;
    EXPECT_NE(output.find("broken.xml"), std::string::npos) << output;
    EXPECT_EQ(readBytes(databaseFile()), before);
    EXPECT_TRUE(temporaryFiles().empty());
}

TEST_F(ProcessesTest, AKilledCompileNeverTakesTheLastGoodFile)
{
    writeFile(repository() + "\\scaler.xml", scalerDatabase());
    ASSERT_EQ(run({"get", "chip1"}), "get chip1: ok\n");
    const std::vector<uint8_t> good = readBytes(databaseFile());

    // What a process killed between moving the old file aside and moving the new one in
    // leaves: the good file is put back (it is up to date, so nothing compiles), and the
    // leftovers go.
    const std::string aside = databaseFile() + ".999.1.old";
    ASSERT_TRUE(MoveFileExA(databaseFile().c_str(), aside.c_str(), 0));
    writeFile(databaseFile() + ".999.2.tmp", "half");
    EXPECT_EQ(run({"get", "chip1"}), "get chip1: ok\n");
    EXPECT_EQ(compiles(), 1u);
    EXPECT_EQ(readBytes(databaseFile()), good);
    EXPECT_TRUE(temporaryFiles().empty());
    EXPECT_TRUE(temporaryFiles("*.old").empty());

    // A process killed while it compiles leaves a sound file in place, or, killed between the
    // two moves of the replacement, a sound file moved aside that the next process puts back.
    writeFile(repository() + "\\big.xml", bigDatabase());
    ageDatabaseFile();
    {
        Probe killed(appData.path(), {"get", "obj0"}, work.path(), work.file("killed.txt"));
        Sleep(300);
    }
    const std::vector<std::string> movedAside = temporaryFiles("*.old");
    if (GetFileAttributesA(databaseFile().c_str()) == INVALID_FILE_ATTRIBUTES) {
        ASSERT_EQ(movedAside.size(), 1u);
        EXPECT_TRUE(vod::is_valid_file(repository() + "\\" + movedAside.front()));
    } else {
        EXPECT_TRUE(vod::is_valid_file(databaseFile()));
    }
    EXPECT_EQ(run({"get", "chip1", "get", "obj0"}), "get chip1: ok\nget obj0: ok\n");
    EXPECT_TRUE(temporaryFiles().empty());
    EXPECT_TRUE(temporaryFiles("*.old").empty());
    // The reports go beside the compiled file, not into the processes' folder.
    EXPECT_EQ(GetFileAttributesA(work.file("vodCompiler__xml_to_vod.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ProcessesTest, InstallAndRebuildAreSeenByLaterProcesses)
{
    writeFile(repository() + "\\scaler.xml", scalerDatabase());
    const std::string source = work.file("timer.xml");
    writeFile(source, timerDatabase());
    // The process's own mapping stays as it was opened.
    EXPECT_EQ(run({"get", "chip1", "install", source, "get", "chip2"}),
              "get chip1: ok\ninstall " + source + ": ok\nget chip2: fail 0x80004005 invalid object uid\n");
    EXPECT_EQ(run({"get", "chip2"}), "get chip2: ok\n");
    EXPECT_TRUE(vod::testing::readBytes(repository() + "\\timer.xml") == readBytes(source));

    DeleteFileA((repository() + "\\timer.xml").c_str());
    EXPECT_EQ(run({"rebuild", "get", "chip2", "get", "chip1"}),
              "rebuild : ok\nget chip2: fail 0x80004005 invalid object uid\nget chip1: ok\n");
}

} // namespace
