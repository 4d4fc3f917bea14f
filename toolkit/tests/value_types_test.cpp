/*
 * Pins down the observable behaviour of four small value types: checksum, identifier, colour and
 * the point, size and rectangle family. Each test builds its own values and shares nothing with
 * the others. In the editing tests a variable is changed step by step, so each expectation depends
 * on the calls before it.
 */
#include <gtest/gtest.h>

#include "ztk/color_ref.h"
#include "ztk/crc32.h"
#include "ztk/geometry.h"
#include "ztk/uid.h"

namespace {

TEST(ZtkCrc32, IsoHdlcCheckValue)
{
    const unsigned char digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(static_cast<unsigned int>(ztk::Crc32::stringCrc32(digits, 9)), 0xCBF43926u);
    EXPECT_EQ(ztk::Crc32::stringCrc32(digits, 0), 0);
    // A negative length counts as empty input and must not be turned into a huge unsigned one.
    EXPECT_EQ(ztk::Crc32::stringCrc32(digits, -1), 0);
}

TEST(ZtkUid, TextOrderAndCreation)
{
    const GUID guid = {0x0120A5B5, 0xABCD, 0xEF12, {0x8F, 0xEF, 0x27, 0x69, 0x23, 0x0A, 0x88, 0x23}};
    const ztk::uid id(guid);
    // The third group is in lower case and the others in upper case; text compared byte by byte
    // depends on this mix.
    EXPECT_EQ(id.to_string(), "{0120A5B5-ABCD-ef12-8FEF-2769230A8823}");

    ztk::uid a, b;
    a.create();
    b.create();
    EXPECT_NE(a, b);
    EXPECT_EQ(a, ztk::uid(a.get_guid()));
    // Exactly one of the two may hold for different identifiers, as ordered containers require.
    EXPECT_NE(a < b, b < a);

    // Memory order, bytes unsigned: Data1 is little-endian, so its lowest byte decides first.
    const ztk::uid low(GUID{0x000000FF, 0, 0, {0}});
    // In memory this begins 00 01 and the other FF 00, so the larger number sorts first.
    const ztk::uid high(GUID{0x00000100, 0, 0, {0}});
    EXPECT_TRUE(high < low);
}

TEST(ZtkColorRef, ChannelsAndTolerance)
{
    EXPECT_EQ(ztk::color_ref().get_value(), 0xFFFFFFFFul);
    ztk::color_ref c(1, 2, 3, 4);
    // Red sits in the lowest byte and the reserved byte in the highest.
    EXPECT_EQ(c.get_value(), 0x04030201ul);
    c.set_green(0xAA);
    EXPECT_EQ(c.get_green(), 0xAA);
    EXPECT_EQ(c.get_red(), 1);

    const ztk::color_ref red0(0, 10, 10), red3(3, 10, 10);
    EXPECT_FALSE(red0.compare(red3, 1));  // 3 * 100 / 255 is about 1.18 percent
    EXPECT_TRUE(red0.compare(red3, 2));
    EXPECT_FALSE(red0.compare(red3, 0));
    EXPECT_FALSE(ztk::color_ref(0, 10, 10, 1).compare(red0, 0));  // reserved byte counts only without tolerance
    EXPECT_TRUE(ztk::color_ref(0, 10, 10, 1).compare(red0.get_value(), 1));

    EXPECT_DOUBLE_EQ(ztk::color_ref(0, 0, 0).get_distance(ztk::color_ref(3, 4, 0)), 5.0);
    // The root of 9 + 16 + 144 is 13.
    EXPECT_EQ(ztk::color_ref(3, 4, 12).get_brightness(), 13u);
}

TEST(ZtkGeometry, RectangleQueries)
{
    const ztk::rect r(0, 0, 5, 5);
    // The true centre is 2.5; integer coordinates drop the half.
    EXPECT_EQ(r.get_center(), ztk::point(2, 2));
    // The right edge lies outside the rectangle, so x = 4 is the last column inside.
    EXPECT_FALSE(r.is_point_in_rect(ztk::point(5, 0)));
    EXPECT_TRUE(r.is_point_in_rect(ztk::point(0, 4)));
    EXPECT_EQ(r.get_size(), ztk::size(5, 5));
    EXPECT_FALSE(r.is_empty());
    EXPECT_TRUE(ztk::rect(0, 0, 0, 5).is_empty());
    EXPECT_TRUE(ztk::rect().is_null());
    EXPECT_EQ(ztk::rect(ztk::point(1, 2), ztk::size(3, 4)), ztk::rect(1, 2, 4, 6));
    EXPECT_EQ(r.to_string("%ld,%ld,%ld,%ld"), "0,0,5,5");
}

TEST(ZtkGeometry, RectangleEditing)
{
    ztk::rect r(10, 10, 20, 20);
    // The returned corner refers to the rectangle's own fields, so writing to it moves the left
    // edge.
    r.get_top_left().x = 12;
    EXPECT_EQ(r.left, 12);
    r.inflate(2, 3);
    EXPECT_EQ(r, ztk::rect(10, 7, 22, 23));
    // Each edge moves inward by its own amount: 10 + 1, 7 + 2, 22 - 3 and 23 - 4.
    r.deflate(ztk::rect(1, 2, 3, 4));
    EXPECT_EQ(r, ztk::rect(11, 9, 19, 19));
    r += ztk::point(1, 1);
    EXPECT_EQ(r, ztk::rect(12, 10, 20, 20));

    ztk::rect reversed(5, 6, 1, 2);
    reversed.normalize();
    EXPECT_EQ(reversed, ztk::rect(1, 2, 5, 6));

    const ztk::rect a(0, 0, 10, 10), b(5, 5, 15, 15), apart(20, 20, 30, 30);
    EXPECT_EQ(a & b, ztk::rect(5, 5, 10, 10));
    EXPECT_EQ(a | b, ztk::rect(0, 0, 15, 15));
    ztk::rect none(1, 1, 2, 2);
    // Without an overlap the old contents are cleared as well as false returned.
    EXPECT_FALSE(none.set_intersect(a, apart));
    EXPECT_TRUE(none.is_null());
    ztk::rect cut;
    // The second rectangle covers the full width of the lower half, so what remains is still one
    // rectangle.
    EXPECT_TRUE(cut.set_subtract(a, ztk::rect(0, 5, 10, 10)));
    EXPECT_EQ(cut, ztk::rect(0, 0, 10, 5));
    EXPECT_EQ(a + ztk::size(1, 2), ztk::rect(1, 2, 11, 12));
}

TEST(ZtkGeometry, PointsAndSizes)
{
    ztk::point p(ztk::size(3, 4));
    EXPECT_EQ(p, ztk::point(3, 4));
    p += ztk::size(1, 1);
    p -= ztk::point(2, 2);
    EXPECT_EQ(p, ztk::point(2, 3));
    EXPECT_EQ(p.offset(1, 1).to_string("%ld/%ld"), "3/4");
    ztk::size s(1, 2);
    s += ztk::size(2, 2);
    EXPECT_EQ(s.to_string("%ldx%ld"), "3x4");
}

} // namespace
