// A client process of CKavrel.exe for the project tests.
//   project_test_client find <uid>      0 when GetProject finds the project and GetProjects lists
//                                       it; 2 when GetProject answers "Project not found" with the
//                                       uid as its detail
//   project_test_client create <count>  creates <count> projects one after the other, each with
//                                       its PC component and listed until it is released; 0
//   project_test_client crowd <name>    signals the semaphore "<name>.ready", activates when the
//                                       event "<name>.go" is set, creates a
//                                       project, signals the semaphore "<name>.created", counts
//                                       the listed projects when "<name>.check" is set, signals
//                                       "<name>.listed", releases the project when "<name>.done"
//                                       is set; the count (each wait at most 60 s, else 1)
// Any other failure exits with its HRESULT (or 1).
#include "CKavrelExe7.h"
#include "ServerPointers.h"

#include <ErrorInfoHook.h>
#include <kcl/VariantArray.h>

#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>

namespace {

std::wstring instanceUidOf(const IKV_ProjectPtr& project)
{
    BSTR uid = nullptr;
    if (FAILED(project->get_InstanceUid(&uid)))
        return L"";
    const _bstr_t text(uid, false);
    return text.length() ? static_cast<const wchar_t*>(text) : L"";
}

bool isListed(const IKV_ProjectRepositoryPtr& repository, const std::wstring& uid)
{
    SAFEARRAY* projects = nullptr;
    if (FAILED(repository->GetProjects(&projects)))
        return false;
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> owned(projects);
    kcl::detail::VariantArrayReader reader(projects);
    for (long i = 0; i < reader.count(); ++i)
        if (instanceUidOf(IKV_ProjectPtr(V_DISPATCH(&reader.at(i)))) == uid)
            return true;
    return false;
}

// A release through COM reaches the server on a thread of its own: wait up to 10 s for it.
bool leavesTheList(const IKV_ProjectRepositoryPtr& repository, const std::wstring& uid)
{
    for (int i = 0; i < 100; ++i) {
        if (!isListed(repository, uid))
            return true;
        Sleep(100);
    }
    return false;
}

std::wstring errorDescription()
{
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return L"";
    BSTR description = nullptr;
    info->GetDescription(&description);
    info->Release();
    const _bstr_t text(description, false);
    return text.length() ? static_cast<const wchar_t*>(text) : L"";
}

int find(const IKV_ProjectRepositoryPtr& repository, const wchar_t* uid)
{
    IKV_ProjectPtr project;
    const HRESULT hr = repository->GetProject(_bstr_t(uid), &project);
    if (SUCCEEDED(hr))
        return isListed(repository, uid) ? 0 : 1;
    if (hr == static_cast<HRESULT>(0x80045F68) &&
        errorDescription() == std::wstring(L"Project not foundGetProject(") + uid + L")")
        return 2;
    return hr;
}

int create(const IKV_ProjectRepositoryPtr& repository, long count)
{
    for (long i = 0; i < count; ++i) {
        IKV_ProjectPtr project;
        HRESULT hr = repository->CreateProject(&project);
        if (FAILED(hr))
            return hr;
        SAFEARRAY* components = nullptr;
        if (FAILED(hr = project->FindElectronicComponents(nullptr, &components)))
            return hr;
        const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> owned(components);
        if (kcl::detail::VariantArrayReader(components).count() != 1)
            return 1;
        const std::wstring uid = instanceUidOf(project);
        if (uid.size() != 38 || !isListed(repository, uid))
            return 1;
        project = nullptr;
        if (!leavesTheList(repository, uid))
            return 3;
    }
    return 0;
}

long listedCount(const IKV_ProjectRepositoryPtr& repository)
{
    SAFEARRAY* projects = nullptr;
    if (FAILED(repository->GetProjects(&projects)))
        return -1;
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> owned(projects);
    return kcl::detail::VariantArrayReader(projects).count();
}

// The named objects of one crowd of clients.
class Crowd {
public:
    explicit Crowd(const std::wstring& name)
        : m_go(open(name + L".go")), m_check(open(name + L".check")), m_done(open(name + L".done")),
          m_created(OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, (name + L".created").c_str())),
          m_listed(OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, (name + L".listed").c_str())),
          m_ready(OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, (name + L".ready").c_str()))
    {
    }
    ~Crowd()
    {
        for (HANDLE handle : {m_go, m_check, m_done, m_created, m_listed, m_ready})
            if (handle)
                CloseHandle(handle);
    }
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    bool waitForGo() const
    {
        ReleaseSemaphore(m_ready, 1, nullptr);
        return wait(m_go);
    }
    bool waitForCheck() const { return wait(m_check); }
    bool waitForDone() const { return wait(m_done); }
    void created() const { ReleaseSemaphore(m_created, 1, nullptr); }
    void listed() const { ReleaseSemaphore(m_listed, 1, nullptr); }

private:
    static HANDLE open(const std::wstring& name) { return OpenEventW(SYNCHRONIZE, FALSE, name.c_str()); }
    static bool wait(HANDLE event) { return event && WaitForSingleObject(event, 60000) == WAIT_OBJECT_0; }

    HANDLE m_go, m_check, m_done, m_created, m_listed, m_ready;
};

int crowd(const Crowd& crowd, const IKV_ProjectRepositoryPtr& repository)
{
    IKV_ProjectPtr project;
    const HRESULT hr = repository->CreateProject(&project);
    if (FAILED(hr))
        return hr;
    crowd.created();
    if (!crowd.waitForCheck())
        return 1;
    const long count = listedCount(repository);
    crowd.listed();
    if (!crowd.waitForDone())
        return 1;
    return count;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return E_INVALIDARG;
    comsupp::ScopedComInit com(COINIT_MULTITHREADED);
    const bool inCrowd = std::wcscmp(argv[1], L"crowd") == 0;
    std::unique_ptr<Crowd> crowdObjects;
    if (inCrowd) {
        crowdObjects = std::make_unique<Crowd>(argv[2]);
        if (!crowdObjects->waitForGo())
            return 1;
    }
    IKV_CKavrelPtr app;
    HRESULT hr = CoCreateInstance(CLSID_CKavrelApp, nullptr, CLSCTX_LOCAL_SERVER, IID_IKV_CKavrel,
                                  reinterpret_cast<void**>(&app));
    if (FAILED(hr))
        return hr;
    IKV_ProjectRepositoryPtr repository;
    if (FAILED(hr = app->GetRepository(0x06030000, &repository)))
        return hr;
    if (std::wcscmp(argv[1], L"find") == 0)
        return find(repository, argv[2]);
    if (std::wcscmp(argv[1], L"create") == 0)
        return create(repository, std::wcstol(argv[2], nullptr, 10));
    if (inCrowd)
        return crowd(*crowdObjects, repository);
    return E_INVALIDARG;
}
