/*
 * Measures processor and elapsed time of compiler steps and writes the sums to text reports. A
 * TimingScope samples the clocks when made and again when destroyed, and adds the difference to
 * its profile under the profile's lock. The profile's destructor formats the totals and merges
 * them into the report file, dropping the oldest blocks. The two shared profiles are function
 * statics, so that happens at normal process exit.
 */
#include "vod/TimingProfile.h"

#include <windows.h>

#include <vector>

namespace vod {

namespace {

// Joins the two 32-bit halves of a FILETIME into one count of 100-ns units.
uint64_t ticks(const FILETIME& time)
{
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The current readings, as totals of one hit.
TimingTotals sample()
{
    // The fields start at 0 and stay so when a query fails.
    TimingTotals now;
    FILETIME creation, exit, kernel, user;
    if (GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user)) {
        now.threadUser = ticks(user);
        now.threadKernel = ticks(kernel);
    }
    if (GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user)) {
        now.processUser = ticks(user);
        now.processKernel = ticks(kernel);
    }
    now.realTime = GetTickCount();
    return now;
}

// Reads, trims and rewrites the report alone: processes that end together wait for each other.
void appendToReport(const std::string& path, const std::string& name, const std::string& block, size_t kept)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    // Retries for about one second, 100 times 10 ms, and only while another process has the file
    // open; another error gives up at once, and the report is lost without notice.
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        // Share mode 0 keeps others out from the read to the rewrite, so two processes cannot
        // overwrite each other's blocks.
        file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() != ERROR_SHARING_VIOLATION)
                return;
            Sleep(10);
        }
    }
    if (file == INVALID_HANDLE_VALUE)
        return;
    constexpr DWORD kReadLimit = 1 << 20;  // a larger report is not ours: start it afresh
    std::string existing;
    LARGE_INTEGER size;
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= kReadLimit) {
        existing.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        if (!ReadFile(file, existing.data(), static_cast<DWORD>(existing.size()), &read, nullptr))
            read = 0;
        // Cuts the buffer to the bytes really read, or to nothing after a failed read.
        existing.resize(read);
    }
    const std::string text = TimingProfile::keptReport(existing, name, block, kept);
    DWORD written = 0;
    // The read moved the file position, so it goes back to the start; SetEndOfFile then cuts off
    // what is left of a longer old report.
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    SetEndOfFile(file);
    CloseHandle(file);
}

} // namespace

TimingProfile::TimingProfile(std::string name) : m_name(std::move(name)) {}

TimingProfile::~TimingProfile()
{
    const TimingTotals used = totals();
    // A profile that timed no run leaves its report file untouched.
    if (used.hits != 0)
        appendToReport(reportPath(), m_name, report(m_name, used), kKeptBlocks);
}

void TimingProfile::setReportFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_folder = folder;
}

std::string TimingProfile::reportPath() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    // With no folder set, the bare name resolves against the current folder.
    return m_folder.empty() ? m_name : m_folder + "\\" + m_name;
}

void TimingProfile::add(const TimingTotals& run)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_totals.hits += run.hits;
    m_totals.threadUser += run.threadUser;
    m_totals.threadKernel += run.threadKernel;
    m_totals.processUser += run.processUser;
    m_totals.processKernel += run.processKernel;
    m_totals.realTime += run.realTime;
}

TimingTotals TimingProfile::totals() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_totals;
}

std::string TimingProfile::report(const std::string& name, const TimingTotals& totals)
{
    const auto us = [](uint64_t hundredNs) { return std::to_string(hundredNs / 10) + "us,\t"; };
    // Avoids a division by zero when nothing was timed.
    const uint32_t hits = totals.hits ? totals.hits : 1;
    // For 2 hits with 300000 user and 100000 kernel units of process time this gives pu:30000us,
    // pk:10000us and puk_avr:20ms.
    return name + ": " + std::to_string(totals.hits) + " hit(s)\n" +
           "pu:" + us(totals.processUser) + "pk:" + us(totals.processKernel) +
           "tu:" + us(totals.threadUser) + "tk:" + us(totals.threadKernel) +
           "rt:" + std::to_string(totals.realTime) + "ms,\t" +
           "rt_avr:" + std::to_string(totals.realTime / hits) + "ms,\t" +
           "puk_avr:" + std::to_string((totals.processUser + totals.processKernel) / 10000 / hits) +
           "ms\n";
}

std::string TimingProfile::keptReport(const std::string& existing, const std::string& name,
                                      const std::string& block, size_t kept)
{
    std::vector<std::string> blocks;
    const std::string start = name + ": ";
    for (size_t pos = 0; pos < existing.size();) {
        const size_t lineEnd = existing.find('\n', pos);
        const size_t end = lineEnd == std::string::npos ? existing.size() : lineEnd + 1;
        const std::string line = existing.substr(pos, end - pos);
        // A block begins at a line that starts with the name and a colon. Text before the first
        // such line forms a block of its own, so it ages out like the others.
        if (blocks.empty() || line.rfind(start, 0) == 0)
            blocks.push_back(line);
        else
            blocks.back() += line;
        pos = end;
    }
    blocks.push_back(block);
    std::string text;
    // With 64 old blocks and the new one, 65 in all, and 64 to keep, the copy starts at index 1
    // and drops the oldest.
    for (size_t i = blocks.size() > kept ? blocks.size() - kept : 0; i < blocks.size(); ++i)
        text += blocks[i];
    return text;
}

TimingProfile& TimingProfile::xmlToVod()
{
    static TimingProfile profile("vodCompiler__xml_to_vod.txt");
    return profile;
}

TimingProfile& TimingProfile::saveVod()
{
    static TimingProfile profile("vodCompiler__save_vod.txt");
    return profile;
}

TimingScope::TimingScope(TimingProfile& profile) : m_profile(profile), m_start(sample()) {}

TimingScope::~TimingScope()
{
    const TimingTotals end = sample();
    TimingTotals run;
    run.hits = 1;
    run.threadUser = end.threadUser - m_start.threadUser;
    run.threadKernel = end.threadKernel - m_start.threadKernel;
    run.processUser = end.processUser - m_start.processUser;
    run.processKernel = end.processKernel - m_start.processKernel;
    // GetTickCount wraps after about 49.7 days; the unsigned difference stays right across one
    // wrap.
    run.realTime = end.realTime - m_start.realTime;
    m_profile.add(run);
}

} // namespace vod
