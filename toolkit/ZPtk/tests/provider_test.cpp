/*
 * Reads character providers over memory blocks and files symbol by symbol and checks the symbols,
 * positions and errors they report. The sequence tests run a provider to its end through drain and
 * compare the recorded steps with a hand-written list. File tests first write their input into a
 * temp_folder of their own. Resets are checked by reading again from the same provider.
 */
#include "zptk/buffer_provider.h"
#include "zptk/file_provider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../tests/temp_folder.h"
#include "zptk/exception.h"

using ztk_test::temp_folder;

namespace {

// What a provider handed out: the character with the line and column after it.
struct step {
    char symbol;
    unsigned long line;
    unsigned long column;
    // EXPECT_EQ on two vectors of steps compares their elements with this.
    bool operator==(const step& other) const
    {
        return symbol == other.symbol && line == other.line && column == other.column;
    }
};

// Leaves the provider at its end, so a second drain needs a reset first.
template <class Provider>
std::vector<step> drain(Provider& provider)
{
    std::vector<step> steps;
    while (provider.hasMoreSymbols()) {
        // The symbol is taken before the position is asked for, so a step holds the state after
        // the read: a newline is recorded with the line it opens.
        const char symbol = provider.nextSymbol();
        steps.push_back({symbol, provider.getLine(), provider.getPos()});
    }
    return steps;
}

// Exposes the protected constructor.
class open_buffer_provider : public ZPtk::BufferStringProvider {
};

} // namespace

TEST(ProviderTest, BufferProviderWalksTheBlock)
{
    open_buffer_provider provider;
    EXPECT_FALSE(provider.hasMoreSymbols());
    const char text[] = "xyz";
    // The length leaves out the array's terminating null, so the block ends after 'z'.
    provider.setBuffer(text, 3);
    // Looking at the current symbol does not consume it: the next call returns the same 'x'.
    EXPECT_EQ(provider.currentSymbol(), 'x');
    EXPECT_EQ(provider.nextSymbol(), 'x');
    EXPECT_EQ(provider.nextSymbol(), 'y');
    EXPECT_EQ(provider.currentPosition(), 2);
    // The copy takes over the reading position. After two reads both stand on 'z', and each can go
    // on without the other.
    const open_buffer_provider copy(provider);
    EXPECT_EQ(copy.currentSymbol(), 'z');
    EXPECT_EQ(provider.nextSymbol(), 'z');
    EXPECT_FALSE(provider.hasMoreSymbols());
    provider.reset();
    EXPECT_EQ(provider.currentPosition(), 0);
    // A pointer comparison: reset rewinds but keeps the caller's block.
    EXPECT_EQ(provider.getBuffer(), text);
}

TEST(ProviderTest, SimpleProviderCountsLinesAndColumns)
{
    const char text[] = "a\nbc";
    ZPtk::SimpleStringProvider provider(text, 4);
    EXPECT_EQ(provider.size(), 4u);
    // Before the first read the column is the largest unsigned long, one step short of 0, so the
    // first symbol lands on column 0.
    EXPECT_EQ(provider.getPos(), static_cast<unsigned long>(-1));
    // The newline itself takes column 0 of the line it opens, so 'b' is at column 1, although 'a'
    // on the first line is at column 0.
    const std::vector<step> expected = {{'a', 0, 0}, {'\n', 1, 0}, {'b', 1, 1}, {'c', 1, 2}};
    EXPECT_EQ(drain(provider), expected);
    // Counted from -1 as well: four symbols read give 3.
    EXPECT_EQ(provider.getPosFromBegin(), 3u);
    provider.reset();
    EXPECT_EQ(provider.getLine(), 0u);
    EXPECT_EQ(provider.getPosFromBegin(), static_cast<unsigned long>(-1));
    EXPECT_EQ(drain(provider), expected);
}

TEST(ProviderTest, FullReadServesTheWholeFile)
{
    temp_folder folder;
    const std::string name = folder.write_file("input.txt", "ab\nc");
    ZPtk::FileStringProviderFullRead provider(ztk::path(name.c_str()));
    EXPECT_EQ(provider.getPath(), name);
    EXPECT_EQ(provider.size(), 4u);
    // Index 4 is one past the four file bytes: the buffer carries a terminator that size() does
    // not count.
    EXPECT_EQ(provider.getBuffer()[4], '\0');
    const std::vector<step> expected = {{'a', 0, 0}, {'b', 0, 1}, {'\n', 1, 0}, {'c', 1, 1}};
    EXPECT_EQ(drain(provider), expected);
}

TEST(ProviderTest, BlockReadingGivesTheSameSequenceForAnyBlockSize)
{
    temp_folder folder;
    const std::string name = folder.write_file("input.txt", "a\nbc");
    // This provider starts at column 0 instead of -1, so 'a' is reported at 1. After the newline
    // the numbers agree with those of the other providers.
    const std::vector<step> expected = {{'a', 0, 1}, {'\n', 1, 0}, {'b', 1, 1}, {'c', 1, 2}};
    // Size 1 puts a block boundary after each symbol, 3 splits between 'b' and 'c', and 4096 holds
    // the whole file in one block.
    for (unsigned long block_size : {1ul, 3ul, 4096ul}) {
        ZPtk::FileStringProvider provider(ztk::path(name.c_str()), block_size);
        EXPECT_EQ(provider.getPos(), 0u);
        EXPECT_EQ(drain(provider), expected) << block_size;
        EXPECT_FALSE(provider.hasMoreSymbols());
    }

    const std::string empty = folder.write_file("empty.txt", "");
    ZPtk::FileStringProvider nothing(ztk::path(empty.c_str()), 16);
    EXPECT_FALSE(nothing.hasMoreSymbols());
}

TEST(ProviderTest, ResetInTheMiddleOfABlockStartsAgain)
{
    temp_folder folder;
    const std::string name = folder.write_file("input.txt", "x\nyz");
    ZPtk::FileStringProvider provider(ztk::path(name.c_str()), 4096);
    // Three reads take 'x', the newline and 'y', leaving 'z' unread in the block when reset is
    // called.
    provider.nextSymbol();
    provider.nextSymbol();
    provider.nextSymbol();
    EXPECT_EQ(provider.getLine(), 1u);
    provider.reset();
    EXPECT_EQ(provider.getLine(), 0u);
    EXPECT_EQ(provider.getPos(), 0u);
    EXPECT_TRUE(provider.hasMoreSymbols());
    EXPECT_EQ(provider.nextSymbol(), 'x');
    EXPECT_EQ(provider.getPath(), name);
}

TEST(ProviderTest, MissingFilesThrowCannotOpen)
{
    temp_folder folder;
    const ztk::path missing((folder / "missing.txt").c_str());
    // The message ends with a blank after the path, which the exact comparison needs.
    const std::string message = "Cannot open file : " + std::string(missing.c_str()) + " ";
    try {
        ZPtk::FileStringProvider provider(missing, 16);
        // FAIL returns from the test, so the later checks are skipped if the open succeeds.
        FAIL() << "opened a missing file";
    } catch (const ZPtk::Exception& e) {
        EXPECT_EQ(e.get_type(), 1u);
        // A failed open has no place in the input, so line and position are both -1.
        EXPECT_EQ(e.getLine(), -1);
        EXPECT_EQ(e.getPos(), -1);
        EXPECT_EQ(e.get_message(), message);
    }
    try {
        ZPtk::FileStringProviderFullRead provider(missing);
        FAIL() << "opened a missing file";
    } catch (const ZPtk::Exception& e) {
        EXPECT_EQ(e.get_message(), message);
    }
    // A file that vanishes before a reset cannot be reopened.
    const std::string name = folder.write_file("gone.txt", "abc");
    // With one-symbol blocks, the three reads below go through the whole file.
    ZPtk::FileStringProvider provider(ztk::path(name.c_str()), 1);
    provider.nextSymbol();
    provider.nextSymbol();
    provider.nextSymbol(); // the file is closed once all of it is read
    // Must succeed before going on: with the file still there, the reset would have nothing to
    // fail on.
    ASSERT_TRUE(DeleteFileA(name.c_str()));
    EXPECT_THROW(provider.reset(), ZPtk::Exception);
}
