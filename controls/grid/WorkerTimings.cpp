/*
 * Sums milliseconds and a count per step under one mutex; a Scope measures its own lifetime and
 * adds it on destruction, also when an exception ends the block.
 */
#include "grid/WorkerTimings.h"

namespace KavrelCtrls {

void WorkerTimings::add(Step step, double ms)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_figures[step].ms += ms;
    ++m_figures[step].count;
}

WorkerTimings::Figures WorkerTimings::figures() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_figures;
}

void WorkerTimings::reset()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_figures = Figures{};
}

const char* WorkerTimings::name(Step step)
{
    // The texts follow the order of the Step enumerators, so a new step needs its name at the same
    // position.
    static const char* const names[StepCount] = {"project",      "IsConnected", "open group", "progress",
                                                 "accessors",    "nested",      "send",       "close nested",
                                                 "store",        "post",        "close group", "batch"};
    return step < StepCount ? names[step] : "";
}

WorkerTimings::Scope::~Scope()
{
    m_timings.add(m_step, std::chrono::duration<double, std::milli>(Clock::now() - m_start).count());
}

} // namespace KavrelCtrls
