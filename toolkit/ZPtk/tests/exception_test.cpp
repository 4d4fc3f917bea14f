/*
 * Checks the exact message put together from type, text, line and position, and that the toolkit's
 * base class can catch the exception.
 */
#include "zptk/exception.h"

#include <gtest/gtest.h>

using ZPtk::Exception;

// The text ends with a space and " Line" starts with one, hence the double space expected in the
// first case. Type 9 has no text of its own, so its message starts with the separator.
TEST(ZPtkExceptionTest, MessageCarriesTextLineAndPosition)
{
    struct {
        unsigned long type;
        const char* text;
        long line;
        long position;
        const char* message;
    } const cases[] = {
        {3, "unexpected", 5, 12, "syntax error : unexpected  Line = 5. Position = 12."},
        {2, "", -1, 7, "lexical error Position = 7."},
        {1, "C:\\x.txt", -1, -1, "Cannot open file : C:\\x.txt "},
        {4, "", 0, -1, "semantic error Line = 0."},
        {9, "t", -1, -1, " : t "},
    };
    for (const auto& c : cases) {
        const Exception e(c.type, c.text, c.line, c.position);
        EXPECT_EQ(e.get_message(), c.message);
        EXPECT_EQ(e.get_type(), c.type);
        EXPECT_EQ(e.getLine(), c.line);
        EXPECT_EQ(e.getPos(), c.position);
    }

    Exception copy(2, "", 1, 2);
    // Assignment must carry over the base's type and message as well as the two numbers.
    copy = Exception(3, "x", 4, 5);
    EXPECT_EQ(copy.getLine(), 4);
    EXPECT_EQ(copy.getPos(), 5);
    EXPECT_EQ(copy.get_type(), 3u);
    EXPECT_EQ(copy.get_message(), "syntax error : x  Line = 4. Position = 5.");
}

TEST(ZPtkExceptionTest, IsCaughtAsAToolkitException)
{
    try {
        throw Exception(2, "bad", 1, 1);
    } catch (const ztk::exception& e) {
        EXPECT_EQ(e.get_type(), 2u);
    }
}
