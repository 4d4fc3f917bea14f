// The delay table's speed classes and slack, from given access costs. Counts may differ by
// one from the exact quotient: the table truncates floating-point times.
#include "BusTiming.h"
#include "DelayLoop.h"

#include <gtest/gtest.h>

using namespace CKavrel;

namespace {

constexpr double unit = 1e-9;   // one loop iteration per nanosecond
const AccessCosts costs{200e-9, 100e-9, 50e-9, unit};

} // namespace

TEST(BusTiming, SpeedClassAndSlack)
{
    // At a class's own maximum there is no slack; at half of it, half the period left over.
    EXPECT_EQ(0, slackCount(400000, unit));
    EXPECT_EQ(0, slackCount(100000, unit));
    EXPECT_NEAR(5000, slackCount(50000, unit), 1);
    EXPECT_LT(slackCount(1000000, unit), 0);
    EXPECT_EQ(100000, timingSetFor(100000).maximumFrequency);
    EXPECT_EQ(400000, timingSetFor(100001).maximumFrequency);
}

TEST(BusTiming, DelayTableEntries)
{
    const DelayTable fast = computeDelayTable(400000, costs);
    EXPECT_NEAR(600, fast.startSetup, 1);
    EXPECT_NEAR(600, fast.startHold, 1);
    EXPECT_NEAR(100, fast.stopDataSetup, 1);
    EXPECT_NEAR(700, fast.busFree, 1);             // clock low - stop setup
    EXPECT_NEAR(1200, fast.lowAfterRelease, 1);    // clock low - release write
    EXPECT_NEAR(1100, fast.lowAfterDrive, 1);      // clock low - drive write
    EXPECT_NEAR(900, fast.high, 1);                // rise + high + 0.3 us - both writes
    EXPECT_NEAR(850, fast.highBeforeSampling, 1);  // ... - one read
    EXPECT_NEAR(1300, fast.low, 1);
    EXPECT_NEAR(50, fast.pollCost, 1);
    EXPECT_NEAR(500000000, fast.stretchBudget, 1);
    EXPECT_NEAR(1000, fast.settleAfterStretch, 1);

    // The slack is added to the bus steps but not to the fixed costs.
    const DelayTable slow = computeDelayTable(50000, costs);
    EXPECT_NEAR(5000 + 4700, slow.startSetup, 1);
    EXPECT_NEAR(5000 + 4700, slow.low, 1);
    EXPECT_NEAR(50, slow.pollCost, 1);
    EXPECT_NEAR(1000, slow.settleAfterStretch, 1);
}

TEST(DelayLoop, CalibratedCostIsPositiveAndStable)
{
    const double perIteration = DelayLoop::secondsPerIteration();
    EXPECT_GT(perIteration, 0.0);
    EXPECT_LT(perIteration, 1e-6);
    EXPECT_EQ(perIteration, DelayLoop::secondsPerIteration());
    EXPECT_EQ(0, DelayLoop::countFor(0.0));
}
