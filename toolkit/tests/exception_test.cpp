/*
 * Checks how the ztk exception classes build their message from a fixed text chosen by kind and a
 * text given by the caller, and how they behave when copied, assigned and caught. Two helpers are
 * covered as well: the text of the last Windows error and a raw character copy.
 */
#include "ztk/exception.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "ztk/kernel_obj.h"
#include "ztk/sync_obj.h"

namespace {

struct message_case {
    const char* name;
    // Stored by value as the base class, so the derived part of each case is cut off; type and
    // message must therefore live in the base to survive.
    ztk::exception error;
    unsigned long type;
    const char* message;
};

TEST(ZtkException, MessagesJoinFixedAndCallerTexts)
{
    // A null caller text and an empty one differ: null leaves the fixed text alone, while an empty
    // one still adds the separating blank. A kind outside the table has an empty fixed text, so
    // kind 7 with \"t\" gives \" t\".
    const message_case cases[] = {
        {"always appended, empty caller", ztk::memory_exception(1, ""), 1, "Ztk Memory Exception: Null Pointer "},
        {"memory with caller", ztk::memory_exception(4, "buffer::find"), 4,
         "Ztk Memory Exception: Invalid array boundary buffer::find"},
        {"null caller adds nothing", ztk::sync_obj_exception(2, nullptr), 2, "Ztk Sync Exception: failed to lock"},
        {"empty caller still adds the blank", ztk::sync_obj_exception(1, ""), 1, "Ztk Sync Exception: failed to create "},
        {"dyn_lib texts end in a blank", ztk::dyn_lib_exception(3, "x.dll"), 3, "Cannot load file component  x.dll"},
        {"convert keeps no symbol", ztk::convert_exception(3, 5, 'q', nullptr), 3, "Ztk Conversion Exception: wrong symbol"},
        {"convert with text", ztk::convert_exception(4, 1, "t"), 4, "Ztk Conversion Exception: unexpected end t"},
        {"kind outside the table", ztk::kernel_obj_exception(7, "t"), 7, " t"},
        {"file", ztk::file_exception(1, "c:\\x"), 1, "Ztk IO Exception: Cannot open file c:\\x"},
        {"variant", ztk::variant_exception(2, nullptr), 2, "Ztk Variant Exception: out of range"},
        {"plain message", ztk::exception("plain"), 0, "plain"},
        {"typed message", ztk::exception(9, "typed"), 9, "typed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.get_type(), c.type);
        EXPECT_EQ(c.error.get_exc_type(), c.type);
        EXPECT_EQ(c.error.get_message(), c.message);
    }
}

TEST(ZtkException, EmptyMessageBecomesUnknownException)
{
    const ztk::exception e;
    EXPECT_EQ(e.get_type(), 0u);
    EXPECT_EQ(e.get_message(), "Unknown Exception");
    // The substitute text must also come through a copy, not just the original object.
    ztk::exception copy(e);
    EXPECT_EQ(copy.get_message(), "Unknown Exception");
}

TEST(ZtkException, NestedNamesCatchAsTheirOwnersSay)
{
    try {
        // Thrown under the nested name and caught by reference to the base, which keeps the object
        // whole. The check below shows that a nested name can be caught as the namespace-level
        // class.
        throw ztk::kernel_obj::exception(2, "thread_obj::start()");
    } catch (const ztk::exception& e) {
        EXPECT_EQ(e.get_message(), "Ztk Kernel Exception: Failed To Create Object thread_obj::start()");
    }
    EXPECT_THROW(throw ztk::sync_obj::exception(3, nullptr), ztk::sync_obj_exception);
}

TEST(ZtkException, CopyAssignmentCopiesMessageAndType)
{
    ztk::memory_exception a(2, "x");
    // The temporary is gone after this statement, so a must hold its own message by then.
    a = ztk::memory_exception(5, "y");
    EXPECT_EQ(a.get_type(), 5u);
    EXPECT_EQ(a.get_message(), "Ztk Memory Exception: Resource y");
}

TEST(ZtkException, LastErrorText)
{
    SetLastError(ERROR_FILE_NOT_FOUND);
    // Read directly after SetLastError, since other calls in between could replace the thread's
    // error code.
    const ztk::string text = ztk::get_last_error();
    EXPECT_FALSE(text.empty());
    SetLastError(0x2FFFFFFF);  // no system text
    EXPECT_EQ(ztk::get_last_error(), "");
}

TEST(ZtkException, CharBufferCopyCopiesExactlyCount)
{
    char target[5] = {'x', 'x', 'x', 'x', 'x'};
    // The count decides, not the zero: four characters including the embedded zero are copied, and
    // the fifth stays 'x'. The comparison gives explicit lengths because a plain literal would
    // stop at that zero.
    ztk::char_buffer_copy(target, "ab\0cd", 4);
    EXPECT_EQ(std::string(target, 5), std::string("ab\0cx", 5));
}

} // namespace
