// The update check's pieces: version texts, published database numbers, the download from a
// local HTTP server, the links it opens and the database dialog's message.
#include <afxinet.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "HttpListener.h"
#include "ProgramHarness.h"
#include "HyperLink.h"
#include "ShellServices.h"
#include "TestApp.h"
#include "UpdateCheck.h"
#include "UpdateDlg.h"
#include "VersionText.h"

namespace {

using appkavreltest::contentOf;
using appkavreltest::exists;

// Turns either outcome of the comparison into text, the number or the message of the exception, so
// one table can expect both. Only exceptions derived from std::exception are caught.
std::string comparedText(const std::string& a, const std::string& b)
{
    try {
        return std::to_string(VersionText::compareVersions(a, b));
    } catch (const std::exception& error) {
        return error.what();
    }
}

} // namespace

TEST(UpdateVersions, ComparedByTheFirstThreePartsAndShortened)
{
    // The result is text because a row may expect an error message. In "8.4.-1.0" the first parts
    // already differ, 8 against 7, yet the bad third part still raises the error: an early
    // difference does not hide a malformed part. "7..4.0.0" has one dot more than its partner and
    // still compares, so the parts left after dropping empty ones are what must match in number.
    struct Case {
        const char* a;
        const char* b;
        const char* result;
    } cases[] = {
        {"7.4.0.0", "7.4.0.0", "0"},
        {"7.4.0.9", "7.4.0.0", "0"},  // the build never counts
        {"7.5.0.0", "7.4.0.0", "1"},
        {"7.3.0.0", "7.4.0.0", "-1"},
        {"7.4.1.0", "7.4.0.200", "1"},
        {"7.4.256.0", "7.4.0.0", "1"},  // whole numbers, not their low 8 bits
        {"7..4.0.0", "7.4.0.0", "0"},   // empty parts dropped
        {"7.4", "7.4.0.0", "Version strings must have the same number of dots for comparison"},
        {"7.x.0.0", "7.4.0.0", "bad lexical cast: source type value could not be interpreted as target"},
        {"8.4.-1.0", "7.4.0.0", "bad lexical cast: source type value could not be interpreted as target"},
        {"7.4.0.beta", "7.4.0.0", "0"},  // the build is not read
    };
    for (const Case& c : cases)
        EXPECT_EQ(comparedText(c.a, c.b), c.result) << c.a << " against " << c.b;

    const std::pair<const char*, const char*> shortened[] = {
        {"7.4.0.0", "7.4"}, {"7.4.1.0", "7.4.1"}, {"7.0.0.1", "7.0.0.1"}, {"7.0.0.0", "7"}, {"0.0.0.0", "0"}};
    for (const auto& [text, expected] : shortened)
        EXPECT_EQ(VersionText::shortVersion(text), expected) << text;
    // The full text keeps the trailing zeros that shortVersion would cut to "7.4".
    EXPECT_EQ(VersionText::fullText(Zcm::Version(7, 4, 0, 0)), "7.4.0.0");
}

TEST(UpdateVersions, PublishedDatabaseNumbers)
{
    // The number is read from the start, after blanks and with its sign, up to the first other
    // character, then written plainly: "007x" gives 7. Text that does not begin with a number
    // gives an empty result, even if digits follow, as in "x12".
    const std::pair<const char*, const char*> cases[] = {
        {"12", "12"}, {"12x", "12"}, {"007x", "7"}, {"  13 ", "13"}, {"-4", "-4"}, {"abc", ""}, {"", ""}, {"x12", ""}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(VersionText::databaseNumber(text), expected) << "'" << text << "'";
}

TEST(UpdateDownload, WrittenOnlyFromAnAnswerOfTheServer)
{
    const std::string body = "[kavrel]\r\nversion=7.5.0.0\r\nInfoURL=https://www.halvex.com/kavrel\r\n";
    const std::string path = theApp.dataFolder() + "\\version.ini";
    UpdateCheck::DownloadAgent agent;
    // Declared outside the block because the address is needed again after the listener is gone.
    std::string server;
    {
        // Lives only to the end of the block; the last download below relies on nothing answering
        // at this address any more.
        appkavreltest::HttpListener listener(UpdateCheck::kVersionFilePath, body);
        server = listener.server();
        // Must succeed before going on: the file it leaves is the stale one that the 404 case has
        // to remove.
        ASSERT_TRUE(UpdateCheck::downloadVersionFile(agent, server + UpdateCheck::kVersionFilePath, path));
        EXPECT_EQ(contentOf(path), body);

        // A stale file of that name is never what the check reads afterwards.
        EXPECT_FALSE(UpdateCheck::downloadVersionFile(agent, server + "/kavrel/missing.ini", path)) << "404";
        EXPECT_FALSE(exists(path));
        EXPECT_FALSE(UpdateCheck::downloadVersionFile(agent, server + UpdateCheck::kVersionFilePath,
                                                      theApp.dataFolder() + "\\no such folder\\version.ini"))
            << "the local file cannot be made";
    }
    // The 404 case removed the file, so a stale one is made anew. The unnamed stream closes at the
    // end of this statement, before the download touches the path.
    std::ofstream(path) << "[kavrel]\r\nversion=1.0.0.0\r\n";
    EXPECT_FALSE(UpdateCheck::downloadVersionFile(agent, server + UpdateCheck::kVersionFilePath, path)) << "server gone";
    EXPECT_FALSE(exists(path));
}

TEST(UpdateDownload, TheAddressComesFromTheSettingsWithAnHttpsDefault)
{
    const auto settings = ShellServices::appSettings();
    // Cleared first, since a stored value would hide the default.
    settings->removeValue(UpdateCheck::kServerSetting);
    EXPECT_EQ(UpdateCheck::versionFileAddress(), "https://www.halvex.com/kavrel/version.ini");
    // The setting ends in a slash, yet the address expected below has just one before "kavrel".
    settings->setValue(UpdateCheck::kServerSetting, "http://127.0.0.1:8080/");
    EXPECT_EQ(UpdateCheck::versionFileAddress(), "http://127.0.0.1:8080/kavrel/version.ini");
    // Leaves no local address behind for later tests that read the setting.
    settings->removeValue(UpdateCheck::kServerSetting);
}

TEST(UpdateLinks, OnlyWebLinksAreOpened)
{
    // The scheme matches in any letter case and something must follow it. A quote, blank or line
    // break refuses an address that otherwise starts properly.
    const std::pair<const char*, bool> cases[] = {
        {"https://www.halvex.com/kavrel", true},
        {"HTTP://www.halvex.com/download?x=1&y=2", true},
        {"http://", false},
        {"file:///C:/windows/system32/calc.exe", false},
        {"C:\\windows\\notepad.exe", false},
        {"\\\\server\\share\\setup.exe", false},
        {"javascript:alert(1)", false},
        {"https://a.example/\" --evil", false},
        {"https://a.example/ b", false},
        {"https://a.example/\r\nx", false},
        {"", false},
    };
    for (const auto& [address, web] : cases)
        EXPECT_EQ(CHyperLink::isWebLink(address), web) << address;
    // ERROR_FILE_NOT_FOUND is 2, the code whose text the next line checks, so a refused link reads
    // like a missing file.
    EXPECT_EQ(CHyperLink::openLink("C:\\windows\\notepad.exe"), ERROR_FILE_NOT_FOUND) << "refused, not started";
    EXPECT_EQ(CHyperLink::openErrorText(2), "The specified file was not found.");
    EXPECT_EQ(CHyperLink::openErrorText(99), "Unknown Error (99) occurred.");
}

TEST(UpdateDialogs, MessagesOfTheUpdateAndTheDatabaseDialogs)
{
    EXPECT_EQ(UpdateDlg::installedText("7.4"), "Currently installed version of Kavrel is 7.4.");
    EXPECT_EQ(UpdateDlg::publishedText("7.5", false, false), "Version 7.5 of Kavrel is available at:");
    EXPECT_EQ(UpdateDlg::publishedText("7.3", true, true), "Please downgrade your software to version 7.3 from:");
    // With the first flag set, the second picks between the downgrade request and this notice. The
    // notice leads to no address, hence no link for the same flags below.
    EXPECT_EQ(UpdateDlg::publishedText("7.3", true, false),
              "You are using an pre-release of Kavrel. The lastest official release is 7.3.");
    EXPECT_FALSE(UpdateDlg::showsLink(true, false));

    // Joins the pieces in order and adds the link line, whose singular or plural follows the
    // record count.
    const auto joined = [](const std::vector<DatabaseRecord>& records) {
        std::string text;
        for (const std::string& piece : UpdateDbDlg::messagePieces(records, "7.4"))
            text += piece;
        return text + UpdateDbDlg::linkLine(records.size());
    };
    EXPECT_EQ(joined({{"abc", "12"}}),
              "Database for chip abc is out of sync with current Kavrel vesrion 7.4.\r\n"
              "Please follow this link to update database:");
    EXPECT_EQ(joined({{"abc", "12"}, {"def", "3"}}),
              "Databases for chips abc, def are out of sync with current Kavrel vesrion 7.4.\r\n"
              "Please follow this link to update databases:");
    // The first 28 characters end with the blank after "c", which shows that no comma follows the
    // last name.
    EXPECT_EQ(joined({{"a", "1"}, {"b", "1"}, {"c", "1"}}).substr(0, 28), "Databases for chips a, b, c ");
}
