/*
 * Checks StringRef, a pointer and length over someone else's characters, and the two token types
 * built on text. Token keeps its text in a reference-counted string block that copies share, which
 * the test follows through the block's count. TokenRef only points into the scanned text.
 */
#include "zptk/string_ref.h"
#include "zptk/token.h"

#include <gtest/gtest.h>

using ZPtk::StringRef;

TEST(StringRefTest, ComparesTheViewedBytes)
{
    static const char text[] = "abcdef"; // read-only memory: making strings must not write to it
    // No null follows the third character, so the comparisons below depend on the stored length.
    const StringRef view(text, 3);
    EXPECT_TRUE(view == "abc");
    EXPECT_FALSE(view == "abcd");
    EXPECT_FALSE(view == "ab");
    EXPECT_TRUE(view == ztk::string("abc"));
    EXPECT_TRUE(view != ztk::string("abd"));
    // Equal characters at another address: contents decide, not pointers.
    EXPECT_TRUE(view == StringRef("abcxyz", 3));
    EXPECT_TRUE(view != StringRef(text, 4));
    EXPECT_TRUE(StringRef() == static_cast<const char*>(nullptr));
    EXPECT_TRUE(StringRef() == "");

    EXPECT_EQ(view.makeString(), "abc");
    ztk::string out("old");
    view.makeString(out);
    EXPECT_EQ(out, "abc");
    const StringRef literal("xyz", 2);
    literal.makeString(out);
    EXPECT_EQ(out, "xy");
}

TEST(TokenTest, TokensHoldTheirTextOrAView)
{
    ZPtk::Token token(7);
    EXPECT_TRUE(token.getText().empty());
    token.setText("ident", 5);
    token.preInitToken(3, 4, 40);
    // The lookup adds no reference, so the count below is the token's alone.
    const ZPtk::string_buf* block = ZPtk::BaseString::findCached("ident", 5);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ZPtk::string_buf::getRefCount(block), 1);
    {
        // Copying shares the block and raises the count to 2; the end of this scope takes it back
        // to 1.
        const ZPtk::Token copy(token);
        EXPECT_EQ(ZPtk::string_buf::getRefCount(block), 2);
        EXPECT_EQ(copy.getId(), 7);
        EXPECT_EQ(copy.getLine(), 3u);
        EXPECT_EQ(copy.getPos(), 4u);
        EXPECT_EQ(copy.getPosFromBegin(), 40u);
    }
    // Replacing the text gives up the last reference.
    token.setText("other", 5);
    EXPECT_EQ(ZPtk::string_buf::getRefCount(block), 0);
    ZPtk::Token assigned;
    assigned = token;
    EXPECT_TRUE(assigned.getText() == ztk::string("other"));

    const char scanned[] = "x = 42";
    ZPtk::TokenRef ref;
    EXPECT_EQ(ref.getId(), -1);
    ref.setText(scanned + 4, 2);
    EXPECT_TRUE(ref.getText() == "42");
    // The same address shows that nothing was copied, so the scanned text must outlive the token.
    EXPECT_EQ(ref.getText().getBuffer(), scanned + 4);
    const ZPtk::TokenRef positioned(5, 2, 9);
    EXPECT_EQ(positioned.getLine(), 2);
    EXPECT_EQ(positioned.getPos(), 9);
    EXPECT_EQ(positioned.getText().size(), 0u);
}
