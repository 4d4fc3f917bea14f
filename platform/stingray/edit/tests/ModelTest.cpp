// The edit kit's text model: a table of inserts and deletes with their undo and redo (within
// and across lines, at the document end, on an empty text), the modified flag along them,
// offsets, refused edits, and files read and written back byte for byte.
#include <secedit.h>
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

namespace {

std::string text(const SECEdit& model) { return static_cast<LPCSTR>(model.GetEditText()); }

std::string tempPath(const char* name)
{
    char folder[MAX_PATH];
    GetTempPathA(sizeof(folder), folder);
    return std::string(folder) + name;
}

std::string readBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    // Streaming an empty buffer sets the fail bit of bytes, but str() still gives "", the right
    // answer for an empty file.
    bytes << file.rdbuf();
    return bytes.str();
}

// The unnamed stream truncates the file on opening and closes it at the end of the statement, so
// the bytes are on disk for the next reader.
void writeBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(SecEditModel, EmptyText)
{
    SECEdit model;
    EXPECT_EQ(model.GetDocEnd(), (SECEditLineCol{0, 0}));
    EXPECT_EQ(model.GetLineCount(), 1);
    EXPECT_EQ(model.GetLastLine(), 0);
    EXPECT_EQ(text(model), "");
    EXPECT_FALSE(model.GetModified());
    EXPECT_FALSE(model.CanUndo());
    EXPECT_FALSE(model.Undo());
    EXPECT_FALSE(model.DeleteText(0, 0, 0, 0));  // nothing to delete
}

// Each edit from its starting text: the text after it, the end position, and back by undo, then redo.
TEST(SecEditModel, EditsUndoAndRedo)
{
    // One edit with its expected result. Each case needs just one of the two sets of fields:
    // inserted for an insert, to for a delete.
    struct Case
    {
        const char* name;
        const char* start;
        bool insert;
        SECEditLineCol from, to;  // insert at from; delete from..to
        const char* inserted;
        const char* after;
        SECEditLineCol docEnd;
    };
    const Case cases[] = {
        {"insert within a line", "Dim a", true, {0, 3}, {}, "xy", "Dimxy a", {0, 7}},
        {"insert a line break", "Dim a", true, {0, 3}, {}, "\r\n", "Dim\r\n a", {1, 2}},
        {"insert lines in the middle", "ab\r\ncd", true, {0, 1}, {}, "1\r\n2\n3", "a1\r\n2\n3b\r\ncd", {3, 2}},
        {"insert at the document end", "ab\r\n", true, {1, 0}, {}, "03>0000: 00 \r\n", "ab\r\n03>0000: 00 \r\n", {2, 0}},
        {"insert into an empty text", "", true, {0, 0}, {}, "x", "x", {0, 1}},
        {"delete within a line", "Dim abc", false, {0, 4}, {0, 6}, nullptr, "Dim c", {0, 5}},
        {"delete across lines", "ab\r\ncd\r\nef", false, {0, 1}, {2, 1}, nullptr, "af", {0, 2}},
        {"delete a line end", "ab\r\ncd", false, {0, 2}, {1, 0}, nullptr, "abcd", {0, 4}},
        {"delete backwards", "ab\r\ncd", false, {1, 1}, {0, 1}, nullptr, "ad", {0, 2}},
        {"delete first lines", "1\r\n2\r\n3\r\n", false, {0, 0}, {2, 0}, nullptr, "3\r\n", {1, 0}},
        {"delete to the end", "1\r\n2\r\n", false, {0, 0}, {2, 0}, nullptr, "", {0, 0}},
        {"delete beyond the end", "ab", false, {0, 1}, {9, 9}, nullptr, "a", {0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SECEdit model;
        // One case starts from "", so inserting an empty text has to succeed too.
        ASSERT_TRUE(model.InsertText(0, 0, c.start));
        // Marks the starting text as the saved state, although an undo step lies before it. The
        // single Undo below must therefore clear the modified flag.
        model.SetModified(FALSE);
        if (c.insert)
        {
            ASSERT_TRUE(model.InsertText(c.from.line, c.from.col, c.inserted));
        }
        else
            ASSERT_TRUE(model.DeleteText(c.from.line, c.from.col, c.to.line, c.to.col));
        EXPECT_EQ(text(model), c.after);
        EXPECT_EQ(model.GetDocEnd(), c.docEnd);
        EXPECT_TRUE(model.GetModified());
        ASSERT_TRUE(model.Undo());
        EXPECT_EQ(text(model), c.start);
        EXPECT_FALSE(model.GetModified());  // back at the saved state
        ASSERT_TRUE(model.Redo());
        EXPECT_EQ(text(model), c.after);
        EXPECT_TRUE(model.GetModified());
        // The only undone step has been redone, so none is left.
        EXPECT_FALSE(model.CanRedo());
    }
}

TEST(SecEditModel, InsertGivesTheEndOfTheInsertedText)
{
    SECEdit model;
    model.InsertText(0, 0, "ab\r\ncd");
    SECEditLineCol end;
    ASSERT_TRUE(model.InsertText(0, 1, "x\r\nyz", &end));
    EXPECT_EQ(end, (SECEditLineCol{1, 2}));  // before "b"
    ASSERT_TRUE(model.InsertText(2, 1, "Q", &end));
    EXPECT_EQ(end, (SECEditLineCol{2, 2}));
}

TEST(SecEditModel, UndoStepsAndANewEditDropTheRedo)
{
    SECEdit model;
    model.InsertText(0, 0, "one");
    model.InsertText(0, 3, " two");
    // Takes "one " off "one two", the third step to undo.
    model.DeleteText(0, 0, 0, 4);
    EXPECT_EQ(text(model), "two");
    SECEditLineCol caret;
    ASSERT_TRUE(model.Undo(&caret));
    EXPECT_EQ(caret, (SECEditLineCol{0, 4}));  // after the restored text
    ASSERT_TRUE(model.Undo(&caret));
    EXPECT_EQ(caret, (SECEditLineCol{0, 3}));  // where the undone insert was
    EXPECT_EQ(text(model), "one");
    model.InsertText(0, 0, "+");
    EXPECT_FALSE(model.CanRedo());
    EXPECT_EQ(text(model), "+one");
    // The saved state is "+one", two steps into the history: "one" and then "+".
    model.SetModified(FALSE);
    model.Undo();
    model.Undo();
    // Two undos have emptied the text, and this new edit drops the steps that led back to "+one".
    model.InsertText(0, 0, "x");  // the saved state can no longer be reached
    // The text is empty again, but the saved text was "+one", so the model still counts as
    // modified.
    model.Undo();
    EXPECT_TRUE(model.GetModified());
}

// A model that only grows at its end and loses lines at its top (a log) keeps no steps.
TEST(SecEditModel, WithoutUndoStepsEditsAreKeptButNotUndone)
{
    SECEdit model;
    model.InsertText(0, 0, "kept");
    // Switching steps off also forgets those already kept, while the modified flag stays as it
    // was.
    model.SetUndoEnabled(FALSE);
    EXPECT_FALSE(model.CanUndo());
    EXPECT_TRUE(model.GetModified());
    model.SetModified(FALSE);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(model.InsertText(model.GetLastLine(), 0, "line\r\n"));
    // Removes the first of the three lines, leaving two in front of "kept".
    ASSERT_TRUE(model.DeleteText(0, 0, 1, 0));
    EXPECT_EQ(text(model), "line\r\nline\r\nkept");
    EXPECT_FALSE(model.CanUndo());
    EXPECT_FALSE(model.Undo());
    // The flag has to follow edits even when no step records them.
    EXPECT_TRUE(model.GetModified());
    // Steps are kept again from here on, so the one Undo below takes back the "+" and returns to
    // the state just marked as saved.
    model.SetUndoEnabled(TRUE);
    model.SetModified(FALSE);
    model.InsertText(0, 0, "+");
    EXPECT_TRUE(model.Undo());
    EXPECT_FALSE(model.GetModified());
}

TEST(SecEditModel, RefusedEditsChangeNothing)
{
    SECEdit model;
    model.InsertText(0, 0, "ab\r\ncd");
    EXPECT_FALSE(model.InsertText(5, 0, "x"));
    // "ab" has length 2: column 2 is the last place to insert at, and column 3 is refused.
    EXPECT_FALSE(model.InsertText(0, 3, "x"));
    EXPECT_FALSE(model.InsertText(-1, 0, "x"));
    std::string longLine(SECEdit::MaxLineLength, 'x');
    EXPECT_FALSE(model.InsertText(0, 0, longLine.c_str()));  // would be MaxLineLength + 2
    // Two characters shorter, so together with "cd" the line is exactly MaxLineLength, which is
    // still allowed.
    EXPECT_TRUE(model.InsertText(1, 0, longLine.substr(2).c_str()));
    EXPECT_EQ(model.GetLineLength(1), SECEdit::MaxLineLength);
    // One Undo brings back the first text, so the refused edits left no steps behind.
    model.Undo();
    EXPECT_EQ(text(model), "ab\r\ncd");
    EXPECT_EQ(model.GetLineCount(), 2);
}

TEST(SecEditModel, OffsetsCountLineEndsAsStored)
{
    SECEdit model;
    model.InsertText(0, 0, "ab\r\ncd\nef");
    struct Case
    {
        int offset;
        SECEditLineCol position;
    };
    const Case cases[] = {{0, {0, 0}}, {2, {0, 2}}, {4, {1, 0}}, {6, {1, 2}}, {7, {2, 0}}, {9, {2, 2}}, {99, {2, 2}}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(model.LineColFromOffset(c.offset), c.position) << c.offset;
        // 99 was held to the end, so it cannot map back to itself.
        if (c.offset <= 9)
        {
            EXPECT_EQ(model.OffsetFromLineCol(c.position), c.offset) << c.offset;
        }
    }
    // An offset between the two characters goes back to the end of the line.
    EXPECT_EQ(model.LineColFromOffset(3), (SECEditLineCol{0, 2}));  // inside "\r\n"
    EXPECT_EQ(model.GetText({0, 1}, {2, 1}), "b\r\ncd\ne");
}

TEST(SecEditModel, FilesAreWrittenBackByteForByte)
{
    // The second text ends in a line end and the first does not, which must not change. "mixed"
    // holds "\n", "\r\n" and a lone "\r", so each line has to keep its own end instead of sharing
    // one for the file.
    const std::string files[] = {"Dim a\r\nSub Main\r\nEnd Sub",  // last line without a line end
                                 "one\r\ntwo\r\n", "mixed\nends\r\nhere\r", "", "\r\n\r\n",
                                 std::string("\x0F\x15\tbytes \xE9\xFF", 10)};
    std::string path = tempPath("kv_secedit_roundtrip.txt"), copy = tempPath("kv_secedit_copy.txt");
    for (const std::string& bytes : files)
    {
        writeBytes(path, bytes);
        SECEdit model;
        // Leaves a text and an undo step behind, both of which ReadFile has to drop.
        model.InsertText(0, 0, "old");
        ASSERT_TRUE(model.ReadFile(path.c_str()));
        EXPECT_FALSE(model.GetModified());
        EXPECT_FALSE(model.CanUndo());
        EXPECT_EQ(text(model), bytes);
        // Sets the flag by hand, so that the check after WriteFile shows the writing cleared it.
        model.SetModified();
        ASSERT_TRUE(model.WriteFile(copy.c_str()));
        EXPECT_FALSE(model.GetModified());
        EXPECT_EQ(readBytes(copy), bytes);
    }
}

TEST(SecEditModel, FilesTheModelCannotHoldAreRefused)
{
    std::string path = tempPath("kv_secedit_refused.txt");
    SECEdit model;
    model.InsertText(0, 0, "kept");
    // The length 3 keeps the zero byte in the string; built from the literal alone it would stop
    // after "a".
    writeBytes(path, std::string("a\0b", 3));
    EXPECT_FALSE(model.ReadFile(path.c_str()));
    // The first line would fit, but one line a single character too long refuses the whole file.
    writeBytes(path, "short\r\n" + std::string(SECEdit::MaxLineLength + 1, 'x'));
    EXPECT_FALSE(model.ReadFile(path.c_str()));
    EXPECT_FALSE(model.ReadFile(tempPath("kv_secedit_missing.txt").c_str()));
    // Three refused reads have left the old text alone: it is replaced only when the whole file is
    // accepted.
    EXPECT_EQ(text(model), "kept");
    // A line of exactly MaxLineLength is the longest that is accepted.
    writeBytes(path, std::string(SECEdit::MaxLineLength, 'x'));
    EXPECT_TRUE(model.ReadFile(path.c_str()));
    EXPECT_FALSE(model.WriteFile("Q:\\no such folder\\x.txt"));
}

// Mutated files: each is refused (a byte 0, an overlong line) or read and written back exactly.
TEST(SecEditModel, MutatedFilesReadBackOrAreRefused)
{
    // Holds all three line ends, "\r\n", "\n" and a lone "\r", for the changes to break up or
    // join.
    std::string seed = "Dim a\r\nSub Main\n\tx = \"y\"\rEnd Sub\r\n";
    std::string path = tempPath("kv_secedit_mutated.txt"), copy = tempPath("kv_secedit_mutated_copy.txt");
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round)
    {
        std::string bytes = seed;
        // One to six changes a round. The position drawn for each may be one past the last byte,
        // which is fine for inserting but not for overwriting.
        for (int e = 1 + static_cast<int>(random() % 6); e > 0; --e)
        {
            size_t at = random() % (bytes.size() + 1);
            switch (random() % 4)
            {
            // Five characters with a zero byte in the middle, which makes ReadFile refuse the
            // file.
            case 0: bytes.insert(at, 1, "\r\n\0x\t"[random() % 5]); break;
            // Removes one to four bytes; erase stops at the end of the string by itself.
            case 1: if (at < bytes.size()) bytes.erase(at, 1 + random() % 4); break;
            // A run of MaxLineLength fits only on a line of its own; any other character on that
            // line makes it too long. Both outcomes therefore turn up.
            case 2: bytes.insert(at, random() % 2 ? SECEdit::MaxLineLength : 3, 'w'); break;
            default: if (at < bytes.size()) bytes[at] = static_cast<char>(random() % 256); break;
            }
        }
        writeBytes(path, bytes);
        SECEdit model;
        if (!model.ReadFile(path.c_str()))
        {
            // A refused file leaves the new model empty, not filled up to the point of trouble.
            EXPECT_EQ(text(model), "");
            continue;
        }
        ASSERT_TRUE(model.WriteFile(copy.c_str()));
        ASSERT_EQ(readBytes(copy), bytes) << round;
    }
}

// Observers hear which lines changed: appending at the end touches only the last line.
TEST(SecEditModel, ObserversHearTheLinesThatChanged)
{
    // Keeps each report as {first, last, delta}, where delta is the change in the number of lines.
    // It is declared before the model and so outlives it.
    struct Recorder : SECEditObserver
    {
        std::vector<std::vector<int>> changes;
        void OnEditChanged(int first, int last, int delta) override { changes.push_back({first, last, delta}); }
    } recorder;
    SECEdit model;
    model.InsertText(0, 0, "1\r\n2\r\n3\r\n");
    // Added after the first insert, so that one is not recorded.
    model.AddObserver(&recorder);
    model.InsertText(model.GetLastLine(), 0, "4\r\n5\r\n");
    model.DeleteText(0, 0, 2, 0);
    // The insert after this must not be reported, so exactly two entries are expected.
    model.RemoveObserver(&recorder);
    model.InsertText(0, 0, "x");
    EXPECT_EQ(recorder.changes, (std::vector<std::vector<int>>{{3, 3, 2}, {0, 2, -2}}));
}

} // namespace
