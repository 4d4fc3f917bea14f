/*
 * Measures CPU and elapsed time between labelled points and keeps the results in a text file.
 * sample gathers the raw counters, report turns neighbouring samples into differences, and
 * appendTo reads the old file, merges it through keptText and writes the whole file again.
 * Failures to find the folder or open the file are passed over.
 */
#include "grid/CpuTimeRecorder.h"

#include <cmn/ApplicationFolders.h>

#include <windows.h>

#include <exception>
#include <fstream>
#include <sstream>

namespace KavrelCtrls {

namespace {

uint64_t ticksOf(const FILETIME& time)
{
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// A larger file is not a report of ours: it starts afresh.
constexpr std::streamoff readLimit = 1 << 20;

} // namespace

void CpuTimeRecorder::sample(const ztk::string& label)
{
    Sample now;
    now.label = label;
    FILETIME creation, exit, kernel, user;
    // The times are those of the calling thread, so thread differences mean something only between
    // samples taken on the same thread. If a call fails, its fields stay 0.
    if (GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user)) {
        now.threadKernel = ticksOf(kernel);
        now.threadUser = ticksOf(user);
    }
    if (GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user)) {
        now.processKernel = ticksOf(kernel);
        now.processUser = ticksOf(user);
    }
    now.ticks = GetTickCount();
    m_samples.push_back(now);
}

ztk::string CpuTimeRecorder::report() const
{
    std::ostringstream text;
    text << m_name << "\n";
    for (size_t i = 0; i < m_samples.size(); ++i) {
        if (i > 0) {
            const Sample& a = m_samples[i - 1];
            const Sample& b = m_samples[i];
            // Ten units of 100 ns make a microsecond: a difference of 25000 is printed as 2500us.
            text << "pud:" << (b.processUser - a.processUser) / 10 << "us,\t"
                 << "pkd:" << (b.processKernel - a.processKernel) / 10 << "us,\t"
                 << "tud:" << (b.threadUser - a.threadUser) / 10 << "us,\t"
                 << "tkd:" << (b.threadKernel - a.threadKernel) / 10 << "us,\t"
                 << "rd:" << (b.ticks - a.ticks) << "ms\n";
        }
        text << m_samples[i].label << ":\t";
    }
    text << "\n";
    return text.str();
}

// Cuts the text into reports at each line equal to the name; the very first line starts one
// whatever it says. With two old reports, the new one and kept at 2, the last loop starts at 3 - 2
// = 1 and drops the oldest.
ztk::string CpuTimeRecorder::keptText(const ztk::string& existing, const ztk::string& name, const ztk::string& report,
                                      size_t kept)
{
    std::vector<std::string> reports;
    const std::string nameLine = name + "\n";
    for (size_t pos = 0; pos < existing.size();) {
        const size_t lineEnd = existing.find('\n', pos);
        const size_t end = lineEnd == std::string::npos ? existing.size() : lineEnd + 1;
        const std::string line = existing.substr(pos, end - pos);
        if (reports.empty() || line == nameLine)
            reports.push_back(line);
        else
            reports.back() += line;
        pos = end;
    }
    reports.push_back(report);
    std::string text;
    for (size_t i = reports.size() > kept ? reports.size() - kept : 0; i < reports.size(); ++i)
        text += reports[i];
    return text;
}

void CpuTimeRecorder::appendTo(const ztk::string& folder) const
{
    const std::string path = folder + "\\" + m_name;
    std::string existing;
    {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        // Opened at its end, the stream's position is the file size. An empty or too large file
        // leaves existing empty, so the new report replaces it.
        if (in && in.tellg() > 0 && in.tellg() <= readLimit) {
            existing.resize(static_cast<size_t>(in.tellg()));
            in.seekg(0);
            in.read(existing.data(), static_cast<std::streamsize>(existing.size()));
            existing.resize(static_cast<size_t>(in.gcount()));
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out << keptText(existing, m_name, report(), keptReports);
}

void CpuTimeRecorder::append() const
{
    try {
        appendTo(cmn::getKavrelApplicationDataFolderPath());
    } catch (const std::exception&) {
        // No folder, no report.
    }
}

} // namespace KavrelCtrls
