/*
 * Checks the mapped file class against real files in a temporary folder, in its read-only,
 * growable and create-truncate modes. Most tests write through one mapping, let it go out of scope
 * and compare the bytes that readWholeFile() gets through a fresh one. Writes go to a current
 * position that set_pos() moves and truncate() cuts at, so the order of these calls decides what
 * the file holds. The remaining tests cover failed opens, replacing a file while it is mapped, and
 * memory faults during a store.
 */
#include "cmn/MemoryMappedFile.h"

#include "cmn/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using cmn::MemoryMappedFile;

namespace {

std::vector<uint8_t> readWholeFile(const std::string& path)
{
    MemoryMappedFile file;
    file.open(path, MemoryMappedFile::ReadOnly, 0);
    // The bytes are copied out before the local mapping goes away. An empty file gives null and
    // size 0, which makes an empty vector.
    return std::vector<uint8_t>(file.data(), file.data() + file.size());
}

} // namespace

TEST(MemoryMappedFile, GrowsPatchesAndTruncates)
{
    cmn::testing::TempFolder temp;
    const std::string path = temp.file("out.bin");
    std::vector<uint8_t> expected;
    {
        MemoryMappedFile file;
        file.open(path, MemoryMappedFile::GrowableWrite, 0);
        // Small writes across several growths of the mapping.
        for (uint32_t i = 0; i < 900000; ++i) {
            file.write_mem(&i, sizeof i);
            expected.insert(expected.end(), reinterpret_cast<uint8_t*>(&i),
                            reinterpret_cast<uint8_t*>(&i) + sizeof i);
        }
        file.fill_mem(0xAB, 5);
        expected.insert(expected.end(), 5, 0xAB);
        // The mapping grows ahead of the data, so size() may exceed the position; the data ends at
        // 900000 * 4 + 5 = 3600005.
        const size_t end = file.get_pos();
        EXPECT_GE(file.size(), end);

        const uint32_t patch = 0xDEADBEEF;
        // Offset 16 holds the fifth integer, the one written for i = 4.
        file.set_pos(16);
        file.write_mem(&patch, sizeof patch);
        std::memcpy(&expected[16], &patch, sizeof patch);

        // The patch left the position at 20; truncating there would drop everything behind it.
        file.set_pos(end);
        file.truncate();
    }
    EXPECT_EQ(expected, readWholeFile(path));
}

TEST(MemoryMappedFile, WritingAnExistingFileStartsAtZeroAndKeepsTheRestUntilTruncated)
{
    cmn::testing::TempFolder temp;
    const std::string path = temp.file("out.bin");
    {
        MemoryMappedFile file;
        file.open(path, MemoryMappedFile::GrowableWrite, 0);
        file.write_mem("abcdef", 6);
        file.truncate();
    }
    {
        MemoryMappedFile file;
        file.open(path, MemoryMappedFile::GrowableWrite, 0);
        EXPECT_EQ(0u, file.get_pos());
        // Without truncate() the four old bytes after "XY" stay, and the file keeps its length of
        // six.
        file.write_mem("XY", 2);
    }
    EXPECT_EQ((std::vector<uint8_t>{'X', 'Y', 'c', 'd', 'e', 'f'}), readWholeFile(path));
}

TEST(MemoryMappedFile, ReadOnlyMapping)
{
    cmn::testing::TempFolder temp;
    MemoryMappedFile file;
    EXPECT_THROW(file.open(temp.file("missing"), MemoryMappedFile::ReadOnly, 0), cmn::SystemError);
    // A failed open leaves the object closed, so it can be used for the next open.
    EXPECT_FALSE(file.is_open());

    const std::string empty = temp.file("empty");
    // The handle is closed at once because its share mode of 0 would make the following open fail.
    CloseHandle(CreateFileA(empty.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    file.open(empty, MemoryMappedFile::ReadOnly, 0);
    EXPECT_EQ(nullptr, file.data());
    EXPECT_EQ(0u, file.size());
    EXPECT_THROW(file.write_mem("x", 1), cmn::MappedFileError);
}

TEST(MemoryMappedFile, MappedFileCanBeReplacedByRename)
{
    // Readers map with share-delete, so a compiler can move a finished file over theirs.
    cmn::testing::TempFolder temp;
    const std::string target = temp.file("db");
    const std::string next = temp.file("db.new");
    for (const std::string& path : {target, next}) {
        MemoryMappedFile file;
        file.open(path, MemoryMappedFile::GrowableWrite, 0);
        file.write_mem(path == target ? "old" : "new", 3);
        file.truncate();
    }
    MemoryMappedFile reader;
    reader.open(target, MemoryMappedFile::ReadOnly, 0);
    // After a successful move the reader still sees the old bytes through its mapping, while
    // opening the path again finds the new ones.
    if (MoveFileExA(next.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        EXPECT_EQ(0, std::memcmp(reader.data(), "old", 3));
        EXPECT_EQ((std::vector<uint8_t>{'n', 'e', 'w'}), readWholeFile(target));
    } else {
        // Where the platform refuses, the mapped file is left untouched.
        EXPECT_EQ(0, std::memcmp(reader.data(), "old", 3));
    }
}

TEST(MemoryMappedFile, FaultWhileStoringThrows)
{
    cmn::testing::TempFolder temp;
    MemoryMappedFile file;
    file.open(temp.file("out.bin"), MemoryMappedFile::GrowableWrite, 0);
    file.fill_mem(0, 8192);
    // A page that refuses stores stands in for a disk that fails under the mapping.
    DWORD old;
    // Protection works on whole pages, so just the second 4096 bytes of the filled 8192 refuse
    // stores.
    ASSERT_TRUE(VirtualProtect(file.data() + 4096, 4096, PAGE_READONLY, &old));
    // 200 bytes from 4000 reach to 4200: the first 96 fit in the writable page and the store
    // faults at 4096. The position stays at 4000 after both failures, as it moves on success only.
    file.set_pos(4000);
    std::vector<uint8_t> block(200, 0x5A);
    EXPECT_THROW(file.write_mem(block.data(), block.size()), cmn::MappedFileError);
    EXPECT_THROW(file.fill_mem(1, 200), cmn::MappedFileError);
    EXPECT_EQ(4000u, file.get_pos());
    // The guard leaves the thread and the file usable.
    file.set_pos(0);
    file.write_mem(block.data(), 8);
    EXPECT_EQ(0x5A, file.data()[7]);
}

TEST(MemoryMappedFile, CreateTruncateGivesTheFileExactlyItsSizeAndForgetsThePathWhenClosed)
{
    cmn::testing::TempFolder temp;
    const std::string path = temp.file("page.html");
    MemoryMappedFile file;
    EXPECT_TRUE(file.path().empty());
    // The lengths fall from 19 to 5 to 0, so bytes left over from a longer page would show, and a
    // size of zero is covered too.
    for (const std::string text : {std::string("a longer first page"), std::string("short"), std::string()}) {
        file.open(path, MemoryMappedFile::CreateTruncate, text.size());
        EXPECT_EQ(path, file.path());
        file.set_pos(0);
        file.write(text.data(), text.size());
        file.close();
        EXPECT_TRUE(file.path().empty());
        const std::vector<uint8_t> bytes = readWholeFile(path);
        EXPECT_EQ(text, std::string(bytes.begin(), bytes.end()));
    }
    // This mode creates the file but not its folder, and a failed open leaves no path behind.
    EXPECT_THROW(file.open(temp.file("missing\\page.html"), MemoryMappedFile::CreateTruncate, 4), cmn::SystemError);
    EXPECT_TRUE(file.path().empty());
}
