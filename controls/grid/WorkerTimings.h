// Wall time the grid's worker spends in each step of its batches, summed with a count per step
// since the last reset; the benchmark prints them. Adding is thread-safe and cheap.
#pragma once

#include "ControlsApi.h"

#include <array>
#include <chrono>
#include <mutex>

namespace KavrelCtrls {

class KAVRELCTRLS_API WorkerTimings {
public:
    enum Step {
        Project,
        IsConnected,
        OpenGroup,
        Progress,
        Accessors,
        Nested,
        Send,
        CloseNested,
        Store,
        Post,
        CloseGroup,
        Batch,
        StepCount
    };
    struct Figure {
        double ms = 0;
        unsigned long count = 0;
    };
    using Figures = std::array<Figure, StepCount>;

    void add(Step step, double ms);
    Figures figures() const;
    void reset();
    static const char* name(Step step);

    // Adds the time from its construction to its end to a step.
    class Scope {
    public:
        Scope(WorkerTimings& timings, Step step) : m_timings(timings), m_step(step), m_start(Clock::now()) {}
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        using Clock = std::chrono::steady_clock;
        WorkerTimings& m_timings;
        Step m_step;
        Clock::time_point m_start;
    };

private:
    mutable std::mutex m_lock;
    Figures m_figures{};
};

} // namespace KavrelCtrls
