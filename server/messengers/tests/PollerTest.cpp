// The poller messenger in a project of this process, over a scripted inner messenger: its
// settings, the idle rule, what a poll reports, and how its thread starts and ends.
#include "InboxFakes.h"
#include "MessengerCreationStrings.h"
#include "RecordingListener.h"
#include "RecordingLog.h"

#include "objects/ServerObjectFakes.h"
#include "project/ProjectTestSupport.h"

#include <ErrorInfoHook.h>
#include <kcl/PreciseTime.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using chaintest::Array;
using chaintest::byteArray;
using chaintest::lastErrorText;
using chaintest::property;
using chaintest::setProperty;
using inboxtest::Reply;
using inboxtest::ScriptedInbox;

namespace {

size_t countAfter(const std::vector<double>& times, double from, double to = 1e300)
{
    return static_cast<size_t>(std::count_if(times.begin(), times.end(), [&](double t) { return t >= from && t < to; }));
}

// A project whose chip holds the scripted messenger "inner" and the poller
// "link" over it.
class PollerTest : public ::testing::Test {
protected:
    PollerTest()
    {
        CKavrel::setProgramCreationStrings(CKavrel::messengerCreationStrings());
        EXPECT_EQ(projecttest::localRepository()->CreateProject(&m_project), S_OK);
        // A project connects once some feature of the PC does.
        chaintest::makeFeature<ScriptedInbox>(L"pc-link", m_pcLink);
        EXPECT_EQ(servertest::addFeature(projecttest::componentsOf(m_project).front(), m_pcLink), S_OK);
        EXPECT_EQ(m_project->CreateElectronicComponent(chaintest::databaseEntry(L"poller-chip"), &m_chip), S_OK);
        m_inner = chaintest::makeFeature<ScriptedInbox>(L"inner", m_innerHolder);
        EXPECT_EQ(servertest::addFeature(m_chip, m_innerHolder), S_OK);
        m_link = create(L"PollerMessenger", L"link");
        setProperty(m_link, L"Dependency", L"inner");
        EXPECT_EQ(servertest::addFeature(m_chip, m_link), S_OK);
        m_poller = m_link;
    }
    ~PollerTest() override
    {
        m_project->Disconnect();
        m_poller = nullptr;
        m_link = nullptr;
        if (const IKV_DisposablePtr disposable = m_chip)
            disposable->Dispose();
        CKavrel::setProgramCreationStrings({});
    }

    IKV_ElectronicComponentFeaturePtr create(const wchar_t* key, const wchar_t* uid)
    {
        IDispatchPtr created;
        EXPECT_EQ(m_project->CreateObject(_bstr_t(key), &created), S_OK) << key;
        const IKV_ElectronicComponentFeaturePtr feature(created);
        feature->put_Uid(_bstr_t(uid));
        return feature;
    }
    void connect()
    {
        const HRESULT hr = m_project->Connect();
        const std::wstring text = SUCCEEDED(hr) ? L"" : lastErrorText();
        ASSERT_EQ(hr, S_OK) << std::string(text.begin(), text.end());
    }
    size_t endedThreads()
    {
        const std::vector<kcl::testing::LoggedLine> lines = m_log.lines();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const kcl::testing::LoggedLine& line) {
            return line.text == L"[poller thread] ending poller thread";
        }));
    }
    bool threadEnded() { return endedThreads() > 0; }

    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
    kcl::testing::RecordingLog m_log{5, 5};
    IKV_ProjectPtr m_project;
    IKV_ElectronicComponentPtr m_chip;
    ATL::CComObject<ScriptedInbox>* m_inner = nullptr;
    IKV_ElectronicComponentFeaturePtr m_pcLink, m_innerHolder, m_link;
    IKV_PollerPtr m_poller;
};

TEST_F(PollerTest, ConnectStartsPollingAndPolledBytesGoToTheDumpListeners)
{
    EXPECT_EQ(property(m_link, L"EnablePolling"), L"true");
    EXPECT_EQ(property(m_link, L"PollingTime"), L"250");
    EXPECT_EQ(property(m_link, L"Connected"), L"false");
    VARIANT_BOOL enabled = VARIANT_FALSE;
    ASSERT_EQ(m_poller->get_EnablePolling(&enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_TRUE);

    const ATL::CComPtr<IKV_DumpListener> dumps = dumptest::RecordingListener::create();
    ASSERT_EQ(IKV_DumpDispatcherPtr(m_link)->AddDumpListener(dumps), S_OK);
    m_inner->queue({{0x0A, 0x0B, 0x0C}});
    connect();
    EXPECT_EQ(property(m_link, L"Connected"), L"true");

    // Polls come every polling time, with time-out 0 under a transaction of their own; a failed
    // one reports nothing, and polling goes on.
    ASSERT_TRUE(m_inner->waitForReceives(3, 10000));
    const std::vector<dumptest::Heard> heard = dumptest::RecordingListener::of(dumps).waitFor(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].direction, 1);
    EXPECT_EQ(heard[0].bytes, (std::vector<unsigned char>{0x0A, 0x0B, 0x0C}));
    const std::vector<long> timeouts = m_inner->receiveTimeouts();
    EXPECT_TRUE(std::all_of(timeouts.begin(), timeouts.end(), [](long t) { return t == 0; }));
    EXPECT_GE(m_inner->joins(), 3);
    const std::vector<double> times = m_inner->receiveTimes();
    EXPECT_GE(times[2] - times[1], 0.2);
    Sleep(300);
    EXPECT_EQ(dumptest::RecordingListener::of(dumps).heard().size(), 1u);

    // Client transfers pass through and are reported as well.
    const Array message(byteArray({0x51}));
    const auto transaction = chaintest::transaction();
    ASSERT_EQ(IKV_MessengerPtr(m_link)->SendMessage(transaction, 100, message.get()), S_OK);
    EXPECT_EQ(m_inner->sent(), (std::vector<std::wstring>{L"Send 51"}));
    long size = 0;
    ASSERT_EQ(IKV_MessengerPtr(m_link)->MaxSendSize(&size), S_OK);
    EXPECT_EQ(size, 60);
    EXPECT_EQ(dumptest::RecordingListener::of(dumps).waitFor(2).back().direction, 2);
}

TEST_F(PollerTest, NoPollWhileAClientTalksEvery100Ms)
{
    connect();
    const IKV_MessengerPtr messenger(m_link);
    const auto transaction = chaintest::transaction();
    m_inner->setWhenEmpty({{0x01}});
    SAFEARRAY* received = nullptr;
    ASSERT_EQ(messenger->ReceiveMessage(transaction, 100, &received), S_OK);
    Array(received).reset();
    const double clientStart = kcl::getPreciseTime();
    double lastTransfer = clientStart;
    double longestPause = 0;
    for (size_t i = 0; i < 15; ++i) {
        Sleep(100);
        ASSERT_EQ(messenger->ReceiveMessage(transaction, 100, &received), S_OK);
        Array(received).reset();
        const double now = kcl::getPreciseTime();
        longestPause = std::max(longestPause, now - lastTransfer);
        lastTransfer = now;
    }
    const double clientEnd = kcl::getPreciseTime();

    // Beyond the client's receives (time-out 100), no receive came from the poller then; one
    // follows once the link has been idle for 0.25 s.
    const auto pollTimes = [&] {
        std::vector<double> polls;
        const std::vector<double> times = m_inner->receiveTimes();
        const std::vector<long> timeouts = m_inner->receiveTimeouts();
        for (size_t i = 0; i < times.size(); ++i)
            if (timeouts[i] == 0)
                polls.push_back(times[i]);
        return polls;
    };
    // A poll that passed its idle check before the client began may still come in its first 0.3 s.
    // (A machine so loaded that the client paused for 0.25 s lets the poller in, rightly.)
    if (longestPause < 0.24)
        EXPECT_EQ(countAfter(pollTimes(), clientStart + 0.3, clientEnd), 0u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (countAfter(pollTimes(), clientEnd) == 0 && std::chrono::steady_clock::now() < deadline)
        Sleep(20);
    ASSERT_EQ(countAfter(pollTimes(), clientEnd) > 0, true);
    const std::vector<double> polls = pollTimes();
    EXPECT_GE(*std::find_if(polls.begin(), polls.end(), [&](double t) { return t >= clientEnd; }) - clientEnd, 0.25);
}

TEST_F(PollerTest, EnablePollingStopsAndStartsTheThread)
{
    connect();
    ASSERT_TRUE(m_inner->waitForReceives(1, 10000));
    ASSERT_EQ(m_poller->put_EnablePolling(VARIANT_FALSE), S_OK);
    EXPECT_TRUE(threadEnded());
    VARIANT_BOOL enabled = VARIANT_TRUE;
    ASSERT_EQ(m_poller->get_EnablePolling(&enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_FALSE);
    const size_t stopped = m_inner->receiveTimes().size();
    Sleep(600);
    EXPECT_EQ(m_inner->receiveTimes().size(), stopped);

    // A new polling time holds from the next start on.
    ASSERT_EQ(m_poller->put_EnablePolling(VARIANT_TRUE), S_OK);
    ASSERT_TRUE(m_inner->waitForReceives(stopped + 1, 10000)); // the thread has read its polling time
    ASSERT_EQ(m_poller->put_PollingTime(1500), S_OK);
    long ms = 0;
    ASSERT_EQ(m_poller->get_PollingTime(&ms), S_OK);
    EXPECT_EQ(ms, 1500);
    double start = kcl::getPreciseTime();
    Sleep(1400);
    EXPECT_GE(countAfter(m_inner->receiveTimes(), start), 3u);
    ASSERT_EQ(m_poller->put_EnablePolling(VARIANT_FALSE), S_OK);
    ASSERT_EQ(m_poller->put_EnablePolling(VARIANT_TRUE), S_OK);
    start = kcl::getPreciseTime();
    Sleep(1400);
    EXPECT_EQ(countAfter(m_inner->receiveTimes(), start), 0u);

    // Disconnect stops the thread even when a load has cleared the enable flag meanwhile.
    setProperty(m_link, L"EnablePolling", L"false");
    ASSERT_EQ(m_link->LoadFromProperties(), S_OK);
    ASSERT_EQ(m_link->Disconnect(), S_OK);
    const size_t disconnected = m_inner->receiveTimes().size();
    Sleep(1800);
    EXPECT_EQ(m_inner->receiveTimes().size(), disconnected);
    ASSERT_EQ(m_link->Connect(), S_OK);
    Sleep(600);
    EXPECT_EQ(m_inner->receiveTimes().size(), disconnected);
}

TEST_F(PollerTest, SettingsLoadStrictlyAndSave)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        HRESULT code;
        const wchar_t* text;
    };
    const Case cases[] = {
        {L"EnablePolling", L"TRUE", static_cast<HRESULT>(0x80045B00), L"Invalid text property.: EnablePolling=TRUE"},
        {L"PollingTime", L"fast", static_cast<HRESULT>(0x80045B00), L"Invalid text property.: PollingTime=fast"},
        {L"PollingTime", nullptr, static_cast<HRESULT>(0x80045623), L"Property not found : PollingTime"},
        {L"EnablePolling", nullptr, static_cast<HRESULT>(0x80045623), L"Property not found : EnablePolling"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : c.name);
        setProperty(m_link, L"EnablePolling", L"true");
        setProperty(m_link, L"PollingTime", L"250");
        if (c.value)
            setProperty(m_link, c.name, c.value);
        else
            IKV_PropertiesPtr(m_link)->RemoveProperty(_bstr_t(c.name));
        EXPECT_EQ(m_link->LoadFromProperties(), c.code);
        EXPECT_EQ(lastErrorText(), c.text);
    }
    setProperty(m_link, L"EnablePolling", L"false");
    setProperty(m_link, L"PollingTime", L"0x20");
    ASSERT_EQ(m_link->LoadFromProperties(), S_OK);
    long ms = 0;
    ASSERT_EQ(m_poller->get_PollingTime(&ms), S_OK);
    EXPECT_EQ(ms, 32);
    ASSERT_EQ(m_poller->put_PollingTime(-5), S_OK);
    ASSERT_EQ(m_link->SaveToProperties(), S_OK);
    EXPECT_EQ(property(m_link, L"EnablePolling"), L"false");
    EXPECT_EQ(property(m_link, L"PollingTime"), L"-5");

    // The inner feature must be connected, and transfers need the inner messenger.
    m_inner->Disconnect();
    EXPECT_EQ(m_link->Connect(), static_cast<HRESULT>(0x800455F5));
    EXPECT_EQ(lastErrorText(), L"Inner feature is not connected");
    const Array message(byteArray({0x01}));
    EXPECT_EQ(IKV_MessengerPtr(m_link)->SendMessage(nullptr, 100, message.get()), static_cast<HRESULT>(0x800455F8));
}

TEST_F(PollerTest, AProjectNotConnectedEndsTheThreadAndAStartReplacesIt)
{
    // Connected by hand, the link polls in a project that is not connected: the thread ends.
    m_inner->Connect();
    ASSERT_EQ(m_link->Connect(), S_OK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!threadEnded() && std::chrono::steady_clock::now() < deadline)
        Sleep(20);
    ASSERT_TRUE(threadEnded());
    EXPECT_TRUE(m_inner->receiveTimes().empty());

    // The project's connect finds the link connected; enabling polling replaces the ended thread.
    connect();
    ASSERT_EQ(m_poller->put_EnablePolling(VARIANT_TRUE), S_OK);
    EXPECT_TRUE(m_inner->waitForReceives(1, 10000));
}

TEST_F(PollerTest, TheLastReleaseEndsAPollingThread)
{
    IKV_PollerPtr alone(CKavrel::createByCreationString(_bstr_t(L"PollerMessenger")));
    ASSERT_TRUE(alone);
    // Enabled without a connection, its thread waits for an inner messenger.
    ASSERT_EQ(alone->put_EnablePolling(VARIANT_TRUE), S_OK);
    Sleep(300);
    EXPECT_EQ(endedThreads(), 0u);
    alone = nullptr;
    EXPECT_EQ(endedThreads(), 1u);
}

} // namespace
