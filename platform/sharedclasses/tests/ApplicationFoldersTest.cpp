/*
 * Checks the data and temporary folders on the real file system: location, creation, failure and
 * clearing. Scoped objects set an environment variable for one test and remove it afterwards; the
 * tests of the default locations need it unset. Where a test uses both, the TempFolder is declared
 * before the variable, so the override is gone before the folder it names is deleted.
 */
#include "cmn/ApplicationFolders.h"
#include "cmn/SystemError.h"

#include "cmn/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

bool isFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

class ScopedVariable {
public:
    explicit ScopedVariable(const std::string& value)
    {
        _putenv_s(cmn::kApplicationDataFolderVariable, value.c_str());
    }
    // An empty value removes the variable; a value it had before the test is not brought back.
    ~ScopedVariable() { _putenv_s(cmn::kApplicationDataFolderVariable, ""); }
};

} // namespace

TEST(ApplicationDataFolder, OverrideIsCreatedWholeAndHasNoTrailingSeparator)
{
    cmn::testing::TempFolder temp;
    const std::string wanted = temp.file("a\\b\\Kavrel");
    // The first pass has to create three levels, as "a" does not exist yet. The later passes find
    // them and check that one trailing separator, or two of mixed kinds, is cut off.
    for (const std::string& given : {wanted, wanted + "\\", wanted + "/\\"}) {
        ScopedVariable variable(given);
        EXPECT_EQ(wanted, cmn::getKavrelApplicationDataFolderPath()) << given;
        EXPECT_TRUE(isFolder(wanted));
    }
    // Callers make one level below it with a single mkdir.
    EXPECT_TRUE(CreateDirectoryA((wanted + "\\Repository").c_str(), nullptr));
}

TEST(ApplicationDataFolder, DefaultIsKavrelUnderTheRoamingFolder)
{
    const std::string folder = cmn::getKavrelApplicationDataFolderPath();
    // The suffix has 7 characters. On a path shorter than that, size() - 7 would wrap around and
    // substr would throw.
    ASSERT_GT(folder.size(), 7u);
    EXPECT_EQ("\\Kavrel", folder.substr(folder.size() - 7));
    EXPECT_TRUE(isFolder(folder));
}

TEST(ApplicationDataFolder, AFileInTheWayFails)
{
    cmn::testing::TempFolder temp;
    const std::string blocker = temp.file("file");
    HANDLE file = CreateFileA(blocker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    // No folder can be made below a plain file, so creation has to fail whatever rights the user
    // has.
    ScopedVariable variable(blocker + "\\Kavrel");
    EXPECT_THROW(cmn::getKavrelApplicationDataFolderPath(), cmn::SystemError);
}

namespace {

class ScopedTempVariable {
public:
    explicit ScopedTempVariable(const std::string& value)
    {
        _putenv_s(cmn::kApplicationTempFolderVariable, value.c_str());
    }
    ~ScopedTempVariable() { _putenv_s(cmn::kApplicationTempFolderVariable, ""); }
};

// Returns void because ASSERT_NE needs that; its failure leaves this helper, not the calling test.
void writeFile(const std::string& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << path;
    DWORD written = 0;
    // The read-only attribute binds later opens, so this handle can still write to a file it
    // created read-only.
    WriteFile(file, "x", 1, &written, nullptr);
    CloseHandle(file);
}

bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

TEST(ApplicationTempFolder, DefaultIsKavrelAppUnderTheUsersTempFolder)
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string expected = temp;
    // GetTempPathA ends its result with a backslash, and the expected paths below add their own.
    expected.pop_back();
    EXPECT_EQ(expected + "\\KavrelApp", cmn::getKavrelApplicationTempFolderPath());
    EXPECT_TRUE(isFolder(expected + "\\KavrelApp"));
}

TEST(ApplicationTempFolder, ClearingEmptiesTheFolderButLeavesLinkedFoldersAlone)
{
    cmn::testing::TempFolder temp;
    const std::string folder = temp.file("tmp\\KavrelApp");
    ScopedTempVariable variable(folder + "\\");
    // This call also creates the folder, which the files written below rely on.
    EXPECT_EQ(folder, cmn::getKavrelApplicationTempFolderPath());

    // Something outside that a link inside the folder points at.
    const std::string outside = temp.file("outside");
    ASSERT_TRUE(CreateDirectoryA(outside.c_str(), nullptr));
    writeFile(outside + "\\keep.txt");

    writeFile(folder + "\\version.ini");
    // DeleteFile refuses a read-only file, so this one goes only if clearing deals with the
    // attribute.
    writeFile(folder + "\\readonly.txt", FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(CreateDirectoryA((folder + "\\sub").c_str(), nullptr));
    // RemoveDirectory takes only empty folders, so "sub" can go only after "deeper" and its file
    // have gone.
    ASSERT_TRUE(CreateDirectoryA((folder + "\\sub\\deeper").c_str(), nullptr));
    writeFile(folder + "\\sub\\deeper\\file.bin");
    // Making a symbolic link can need a privilege the user lacks, so failure here is tolerated and
    // only skips the check of the link's target.
    const bool linked = CreateSymbolicLinkA((folder + "\\link").c_str(), outside.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);

    cmn::clearKavrelApplicationTempFolder();

    EXPECT_TRUE(isFolder(folder));
    for (const char* name : {"version.ini", "readonly.txt", "sub", "link"})
        EXPECT_FALSE(exists(folder + "\\" + name)) << name;
    // The file behind the link is still there only if the link was removed without being entered.
    if (linked)
        EXPECT_TRUE(exists(outside + "\\keep.txt"));
    else
        std::printf("symbolic links are not available here; the link case was not run\n");

    // A file in use stays; the rest goes, and nothing is thrown.
    writeFile(folder + "\\busy.txt");
    writeFile(folder + "\\free.txt");
    // Share mode 0 denies deletion to others while this handle is open.
    HANDLE busy = CreateFileA((folder + "\\busy.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, busy);
    cmn::clearKavrelApplicationTempFolder();
    EXPECT_FALSE(exists(folder + "\\free.txt"));
    // Closed before the test ends, or the TempFolder's destructor could not delete the file and
    // its parent folders.
    CloseHandle(busy);
}
