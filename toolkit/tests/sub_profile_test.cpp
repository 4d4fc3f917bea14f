/*
 * Checks ztk::sub_profile, a view that puts its base and a backslash before each section name and
 * passes the call on to a target profile. A recording_profile serves as the target, so its log
 * shows exactly what arrived.
 */
#include "ztk/sub_profile.h"

#include <gtest/gtest.h>

#include <string>

#include "recording_profile.h"

using ztk::auto_ptr;
using ztk::sub_profile;
using ztk_test::recording_profile;

TEST(SubProfileTest, PrefixesEverySection)
{
    auto_ptr<recording_profile> target(new recording_profile);
    // The converted pointer shares the object, so the test can still look into the target.
    sub_profile view(auto_ptr<ztk::iprofile>(target), "A");
    target->ints["A\\S|K"] = 9;
    EXPECT_EQ(view.read_int("S", "K", 5), 9);
    view.write_string("Bars", "k", "v");
    EXPECT_EQ(view.read_string("Bars", "k", "d"), "v");
    const char byte = 'q';
    view.write_binary("S", "b", &byte, 1);
    EXPECT_EQ(view.get_binary_size("S", "b"), 1u);
    // Comparing the whole log also catches an extra call or a changed order.
    const std::vector<std::string> expected = {"read_int A\\S K 5", "write_string A\\Bars k v",
                                               "read_string A\\Bars k d", "write_binary A\\S b q",
                                               "get_binary_size A\\S b "};
    EXPECT_EQ(target->calls, expected);

    // An empty base still adds the backslash, so S arrives as \S.
    sub_profile no_base(auto_ptr<ztk::iprofile>(target), "");
    no_base.write_by_index_string("S", "File", 3, "x");
    EXPECT_EQ(target->calls.back(), "write_by_index_string \\S File 3=x");
}

TEST(SubProfileTest, EmptyTargetThrows)
{
    // Building the view over an empty target succeeds; the first call through it throws.
    sub_profile view(auto_ptr<ztk::iprofile>(), "A");
    try {
        view.read_bool("S", "K", true);
        FAIL() << "read through an empty target";
    } catch (const ztk::memory_exception& e) {
        EXPECT_EQ(e.get_message(), "Ztk Memory Exception: Null Pointer auto_ptr::operator->");
    }
}
