// Waves of client processes timed around CKavrel.exe's idle exit: before the idle time-out ends,
// while the exit has revoked the class objects and waits its pause, while the server ends and
// after it has gone. Every activation and every first call succeeds, one server serves each wave
// (every client of a wave lists all of the wave's projects), no server is left after the last
// wave, and every server that started either served and left on idle or left the session to the
// one serving. The idle time-out is the test setting of the ctest entry (KAVREL_TEST_IDLE_TIMEOUT_MS).
#include "ServerTestSupport.h"
#include "WaveSignals.h"

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace lifecycletest;

constexpr DWORD kPauseMs = 1000;       // the exit's pause after revoking
constexpr HRESULT kAnotherServerServes = HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
constexpr int kRounds = 3;

DWORD idleTimeout()
{
    wchar_t text[16] = {};
    GetEnvironmentVariableW(L"KAVREL_TEST_IDLE_TIMEOUT_MS", text, 16);
    return static_cast<DWORD>(std::wcstoul(text, nullptr, 10));
}

// The gaps between the end of a wave (every client let go) and the next one, around the phases
// of the exit: counting down, revoked and pausing, ending, gone.
std::vector<DWORD> gapsAroundTheExit(DWORD idle)
{
    return {idle / 2, idle + 50, idle + 250, idle + 500, idle + 800, idle + kPauseMs - 50, idle + kPauseMs + 100,
            idle + kPauseMs + 600, idle + kPauseMs + 1500};
}

// Every CKavrel.exe that runs while the test does, looked at every 20 ms: how many at once, and
// each one's end.
class ServerWatch {
public:
    ServerWatch() : m_thread([this] { watch(); }) {}
    ~ServerWatch()
    {
        stop();
        for (auto& [pid, process] : m_processes)
            CloseHandle(process);
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int mostAtOnce() const { return m_mostAtOnce; }
    // The exit codes of the servers seen, after stop().
    std::map<DWORD, DWORD> exitCodes() const
    {
        std::map<DWORD, DWORD> codes;
        for (const auto& [pid, process] : m_processes) {
            DWORD code = STILL_ACTIVE;
            GetExitCodeProcess(process, &code);
            codes[pid] = code;
        }
        return codes;
    }

private:
    void watch()
    {
        while (!m_stop) {
            look();
            Sleep(20);
        }
    }
    void look()
    {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE)
            return;
        int running = 0;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
            if (_wcsicmp(entry.szExeFile, L"CKavrel.exe") != 0)
                continue;
            if (!m_processes.count(entry.th32ProcessID)) {
                if (HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                                 entry.th32ProcessID))
                    m_processes[entry.th32ProcessID] = process;
            }
            ++running;
        }
        CloseHandle(snapshot);
        m_mostAtOnce = std::max(m_mostAtOnce.load(), running);
    }

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_mostAtOnce{0};
    std::map<DWORD, HANDLE> m_processes;
    std::thread m_thread;
};

int runningServers()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    int count = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        count += _wcsicmp(entry.szExeFile, L"CKavrel.exe") == 0;
    CloseHandle(snapshot);
    return count;
}

// The test's side of WaveSignals.h, with the clients started.
class WaveCrowd {
public:
    explicit WaveCrowd(const std::wstring& name)
        : m_name(name), m_end(CreateEventW(nullptr, TRUE, FALSE, waveObjectName(name, L"end").c_str())),
          m_created(CreateSemaphoreW(nullptr, 0, kWaveClients, waveObjectName(name, L"created").c_str())),
          m_done(CreateSemaphoreW(nullptr, 0, kWaveClients, waveObjectName(name, L"done").c_str())),
          m_mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                       sizeof(WaveResult) * kWaveClients, resultsName(name).c_str()))
    {
        m_results = static_cast<WaveResult*>(MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, 0));
        for (int i = 0; i < kWaveClients; ++i) {
            m_go.push_back(CreateEventW(nullptr, FALSE, FALSE, waveObjectName(name, L"go", i).c_str()));
            m_list.push_back(CreateEventW(nullptr, FALSE, FALSE, waveObjectName(name, L"list", i).c_str()));
        }
        for (int i = 0; i < kWaveClients; ++i)
            m_clients.push_back(
                std::make_unique<servertest::ClientProcess>(L"activation_waves_client.exe", name + L" " + std::to_wstring(i)));
    }
    ~WaveCrowd()
    {
        SetEvent(m_end);
        for (auto& client : m_clients)
            client->waitForExit(30000);
        m_clients.clear();
        if (m_results)
            UnmapViewOfFile(m_results);
        for (HANDLE handle : m_go)
            CloseHandle(handle);
        for (HANDLE handle : m_list)
            CloseHandle(handle);
        for (HANDLE handle : {m_end, m_created, m_done, m_mapping})
            CloseHandle(handle);
    }
    WaveCrowd(const WaveCrowd&) = delete;
    WaveCrowd& operator=(const WaveCrowd&) = delete;

    bool ready() const
    {
        return m_results && std::all_of(m_clients.begin(), m_clients.end(), [](const auto& c) { return c->started(); });
    }

    // One wave: false when a client did not get through it in time.
    bool run()
    {
        for (HANDLE go : m_go)
            SetEvent(go);
        if (!all(m_created))
            return false;
        for (HANDLE list : m_list)
            SetEvent(list);
        return all(m_done);
    }
    const WaveResult& result(int client) const { return m_results[client]; }

    // Ends the clients: true when each ended by itself.
    bool end()
    {
        SetEvent(m_end);
        bool ended = true;
        for (auto& client : m_clients)
            ended = client->waitForExit(30000) == std::optional<DWORD>(0) && ended;
        return ended;
    }

private:
    static bool all(HANDLE semaphore)
    {
        for (int i = 0; i < kWaveClients; ++i)
            if (WaitForSingleObject(semaphore, 90000) != WAIT_OBJECT_0)
                return false;
        return true;
    }

    std::wstring m_name;
    HANDLE m_end, m_created, m_done, m_mapping;
    WaveResult* m_results = nullptr;
    std::vector<HANDLE> m_go, m_list;
    std::vector<std::unique_ptr<servertest::ClientProcess>> m_clients;
};

std::string hex(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

TEST(IdleExitWaves, EveryActivationAroundTheIdleExitIsServedAndOneServerServesAtATime)
{
    const DWORD idle = idleTimeout();
    ASSERT_GE(idle, 100u) << "the ctest entry sets KAVREL_TEST_IDLE_TIMEOUT_MS";
    servertest::waitUntilNoServerRuns();
    ASSERT_EQ(0, runningServers()) << "a server of an earlier test still runs";

    const ULONGLONG started = GetTickCount64();
    ServerWatch watch;
    WaveCrowd crowd(L"kv_waves_" + std::to_wstring(GetCurrentProcessId()));
    ASSERT_TRUE(crowd.ready());

    const std::vector<DWORD> gaps = gapsAroundTheExit(idle);
    int waves = 0, activations = 0, failures = 0;
    DWORD gap = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (const DWORD nextGap : gaps) {
            // The gap is the stimulus: the wave lands in the phase of the exit it names.
            const DWORD landedAfter = gap;
            Sleep(gap);
            gap = nextGap;
            ++waves;
            ASSERT_TRUE(crowd.run()) << "wave " << waves << ": a client did not get through it";
            for (int client = 0; client < kWaveClients; ++client) {
                const WaveResult& result = crowd.result(client);
                ++activations;
                if (result.failedStep == 0 && result.listed == kWaveClients)
                    continue;
                ++failures;
                ADD_FAILURE() << "wave " << waves << " (after a gap of " << landedAfter << " ms), client " << client << ": "
                              << "failed step " << stepName(result.failedStep) << " " << hex(result.hr)
                              << ", projects listed " << result.listed;
            }
        }
    }
    const ULONGLONG lastWave = GetTickCount64();
    EXPECT_TRUE(crowd.end());

    // After the last wave's idle time (and the pause, and the server's own end) no server is left.
    while (runningServers() > 0 && GetTickCount64() - lastWave < 30000)
        Sleep(50);
    const ULONGLONG emptyAfter = GetTickCount64() - lastWave;
    EXPECT_EQ(0, runningServers()) << "a server is left after the last wave";
    // Its idle time, the pause, and the server's own end (plug-ins, tray icon).
    EXPECT_LT(emptyAfter, idle + kPauseMs + 10000u);
    watch.stop();

    int served = 0, stoodDown = 0;
    for (const auto& [pid, code] : watch.exitCodes()) {
        if (code == 0)
            ++served;
        else if (static_cast<HRESULT>(code) == kAnotherServerServes)
            ++stoodDown;
        else
            ADD_FAILURE() << "server " << pid << " ended with " << hex(static_cast<HRESULT>(code));
    }
    std::printf("idle exit waves: %d activations in %d waves (idle time-out %lu ms), %d failed; %d servers served and "
                "left on idle, %d left the session to the serving one, at most %d CKavrel.exe at once; none left "
                "%llu ms after the last wave; %llu s in all\n",
                activations, waves, idle, failures, served, stoodDown, watch.mostAtOnce(), emptyAfter,
                (GetTickCount64() - started) / 1000);
    EXPECT_EQ(0, failures);
    EXPECT_GE(served, 2) << "the waves reached the server in several lives";
}

} // namespace
