#include "vod/TimingProfile.h"

#include <windows.h>

namespace vod {

namespace {

uint64_t ticks(const FILETIME& time)
{
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The current readings, as totals of one hit.
TimingTotals sample()
{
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

void appendToFile(const std::string& path, const std::string& text)
{
    HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

} // namespace

TimingProfile::TimingProfile(std::string name) : m_name(std::move(name)) {}

TimingProfile::~TimingProfile()
{
    const TimingTotals used = totals();
    if (used.hits != 0)
        appendToFile(m_name, report(m_name, used));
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
    const uint32_t hits = totals.hits ? totals.hits : 1;
    return name + ": " + std::to_string(totals.hits) + " hit(s)\n" +
           "pu:" + us(totals.processUser) + "pk:" + us(totals.processKernel) +
           "tu:" + us(totals.threadUser) + "tk:" + us(totals.threadKernel) +
           "rt:" + std::to_string(totals.realTime) + "ms,\t" +
           "rt_avr:" + std::to_string(totals.realTime / hits) + "ms,\t" +
           "puk_avr:" + std::to_string((totals.processUser + totals.processKernel) / 10000 / hits) +
           "ms\n";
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
    run.realTime = end.realTime - m_start.realTime;
    m_profile.add(run);
}

} // namespace vod
