#include "ztk/win32/clipboard.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

using ztk::win32::clipboard;

namespace {

const char format_name[] = "Binary.Data-clipboard.ztkwin32test";

void putSystemText(const char* text)
{
    const size_t size = std::strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), text, size);
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

TEST(ClipboardTest, PutAndGetUnderANamedFormat)
{
    clipboard board(format_name);
    board.put("ab\0cd", 6);
    EXPECT_TRUE(board.is_data_available());
    EXPECT_TRUE(clipboard::check_format(format_name));
    EXPECT_TRUE(clipboard::check_format(board.get_format()));
    // Read as text: up to the first NUL.
    EXPECT_STREQ(board.get(), "ab");

    // The same name is the same format for another object; the put emptied the other formats.
    clipboard again(format_name);
    EXPECT_EQ(again.get_format(), board.get_format());
    EXPECT_STREQ(again.get(), "ab");
    EXPECT_FALSE(clipboard::check_format(CF_TEXT));

    // Data put without a NUL of its own reads back terminated.
    board.put("xyz", 3);
    EXPECT_STREQ(board.get(), "xyz");
    board.put("", 0);
    EXPECT_STREQ(board.get(), "");
}

TEST(ClipboardTest, ChecksByIdAndNameFollowWhatIsOnTheClipboard)
{
    putSystemText("plain text");
    EXPECT_TRUE(clipboard::check_format(CF_TEXT));
    EXPECT_FALSE(clipboard::check_format(format_name));

    clipboard board(format_name);
    EXPECT_FALSE(board.is_data_available());
    try {
        board.get();
        FAIL();
    } catch (const clipboard::clipboard_error& e) {
        EXPECT_NE(e.get_message().find(format_name), std::string::npos) << e.get_message();
    }

    board.put("x", 1);
    EXPECT_TRUE(clipboard::check_format(format_name));
    EXPECT_FALSE(clipboard::check_format(CF_TEXT));
    EXPECT_FALSE(clipboard::check_format("ztkwin32 format nobody put"));
}

TEST(ClipboardTest, ANullBlockWithASizeIsRefused)
{
    clipboard board(format_name);
    EXPECT_THROW(board.put(nullptr, 4), ztk::memory_exception);
}

} // namespace
