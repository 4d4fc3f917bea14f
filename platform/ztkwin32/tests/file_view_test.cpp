/*
 * Checks the mapped file view against real files in the temp folder: size and bytes, reopening,
 * closing, and paths that cannot be opened. Each file is written and closed before it is mapped,
 * and deleted only once the view has let go of it.
 */
#include "ztk/win32/file_view.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using ztk::win32::file_view;

namespace {

// The process id in the name keeps test processes that run at once apart, and binary mode keeps
// the bytes as given.
std::string writeTempFile(const char* name, const std::string& bytes)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    char full[MAX_PATH];
    std::snprintf(full, sizeof(full), "%sztkwin32-%lu-%s", folder, GetCurrentProcessId(), name);
    std::FILE* stream = std::fopen(full, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fclose(stream);
    return full;
}

TEST(FileViewTest, MapsWholeFilesAndEmptyOnes)
{
    // The explicit length carries the NUL in the middle; without it the string would end after
    // "a".
    const std::string three = writeTempFile("three.bin", std::string("a\0z", 3));
    const std::string empty = writeTempFile("empty.bin", "");

    file_view view;
    EXPECT_FALSE(view.is_open());
    view.open_read_only(three);
    ASSERT_TRUE(view.is_open());
    ASSERT_EQ(view.size(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.data()), 3), std::string("a\0z", 3));

    // Opening again replaces the view; an empty file is open with no bytes.
    view.open_read_only(empty);
    EXPECT_TRUE(view.is_open());
    EXPECT_EQ(view.size(), 0u);
    ASSERT_NE(view.data(), nullptr);

    view.close();
    EXPECT_FALSE(view.is_open());
    EXPECT_EQ(view.size(), 0u);
    // Closed views release the file: it can be deleted at once.
    EXPECT_TRUE(DeleteFileA(three.c_str()));
    EXPECT_TRUE(DeleteFileA(empty.c_str()));
}

TEST(FileViewTest, AFileThatCannotBeOpenedThrowsAndLeavesTheViewClosed)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    // The second path is the temp folder itself, which exists but is no file.
    const std::string cases[] = {std::string(folder) + "ztkwin32-no-such-file.bin", folder};
    for (const std::string& path : cases) {
        file_view view;
        try {
            view.open_read_only(path);
            // Unlike FAIL, this does not return, so the remaining path is still tried.
            ADD_FAILURE() << path;
        } catch (const ztk::exception& e) {
            EXPECT_NE(e.get_message().find(path), std::string::npos) << e.get_message();
        }
        EXPECT_FALSE(view.is_open());
        EXPECT_EQ(view.data(), nullptr);
    }
}

} // namespace
