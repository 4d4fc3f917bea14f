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
    ~ScopedVariable() { _putenv_s(cmn::kApplicationDataFolderVariable, ""); }
};

} // namespace

TEST(ApplicationDataFolder, OverrideIsCreatedWholeAndHasNoTrailingSeparator)
{
    cmn::testing::TempFolder temp;
    const std::string wanted = temp.file("a\\b\\Kavrel");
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
    ScopedVariable variable(blocker + "\\Kavrel");
    EXPECT_THROW(cmn::getKavrelApplicationDataFolderPath(), cmn::SystemError);
}
