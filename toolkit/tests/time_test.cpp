/*
 * Checks calendar times and durations of the ztk library against fixed dates worked out by hand,
 * so an expected value depends on neither the clock nor the time zone except in the test that
 * reads the clocks. Two times subtract to a timer, and a timer added to a time goes through the
 * count of 100-nanosecond units that the round-trip test pins down.
 */
#include "ztk/time.h"

#include <gtest/gtest.h>

namespace {

using ztk::time;
using ztk::timer;

TEST(ZtkTime, DifferencesBorrowAcrossFields)
{
    struct diff_case {
        const char* name;
        time end;
        time start;
        timer expected;
    };
    // The two February rows differ only in the century rule: 2000 is divisible by 400 and has a 29
    // February, 1900 is not and has none. In the last row the hours give 1 - 23 = -22, so one day
    // is borrowed and 2 hours remain.
    const diff_case cases[] = {
        {"one millisecond", time(5, time::january, 2009, 10, 0, 0, 0), time(5, time::january, 2009, 9, 59, 59, 999),
         timer(0, 0, 0, 0, 1)},
        {"leap year 2000", time(1, time::march, 2000), time(28, time::february, 2000), timer(2)},
        {"no leap year 1900", time(1, time::march, 1900), time(28, time::february, 1900), timer(1)},
        {"across a year", time(1, time::january, 2001), time(31, time::december, 2000), timer(1)},
        {"hours borrow a day", time(2, time::january, 2009, 1), time(1, time::january, 2009, 23), timer(0, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.end - c.start, c.expected) << (c.end - c.start).to_string();
        // The constructor takes the start first, the reverse of the subtraction's operand order.
        EXPECT_EQ(timer(c.start, c.end), c.expected);
    }
}

TEST(ZtkTime, FormatsWithNamesAndTwoBlanksBeforeTheYear)
{
    time monday(5, time::january, 2009, 13, 4, 9, 7);
    monday.set_day_of_week(time::monday);
    EXPECT_EQ(monday.to_string(), "Monday January 05 13:04:09.007  2009");
    // Built from fields without a day of week: the name comes from the date.
    EXPECT_EQ(time(5, time::january, 2009, 13, 4, 9, 7).to_string(), "Monday January 05 13:04:09.007  2009");
    EXPECT_EQ(time(0, time::month(0), 0).to_string(), "  00 00:00:00.000  0");
}

TEST(ZtkTime, FileTimeScaleRoundTripsAndArithmetic)
{
    const time start(28, time::february, 2000, 23, 30, 0, 0);
    const time back(start.to_100nanosecs());
    EXPECT_EQ(back.get_day_of_week(), time::monday);
    EXPECT_EQ(back.get_day(), 28);
    EXPECT_EQ(back.get_hour(), 23);

    const time later = start + timer(1, 1);
    EXPECT_EQ(later.get_month(), time::march);
    EXPECT_EQ(later.get_day(), 1);
    EXPECT_EQ(later.get_hour(), 0);
    EXPECT_EQ(later.get_minute(), 30);
    EXPECT_EQ(later.get_day_of_week(), time::wednesday);
    EXPECT_EQ((later - timer(1, 1)).to_100nanosecs(), start.to_100nanosecs());

    // An impossible date is refused on conversion, not on construction.
    EXPECT_THROW(time(31, time::february, 2001).to_100nanosecs(), ztk::exception);
}

TEST(ZtkTime, ReadsTheClocks)
{
    const time now;
    const time utc(time::utc);
    EXPECT_GE(now.get_year(), 2020);
    EXPECT_LT(now.get_day_of_week(), 7);
    EXPECT_GE(utc.get_year(), 2020);
}

TEST(ZtkTimer, Int64AndText)
{
    // One day is 86400 seconds of 10,000,000 units each.
    EXPECT_EQ(timer(1).to_int64(), 864000000000LL);
    EXPECT_EQ(timer(0, 0, 0, 1, 500).to_int64(), 15000000LL);
    // Long durations must not wrap.
    EXPECT_EQ(timer(30000).to_int64(), 30000LL * 864000000000LL);
    EXPECT_EQ(timer(2, 3, 4, 5, 6).to_string(), "2 days, 3 hours, 4 minutes, 5.006 seconds");
}

} // namespace
