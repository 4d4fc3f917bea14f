// The transaction manager served to other processes by the test local server: a callback of
// this process hears through COM what a second client process does at the same time, and a
// client that dies holding a registered callback stops nobody else from hearing.
#include "TransactionTestSupport.h"
#include "TransactionsTestIdentity.h"
#include "ServerTestSupport.h"

#include <atlbase.h>
#include <atl/AtlRegistrar.h>

#include <map>
#include <thread>

namespace txtest {
namespace {

constexpr DWORD kProcessMs = 60000;

// The transactions client process: "work <n>" or "listen".
class ClientProcess : public servertest::ClientProcess {
public:
    explicit ClientProcess(const std::wstring& arguments)
        : servertest::ClientProcess(L"transactions_test_client.exe", arguments)
    {
    }
};

class CrossProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_TransactionsTestServer, nullptr, CLSCTX_LOCAL_SERVER,
                                         IID_ITransactionsTestServer, reinterpret_cast<void**>(&m_server)));
        ASSERT_EQ(S_OK, m_server->ProcessId(&m_serverPid));
        ASSERT_EQ(S_OK, m_server->SharedProject(&m_project));
        m_callback = RecordingCallback::create();
        ASSERT_EQ(S_OK, m_project->AddTransactionCallback(m_callback));
    }
    // The server is asked to leave: it keeps the references of a dead client for ever (Wine), so
    // it would not leave on idle, and a killed server stays registered for the next client.
    void TearDown() override
    {
        if (m_project)
            m_project->RemoveTransactionCallback(m_callback);
        m_project.Release();
        if (m_server) {
            m_server->DropSharedProject();
            m_server->Leave();
        }
        m_server.Release();
        if (HANDLE server = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(m_serverPid))) {
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(server, 20000)) << "the test server did not leave";
            CloseHandle(server);
        }
    }

    // The ids of the transactions this process opened and closed.
    std::vector<LONG> workHere(int count)
    {
        std::vector<LONG> ids;
        for (int i = 0; i < count; ++i) {
            ATL::CComPtr<IKV_Transaction> transaction;
            EXPECT_EQ(S_OK, m_project->CreateTransaction(10000, &transaction));
            if (!transaction)
                break;
            ids.push_back(transactionId(transaction));
            EXPECT_EQ(S_OK, transaction->Close());
        }
        return ids;
    }

    // Waits until the callback heard `count` distinct transactions end.
    std::map<LONG, LONG> waitForEnds(size_t count, DWORD timeoutMs)
    {
        std::map<LONG, LONG> lastStatus;
        for (DWORD waited = 0;; waited += 50) {
            lastStatus.clear();
            for (const Heard& heard : m_callback->heard())
                lastStatus[heard.id] = heard.status;
            size_t ended = 0;
            for (const auto& [id, status] : lastStatus)
                ended += status == 2;
            if (ended >= count || waited >= timeoutMs)
                return lastStatus;
            Sleep(50);
        }
    }

    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
    ATL::CComPtr<ITransactionsTestServer> m_server;
    ATL::CComPtr<IKV_TransactionManager2> m_project;
    ATL::CComPtr<RecordingCallback> m_callback;
    LONG m_serverPid = 0;
};

TEST_F(CrossProcess, CallbackHearsASecondClientWorkingAtTheSameTime)
{
    constexpr int kEach = 20;
    ClientProcess client(L"work " + std::to_wstring(kEach));
    ASSERT_TRUE(client.started());
    const std::vector<LONG> mine = workHere(kEach);
    EXPECT_EQ(std::optional<DWORD>(0), client.waitForExit(kProcessMs));

    const std::map<LONG, LONG> heard = waitForEnds(2 * kEach, 30000);
    size_t ended = 0;
    for (const auto& [id, status] : heard)
        ended += status == 2;
    EXPECT_EQ(2u * kEach, ended) << "every transaction of both clients was heard closed";
    for (LONG id : mine) {
        EXPECT_GE(m_callback->countFor(id), 1u);
        EXPECT_LE(m_callback->countFor(id), 2u) << "at most once per change";
    }
    EXPECT_TRUE(heard.size() >= mine.size());
}

TEST_F(CrossProcess, DeadClientDoesNotStopTheMonitor)
{
    ClientProcess client(L"listen");
    ASSERT_TRUE(client.started());
    HANDLE ready = nullptr;
    for (int i = 0; i < 600 && !ready; ++i) {
        ready = OpenEventW(SYNCHRONIZE, FALSE, clientReadyEventName(client.pid()).c_str());
        if (!ready) {
            ASSERT_FALSE(client.waitForExit(0)) << "the client ended early";
            Sleep(50);
        }
    }
    ASSERT_TRUE(ready) << "the client did not register its callback";
    CloseHandle(ready);
    client.kill(); // dies holding its registered callback

    // Both changes of each later transaction reach this process's callback.
    const std::vector<LONG> first = workHere(1);
    ASSERT_EQ(1u, first.size());
    EXPECT_EQ(2, waitForEnds(1, 30000)[first[0]]);
    const std::vector<LONG> second = workHere(3);
    const std::map<LONG, LONG> heard = waitForEnds(4, 30000);
    for (LONG id : second)
        EXPECT_EQ(2, heard.count(id) ? heard.at(id) : -1) << id;
}

} // namespace
} // namespace txtest
