// The application object, the repository and projects served by CKavrel.exe: the version check
// and its error information across the process boundary, a new project, and other client
// processes that see the same projects while they work on the server at the same time.
#include "ProjectTestSupport.h"

#include "CKavrelExe7.h"
#include "ServerTestSupport.h"

#include <atlbase.h>
#include <atl/AtlRegistrar.h>
#include <ErrorInfoHook.h>
#include <gtest/gtest.h>

#include <optional>

namespace projecttest {
namespace {

// In milliseconds. "create 5" can spend up to 10 s per project waiting for it to leave the list,
// so 50 s in all, which still fits in this limit.
constexpr DWORD kClientMs = 60000;

// A project client process: "find <uid>" or "create <n>".
class ClientProcess : public servertest::ClientProcess {
public:
    explicit ClientProcess(const std::wstring& arguments)
        : servertest::ClientProcess(L"project_test_client.exe", arguments)
    {
    }
    // The expectations compare against a filled optional, so an empty result fails them just as a
    // wrong exit code does.
    std::optional<DWORD> exitCode() { return waitForExit(kClientMs); }
};

class ProjectServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // CLSCTX_LOCAL_SERVER asks for a server in a process of its own, so the calls in these
        // tests cross a process boundary. A failed assertion here keeps the test body from running
        // with a null pointer.
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CKavrelApp, nullptr, CLSCTX_LOCAL_SERVER, IID_IKV_CKavrel,
                                         reinterpret_cast<void**>(&m_app)));
        ASSERT_EQ(S_OK, m_app->GetRepository(0x07040000, &m_repository));
    }

    // Declared before the interface pointers, so it is destroyed after them: they must be released
    // while COM is still initialized on this thread.
    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
    IKV_CKavrelPtr m_app;
    IKV_ProjectRepositoryPtr m_repository;
};

TEST_F(ProjectServer, RefusesVersionsOutsideTheServedRange)
{
    LONG version = 0;
    ASSERT_EQ(S_OK, m_app->get_Version(&version));
    EXPECT_EQ(0x07040000, version);
    // Both ends of the range are served.
    for (LONG required : {0x06030000L, 0x07040000L}) {
        IKV_ProjectRepositoryPtr repository;
        EXPECT_EQ(S_OK, m_app->GetRepository(required, &repository)) << std::hex << required;
    }
    // One below the lowest served version, one above the highest, and a negative number.
    for (LONG required : {0x0602FFFFL, 0x07040001L, -1L}) {
        IKV_ProjectRepositoryPtr repository;
        EXPECT_EQ(static_cast<HRESULT>(0x80045F5C), m_app->GetRepository(required, &repository)) << std::hex << required;
        // Taken straight after the refused call, because COM keeps one error object per thread and
        // a later call may replace it.
        const auto info = servertest::takeErrorInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(L"Incompatible version", info->description);
        EXPECT_EQ(CLSID_CKavrelApp, info->guid);
    }
}

TEST_F(ProjectServer, OtherClientProcessesSeeTheSameProjects)
{
    IKV_ProjectPtr project;
    ASSERT_EQ(S_OK, m_repository->CreateProject(&project));
    EXPECT_EQ(1u, componentsOf(project).size());
    const std::wstring uid = instanceUidOf(project);
    // 36 characters of GUID text and the two braces.
    ASSERT_EQ(38u, uid.size());

    {
        // All three clients are constructed before the first wait, so their work on the server can
        // overlap. This test holds its project meanwhile, which is what lets the finder succeed.
        ClientProcess finder(L"find " + uid);
        ClientProcess first(L"create 5");
        ClientProcess second(L"create 5");
        EXPECT_EQ(std::optional<DWORD>(0), finder.exitCode()) << "another client finds the project";
        EXPECT_EQ(std::optional<DWORD>(0), first.exitCode());
        EXPECT_EQ(std::optional<DWORD>(0), second.exitCode());
    }
    // Polls for at most 100 x 100 ms, about 10 s. The limit is one and not zero because this
    // test's own project stays listed.
    for (int i = 0; i < 100 && listedUids(m_repository).size() > 1; ++i)
        Sleep(100);
    EXPECT_EQ(std::vector<std::wstring>{uid}, listedUids(m_repository)) << "the other clients' projects ended";

    ATL::CComQIPtr<IKV_TransactionManager2> manager(project.GetInterfacePtr());
    ASSERT_TRUE(manager);
    IKV_TransactionPtr transaction;
    EXPECT_EQ(static_cast<HRESULT>(0x80045F39), manager->CreateTransaction(1000, &transaction));
    const auto info = servertest::takeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(L"The project is not connected", info->description);

    // The manager is another interface of the same project and holds a reference to it. With only
    // the project pointer cleared, the project would live on and the loop below would run out.
    manager.Release();
    project = nullptr;
    for (int i = 0; i < 100 && !listedUids(m_repository).empty(); ++i)
        Sleep(100); // the release reaches the server on a thread of its own
    ClientProcess finder(L"find " + uid);
    // The client exits with 2 only for the "Project not found" code together with a description
    // that names this uid; a project found but not listed would give 1.
    EXPECT_EQ(std::optional<DWORD>(2), finder.exitCode()) << "a released project is not found";
    EXPECT_TRUE(listedUids(m_repository).empty());
}

} // namespace
} // namespace projecttest
