// The I2C timing sets and the delay table computed from them before every transfer.
#pragma once

#include <cstdint>

namespace CKavrel {

// Minimum times of one bus speed class, in seconds.
struct TimingSet {
    double maximumFrequency;
    double startSetup;
    double startHold;
    double stopDataSetup;
    double stopSetup;
    double clockLow;
    double clockHigh;
    double riseTime;
};

// Standard mode up to 100 kHz, fast mode above.
const TimingSet& timingSetFor(int64_t frequency);

// What one port access costs, in seconds, and the delay loop's cost per iteration.
struct AccessCosts {
    double driveSdaWrite;
    double releaseSdaWrite;
    double sdaRead;
    double secondsPerIteration;
};

// Delay-loop counts for each step of the bus engine.
struct DelayTable {
    int64_t startSetup;
    int64_t startHold;
    int64_t stopDataSetup;
    int64_t stopSetup;
    int64_t busFree;
    int64_t lowAfterRelease;
    int64_t lowAfterDrive;
    int64_t high;
    int64_t highBeforeSampling;
    int64_t low;
    int64_t pollCost;
    int64_t stretchBudget;
    int64_t settleAfterStretch;
};

// Half the time a clock period has beyond the speed class's minimum, in loop counts; zero at
// the class's maximum frequency and negative above it. The frequency must be positive.
int64_t slackCount(int64_t frequency, double secondsPerIteration);

DelayTable computeDelayTable(int64_t frequency, const AccessCosts& costs);

} // namespace CKavrel
