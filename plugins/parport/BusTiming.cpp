/*
 * Turns I2C minimum times and measured port costs into delay-loop counts for the bus engine. The
 * frequency picks a timing set and yields a slack count, which computeDelayTable adds to each bus
 * phase, while polling and stretch values go without it.
 */
#include "BusTiming.h"

namespace CKavrel {

namespace {

constexpr TimingSet standardMode = {100000, 4.7e-6, 4.0e-6, 0.25e-6, 4.0e-6, 4.7e-6, 4.0e-6, 1.0e-6};
constexpr TimingSet fastMode = {400000, 0.6e-6, 0.6e-6, 0.1e-6, 0.6e-6, 1.3e-6, 0.6e-6, 0.3e-6};

constexpr double stretchBudget = 0.5;
constexpr double settleAfterStretch = 1e-6;
constexpr double highMargin = 0.3e-6;

int64_t counts(double seconds, double secondsPerIteration)
{
    // The cast truncates towards zero, and a negative time gives a negative count.
    return static_cast<int64_t>(seconds / secondsPerIteration);
}

} // namespace

const TimingSet& timingSetFor(int64_t frequency)
{
    return frequency <= 100000 ? standardMode : fastMode;
}

int64_t slackCount(int64_t frequency, double secondsPerIteration)
{
    const double f = static_cast<double>(frequency);
    // At 50 kHz the period is 20 us against a minimum of 10 us, so the slack is 10 us and each
    // half of the clock gets 5 us.
    const double slack = (1.0 - f / timingSetFor(frequency).maximumFrequency) / f;
    return counts(slack * 0.5, secondsPerIteration);
}

DelayTable computeDelayTable(int64_t frequency, const AccessCosts& costs)
{
    const TimingSet& set = timingSetFor(frequency);
    const double unit = costs.secondsPerIteration;
    const int64_t h = slackCount(frequency, unit);
    // Port writes already take up part of the high phase, so their cost comes off: standard mode
    // starts from 1.0 + 4.0 + 0.3 = 5.3 us.
    const double highTime = set.riseTime + set.clockHigh + highMargin - costs.releaseSdaWrite -
                            costs.driveSdaWrite;
    DelayTable table;
    table.startSetup = h + counts(set.startSetup, unit);
    table.startHold = h + counts(set.startHold, unit);
    table.stopDataSetup = h + counts(set.stopDataSetup, unit);
    table.stopSetup = h + counts(set.stopSetup, unit);
    table.busFree = h + counts(set.clockLow - set.stopSetup, unit);
    table.lowAfterRelease = h + counts(set.clockLow - costs.releaseSdaWrite, unit);
    table.lowAfterDrive = h + counts(set.clockLow - costs.driveSdaWrite, unit);
    table.high = h + counts(highTime, unit);
    table.highBeforeSampling = h + counts(highTime - costs.sdaRead, unit);
    table.low = h + counts(set.clockLow, unit);
    table.pollCost = counts(costs.sdaRead, unit);
    table.stretchBudget = counts(stretchBudget, unit);
    table.settleAfterStretch = counts(settleAfterStretch, unit);
    return table;
}

} // namespace CKavrel
