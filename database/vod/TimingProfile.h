// Totals of the time spent in one compiler step over every run in the process, appended when the
// process ends to a report file of the profile's name beside the last compiled file. A report
// keeps the blocks of the last kKeptBlocks processes.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace vod {

struct TimingTotals {
    uint32_t hits = 0;
    // 100-ns units.
    uint64_t threadUser = 0;
    uint64_t threadKernel = 0;
    uint64_t processUser = 0;
    uint64_t processKernel = 0;
    // Milliseconds.
    uint32_t realTime = 0;
};

class TimingProfile {
public:
    explicit TimingProfile(std::string name);
    // Appends the report when the profile was used.
    ~TimingProfile();
    TimingProfile(const TimingProfile&) = delete;
    TimingProfile& operator=(const TimingProfile&) = delete;

    static constexpr size_t kKeptBlocks = 64;

    const std::string& name() const { return m_name; }
    // The folder that the report goes to; the current folder until set.
    void setReportFolder(const std::string& folder);
    std::string reportPath() const;
    void add(const TimingTotals& run);
    TimingTotals totals() const;

    // The block appended at the end: name, hits, times in microseconds and milliseconds.
    static std::string report(const std::string& name, const TimingTotals& totals);

    // The report `existing` with `block` appended and only its last `kept` blocks left.
    static std::string keptReport(const std::string& existing, const std::string& name,
                                  const std::string& block, size_t kept);

    // The profiles of the compiler's two steps.
    static TimingProfile& xmlToVod();
    static TimingProfile& saveVod();

private:
    std::string m_name;
    std::string m_folder;
    mutable std::mutex m_lock;
    TimingTotals m_totals;
};

// Times one run of a step, also when the step ends by an exception.
class TimingScope {
public:
    explicit TimingScope(TimingProfile& profile);
    ~TimingScope();
    TimingScope(const TimingScope&) = delete;
    TimingScope& operator=(const TimingScope&) = delete;

private:
    TimingProfile& m_profile;
    TimingTotals m_start;
};

} // namespace vod
