#include "ztk/win32/clipboard.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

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

// Another thread holds the clipboard open for no window, as most readers do. A put does not take
// it from under that thread (Wine lets an opener that names no window in): it fails once its
// retries are spent and leaves the clipboard as it was; once the holder lets go, it succeeds.
TEST(ClipboardTest, APutNeverTakesTheClipboardFromAThreadThatHoldsIt)
{
    putSystemText("held");
    HANDLE opened = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    BOOL holderClosed = FALSE;
    std::thread holder([&] {
        if (OpenClipboard(nullptr)) {
            SetEvent(opened);
            WaitForSingleObject(release, INFINITE);
            holderClosed = CloseClipboard();
        } else {
            SetEvent(opened);
        }
    });
    ASSERT_EQ(WaitForSingleObject(opened, 10000), WAIT_OBJECT_0);

    clipboard board(format_name);
    EXPECT_THROW(board.put("x", 1), clipboard::clipboard_error);
    SetEvent(release);
    holder.join();
    EXPECT_TRUE(holderClosed) << "the holder lost the clipboard to the put";
    EXPECT_FALSE(board.is_data_available());
    EXPECT_TRUE(clipboard::check_format(CF_TEXT));

    board.put("x", 1);
    EXPECT_STREQ(board.get(), "x");
    CloseHandle(opened);
    CloseHandle(release);
}

} // namespace

// A binary block goes on the clipboard as it is: its size is the data's, with no NUL added.
TEST(ClipboardTest, ExactPutKeepsTheBytesAndTheirSize)
{
    clipboard board("ztkwin32 exact test format");
    const unsigned char bytes[] = {0x01, 0x00, 0xFF, 0x3F};
    board.put_exact(bytes, sizeof bytes);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE handle = GetClipboardData(board.get_format());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GlobalSize(handle), sizeof bytes);
    const auto* stored = static_cast<const unsigned char*>(GlobalLock(handle));
    EXPECT_EQ(std::vector<unsigned char>(stored, stored + sizeof bytes),
              std::vector<unsigned char>(bytes, bytes + sizeof bytes));
    GlobalUnlock(handle);
    CloseClipboard();
}
