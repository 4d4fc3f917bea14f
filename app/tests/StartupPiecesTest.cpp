// Pieces of the start-up and exit: the INI-file helper, the document manager's registry key,
// the user guide's path and the counter lines at exit.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "CounterLog.h"
#include "DocKeeperKey.h"
#include "Identity.h"
#include "IniFile.h"
#include "ShellServices.h"
#include "cmn/ApplicationFolders.h"
#include "cmn/Counters.h"
#include "cmn/Log.h"
#include "cmn/testing/TempFolder.h"
#include "ztk/ini_file.h"

namespace {

using Texts = std::vector<ztk::string>;

// The lines come without their endings, and a file that cannot be opened gives an empty list.
std::vector<std::string> linesOf(const std::string& path)
{
    std::ifstream stream(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// A key of the tests' own below HKEY_CURRENT_USER, removed at the end.
class TestKey {
public:
    // The process id keeps test programs that run at the same time apart. The removal clears what
    // an earlier process with the same id may have left behind.
    TestKey() : path("Software\\KavrelTests\\AppKavrel" + std::to_string(GetCurrentProcessId()) + "\\DocKeeper")
    {
        remove();
    }
    ~TestKey() { remove(); }
    // The last part of the path is cut off, so the key with the process id goes together with
    // everything below it. A key that is not there is no problem, as the result is ignored.
    void remove() { RegDeleteTreeA(HKEY_CURRENT_USER, path.substr(0, path.rfind('\\')).c_str()); }
    // The DWORD value, or -1 when there is none.
    long value() const
    {
        DWORD data = 0;
        DWORD size = sizeof data;
        return RegGetValueA(HKEY_CURRENT_USER, path.c_str(), "CheckAssociationsAtStart", RRF_RT_REG_DWORD, nullptr,
                            &data, &size) == ERROR_SUCCESS
                   ? static_cast<long>(data)
                   : -1;
    }
    // A null pointer makes the key without the value. The registry call also makes the missing
    // keys above it.
    void create(const DWORD* check) const
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                                 nullptr));
        if (check)
            RegSetValueExA(key, "CheckAssociationsAtStart", 0, REG_DWORD, reinterpret_cast<const BYTE*>(check), sizeof *check);
        RegCloseKey(key);
    }

    const std::string path;
};

} // namespace

TEST(IniFile, ReadsWritesAndListsSectionsAndLines)
{
    cmn::testing::TempFolder temp;
    const std::string path = temp.file("version.ini");
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before the system reads it.
    std::ofstream(path) << "[kavrel]\nVersion=7.4.2.0\nInfoURL=http://x\n\n[databases]\n[empty]\n";
    IniFile ini;
    ini.setPath(path);

    struct Read {
        const char* section;
        const char* key;
        const char* value;
    } reads[] = {
        {"kavrel", "Version", "7.4.2.0"},
        {"Kavrel", "version", "7.4.2.0"}, // the system's lookups ignore case
        {"kavrel", "Missing", ""},
        {"nowhere", "Version", ""},
    };
    for (const Read& r : reads) {
        EXPECT_EQ(r.value, ini.readString(r.section, r.key)) << r.section << "/" << r.key;
        EXPECT_EQ(static_cast<long>(std::string(r.value).size()), ini.getResult());
    }

    EXPECT_TRUE(ini.hasSection("kavrel"));
    EXPECT_FALSE(ini.hasSection("databases")); // no keys
    EXPECT_FALSE(ini.hasSection("absent"));
    // Sections without keys are listed here although hasSection denies them.
    EXPECT_EQ((Texts{"kavrel", "databases", "empty"}), ini.getSectionNames());
    EXPECT_EQ((Texts{"Version=7.4.2.0", "InfoURL=http://x"}), ini.getSectionLines("kavrel"));
    EXPECT_TRUE(ini.getSectionLines("absent").empty());

    // A successful write gives a value other than 0, and getResult repeats it. The new line also
    // turns "databases" into a section that hasSection finds.
    EXPECT_NE(0, ini.writeString("databases", "{uid}", "12"));
    EXPECT_NE(0, ini.getResult());
    EXPECT_EQ(Texts{"{uid}=12"}, ini.getSectionLines("databases"));
    EXPECT_TRUE(ini.hasSection("databases"));

    // A value is cut to the buffer of 255 characters.
    ini.writeString("kavrel", "Long", std::string(400, 'v'));
    // The buffer of 255 includes the terminating zero, which leaves 254 of the 400 characters.
    EXPECT_EQ(254u, ini.readString("kavrel", "Long").size());

    IniFile missing;
    missing.setPath(temp.file("none.ini"));
    EXPECT_TRUE(missing.getSectionNames().empty());
    EXPECT_EQ("", missing.readString("kavrel", "Version"));
}

TEST(DocKeeperKey, IsNamedFromTheIdentityAndMadeOnlyWhenMissing)
{
    EXPECT_EQ("Software\\Halvex\\Halvex Kavrel 7.4\\DocKeeper", DocKeeperKey::path("Halvex", "Halvex Kavrel", Identity::version()));
    EXPECT_EQ("Software\\A\\B 10.12\\DocKeeper", DocKeeperKey::path("A", "B", Zcm::Version(10, 12, 3, 4)));

    TestKey key;
    // Absent: made, with associations not checked at the next start.
    EXPECT_EQ(DocKeeperKey::Outcome::created, DocKeeperKey::prepare(key.path));
    EXPECT_EQ(0, key.value());

    // There without the value: nothing is written.
    key.remove();
    key.create(nullptr);
    EXPECT_EQ(DocKeeperKey::Outcome::existed, DocKeeperKey::prepare(key.path));
    EXPECT_EQ(-1, key.value());

    // What the document manager stored stays.
    key.remove();
    // The value 1 differs from the 0 that prepare writes for a new key, so overwriting it would be
    // noticed.
    const DWORD check = 1;
    key.create(&check);
    EXPECT_EQ(DocKeeperKey::Outcome::existed, DocKeeperKey::prepare(key.path));
    EXPECT_EQ(1, key.value());

    // A key name the registry refuses is no error.
    EXPECT_EQ(DocKeeperKey::Outcome::notCreated, DocKeeperKey::prepare(std::string(300, 'k')));
}

TEST(UserGuide, PathFollowsTheStartupProfilesHelpFolder)
{
    cmn::testing::TempFolder temp;
    const std::string app = temp.path() + "\\";
    // A missing or empty HelpFolder means the program's folder. A relative one is placed below it
    // and gets a closing backslash if it has none; one with a drive is taken as it stands.
    struct Case {
        const char* profile; // null: no start-up profile
        std::string expected;
    } cases[] = {
        {nullptr, app + "Guide.chm"},
        {"[Main]\n", app + "Guide.chm"},
        {"[Main]\nHelpFolder=\n", app + "Guide.chm"},
        {"[Main]\nHelpFolder=docs\n", app + "docs\\Guide.chm"},
        {"[Main]\nHelpFolder=docs\\en\\\n", app + "docs\\en\\Guide.chm"},
        {"[Main]\nHelpFolder=C:\\Help\n", "C:\\Help\\Guide.chm"},
        {"[Other]\nHelpFolder=docs\n", app + "Guide.chm"},
    };
    for (const Case& c : cases) {
        ztk::auto_ptr<ztk::iprofile> profile;
        if (c.profile) {
            // Opening the stream empties the file, so nothing of the previous case remains, and it
            // is closed again before ini_file reads it.
            std::ofstream(temp.file("AppKavrel.ini")) << c.profile;
            profile = new ztk::ini_file(temp.file("AppKavrel.ini").c_str());
        }
        EXPECT_EQ(c.expected, ShellServices::guidePath(app, profile, "Guide.chm")) << (c.profile ? c.profile : "none");
    }
}

TEST(ExitCounters, EachCounterGivesOneLineInTheSharedLog)
{
    EXPECT_EQ(L"COUNT: 3 => test::Widget", CounterLog::line(3, "test::Widget"));
    EXPECT_EQ(L"COUNT: 0 => cmn::Thread", CounterLog::line(0, "cmn::Thread"));
    EXPECT_EQ(L"COUNT: -2 => x", CounterLog::line(-2, "x"));

    cmn::testing::TempFolder temp;
    const char* current = std::getenv(cmn::kApplicationDataFolderVariable);
    // The text is copied because the pointer from getenv need not stay valid once the variable is
    // changed.
    const std::string saved = current ? current : "";
    // The log goes to a fresh folder, so it holds no lines from other tests.
    _putenv_s(cmn::kApplicationDataFolderVariable, temp.path().c_str());
    cmn::ObjectCounter widgets("test::Widget");
    for (int i = 0; i < 3; ++i)
        widgets.increment();
    CounterLog::write();
    // The log is read while the variable still points to the temporary folder, since the path is
    // asked for only now.
    const std::vector<std::string> lines = linesOf(cmn::getLogFilePath());
    // An empty text removes the variable, so one that was not set before is not set afterwards.
    _putenv_s(cmn::kApplicationDataFolderVariable, saved.c_str());

    std::vector<std::string> counts;
    // Whatever stands before the count is cut off. A line without "COUNT: " makes substr throw,
    // which fails the test.
    for (const std::string& line : lines)
        counts.push_back(line.substr(line.find("COUNT: ")));
    EXPECT_EQ((std::vector<std::string>{"COUNT: 0 => cmn::MemoryMappedFile", "COUNT: 0 => cmn::Thread",
                                        "COUNT: 3 => test::Widget"}),
              counts);
}
