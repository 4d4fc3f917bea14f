// The TCP stream-in link: its connect over fakes of the two components, its transfers, traces
// and dumps over a scripted stream, and a stream over the TCP plug-in to boardsim.exe.
#include "PluginHostTestSupport.h"
#include "RecordingListener.h"
#include "StreamFakes.h"
#include "DatabaseEntry.h"
#include "EarlyInput.h"

#include "MessengerCreationStrings.h"
#include "PcPluginFeatures.h"
#include "ServerTestSupport.h"
#include "project/PcElectronicComponent.h"
#include "project/ProjectTestSupport.h"

#include "boardsim/BoardSimProcess.h"

#include <chrono>
#include <thread>

using dumptest::RecordingListener;
using hosttest::Array;
using hosttest::byteArray;
using hosttest::bytesOf;
using hosttest::lastErrorText;
using streamtest::Board;

namespace {

// The code for any unconnected part: the link itself, the connector it sits on or the factory it
// finds.
constexpr HRESULT kNotConnected = static_cast<HRESULT>(0x80045F33);

std::wstring property(IUnknown* object, const wchar_t* name)
{
    BSTR value = nullptr;
    if (FAILED(IKV_PropertiesPtr(object)->GetProperty(_bstr_t(name), &value)))
        return L"<none>";
    const _bstr_t text(value, false);
    return text.length() ? static_cast<const wchar_t*>(text) : L"";
}

// Installs the creation strings before a Board asks for "TcpIn" by name and clears them again
// afterwards, so they do not reach into other tests.
class TcpStreamInTest : public hosttest::HostTest {
protected:
    TcpStreamInTest() { CKavrel::setProgramCreationStrings(CKavrel::messengerCreationStrings()); }
    ~TcpStreamInTest() override { CKavrel::setProgramCreationStrings({}); }

    // Picks the lines of both directions, since "[tcp stream in" begins the read and the write
    // prefix alike. Lines from earlier in the test are included, so callers compare against a
    // count taken before.
    std::vector<std::wstring> traces()
    {
        std::vector<std::wstring> found;
        for (const kcl::testing::LoggedLine& line : m_log.lines())
            if (!line.isError && line.text.find(L"[tcp stream in") != std::wstring::npos)
                found.push_back(line.text);
        return found;
    }
};

// Breaks one part of the path at a time and expects a code and text that tell which one it was,
// then follows a working connect through to the factory.
TEST_F(TcpStreamInTest, ConnectFindsTheFirstBusPartnersTcpFactory)
{
    // `breakage` both selects the branch in the loop and names the case in a failure message.
    struct Case {
        const char* breakage;
        HRESULT code;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"connector", kNotConnected, L"Feature is not connected"},
        {"alone on the bus", static_cast<HRESULT>(0x80045F31), L"Connector not connected"},
        {"serial factory", static_cast<HRESULT>(0x80045F32), L"Cannot find a compatible communication counterpart."},
        {"factory", kNotConnected, L"Feature is not connected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.breakage);
        // A new board for each case, so one breakage never carries over into the next.
        Board board(L"TcpIn");
        const std::string breakage = c.breakage;
        if (breakage == "connector")
            board.connector->Disconnect();
        else if (breakage == "alone on the bus")
            board.connector->partners.clear();
        else if (breakage == "serial factory")
            IKV_PropertiesPtr(board.held[2])->SetProperty(_bstr_t(L"protocol_UID"),
                                                          _bstr_t(L"{897090AA-EC81-4b50-B296-5F87648001CD}"));
        else
            board.factory->Disconnect();
        EXPECT_EQ(board.link->Connect(), c.code);
        EXPECT_EQ(lastErrorText(), c.text);
        EXPECT_EQ(property(board.link, L"Connected"), L"false");
        // In all four cases Connect gives up before it asks the factory for a stream.
        EXPECT_EQ(board.factory->creations, 0);
    }

    // The settings reach the factory through the chain's properties.
    Board board(L"TcpIn");
    EXPECT_EQ(property(board.link, L"address"), L"");
    EXPECT_EQ(property(board.link, L"port"), L"");
    IKV_PropertiesPtr(board.link)->SetProperty(_bstr_t(L"address"), _bstr_t(L"10.0.0.7"));
    IKV_PropertiesPtr(board.link)->SetProperty(_bstr_t(L"port"), _bstr_t(L"5025"));
    // Load followed by save must give the same port back, which shows that the link took the value
    // in and did not merely leave the property alone as text it ignores.
    ASSERT_EQ(board.link->LoadFromProperties(), S_OK);
    ASSERT_EQ(board.link->SaveToProperties(), S_OK);
    EXPECT_EQ(property(board.link, L"port"), L"5025");
    ASSERT_EQ(board.link->Connect(), S_OK) << std::string(lastErrorText().begin(), lastErrorText().end());
    // A second Connect on a connected link succeeds and makes no second stream, as the count of
    // one shows.
    ASSERT_EQ(board.link->Connect(), S_OK);
    EXPECT_EQ(board.factory->creations, 1);
    // The factory sees the link's own settings through the properties passed to Create. The space
    // at the end comes from the way the fake joins its pairs.
    EXPECT_EQ(board.factory->asked, L"address=10.0.0.7 port=5025 ");
    EXPECT_EQ(property(board.link, L"Connected"), L"true");
    ASSERT_EQ(board.link->Disconnect(), S_OK);
    EXPECT_EQ(property(board.link, L"Connected"), L"false");
}

// Follows one write and one read through the link and checks four places for each: the inner
// stream, the returned data, the trace lines and the dump listener. Failing transfers come after
// that, to show which of these stay silent.
TEST_F(TcpStreamInTest, TransfersAreTracedAndReported)
{
    Board board(L"TcpIn");
    const IKV_StreamPtr stream(board.link);
    const ATL::CComPtr<IKV_Transaction> transaction = hosttest::FakeTransaction::create(42, 1, L"probe");
    // Twenty bytes are more than one row of the trace, which breaks after sixteen: the first row
    // ends with 0x0f and the second holds the remaining four.
    const Array twenty(byteArray({0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c,
                                  0x0d, 0x0e, 0x0f, 0x10, 0x11, 0x12, 0xff}));
    SAFEARRAY* read = nullptr;
    // Write, Read and JoinTransaction give the same code before Connect, and none of them reaches
    // the scripted stream: its log starts with the Join below.
    EXPECT_EQ(stream->Write(transaction, 100, twenty.get()), kNotConnected);
    EXPECT_EQ(lastErrorText(), L"Feature is not connected");
    EXPECT_EQ(stream->Read(transaction, 100, 4, &read), kNotConnected);
    EXPECT_EQ(IKV_ResourcePtr(board.link)->JoinTransaction(transaction), kNotConnected);

    const ATL::CComPtr<IKV_DumpListener> listener = RecordingListener::create();
    // The listener is added while the link is still unconnected and hears the transfers made after
    // Connect.
    ASSERT_EQ(IKV_DumpDispatcherPtr(board.link)->AddDumpListener(listener), S_OK);
    ASSERT_EQ(board.link->Connect(), S_OK);
    ASSERT_EQ(IKV_ResourcePtr(board.link)->JoinTransaction(transaction), S_OK);
    EXPECT_EQ(board.stream->take(), L"Join\n");

    m_log.lines(); // what came before is not looked at
    // Taken after connecting, so only lines from the transfers count as new.
    const size_t before = traces().size();
    ASSERT_EQ(stream->Write(transaction, 100, twenty.get()), S_OK);
    ASSERT_EQ(stream->Read(transaction, 250, 4, &read), S_OK);
    EXPECT_EQ(bytesOf(Array(read).get()), (std::vector<unsigned char>{0xB0, 0xB1, 0xB2, 0xB3}));
    EXPECT_EQ(board.stream->take(), L"Write 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 FF\nRead 4\n");
    const std::vector<std::wstring> lines = traces();
    // Three new lines: one for the write, and two for the read, its attempt and its success.
    ASSERT_EQ(lines.size(), before + 3);
    EXPECT_EQ(lines[before],
              L"[tcp stream in write] attempt to write on transaction id 42 (probe): \n"
              L"0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, \n"
              L"0x10, 0x11, 0x12, 0xff, ");
    EXPECT_EQ(lines[before + 1], L"[tcp stream in read] attempt to read 4 bytes, timeout 250, transaction id 42 (probe)");
    EXPECT_EQ(lines[before + 2], L"[tcp stream in read] successfully read 4 bytes");
    const std::vector<dumptest::Heard> heard = RecordingListener::of(listener).waitFor(2);
    ASSERT_EQ(heard.size(), 2u);
    // Direction 2 is the write and 1 the read, in the order in which they were made.
    EXPECT_EQ(heard[0].direction, 2);
    EXPECT_EQ(heard[0].bytes.size(), 20u);
    EXPECT_EQ(heard[1].direction, 1);
    EXPECT_EQ(heard[1].bytes, (std::vector<unsigned char>{0xB0, 0xB1, 0xB2, 0xB3}));

    // An inner failure keeps its code; a failed read traced its first line only, a failed write nothing.
    board.stream->failNext = static_cast<HRESULT>(0x800455F0);
    EXPECT_EQ(stream->Read(transaction, 250, 4, &read), static_cast<HRESULT>(0x800455F0));
    board.stream->failNext = E_ACCESSDENIED;
    EXPECT_EQ(stream->Write(transaction, 100, twenty.get()), E_ACCESSDENIED);
    const std::vector<std::wstring> after = traces();
    // The three lines from above and one more, from the failed read.
    ASSERT_EQ(after.size(), before + 4);
    EXPECT_EQ(after.back().rfind(L"[tcp stream in read] attempt to read 4", 0), 0u);
    EXPECT_EQ(IKV_DumpDispatcherPtr(board.link)->RemoveDumpListener(listener), S_OK);
    // Still the two successful transfers: neither failure was reported to the listener.
    EXPECT_EQ(RecordingListener::of(listener).heard().size(), 2u);

    // A transaction without an id or name still transfers.
    const Array one(byteArray({0x5a}));
    // A null transaction is allowed; the trace then shows the id -1 and an empty name.
    EXPECT_EQ(stream->Write(nullptr, 100, one.get()), S_OK);
    EXPECT_EQ(traces().back().rfind(L"[tcp stream in write] attempt to write on transaction id -1 (): ", 0), 0u);
}

// When the component has no such feature the expectation fails and the result is null, so the
// caller goes on with an empty pointer.
IKV_ElectronicComponentFeaturePtr featureOf(const IKV_ElectronicComponentPtr& component, const wchar_t* uid)
{
    IKV_ElectronicComponentFeaturePtr found;
    EXPECT_EQ(component->GetFeature(_bstr_t(uid), &found), S_OK);
    return found;
}

// A project of this process whose chip has "TcpIn" on the bus of the TCP plug-in's connector,
// the plug-in's connection going to a boardsim.exe of its own.
class TcpInOverEthernet : public TcpStreamInTest {
protected:
    // Has to be in place before connectedLink creates the project, whose PC component takes its
    // features from the plug-in through this build function.
    TcpInOverEthernet() { CKavrel::setPcFeatureBuild(&CKavrel::buildPluginFeatures); }
    ~TcpInOverEthernet() override
    {
        // The project is disconnected and released before the build function is taken away, and
        // while the base fixture and the board process still exist. It is null when the test ended
        // before it was created.
        if (m_project)
            m_project->Disconnect();
        m_project = nullptr;
        CKavrel::setPcFeatureBuild(nullptr);
    }

    // Loads the plug-in, creates the project, adds a chip with the link, puts both connectors on
    // one bus and connects the project. A function that returns a value cannot use ASSERT, so the
    // steps only expect success and callers check the returned stream.
    IKV_StreamPtr connectedLink()
    {
        EXPECT_TRUE(load({servertest::besideTestProgram(L"Ethernet.ckvp")}));
        EXPECT_EQ(projecttest::localRepository()->CreateProject(&m_project), S_OK);
        const IKV_ElectronicComponentPtr pc = projecttest::componentsOf(m_project)[0];
        const IKV_ElectronicComponentFeaturePtr pcConnector = featureOf(pc, L"TCP_PLUGIN-CONNECTOR-UID-0");
        streamtest::DatabaseObject chip(L"tcp-chip");
        // The port is read from the running simulator, so the link goes to this test's own process
        // and not to one on a fixed port.
        chip.property(L"Name", L"Chip")
            .feature(streamtest::DatabaseObject(L"chip-conn").property(L"CoClass", L"Connector"))
            .feature(streamtest::DatabaseObject(L"tcp-in")
                         .property(L"CoClass", L"TcpIn")
                         .property(L"PhysicalConnector", L"chip-conn")
                         .property(L"address", L"127.0.0.1")
                         .property(L"port", std::to_wstring(m_board.dataPort())));
        IKV_ElectronicComponentPtr component;
        EXPECT_EQ(m_project->CreateElectronicComponent(chip.object(), &component), S_OK)
            << std::string(lastErrorText().begin(), lastErrorText().end());
        for (const IKV_ElectronicComponentFeaturePtr& connector : {pcConnector, featureOf(component, L"chip-conn")}) {
            // Equal bus ids make the two connectors partners. The id counts once
            // LoadFromProperties has run, and both must have it before the project connects, or
            // the link would find nobody on its bus.
            IKV_PropertiesPtr(connector)->SetProperty(_bstr_t(L"BusId"), _bstr_t(L"bus-tcp"));
            connector->LoadFromProperties();
        }
        // Connecting the project also connects the link; the tests do not call the link's own
        // Connect.
        EXPECT_EQ(m_project->Connect(), S_OK) << std::string(lastErrorText().begin(), lastErrorText().end());
        m_link = featureOf(component, L"tcp-in");
        return IKV_StreamPtr(m_link);
    }

    // Asks the board every 5 ms for up to 5 seconds, because its view of the connection can lag
    // behind the call that changed it. Any answer other than "1" counts as not connected.
    bool boardSeesConnection(bool wanted)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while ((m_board.query("pipe connected") == "1") != wanted) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Waits until the project says it is (or is not) connected; false when it does not in 10 s.
    bool projectConnected(bool wanted)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            VARIANT_BOOL connected = VARIANT_FALSE;
            EXPECT_EQ(m_project->IsConnected(&connected), S_OK);
            if ((connected != VARIANT_FALSE) == wanted)
                return true;
            // Looked at after the state, so a project that is already as wanted returns at once
            // and at least one check is made.
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Declared before the project and the link, so the board process is the last of the three to
    // go.
    boardsim::BoardSimProcess m_board;
    IKV_ProjectPtr m_project;
    IKV_ElectronicComponentFeaturePtr m_link;
};

TEST_F(TcpInOverEthernet, EchoThroughTheSimulatorAndThePeerClosing)
{
    const IKV_StreamPtr stream = connectedLink();
    ASSERT_TRUE(stream);
    EXPECT_EQ(property(m_link, L"Connected"), L"true");
    ASSERT_TRUE(boardSeesConnection(true));
    // Must come before the write, or nothing would send the bytes back for the Read to find.
    m_board.query("pipe echo on");
    const ATL::CComPtr<IKV_Transaction> transaction = hosttest::FakeTransaction::create(7);
    ASSERT_EQ(IKV_ResourcePtr(stream)->JoinTransaction(transaction), S_OK)
        << std::string(lastErrorText().begin(), lastErrorText().end());
    const Array sent(byteArray({0x04, 0x30, 0x10, 0xBC, 0x55}));
    ASSERT_EQ(stream->Write(transaction, 1000, sent.get()), S_OK);
    SAFEARRAY* echoed = nullptr;
    // Asks for exactly the five bytes written, so the Read can finish without running into its
    // timeout.
    ASSERT_EQ(stream->Read(transaction, 2000, 5, &echoed), S_OK);
    EXPECT_EQ(bytesOf(Array(echoed).get()), (std::vector<unsigned char>{0x04, 0x30, 0x10, 0xBC, 0x55}));

    // The board hangs up: the next transfers fail instead of waiting, and the project, its link
    // lost, disconnects itself.
    m_board.query("pipe close");
    // Waits until the board itself reports the close, so the Read below does not run ahead of it.
    ASSERT_TRUE(boardSeesConnection(false));
    SAFEARRAY* nothing = nullptr;
    const HRESULT readAfterClose = stream->Read(transaction, 500, 1, &nothing);
    EXPECT_TRUE(FAILED(readAfterClose));
    // The Read should fail, but an array it might have set all the same is freed here.
    if (nothing)
        SafeArrayDestroy(nothing);
    // The project drops its state some time after the failed Read, so this waits for it before the
    // link's property is read.
    ASSERT_TRUE(projectConnected(false));
    EXPECT_EQ(property(m_link, L"Connected"), L"false");

    // Connecting again reaches the board once more; the link's Disconnect drops the connection.
    ASSERT_EQ(m_project->Connect(), S_OK) << std::string(lastErrorText().begin(), lastErrorText().end());
    ASSERT_TRUE(boardSeesConnection(true));
    // Only the link is disconnected, not the project, and that alone must end the connection at
    // the board.
    ASSERT_EQ(m_link->Disconnect(), S_OK);
    EXPECT_TRUE(boardSeesConnection(false));
}

// A board that hangs up while nobody reads: the link watch finds the close within a second or
// so, without a byte to the board or in the dump, and the project disconnects itself; connected
// again, the link carries bytes.
TEST_F(TcpInOverEthernet, ABoardHangingUpWhileNobodyReadsDisconnectsTheProject)
{
    const IKV_StreamPtr stream = connectedLink();
    ASSERT_TRUE(stream);
    ASSERT_TRUE(boardSeesConnection(true));
    const ATL::CComPtr<IKV_DumpListener> listener = RecordingListener::create();
    ASSERT_EQ(IKV_DumpDispatcherPtr(m_link)->AddDumpListener(listener), S_OK);
    // Kept to compare after the close: the same total shows that nothing was sent while the close
    // was being noticed.
    const std::string total = m_board.query("pipe total");

    m_board.query("pipe close");
    // The clock starts once the close command has been answered. The waits below allow up to 5 and
    // 10 seconds, so the limit of two seconds needs its own check.
    const auto closed = std::chrono::steady_clock::now();
    ASSERT_TRUE(boardSeesConnection(false));
    ASSERT_TRUE(projectConnected(false));
    EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::seconds(2));
    EXPECT_EQ(property(m_link, L"Connected"), L"false");
    EXPECT_EQ(m_board.query("pipe total"), total) << "the watch sent bytes";
    // The listener was there during the whole close, so an empty list means that finding it left
    // no trace in the dump.
    EXPECT_TRUE(RecordingListener::of(listener).heard().empty());
    EXPECT_EQ(IKV_DumpDispatcherPtr(m_link)->RemoveDumpListener(listener), S_OK);

    ASSERT_EQ(m_project->Connect(), S_OK) << std::string(lastErrorText().begin(), lastErrorText().end());
    ASSERT_TRUE(boardSeesConnection(true));
    // Set for the new connection, before the write that relies on it.
    m_board.query("pipe echo on");
    const ATL::CComPtr<IKV_Transaction> transaction = hosttest::FakeTransaction::create(9);
    // The stream pointer obtained before the close is used again: the link object outlives its
    // lost connection and works on the new one.
    ASSERT_EQ(IKV_ResourcePtr(stream)->JoinTransaction(transaction), S_OK);
    const Array sent(byteArray({0x5a, 0xa5}));
    ASSERT_EQ(stream->Write(transaction, 1000, sent.get()), S_OK);
    SAFEARRAY* echoed = nullptr;
    ASSERT_EQ(stream->Read(transaction, 2000, 2, &echoed), S_OK);
    EXPECT_EQ(bytesOf(Array(echoed).get()), (std::vector<unsigned char>{0x5a, 0xa5}));
}

// Shows that bytes which arrive together with a read are neither lost nor added to that read: they
// stay in the link until TakeWaiting asks for them, and are then reported like bytes that were
// read.
TEST_F(TcpInOverEthernet, WhatArrivedBeforeIsHandedOverAtOnceAndReported)
{
    const IKV_StreamPtr stream = connectedLink();
    ASSERT_TRUE(stream);
    ASSERT_TRUE(boardSeesConnection(true));
    const ATL::CComPtr<IKV_Transaction> transaction = hosttest::FakeTransaction::create(8);
    ASSERT_EQ(IKV_ResourcePtr(stream)->JoinTransaction(transaction), S_OK);
    const ATL::CComPtr<IKV_DumpListener> listener = RecordingListener::create();
    ASSERT_EQ(IKV_DumpDispatcherPtr(stream)->AddDumpListener(listener), S_OK);
    // The hand-over is an interface of its own on the link object, reached by QueryInterface from
    // the stream.
    ATL::CComPtr<CKavrel::IWaitingBytes> waiting;
    ASSERT_EQ(stream->QueryInterface(CKavrel::IID_IWaitingBytes, reinterpret_cast<void**>(&waiting)), S_OK);

    // Bytes that came behind one read wait for the hand-over.
    m_board.query("pipe behind 07 08 09");
    // The 07 08 09 named before go out behind this 01, so four bytes arrive for a Read that asks
    // for one.
    m_board.query("pipe send 01");
    SAFEARRAY* taken = nullptr;
    ASSERT_EQ(stream->Read(transaction, 2000, 1, &taken), S_OK);
    EXPECT_EQ(bytesOf(Array(taken).get()), std::vector<unsigned char>{0x01});
    // The count is an upper limit. Of the waiting 07 08 09, a count of 2 takes 07 08 and leaves 09
    // for the next call.
    ASSERT_EQ(waiting->TakeWaiting(transaction, 2, &taken), S_OK);
    EXPECT_EQ(bytesOf(Array(taken).get()), (std::vector<unsigned char>{0x07, 0x08}));
    // Asking for 100 gives the single byte left, at once and with S_OK, instead of waiting for
    // more.
    ASSERT_EQ(waiting->TakeWaiting(transaction, 100, &taken), S_OK);
    EXPECT_EQ(bytesOf(Array(taken).get()), (std::vector<unsigned char>{0x09}));
    // With nothing left the call still succeeds and gives an empty array, so callers must look at
    // the length and not only at the code.
    ASSERT_EQ(waiting->TakeWaiting(transaction, 100, &taken), S_OK);
    EXPECT_TRUE(bytesOf(Array(taken).get()).empty());
    const std::vector<dumptest::Heard> heard = RecordingListener::of(listener).waitFor(3);
    // One report for the Read and one for each hand-over that gave bytes; the empty one adds none.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[1].direction, 1);
    EXPECT_EQ(heard[1].bytes, (std::vector<unsigned char>{0x07, 0x08}));
    EXPECT_EQ(heard[2].bytes, (std::vector<unsigned char>{0x09}));
    ASSERT_EQ(IKV_DumpDispatcherPtr(stream)->RemoveDumpListener(listener), S_OK);

    // A closed connection fails the hand-over; a disconnected link has nothing to hand over.
    m_board.query("pipe close");
    ASSERT_TRUE(boardSeesConnection(false));
    // A lost connection is a failure and not an empty result, so a caller can tell it from a quiet
    // line.
    EXPECT_TRUE(FAILED(waiting->TakeWaiting(transaction, 100, &taken)));
    ASSERT_EQ(m_link->Disconnect(), S_OK);
    // After Disconnect the code is exactly the one that Read and Write give on an unconnected
    // link.
    EXPECT_EQ(waiting->TakeWaiting(transaction, 100, &taken), kNotConnected);
}

} // namespace
