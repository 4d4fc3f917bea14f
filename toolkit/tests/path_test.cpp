/*
 * Checks ztk::path both as text and against the real file system. The text tests compare stored
 * strings: normalising on entry, the length limit, extensions, components, joining and relative
 * paths. The disk tests each declare a temp_folder first, build their paths from it and leave the
 * clean-up to its destructor. Results are compared through c_str(), so the stored form counts,
 * with backslashes and letter case as kept.
 */
#include "ztk/path.h"

#include <gtest/gtest.h>

#include <string>

#include "temp_folder.h"

using ztk::path;
using ztk_test::temp_folder;

TEST(PathTest, NormalisesTextOnEveryEntry)
{
    struct {
        const char* input;
        const char* stored;
    } const cases[] = {
        {"/dir/file.txt", ".\\dir\\file.txt"},      // one leading slash: relative to the current folder
        {"\\dir\\file.txt", ".\\dir\\file.txt"},
        {"//server/share/f", "\\\\server\\share\\f"}, // a network name keeps its two separators
        {"a/b\\c", "a\\b\\c"},
        {"", ""},
    };
    // Each row goes in through the C string constructor, the ztk::string constructor and
    // assignment, so an entry that skipped the normalising would fail with its input printed.
    for (const auto& c : cases) {
        EXPECT_STREQ(path(c.input).c_str(), c.stored) << c.input;
        EXPECT_STREQ(path(ztk::string(c.input)).c_str(), c.stored) << c.input;
        path assigned;
        assigned = c.input;
        EXPECT_STREQ(assigned.c_str(), c.stored) << c.input;
    }
    // The cast names the const char* entry; null there gives an empty path, not an error.
    EXPECT_TRUE(path(static_cast<const char*>(nullptr)).empty());
    // Comparison normalises the C string and ignores case.
    EXPECT_TRUE(path(".\\Dir\\File.TXT") == "/dir/file.txt");
    EXPECT_TRUE(path("a\\b") != "a\\c");
}

TEST(PathTest, OverlongTextIsCutToTheBuffer)
{
    // 400 characters exceed the buffer, so the text is cut to max_path - 1, which leaves one place
    // for the terminator.
    const std::string long_text(400, 'x');
    path cut(long_text.c_str());
    EXPECT_EQ(cut.size(), static_cast<unsigned int>(path::max_path - 1));
    // The buffer is already full, so the extension is refused and the size stays as it was.
    EXPECT_FALSE(cut.add_extension(".bak"));
    EXPECT_EQ(cut.size(), static_cast<unsigned int>(path::max_path - 1));
    // One leading slash turns into a dot and a backslash, so 401 characters grow to 402 before the
    // cut. The cut must take the end, not the added dot.
    path with_dot(("/" + long_text).c_str());
    EXPECT_EQ(with_dot.size(), static_cast<unsigned int>(path::max_path - 1));
    EXPECT_EQ(with_dot.c_str()[0], '.');
}

TEST(PathTest, TextOperations)
{
    path p("C:\\dir\\file.txt");
    // The extension is appended as given: no dot is put in and nothing is replaced, hence ".bak"
    // and then "bak" end in ".bakbak".
    EXPECT_TRUE(p.add_extension(".bak"));
    EXPECT_STREQ(p.c_str(), "C:\\dir\\file.txt.bak");
    EXPECT_TRUE(p.add_extension("bak"));
    EXPECT_STREQ(p.c_str(), "C:\\dir\\file.txt.bakbak");

    // The text ends in two backslashes; one call takes off just one of them.
    path folder("C:\\dir\\\\");
    folder.strip_final_slash();
    EXPECT_STREQ(folder.c_str(), "C:\\dir\\");
    EXPECT_STREQ(path("C:\\dir").add_back_slash(), "C:\\dir\\");

    const path file("C:\\dir\\sub\\Report.TXT");
    // The pattern is held against the last component, not the whole path, and case is ignored.
    EXPECT_TRUE(file.match_spec("report.txt"));
    EXPECT_TRUE(file.match_spec("*.txt"));
    EXPECT_FALSE(file.match_spec("*.doc"));
    EXPECT_STREQ(file.find_filename(), "Report.TXT");
    EXPECT_STREQ(file.find_extension(), ".TXT");

    // The first component of a full path is the root with its backslash. The next component is the
    // whole rest, not a single folder name. Text without a separator is all first component and
    // leaves an empty rest.
    EXPECT_STREQ(file.find_first_component().c_str(), "C:\\");
    EXPECT_STREQ(file.find_next_component().c_str(), "dir\\sub\\Report.TXT");
    EXPECT_STREQ(path("single").find_first_component().c_str(), "single");
    EXPECT_TRUE(path("single").find_next_component().empty());

    path joined("C:\\a");
    // With true the ".." is resolved: b and ".." cancel out, which leaves c under C:\a.
    EXPECT_TRUE(joined.append("b/../c", true));
    EXPECT_STREQ(joined.c_str(), "C:\\a\\c");

    path relative;
    // attr_directory marks C:/a/b as a folder itself, so one ".." leaves b for C:\a, and c\d.txt
    // leads on from there.
    EXPECT_TRUE(relative.relative_path_to("C:/a/b", path::attr_directory, "C:/a/c/d.txt", 0));
    EXPECT_STREQ(relative.c_str(), "..\\c\\d.txt");
    path prefix;
    // The prefix ends at a whole component; paths on different drives share none, and the call
    // returns false.
    EXPECT_TRUE(prefix.common_prefix("C:\\a\\b\\c", "C:\\a\\b\\d"));
    EXPECT_STREQ(prefix.c_str(), "C:\\a\\b");
    EXPECT_FALSE(prefix.common_prefix("C:\\a", "D:\\a"));
}

TEST(PathTest, StandardAndSpecialFolders)
{
    const path temp(path::temp_folder);
    // Fatal on failure, because the next line indexes size() - 1, which would wrap around for an
    // empty path.
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.c_str()[temp.size() - 1], '\\');
    EXPECT_TRUE(temp.is_directory());
    EXPECT_TRUE(path(path::current_folder).is_directory());
    EXPECT_TRUE(path(path::no_folder).empty());
    const path app_data(path::app_data);
    EXPECT_TRUE(app_data.is_directory()) << app_data.c_str();
    EXPECT_FALSE(path(path::app_data) == path(path::local_app_data));
}

TEST(PathTest, SizesAndAttributes)
{
    temp_folder folder;
    const path file(folder.write_file("three.bin", "abc").c_str());
    EXPECT_EQ(file.file_size(), 3u);
    // A folder and a missing file give the same 0xFFFFFFFF, so this value alone can't tell them
    // apart; getAttributes() returns -1 for the missing one.
    EXPECT_EQ(path(folder.str().c_str()).file_size(), 0xFFFFFFFFu);
    EXPECT_EQ(path((folder / "missing").c_str()).file_size(), 0xFFFFFFFFu);
    EXPECT_EQ(path((folder / "missing").c_str()).getAttributes(), -1);
    file.setAttributes(path::attr_readonly);
    // Masked, since the file system may have set other bits on the file as well.
    EXPECT_EQ(file.getAttributes() & path::attr_readonly, path::attr_readonly);
    // Windows refuses to delete a read-only file, so the attribute is taken off again before the
    // folder is removed.
    file.setAttributes(path::attr_normal);
    EXPECT_TRUE(file.file_exists());
}

TEST(PathTest, CreatesAndRemovesTrees)
{
    temp_folder folder;
    // None of the three levels exists yet; one create() has to make them all.
    const path deep((folder / "x\\y\\z").c_str());
    EXPECT_TRUE(deep.create());
    EXPECT_TRUE(deep.is_directory());
    EXPECT_TRUE(deep.create()); // existing folders are fine

    // Relies on x\y from the create() above, as write_file makes no folders.
    folder.write_file("x\\y\\file.txt", "data");
    folder.write_file("x\\top.txt", "data");
    ztk::path_list entries;
    path((folder / "x").c_str()).get_entries(entries, "*.*", true);
    EXPECT_EQ(entries.size(), 2u); // y and top.txt, without "." and ".."
    // With false the list keeps its two entries, and top.txt is added a second time: 2 + 1 = 3.
    // Nested files are not listed, or x\y\file.txt would count too.
    path((folder / "x").c_str()).get_entries(entries, "*.txt", false);
    EXPECT_EQ(entries.size(), 3u);
    EXPECT_STREQ(entries.back()->c_str(), (folder / "x\\top.txt").c_str());

    const path tree((folder / "x").c_str());
    // The tree still holds files on two levels and an empty folder; remove() takes them all.
    EXPECT_TRUE(tree.remove());
    EXPECT_FALSE(tree.file_exists());
    EXPECT_FALSE(path((folder / "missing").c_str()).empty_folder());

    // A file where a folder should be stops the creation.
    folder.write_file("blocker", "");
    EXPECT_FALSE(path((folder / "blocker\\sub").c_str()).create());
}

TEST(PathTest, RenameAndCopyCreateTheTargetFolder)
{
    temp_folder folder;
    path file(folder.write_file("a.txt", "hello").c_str());
    const path moved((folder / "new\\place\\b.txt").c_str());
    // A successful rename also changes the object, which from here on names the new place; that is
    // why file isn't const.
    EXPECT_TRUE(file.rename(moved));
    EXPECT_TRUE(file == moved);
    EXPECT_EQ(temp_folder::read_file(moved.c_str()), "hello");

    const path copy_target((folder / "other\\c.txt").c_str());
    EXPECT_TRUE(file.copy(copy_target));
    EXPECT_EQ(temp_folder::read_file(copy_target.c_str()), "hello");
    // An existing target is overwritten.
    const path newer(folder.write_file("newer.txt", "newer").c_str());
    EXPECT_TRUE(newer.copy(copy_target));
    EXPECT_EQ(temp_folder::read_file(copy_target.c_str()), "newer");

    path missing((folder / "none.txt").c_str());
    // A failed rename must leave the object with its old text.
    EXPECT_FALSE(missing.rename(path((folder / "d.txt").c_str())));
    EXPECT_STREQ(missing.c_str(), (folder / "none.txt").c_str());
}

TEST(PathTest, CompareFiles)
{
    temp_folder folder;
    const path a(folder.write_file("a", std::string(1500, 'x')).c_str());
    const path same(folder.write_file("same", std::string(1500, 'x')).c_str());
    // Same length as a, so the sizes can't settle it and the contents have to be read to the
    // changed byte.
    std::string changed(1500, 'x');
    changed[1400] = 'y'; // in the third block
    const path differs(folder.write_file("differs", changed).c_str());
    // Equal to a up to its end; a comparison that stopped with the shorter file would call them
    // the same.
    const path shorter(folder.write_file("shorter", std::string(1499, 'x')).c_str());
    const path missing((folder / "missing").c_str());

    EXPECT_TRUE(path::compare_files(a, a));
    EXPECT_TRUE(path::compare_files(a, same));
    EXPECT_FALSE(path::compare_files(a, differs));
    EXPECT_FALSE(path::compare_files(a, shorter));
    // What can't be read as a file compares as false even with itself, so false doesn't prove a
    // difference.
    EXPECT_FALSE(path::compare_files(missing, missing));
    EXPECT_FALSE(path::compare_files(path(folder.str().c_str()), path(folder.str().c_str())));
}

TEST(PathTest, TempFileNameIsANewEmptyFile)
{
    temp_folder folder;
    // The file is created along with the name, which keeps the second call from getting the same
    // one. A missing folder gives an empty path.
    const path first = path::get_temp_filename(path(folder.str().c_str()));
    const path second = path::get_temp_filename(path(folder.str().c_str()));
    EXPECT_TRUE(first.file_exists());
    EXPECT_EQ(first.file_size(), 0u);
    EXPECT_TRUE(first != second);
    EXPECT_TRUE(path::get_temp_filename(path((folder / "missing").c_str())).empty());
}
