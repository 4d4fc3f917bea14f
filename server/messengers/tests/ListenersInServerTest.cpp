// Listeners of this process on links in CKavrel.exe over the parallel-port plug-in to the
// simulated DDC/CI chip: the chip's prints during a register read reach a print listener, and
// the poller hands a dump listener what the chip sends unasked.
#include "InboxFakes.h"
#include "RecordingListener.h"

#include "ServerTestSupport.h"
#include "project/ProjectTestSupport.h"

#include <ErrorInfoHook.h>

#include <gtest/gtest.h>

#include <algorithm>

using chaintest::Array;
using chaintest::byteArray;
using chaintest::lastErrorText;
using inboxtest::PrintRecorder;

namespace {

// Cuts each wide character down to one char, which is enough for the plain text of failure
// messages.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// A project in CKavrel.exe whose chip on the parallel port's bus has "DDCIn", "DDC2BI3" over
// it, and "PrintFilterMessenger" and "PollerMessenger" over that.
class ListenersInServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A server that is still running would have started without this test's board setup, so
        // each test waits for a fresh one.
        servertest::waitUntilNoServerRuns();
    }
    void TearDown() override
    {
        // The project is missing if start() failed early. Otherwise it is disconnected first,
        // while the component is still held, and both are released before COM is shut down.
        if (m_project)
            m_project->Disconnect();
        m_component = nullptr;
        m_project = nullptr;
    }

    // The board of the server: the chip at 0x37 and what `chipSetup` adds.
    void start(const std::string& chipSetup, const wchar_t* enablePolling)
    {
        // The value 5a set for register 10 is what the print test later reads back as 0x5A.
        const std::string board = "reset;port 378 absent;port 278 absent;port 3bc absent;port 2bc absent;"
                                  "port 378 board;chip add 37;chip set 37 10 5a;" + chipSetup;
        SetEnvironmentVariableA("KAVREL_DLPORTIO_SETUP", board.c_str());
        IKV_CKavrelPtr app;
        // CLSCTX_LOCAL_SERVER puts the object in another process, so calls to this test's
        // listeners cross a process boundary.
        const HRESULT created = CoCreateInstance(CLSID_CKavrelApp, nullptr, CLSCTX_LOCAL_SERVER, IID_IKV_CKavrel,
                                                 reinterpret_cast<void**>(&app));
        // The variable is removed before the result is checked, so a failed creation does not
        // leave the setup behind for the next test.
        SetEnvironmentVariableA("KAVREL_DLPORTIO_SETUP", nullptr);
        ASSERT_EQ(created, S_OK);
        IKV_ProjectRepositoryPtr repository;
        ASSERT_EQ(app->GetRepository(0x07040000, &repository), S_OK);
        ASSERT_EQ(repository->CreateProject(&m_project), S_OK);

        IKV_ElectronicComponentFeaturePtr pcConnector;
        ASSERT_EQ(projecttest::componentsOf(m_project).at(0)->GetFeature(
                      _bstr_t(L"PARALLEL_I2C_PLUGIN-CONNECTOR-UID-0"), &pcConnector),
                  S_OK);
        // The PC connector and the chip's connector entry below carry the same BusId, which puts
        // them on one bus. The property has no effect on the feature until it is loaded, hence the
        // call that follows.
        IKV_PropertiesPtr(pcConnector)->SetProperty(_bstr_t(L"BusId"), _bstr_t(L"bus-lpt"));
        pcConnector->LoadFromProperties();

        // The entries refer to each other by uid: ddc-in names chip-connector, ddc2bi names
        // ddc-in, and both prints and poller name ddc2bi. The two upper messengers therefore share
        // one messenger below them.
        IKV_MutableDatabaseObjectPtr chip(chaintest::databaseEntry(L"print-chip", nullptr, {{L"Name", L"Chip"}}));
        chip->AddToCollection(_bstr_t(L"Features"), chaintest::databaseEntry(L"chip-connector", L"Connector", {{L"BusId", L"bus-lpt"}}));
        chip->AddToCollection(_bstr_t(L"Features"), chaintest::databaseEntry(L"ddc-in", L"DDCIn", {{L"PhysicalConnector", L"chip-connector"}}));
        chip->AddToCollection(_bstr_t(L"Features"), chaintest::databaseEntry(L"ddc2bi", L"DDC2BI3", {{L"Dependency", L"ddc-in"}}));
        chip->AddToCollection(_bstr_t(L"Features"), chaintest::databaseEntry(L"prints", L"PrintFilterMessenger", {{L"Dependency", L"ddc2bi"}}));
        chip->AddToCollection(_bstr_t(L"Features"),
                              chaintest::databaseEntry(L"poller", L"PollerMessenger",
                                    {{L"Dependency", L"ddc2bi"}, {L"EnablePolling", enablePolling}, {L"PollingTime", L"100"}}));
        const HRESULT made = m_project->CreateElectronicComponent(IKV_DatabaseObjectPtr(chip), &m_component);
        ASSERT_EQ(made, S_OK) << narrow(lastErrorText());
    }
    void connect()
    {
        const HRESULT hr = m_project->Connect();
        ASSERT_EQ(hr, S_OK) << narrow(SUCCEEDED(hr) ? L"" : lastErrorText());
    }
    IKV_ElectronicComponentFeaturePtr feature(const wchar_t* uid)
    {
        IKV_ElectronicComponentFeaturePtr found;
        // A fatal assertion cannot be used in a function that returns a value, so an unknown uid
        // is recorded as a failure and the caller gets a null pointer.
        EXPECT_EQ(m_component->GetFeature(_bstr_t(uid), &found), S_OK);
        return found;
    }

    // Declared first so that it is destroyed last, after the interface pointers below it.
    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
    IKV_ProjectPtr m_project;
    IKV_ElectronicComponentPtr m_component;
};

// The values follow the format's 0 byte with the low byte first: %d takes the two bytes 34 12,
// which is 0x1234 or 4660, and %lx takes the four bytes 78 56 34 12, which is 0x12345678.
TEST_F(ListenersInServer, PrintsDuringARegisterReadReachTheClientsListener)
{
    // "T=%d V=%lx" 4660 0x12345678, then "ok" ahead of the register's answer.
    start("chip print 37 0d 54 3d 25 64 20 56 3d 25 6c 78 00 34 12 78 56 34 12;chip print 37 0d 6f 6b 00",
          L"false");
    connect();
    const IKV_PrintFilterPtr filter(feature(L"prints"));
    ASSERT_TRUE(filter);
    const ATL::CComPtr<IKV_PrintListener> listener = PrintRecorder::create();
    ASSERT_EQ(filter->AddListener(listener), S_OK) << narrow(lastErrorText());

    // The request goes through the print filter itself, so the filter sees the two prints that
    // come ahead of the answer.
    const IKV_MessengerPtr messenger(filter);
    IKV_TransactionPtr transaction;
    ASSERT_EQ(IKV_TransactionManagerPtr(m_project)->CreateTransaction(10000, &transaction), S_OK);
    ASSERT_EQ(IKV_ResourcePtr(messenger)->JoinTransaction(transaction), S_OK) << narrow(lastErrorText());
    const Array request(byteArray({0x46, 1, 0x10, 1}));
    ASSERT_EQ(messenger->SendMessage(transaction, 1000, request.get()), S_OK) << narrow(lastErrorText());
    SAFEARRAY* reply = nullptr;
    ASSERT_EQ(messenger->ReceiveMessage(transaction, 2000, &reply), S_OK) << narrow(lastErrorText());
    // A single receive must yield the register's answer, with both prints already taken out of the
    // stream. The temporary Array lasts until the end of this statement, long enough for the bytes
    // to be compared.
    EXPECT_EQ(chaintest::bytesOf(Array(reply).get()), (std::vector<unsigned char>{0x46, 0x5A}));
    // Lines made from the chip's prints end in "\r\n", while the text given to Print below arrives
    // unchanged.
    EXPECT_EQ(PrintRecorder::of(listener).waitFor(2), (std::vector<std::wstring>{L"T=4660 V=12345678\r\n", L"ok\r\n"}));

    // A script's line goes the same way.
    ASSERT_EQ(filter->Print(_bstr_t(L"from the client")), S_OK);
    EXPECT_EQ(PrintRecorder::of(listener).waitFor(3).back(), L"from the client");
    transaction->Close();
    EXPECT_EQ(filter->RemoveListener(listener), S_OK);
}

TEST_F(ListenersInServer, ThePollerHandsWhatTheChipSendsUnaskedToTheDumpListener)
{
    start("chip unasked 37 0d 75 00", L"true");
    const ATL::CComPtr<IKV_DumpListener> listener = dumptest::RecordingListener::create();
    // The listener is added before connecting, so a message found by the very first poll is not
    // missed.
    ASSERT_EQ(IKV_DumpDispatcherPtr(feature(L"poller"))->AddDumpListener(listener), S_OK);
    connect();

    // Nobody asks: a poll finds the chip's message; the null messages before it report nothing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const std::vector<unsigned char> unasked{0x0D, 0x75, 0x00};
    std::vector<dumptest::Heard> heard;
    while (std::chrono::steady_clock::now() < deadline) {
        heard = dumptest::RecordingListener::of(listener).heard();
        if (std::any_of(heard.begin(), heard.end(), [&](const dumptest::Heard& h) { return h.bytes == unasked; }))
            break;
        Sleep(50);
    }
    // The loop also ends when its ten seconds run out, so the search is repeated as the real
    // check.
    ASSERT_TRUE(std::any_of(heard.begin(), heard.end(), [&](const dumptest::Heard& h) { return h.bytes == unasked; }));
    // Polling goes on for another half second, so that a repeat of the message or a report of a
    // null message would show up. The count must still be exactly one.
    Sleep(500);
    heard = dumptest::RecordingListener::of(listener).heard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].direction, 1);
    EXPECT_EQ(IKV_DumpDispatcherPtr(feature(L"poller"))->RemoveDumpListener(listener), S_OK);
}

} // namespace
