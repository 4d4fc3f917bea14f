// The pace at which the board takes the host's bytes.
#include "boardsim/BytePace.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace boardsim;
using std::chrono::milliseconds;

TEST(BytePace, ASteadyRateWithASmallBurstAndNoLimitUnpaced)
{
    BytePace pace;
    const BytePace::Clock::time_point start{};
    // Without a rate the allowance is unlimited and there is no next time to wait for.
    EXPECT_EQ(pace.allowance(start), SIZE_MAX);
    EXPECT_FALSE(pace.nextAllowed(start));

    // 1000 bytes a second is one byte per millisecond, and the count starts at zero when the rate
    // is set.
    pace.setRate(1000, start);
    EXPECT_EQ(pace.allowance(start), 0u);
    EXPECT_EQ(pace.nextAllowed(start), start + milliseconds(1));
    EXPECT_EQ(pace.allowance(start + milliseconds(3)), 3u);
    pace.taken(3);
    EXPECT_EQ(pace.allowance(start + milliseconds(3)), 0u);
    EXPECT_EQ(pace.nextAllowed(start + milliseconds(3)), start + milliseconds(4));
    // A long idle time earns 5 ms worth only.
    const auto later = start + std::chrono::seconds(2);
    EXPECT_EQ(pace.allowance(later), 5u);
    pace.taken(5);
    EXPECT_EQ(pace.allowance(later), 0u);
    // Ten milliseconds would earn 10 bytes, but the 5 ms cap holds it to 5.
    EXPECT_EQ(pace.allowance(later + milliseconds(10)), 5u);
}
