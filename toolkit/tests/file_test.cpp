/*
 * Checks that ztk::file opens, reads, writes and closes through stdio-style modes. Each test works
 * in its own temp_folder and checks results by return values, by reading the file back or by the
 * exception raised.
 */
#include "ztk/file.h"

#include <gtest/gtest.h>

#include <string>

#include "temp_folder.h"

using ztk::file;
using ztk::path;
using ztk_test::temp_folder;

TEST(FileTest, ModeAndKindTablesBuildTheStdioMode)
{
    const char* const modes[] = {"r", "w", "a", "r+", "w+", "a+"};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(file::ms_Modes[i], modes[i]);
    EXPECT_STREQ(file::ms_Kinds[file::kind_text], "t");
    EXPECT_STREQ(file::ms_Kinds[file::kind_binary], "b");

    // "a+t": appends, and text mode turns a line feed into CR LF.
    temp_folder folder;
    const path name((folder / "log.txt").c_str());
    // The second round reopens the file, and append mode must keep the first line. write_string
    // returns 2 for \"x\\n\", counting before the line feed becomes two bytes on disk.
    for (int round = 0; round < 2; ++round) {
        file log(name, file::mode_append_update, file::kind_text);
        EXPECT_EQ(log.write_string(ztk::string("x\n")), 2u);
        log.close();
        EXPECT_FALSE(log.is_open());
    }
    EXPECT_EQ(temp_folder::read_file(name.c_str()), "x\r\nx\r\n");
}

TEST(FileTest, ReadsAndWritesBytes)
{
    temp_folder folder;
    const path name((folder / "data.bin").c_str());
    file out;
    EXPECT_FALSE(out.is_open());
    out.open(name, file::mode_write, file::kind_binary);
    EXPECT_TRUE(out.get_path() == name);
    EXPECT_EQ(out.write("ab\n", 3), 3u);
    EXPECT_EQ(out.write_char('c'), 1u);
    EXPECT_EQ(out.write_string("de"), 2u);
    out.close();
    out.close(); // closing twice is harmless

    file in(name, file::mode_read, file::kind_binary);
    char buffer[16] = {};
    // Asking for 16 bytes returns the 6 that exist, 3 + 1 + 2 from the writes above. This short
    // read is also what sets eof.
    EXPECT_EQ(in.read(buffer, sizeof(buffer)), 6u);
    EXPECT_EQ(std::string(buffer, 6), "ab\ncde");
    EXPECT_TRUE(in.eof());
}

TEST(FileTest, OpenFailureThrowsWithThePath)
{
    temp_folder folder;
    const path missing((folder / "missing.txt").c_str());
    try {
        // The constructor opens at once, so it throws here and no object exists afterwards.
        file in(missing, file::mode_read, file::kind_binary);
        FAIL() << "opened a missing file";
    } catch (const file::exception& e) {
        EXPECT_EQ(e.get_type(), 1u);
        EXPECT_EQ(e.get_message(), "Ztk IO Exception: Cannot open file " + std::string(missing.c_str()));
    }
}
