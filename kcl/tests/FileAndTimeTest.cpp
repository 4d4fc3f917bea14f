// Whole-file reading and writing in a temporary folder, and the precise clock.
#include "kcl/Exception.h"
#include "kcl/FileIO.h"
#include "kcl/PreciseTime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

class TempFolder : public ::testing::Test {
protected:
    // The process id in the folder name keeps test programs that run at the same time apart.
    // GetTempPathW ends its result with a backslash, so none is added before the name.
    void SetUp() override
    {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        m_folder = std::wstring(base) + L"kcl_files_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(m_folder.c_str(), nullptr);
    }
    // RemoveDirectoryW removes only an empty folder. A test that leaves a file under a name not
    // listed here would leave the folder behind as well.
    void TearDown() override
    {
        for (const wchar_t* name : {L"\\data.bin", L"\\empty.bin"})
            DeleteFileW((m_folder + name).c_str());
        RemoveDirectoryW(m_folder.c_str());
    }
    std::wstring path(const wchar_t* name) const { return m_folder + L"\\" + name; }

    std::wstring m_folder;
};

// Lists a folder without its "." and ".." entries. A set makes the comparison independent of the
// order in which the file system reports names; a folder that cannot be searched gives an empty
// set.
std::set<std::wstring> namesIn(const std::wstring& folder)
{
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (std::wstring(found.cFileName) != L"." && std::wstring(found.cFileName) != L"..")
            names.insert(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

std::wstring messageOf(const kcl::Exception& error)
{
    return static_cast<const wchar_t*>(error.message());
}

} // namespace

TEST_F(TempFolder, WrittenBytesReadBackWhole)
{
    // These bytes would suffer in text mode, where 0x0A is written as 0x0D 0x0A and 0x1A can end
    // the reading. Five bytes coming back unchanged show binary access both ways.
    const unsigned char bytes[] = {0x00, 0x0A, 0x0D, 0x1A, 0xFF};
    kcl::writeFile(path(L"data.bin").c_str(), bytes, 5);
    const auto content = kcl::readFile(path(L"data.bin").c_str());
    ASSERT_EQ(5u, content->size());
    EXPECT_EQ(0, std::memcmp(bytes, content->data(), 5));

    // Writing again truncates.
    kcl::writeFile(path(L"data.bin").c_str(), bytes, 2);
    EXPECT_EQ(2u, kcl::readFile(path(L"data.bin").c_str())->size());

    // Null data is allowed together with length 0 and still creates the file; reading it gives an
    // empty buffer and no error.
    kcl::writeFile(path(L"empty.bin").c_str(), nullptr, 0);
    EXPECT_EQ(0u, kcl::readFile(path(L"empty.bin").c_str())->size());
}

TEST_F(TempFolder, FailuresNameTheFileOrTheCreation)
{
    try {
        // A folder exists under this name but cannot be read as a file, so the error has to name
        // the path.
        kcl::readFile(m_folder.c_str());
        ADD_FAILURE() << "a folder was read";
    } catch (const kcl::EKCL& error) {
        EXPECT_EQ(L"Cannot read from file: " + m_folder, messageOf(error));
        EXPECT_EQ(E_FAIL, error.code());
    }
    EXPECT_THROW(kcl::readFile(path(L"missing.bin").c_str()), kcl::EKCL);

    try {
        const unsigned char byte = 1;
        // The parent folder is missing, so the file cannot be created. This error carries a fixed
        // text without the path.
        kcl::writeFile(path(L"no such folder\\data.bin").c_str(), &byte, 1);
        ADD_FAILURE() << "a file was created in a missing folder";
    } catch (const kcl::EKCL& error) {
        EXPECT_EQ(L"Cannot create a file.", messageOf(error));
    }
}

TEST_F(TempFolder, ReplacingPutsTheNewFileInPlaceOrLeavesTheOldOne)
{
    const unsigned char first[] = {'o', 'l', 'd'};
    const unsigned char second[] = {'n', 'e', 'w', '!'};
    const std::wstring data = path(L"data.bin");
    kcl::replaceFile(data.c_str(), first, 3); // no file before
    kcl::replaceFile(data.c_str(), second, 4);
    // The sizes differ on purpose, 3 bytes before and 4 after, so the size alone tells which
    // content is in place.
    EXPECT_EQ(4u, kcl::readFile(data.c_str())->size());
    // Only the target may remain; a helper file left over from the replacing would show up in this
    // list.
    EXPECT_EQ(std::set<std::wstring>{L"data.bin"}, namesIn(m_folder));

    // Open elsewhere without leave to delete it: it cannot be replaced, and stays whole.
    HANDLE held = CreateFileW(data.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_THROW(kcl::replaceFile(data.c_str(), first, 3), kcl::EKCL);
    // The handle must be closed before the end of the test, or TearDown could not delete the file
    // and its folder.
    CloseHandle(held);
    EXPECT_EQ(4u, kcl::readFile(data.c_str())->size());

    // A folder in the file's place stays a folder.
    const std::wstring folder = path(L"empty.bin");
    // The folder borrows the name of a file. It has to be removed again in the test itself, since
    // DeleteFileW in TearDown does not delete folders and the last listing expects data.bin alone.
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    EXPECT_THROW(kcl::replaceFile(folder.c_str(), first, 3), kcl::EKCL);
    EXPECT_NE(0u, GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    RemoveDirectoryW(folder.c_str());

    EXPECT_THROW(kcl::replaceFile(path(L"no such folder\\data.bin").c_str(), first, 3), kcl::EKCL);
    EXPECT_THROW(kcl::replaceFile(L"", first, 3), kcl::EKCL);
    // Nothing of the failed attempts is left behind.
    EXPECT_EQ(std::set<std::wstring>{L"data.bin"}, namesIn(m_folder));
}

TEST(PreciseTime, NeverGoesBackwards)
{
    double previous = kcl::getPreciseTime();
    for (int i = 0; i < 1000; ++i) {
        const double now = kcl::getPreciseTime();
        // Equal values are allowed, because two readings can fall into the same tick of the clock.
        EXPECT_GE(now, previous);
        previous = now;
    }
    const double before = kcl::getPreciseTime();
    Sleep(50);
    // The clock counts in seconds, so a sleep of 50 ms should show as about 0.05. The bound of
    // 0.04 leaves room for a sleep that ends slightly early.
    EXPECT_GE(kcl::getPreciseTime() - before, 0.04);
}
