// A client process of the idle-exit stress test (WaveSignals.h):
//   activation_waves_client <crowd> <index>
// For each wave ("<crowd>.go.<index>"): activates CKavrel.exe, makes a project, says so
// ("<crowd>.created"), lists the projects once every client made its own ("<crowd>.list.<index>"),
// lets go of everything, writes its WaveResult and says so ("<crowd>.done"). "<crowd>.end" ends it
// with 0; 1 when its named objects are missing.
#include "CKavrelExe7.h"
#include "ServerPointers.h"
#include "WaveSignals.h"

#include <ErrorInfoHook.h>
#include <kcl/VariantArray.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace lifecycletest;

class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : m_handle(handle) {}
    ~Handle()
    {
        if (m_handle)
            CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

class ClientSignals {
public:
    ClientSignals(const std::wstring& crowd, int index)
        : go(OpenEventW(SYNCHRONIZE, FALSE, waveObjectName(crowd, L"go", index).c_str())),
          list(OpenEventW(SYNCHRONIZE, FALSE, waveObjectName(crowd, L"list", index).c_str())),
          end(OpenEventW(SYNCHRONIZE, FALSE, waveObjectName(crowd, L"end").c_str())),
          created(OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, waveObjectName(crowd, L"created").c_str())),
          done(OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, waveObjectName(crowd, L"done").c_str())),
          mapping(OpenFileMappingW(FILE_MAP_WRITE, FALSE, resultsName(crowd).c_str()))
    {
    }
    bool complete() const { return go.get() && list.get() && end.get() && created.get() && done.get() && mapping.get(); }

    Handle go, list, end, created, done, mapping;
};

long listedProjects(const IKV_ProjectRepositoryPtr& repository, HRESULT& hr)
{
    SAFEARRAY* projects = nullptr;
    if (FAILED(hr = repository->GetProjects(&projects)))
        return -1;
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> owned(projects);
    return kcl::detail::VariantArrayReader(projects).count();
}

// Activates and makes a project: null with the failed step in `result`.
IKV_ProjectRepositoryPtr projectMade(IKV_ProjectPtr& project, WaveResult& result)
{
    IKV_CKavrelPtr app;
    result.hr = CoCreateInstance(CLSID_CKavrelApp, nullptr, CLSCTX_LOCAL_SERVER, IID_IKV_CKavrel,
                                 reinterpret_cast<void**>(&app));
    if (FAILED(result.hr)) {
        result.failedStep = 1;
        return nullptr;
    }
    IKV_ProjectRepositoryPtr repository;
    if (FAILED(result.hr = app->GetRepository(0x06030000, &repository))) {
        result.failedStep = 2;
        return nullptr;
    }
    if (FAILED(result.hr = repository->CreateProject(&project))) {
        result.failedStep = 3;
        return nullptr;
    }
    return repository;
}

WaveResult runWave(const ClientSignals& signals)
{
    WaveResult result{0, 0, S_OK};
    IKV_ProjectPtr project;
    const IKV_ProjectRepositoryPtr repository = projectMade(project, result);
    // Also after a failure: the wave goes on for the others.
    ReleaseSemaphore(signals.created.get(), 1, nullptr);
    if (WaitForSingleObject(signals.list.get(), 60000) != WAIT_OBJECT_0) {
        result.failedStep = 5;
        return result;
    }
    if (!repository)
        return result;
    result.listed = listedProjects(repository, result.hr);
    if (FAILED(result.hr))
        result.failedStep = 4;
    return result;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return E_INVALIDARG;
    const int index = static_cast<int>(std::wcstol(argv[2], nullptr, 10));
    if (index < 0 || index >= kWaveClients)
        return E_INVALIDARG;
    comsupp::ScopedComInit com(COINIT_MULTITHREADED);
    const ClientSignals signals(argv[1], index);
    if (!signals.complete())
        return 1;
    auto* results = static_cast<WaveResult*>(MapViewOfFile(signals.mapping.get(), FILE_MAP_WRITE, 0, 0, 0));
    if (!results)
        return 1;
    const HANDLE waits[] = {signals.end.get(), signals.go.get()};
    while (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        // Everything of the wave is released before the result is given.
        results[index] = runWave(signals);
        ReleaseSemaphore(signals.done.get(), 1, nullptr);
    }
    UnmapViewOfFile(results);
    return 0;
}
