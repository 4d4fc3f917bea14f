// The link watch over the test plug-in: stream links of a connected project are looked at while
// nobody reads, through the plug-in's read of 0 bytes with time-out 0; a look that tells a closed
// link disconnects the project. Looks leave transactions and transfers under way alone, never
// hold up a transfer, and hold neither the link nor the project.
#include "PluginHostTestSupport.h"

#include "PcPluginFeatures.h"
#include "ServerPointers.h"
#include "project/PcElectronicComponent.h"
#include "project/ProjectTestSupport.h"

#include <winsock2.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <sstream>
#include <thread>

using namespace hosttest;

namespace {

using Clock = std::chrono::steady_clock;

constexpr wchar_t kTcp[] = L"{596846D1-169C-4b7c-B1E8-FA523D4FD221}";
constexpr wchar_t kFactory[] = L"TCP_PLUGIN-STREAM-FACTORY-UID-DEV0-PRT0";

template <class Condition>
bool waitFor(Condition&& condition, std::chrono::milliseconds bound = std::chrono::seconds(10))
{
    const auto deadline = Clock::now() + bound;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class LinkWatchTest : public HostTest {
protected:
    LinkWatchTest()
    {
        CKavrel::setPcFeatureBuild(&CKavrel::buildPluginFeatures);
        m_plugin.control(L"name TCP_PLUGIN");
        m_plugin.control(L"device Ethernet {bus-tcp}");
        m_plugin.control(std::wstring(L"protocol tcp ") + kTcp);
        load({m_plugin.path()});
    }
    ~LinkWatchTest() override { CKavrel::setPcFeatureBuild(nullptr); }

    IKV_ProjectPtr connectedProject()
    {
        IKV_ProjectPtr project;
        EXPECT_EQ(m_repository->CreateProject(&project), S_OK);
        EXPECT_EQ(project->Connect(), S_OK) << std::string(lastErrorText().begin(), lastErrorText().end());
        return project;
    }
    // A stream of the project's PC factory, made by a client; its plug-in connection's handle.
    IKV_StreamPtr stream(const IKV_ProjectPtr& project, int& handle)
    {
        IKV_ElectronicComponentFeaturePtr factory;
        EXPECT_EQ(projecttest::componentsOf(project)[0]->GetFeature(_bstr_t(kFactory), &factory), S_OK);
        IKV_StreamPtr made;
        EXPECT_EQ(IKV_StreamFactoryPtr(factory)->Create(settings(L""), &made), S_OK)
            << std::string(lastErrorText().begin(), lastErrorText().end());
        handle = -1;
        for (const std::wstring& line : takeLines())
            if (line.rfind(L"AllocateConnection ", 0) == 0)
                handle = std::stoi(line.substr(19));
        return made;
    }
    bool connected(const IKV_ProjectPtr& project)
    {
        VARIANT_BOOL answer = VARIANT_FALSE;
        EXPECT_EQ(project->IsConnected(&answer), S_OK);
        return answer != VARIANT_FALSE;
    }

    // The plug-in's calls so far, kept across takes.
    std::vector<std::wstring> takeLines()
    {
        std::vector<std::wstring> taken;
        std::wistringstream text(m_plugin.takeLog());
        for (std::wstring line; std::getline(text, line);)
            taken.push_back(line);
        m_lines.insert(m_lines.end(), taken.begin(), taken.end());
        return taken;
    }
    size_t mark()
    {
        takeLines();
        return m_lines.size();
    }
    // How often `line` was called after the mark.
    int since(size_t from, const std::wstring& line)
    {
        takeLines();
        return static_cast<int>(std::count(m_lines.begin() + static_cast<std::ptrdiff_t>(from), m_lines.end(), line));
    }
    bool seen(size_t from, const std::wstring& line, int times = 1)
    {
        return waitFor([&] { return since(from, line) >= times; });
    }
    static std::wstring look(int handle) { return L"Look " + std::to_wstring(handle); }

    TestPlugin m_plugin{m_folder, L"p.ckvp"};
    IKV_ProjectRepositoryPtr m_repository = projecttest::localRepository();
    std::vector<std::wstring> m_lines;
};

TEST_F(LinkWatchTest, IdleLinksOfTheCurrentConnectionAreLookedAtAndAClosedOneDisconnectsTheProject)
{
    const IKV_ProjectPtr project = connectedProject();
    const IKV_ProjectPtr other = connectedProject();
    int a = 0;
    int b = 0;
    IKV_StreamPtr linkA = stream(project, a);
    const IKV_StreamPtr linkB = stream(other, b);
    m_plugin.control(L"look " + std::to_wstring(a) + L" 0");
    m_plugin.control(L"look " + std::to_wstring(b) + L" 0");
    size_t from = mark();
    ASSERT_TRUE(seen(from, look(a), 2));
    ASSERT_TRUE(seen(from, look(b), 2));

    // An open transaction of the project leaves its link alone while the other project's is
    // looked at; once it closes, the looks come back.
    IKV_TransactionPtr transaction;
    ASSERT_EQ(IKV_TransactionManagerPtr(project)->CreateTransaction(60000, &transaction), S_OK);
    from = mark();
    ASSERT_TRUE(seen(from, look(b), 3));
    EXPECT_EQ(since(from, look(a)), 0);
    ASSERT_EQ(transaction->Close(), S_OK);
    from = mark();
    EXPECT_TRUE(seen(from, look(a)));

    // A plug-in that cannot tell (13) is asked once, and then no more.
    int c = 0;
    const IKV_StreamPtr linkC = stream(project, c);
    from = mark();
    ASSERT_TRUE(seen(from, look(c)));
    ASSERT_TRUE(seen(from, look(b), 4));
    EXPECT_EQ(since(from, look(c)), 1);

    // A link let go is looked at no more, and the watch kept nothing of it.
    linkA = nullptr;
    EXPECT_EQ(since(0, L"ReleaseConnection " + std::to_wstring(a)), 1);
    from = mark();
    ASSERT_TRUE(seen(from, look(b), 3));
    EXPECT_LE(since(from, look(a)), 1);  // one may have begun as the link went

    // The board closes the other project's link: the look tells it, and that project, nobody
    // reading, disconnects itself; this one stays.
    m_plugin.control(L"look " + std::to_wstring(b) + L" " + std::to_wstring(2000 + WSAECONNRESET));
    EXPECT_TRUE(waitFor([&] { return !connected(other); }, std::chrono::seconds(2)));
    EXPECT_TRUE(connected(project));
    EXPECT_FALSE(logged(L"lost a link of its connection 1 and disconnects: Ethernet:tcp: Error calling plugin "
                        L"function KVP_StreamRead: test failure " +
                        std::to_wstring(2000 + WSAECONNRESET))
                     .empty());

    // A link of an earlier connection is not looked at after the project connects again.
    int d = 0;
    const IKV_StreamPtr linkD = stream(project, d);
    m_plugin.control(L"look " + std::to_wstring(d) + L" 0");
    ASSERT_EQ(project->Disconnect(), S_OK);
    ASSERT_EQ(project->Connect(), S_OK);
    int e = 0;
    const IKV_StreamPtr linkE = stream(project, e);
    m_plugin.control(L"look " + std::to_wstring(e) + L" 0");
    from = mark();
    ASSERT_TRUE(seen(from, look(e), 3));
    EXPECT_LE(since(from, look(d)), 1);
}

TEST_F(LinkWatchTest, TransfersUnderWayAreNeitherLookedIntoNorHeldUpByALook)
{
    const IKV_ProjectPtr project = connectedProject();
    int a = 0;
    int b = 0;
    const IKV_StreamPtr linkA = stream(project, a);
    const IKV_StreamPtr linkB = stream(project, b);
    m_plugin.control(L"look " + std::to_wstring(a) + L" 0");
    m_plugin.control(L"look " + std::to_wstring(b) + L" 0");
    size_t from = mark();
    ASSERT_TRUE(seen(from, look(a)));

    // A read that takes 1.5 s in the plug-in, on a transaction of the client's own: the watch
    // goes on with the other link and leaves this one alone until the read is done.
    const ATL::CComPtr<IKV_Transaction> transaction = FakeTransaction::create(5);
    ASSERT_EQ(IKV_ResourcePtr(linkA)->JoinTransaction(transaction), S_OK);
    ASSERT_EQ(IKV_ResourcePtr(linkB)->JoinTransaction(transaction), S_OK);
    m_plugin.control(L"streamData 01");
    m_plugin.control(L"streamBlock 1500");
    auto reading = std::async(std::launch::async, [&] {
        comsupp::ScopedComInit com{COINIT_MULTITHREADED};
        SAFEARRAY* bytes = nullptr;
        const HRESULT hr = linkA->Read(transaction, 5000, 1, &bytes);
        Array(bytes).reset();
        return hr;
    });
    from = mark();
    ASSERT_TRUE(seen(from, L"StreamRead " + std::to_wstring(a) + L" 1 / 5000"));
    const size_t reading_from = mark();
    ASSERT_TRUE(seen(reading_from, look(b), 2));
    EXPECT_EQ(reading.get(), S_OK);
    const size_t ended = mark();
    const auto end = std::find(m_lines.begin() + static_cast<std::ptrdiff_t>(reading_from), m_lines.end(),
                               L"StreamReadEnd " + std::to_wstring(a));
    ASSERT_NE(end, m_lines.end());
    EXPECT_EQ(std::count(m_lines.begin() + static_cast<std::ptrdiff_t>(reading_from), end, look(a)), 0);
    EXPECT_TRUE(seen(ended, look(a)));

    // A look that takes 3 s in the plug-in holds up no transfer of its link.
    m_plugin.control(L"streamBlock 0");
    m_plugin.control(L"streamData 02");
    m_plugin.control(L"lookBlock 3000");
    from = mark();
    ASSERT_TRUE(seen(from, look(a)));
    SAFEARRAY* bytes = nullptr;
    ASSERT_EQ(linkA->Read(transaction, 5000, 1, &bytes), S_OK);
    EXPECT_EQ(bytesOf(Array(bytes).get()), std::vector<unsigned char>{0x02});
    EXPECT_EQ(since(from, L"Looked " + std::to_wstring(a)), 0) << "the read waited for the look";
    m_plugin.control(L"lookBlock 0");
    EXPECT_TRUE(seen(from, L"Looked " + std::to_wstring(a)));
}

// A project whose client lets go while its link is still watched leaves the repository's list:
// the watch holds it only during a look. The link, its project gone, is looked at no more.
TEST_F(LinkWatchTest, AWatchedProjectLeavesWhenItsClientLetsGo)
{
    IKV_ProjectPtr project = connectedProject();
    const std::wstring uid = projecttest::instanceUidOf(project);
    int a = 0;
    const IKV_StreamPtr linkA = stream(project, a);
    m_plugin.control(L"look " + std::to_wstring(a) + L" 0");
    size_t from = mark();
    ASSERT_TRUE(seen(from, look(a), 2));
    project = nullptr;
    EXPECT_TRUE(waitFor([&] {
        const std::vector<std::wstring> listed = projecttest::listedUids(m_repository);
        return std::find(listed.begin(), listed.end(), uid) == listed.end();
    }));
    const IKV_ProjectPtr next = connectedProject();
    int b = 0;
    const IKV_StreamPtr linkB = stream(next, b);
    m_plugin.control(L"look " + std::to_wstring(b) + L" 0");
    from = mark();
    ASSERT_TRUE(seen(from, look(b), 3));
    EXPECT_LE(since(from, look(a)), 1);
}

} // namespace
