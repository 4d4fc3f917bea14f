// The named objects through which the idle-exit stress test drives its client processes in waves,
// shared by the test and activation_waves_client.
#pragma once

#include <windows.h>

#include <string>

namespace lifecycletest {

constexpr int kWaveClients = 8;

// What a client's last wave gave: the projects it listed (every client of a wave lists all of
// the wave's projects when one server served it), or the step that failed with its HRESULT.
struct WaveResult {
    LONG listed;
    LONG failedStep; // 0: none; 1 activation, 2 repository, 3 project, 4 listing, 5 a signal not given in time
    HRESULT hr;
};

inline const char* stepName(LONG step)
{
    switch (step) {
    case 1: return "activation";
    case 2: return "GetRepository";
    case 3: return "CreateProject";
    case 4: return "GetProjects";
    case 5: return "waiting for the test";
    default: return "none";
    }
}

// Auto-reset events per client: "go" starts its wave, "list" lets it list once every client made
// its project. Semaphores of the whole crowd: "created", "done". A manual-reset event "end".
inline std::wstring waveObjectName(const std::wstring& crowd, const wchar_t* what, int client = -1)
{
    std::wstring name = crowd + L"." + what;
    if (client >= 0)
        name += L"." + std::to_wstring(client);
    return name;
}

// The shared block "<crowd>.results": one WaveResult per client.
inline std::wstring resultsName(const std::wstring& crowd) { return waveObjectName(crowd, L"results"); }

} // namespace lifecycletest
