// Labelled samples of the thread's and the process's CPU times and the tick count, reported as
// the differences between consecutive samples and appended to a report file of the recorder's
// name in the application data folder. The file keeps the last keptReports reports.
#pragma once

#include <ztk/string.h>

#include <cstdint>
#include <vector>

namespace KavrelCtrls {

class CpuTimeRecorder {
public:
    struct Sample {
        ztk::string label;
        // 100-ns units.
        uint64_t threadKernel = 0;
        uint64_t threadUser = 0;
        uint64_t processKernel = 0;
        uint64_t processUser = 0;
        // Milliseconds.
        uint32_t ticks = 0;
    };

    static constexpr size_t keptReports = 64;

    explicit CpuTimeRecorder(const ztk::string& name) : m_name(name) {}

    void sample(const ztk::string& label);
    void add(const Sample& sample) { m_samples.push_back(sample); }
    // The name line, then per sample its label and ":\t", each but the first preceded by the
    // differences to the previous one; "\n" at the end.
    ztk::string report() const;
    // Appends the report to the file in the folder; nothing when it cannot be written.
    void appendTo(const ztk::string& folder) const;
    // Appends the report to the file in the application data folder.
    void append() const;

    // The existing text with the report appended, only the last `kept` reports of the name left.
    static ztk::string keptText(const ztk::string& existing, const ztk::string& name, const ztk::string& report,
                                size_t kept);

private:
    ztk::string m_name;
    std::vector<Sample> m_samples;
};

} // namespace KavrelCtrls
