// "SerialOneMessenger" against boardsim.exe's byte pipe in a project of this process: over
// "SerialStreamIn" through the serial plug-in and the COM7 bridge, and over "TcpIn" through the
// TCP plug-in; the board answers with each fault of the line. The serial link's line settings
// change while it is connected.
#include "ComBridge.h"
#include "DatabaseEntry.h"
#include "PluginHostTestSupport.h"
#include "SerialFakes.h"

#include "MessengerCreationStrings.h"
#include "PcPluginFeatures.h"
#include "ServerTestSupport.h"
#include "project/PcElectronicComponent.h"
#include "project/ProjectTestSupport.h"

#include "boardsim/BoardSimProcess.h"

#include <kcl/VariantArray.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

using hosttest::Array;
using hosttest::byteArray;
using hosttest::bytesOf;
using hosttest::lastErrorText;
using serialtest::frameOf;
using streamtest::DatabaseObject;

namespace {

using serialtest::Bytes;

constexpr HRESULT kTimeOut = static_cast<HRESULT>(0x800455F0);

enum class Wire { serial, tcp };

std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// The simulator's byte listing.
std::string hexOf(const Bytes& bytes)
{
    std::string text;
    for (unsigned char value : bytes) {
        char part[4];
        std::snprintf(part, sizeof part, text.empty() ? "%02x" : " %02x", value);
        text += part;
    }
    return text;
}

Bytes slice(const Bytes& bytes, size_t first, size_t end)
{
    return Bytes(bytes.begin() + static_cast<long>(first), bytes.begin() + static_cast<long>(end));
}

IKV_ElectronicComponentFeaturePtr featureOf(const IKV_ElectronicComponentPtr& component, const wchar_t* uid)
{
    IKV_ElectronicComponentFeaturePtr found;
    EXPECT_EQ(component->GetFeature(_bstr_t(uid), &found), S_OK);
    return found;
}

// The PC's connector of the serial plug-in's device `name`.
IKV_ElectronicComponentFeaturePtr serialConnector(const IKV_ElectronicComponentPtr& pc, const wchar_t* name)
{
    kcl::detail::NewVariantArray filter(4);
    const wchar_t* const texts[] = {L"FeatureType", L"Connector", L"Name", name};
    for (long i = 0; i < 4; ++i) {
        V_VT(&filter.elements()[i]) = VT_BSTR;
        V_BSTR(&filter.elements()[i]) = SysAllocString(texts[i]);
    }
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> held(filter.release());
    IKV_ElectronicComponentFeaturePtr found;
    EXPECT_EQ(pc->FindFeature(held.get(), &found), S_OK);
    return found;
}

class SerialOneOnBoard : public hosttest::HostTest, public ::testing::WithParamInterface<Wire> {
protected:
    SerialOneOnBoard()
    {
        CKavrel::setProgramCreationStrings(CKavrel::messengerCreationStrings());
        CKavrel::setPcFeatureBuild(&CKavrel::buildPluginFeatures);
    }
    ~SerialOneOnBoard() override
    {
        if (m_project)
            m_project->Disconnect();
        m_project = nullptr;
        CKavrel::setPcFeatureBuild(nullptr);
        CKavrel::setProgramCreationStrings({});
    }

    // A chip whose "serial-one" messenger frames over its stream-in link "stream".
    void connectChain()
    {
        const bool serial = GetParam() == Wire::serial;
        if (serial)
            m_bridge = std::make_unique<serial_test::ComBridge>(L"COM7", m_board);
        ASSERT_TRUE(load({servertest::besideTestProgram(serial ? L"Serial.ckvp" : L"Ethernet.ckvp")}));
        ASSERT_EQ(projecttest::localRepository()->CreateProject(&m_project), S_OK);
        const IKV_ElectronicComponentPtr pc = projecttest::componentsOf(m_project)[0];
        const IKV_ElectronicComponentFeaturePtr pcConnector =
            serial ? serialConnector(pc, L"COM7") : featureOf(pc, L"TCP_PLUGIN-CONNECTOR-UID-0");
        ASSERT_TRUE(pcConnector != nullptr);
        DatabaseObject stream(L"stream");
        stream.property(L"CoClass", serial ? L"SerialStreamIn" : L"TcpIn").property(L"PhysicalConnector", L"chip-conn");
        if (!serial)
            stream.property(L"address", L"127.0.0.1").property(L"port", std::to_wstring(m_board.dataPort()));
        DatabaseObject chip(L"serial-chip");
        chip.property(L"Name", L"Chip")
            .feature(DatabaseObject(L"chip-conn").property(L"CoClass", L"Connector"))
            .feature(stream)
            .feature(DatabaseObject(L"serial-one").property(L"CoClass", L"SerialOneMessenger").property(L"Dependency", L"stream"));
        IKV_ElectronicComponentPtr component;
        ASSERT_EQ(m_project->CreateElectronicComponent(chip.object(), &component), S_OK) << narrow(lastErrorText());
        for (const IKV_ElectronicComponentFeaturePtr& connector : {pcConnector, featureOf(component, L"chip-conn")}) {
            IKV_PropertiesPtr(connector)->SetProperty(_bstr_t(L"BusId"), _bstr_t(L"bus-serial"));
            connector->LoadFromProperties();
        }
        ASSERT_EQ(m_project->Connect(), S_OK) << narrow(lastErrorText());
        m_stream = featureOf(component, L"stream");
        m_messenger = IKV_MessengerPtr(featureOf(component, L"serial-one"));
        ASSERT_TRUE(m_messenger != nullptr);
        m_transaction = hosttest::FakeTransaction::create(21);
        ASSERT_EQ(IKV_ResourcePtr(m_messenger)->JoinTransaction(m_transaction), S_OK) << narrow(lastErrorText());
    }

    // What the board received, once `count` bytes are there (or after a few seconds).
    std::string boardReceived(size_t count)
    {
        std::string received;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            const std::string more = m_board.query("pipe received");
            received += (received.empty() || more.empty() ? "" : " ") + more;
            if ((received.size() + 1) / 3 >= count || std::chrono::steady_clock::now() > deadline)
                return received;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    HRESULT exchange(const Bytes& request, const std::vector<std::string>& boardCommands, long timeout, Bytes& reply)
    {
        const Array message(byteArray(request));
        const HRESULT sent = m_messenger->SendMessage(m_transaction, 1000, message.get());
        if (FAILED(sent))
            return sent;
        EXPECT_EQ(boardReceived(request.size() + 2), hexOf(frameOf(request)));
        for (const std::string& command : boardCommands)
            m_board.query(command);
        SAFEARRAY* received = nullptr;
        const HRESULT hr = m_messenger->ReceiveMessage(m_transaction, timeout, &received);
        reply = SUCCEEDED(hr) ? bytesOf(Array(received).get()) : Bytes{};
        return hr;
    }

    boardsim::BoardSimProcess m_board;
    std::unique_ptr<serial_test::ComBridge> m_bridge;
    IKV_ProjectPtr m_project;
    IKV_ElectronicComponentFeaturePtr m_stream;
    IKV_MessengerPtr m_messenger;
    ATL::CComPtr<IKV_Transaction> m_transaction;
};

TEST_P(SerialOneOnBoard, RepliesSurviveEachFaultOfTheLine)
{
    connectChain();
    ASSERT_TRUE(m_messenger != nullptr);
    const Bytes request{0x46, 0x01, 0x10, 0x01};
    const Bytes a = frameOf({0x0D, 0x41});
    const Bytes b = frameOf({0x0D, 0x42, 0x43});
    const Bytes c = frameOf({0x46, 0x5A, 0x5B, 0x5C});
    Bytes bad = frameOf({0x46, 0x01});
    bad.back() ^= 0x10;
    // Noise whose first byte announces a one-byte frame: the first read takes little.
    const std::string fragment = "pipe send 02 13 " + hexOf(a) + " " + hexOf(b) + " " + hexOf(slice(c, 0, 2));
    // Noise announcing more bytes than come: the serial plug-in keeps what arrived for the
    // recovery; the TCP link's failed read has consumed the frame behind it.
    const bool serial = GetParam() == Wire::serial;
    struct Case {
        const char* name;
        std::vector<std::string> board;
        long timeout;
        HRESULT code;
        Bytes payload;
    };
    const Case cases[] = {
        {"a frame", {"pipe send " + hexOf(c)}, 1000, S_OK, {0x46, 0x5A, 0x5B, 0x5C}},
        {"noise before a frame", {"pipe send 02 13 " + hexOf(c)}, 100, S_OK, {0x46, 0x5A, 0x5B, 0x5C}},
        {"long noise before a frame", {"pipe send 55 13 " + hexOf(c)}, 100, serial ? S_OK : kTimeOut,
         serial ? Bytes{0x46, 0x5A, 0x5B, 0x5C} : Bytes{}},
        {"a frame split across writes",
         {"pipe send " + hexOf(slice(c, 0, 3)), "pipe delay 80", "pipe send " + hexOf(slice(c, 3, c.size())), "pipe delay 0"},
         2000, S_OK, {0x46, 0x5A, 0x5B, 0x5C}},
        // The rest comes after the drain, to the fragment read (or, on a slow machine, to the drain).
        {"two frames and a fragment",
         {fragment, "pipe delay 380", "pipe send " + hexOf(slice(c, 2, c.size())), "pipe delay 0"},
         100, S_OK, {0x46, 0x5A, 0x5B, 0x5C}},
        {"a bad checksum", {"pipe send " + hexOf(bad)}, 100, kTimeOut, {}},
        {"a missing tail", {fragment}, 100, kTimeOut, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes reply;
        EXPECT_EQ(exchange(request, c.board, c.timeout, reply), c.code) << narrow(lastErrorText());
        EXPECT_EQ(reply, c.payload);
    }
    // Nothing is left over for the next exchange.
    Bytes reply;
    EXPECT_EQ(exchange(request, {"pipe send " + hexOf(frameOf({0x0C}))}, 1000, reply), S_OK) << narrow(lastErrorText());
    EXPECT_EQ(reply, Bytes{0x0C});
}

INSTANTIATE_TEST_SUITE_P(Wires, SerialOneOnBoard, ::testing::Values(Wire::serial, Wire::tcp),
                         [](const ::testing::TestParamInfo<Wire>& info) {
                             return info.param == Wire::serial ? "SerialStreamInOnCom7" : "TcpIn";
                         });

// The board hangs up while nobody reads (over COM7 the pseudo-terminal goes with it): the link
// watch finds it within 2 s without a byte on the line, and the project disconnects itself.
TEST_P(SerialOneOnBoard, ABoardHangingUpWhileNobodyReadsDisconnectsTheProject)
{
    connectChain();
    ASSERT_TRUE(m_messenger != nullptr);
    const std::string total = m_board.query("pipe total");
    m_board.query("pipe close");
    const auto closed = std::chrono::steady_clock::now();
    const auto connected = [&] {
        VARIANT_BOOL answer = VARIANT_FALSE;
        EXPECT_EQ(m_project->IsConnected(&answer), S_OK);
        return answer != VARIANT_FALSE;
    };
    while (connected() && std::chrono::steady_clock::now() - closed < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(connected());
    EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::seconds(2));
    EXPECT_EQ(m_board.query("pipe total"), total);
}

// Over TCP: a reply's bytes and what the board sent behind them reach the host together.
class SerialOneReadOff : public SerialOneOnBoard {};

TEST_P(SerialOneReadOff, NoRequestTakesWhatCameBeforeIt)
{
    connectChain();
    const Bytes request{0x46, 0x01, 0x10, 0x01};
    const std::string reply = "pipe send " + hexOf(frameOf({0x46, 0x5A}));
    Bytes got;
    // A stale reply and noise came behind a reply and wait on the line: the next request reads
    // them off and takes its own.
    EXPECT_EQ(exchange(request, {"pipe behind " + hexOf(frameOf({0x46, 0x11})) + " 55 01", reply}, 1000, got), S_OK);
    EXPECT_EQ(exchange(request, {reply}, 1000, got), S_OK) << narrow(lastErrorText());
    EXPECT_EQ(got, (Bytes{0x46, 0x5A}));
    // A reply that comes after its receive gave up is read off by the next request.
    EXPECT_EQ(exchange(request, {"pipe late 300", "pipe send " + hexOf(frameOf({0x46, 0x22}))}, 100, got), kTimeOut);
    EXPECT_EQ(exchange(request, {reply}, 1000, got), S_OK) << narrow(lastErrorText());
    EXPECT_EQ(got, (Bytes{0x46, 0x5A}));
}

INSTANTIATE_TEST_SUITE_P(Tcp, SerialOneReadOff, ::testing::Values(Wire::tcp),
                         [](const ::testing::TestParamInfo<Wire>&) { return "TcpIn"; });

class SerialLineSettings : public SerialOneOnBoard {};

TEST_P(SerialLineSettings, ChangeWhileConnected)
{
    connectChain();
    const IKV_SerialSettingsPtr settings(m_stream);
    ASSERT_TRUE(settings != nullptr);
    long value = 0;
    ASSERT_EQ(settings->BaudRate(&value), S_OK) << narrow(lastErrorText());
    EXPECT_EQ(value, 115200); // the feature's setting reached the connection
    BSTR name = nullptr;
    ASSERT_EQ(settings->PortName(&name), S_OK);
    EXPECT_EQ(_bstr_t(name, false), _bstr_t(L"COM7"));

    EXPECT_EQ(settings->SetBaudRate(m_transaction, 57600), S_OK) << narrow(lastErrorText());
    EXPECT_EQ(settings->SetParity(m_transaction, 2), S_OK) << narrow(lastErrorText());
    EXPECT_EQ(settings->SetStopBits(m_transaction, 2), S_OK) << narrow(lastErrorText());
    EXPECT_EQ(settings->BaudRate(&value), S_OK);
    EXPECT_EQ(value, 57600);
    EXPECT_EQ(settings->Parity(&value), S_OK);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(settings->StopBits(&value), S_OK);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(settings->DataBits(&value), S_OK);
    EXPECT_EQ(value, 8);
    BSTR own = nullptr;
    ASSERT_EQ(IKV_PropertiesPtr(m_stream)->GetProperty(_bstr_t(L"Baud Rate"), &own), S_OK);
    EXPECT_EQ(_bstr_t(own, false), _bstr_t(L"115200"));

    // The line still carries frames.
    Bytes reply;
    EXPECT_EQ(exchange({0x30, 0x00}, {"pipe send " + hexOf(frameOf({0x30, 0x4B}))}, 1000, reply), S_OK)
        << narrow(lastErrorText());
    EXPECT_EQ(reply, (Bytes{0x30, 0x4B}));
}

// The port closes and opens again, and its line changes, while its reader takes what the board
// keeps sending: the reader and the close share nothing unguarded.
TEST_P(SerialLineSettings, ConnectsChangesAndClosesWhileTheBoardSends)
{
    connectChain();
    const IKV_SerialSettingsPtr settings(m_stream);
    ASSERT_TRUE(settings != nullptr);
    std::string burst = "pipe send";
    for (int i = 0; i < 64; ++i)
        burst += " 55";
    std::atomic<bool> sending{true};
    std::atomic<int> bursts{0};
    std::thread board([&] {
        while (sending) {
            m_board.query(burst);
            ++bursts;
        }
    });
    constexpr int kCycles = 200;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    int cycles = 0;
    for (; cycles < kCycles && std::chrono::steady_clock::now() < deadline; ++cycles) {
        SCOPED_TRACE(cycles);
        EXPECT_EQ(settings->SetBaudRate(m_transaction, cycles % 2 ? 57600 : 115200), S_OK) << narrow(lastErrorText());
        EXPECT_EQ(settings->SetParity(m_transaction, cycles % 3 ? 2 : 3), S_OK) << narrow(lastErrorText());
        ASSERT_EQ(m_project->Disconnect(), S_OK) << narrow(lastErrorText());
        ASSERT_EQ(m_project->Connect(), S_OK) << narrow(lastErrorText());
    }
    sending = false;
    board.join();
    std::printf("%d connects, setting changes and closes while the board sent %d bursts of 64 bytes\n", cycles,
                bursts.load());
    EXPECT_EQ(cycles, kCycles);
    EXPECT_GT(bursts.load(), cycles / 4);

    // A fresh connection still carries frames.
    ASSERT_EQ(m_project->Disconnect(), S_OK) << narrow(lastErrorText());
    ASSERT_EQ(m_project->Connect(), S_OK) << narrow(lastErrorText());
    ASSERT_EQ(IKV_ResourcePtr(m_messenger)->JoinTransaction(m_transaction), S_OK) << narrow(lastErrorText());
    Bytes reply;
    EXPECT_EQ(exchange({0x30, 0x00}, {"pipe send " + hexOf(frameOf({0x30, 0x4B}))}, 1000, reply), S_OK)
        << narrow(lastErrorText());
    EXPECT_EQ(reply, (Bytes{0x30, 0x4B}));
}

INSTANTIATE_TEST_SUITE_P(Com7, SerialLineSettings, ::testing::Values(Wire::serial));

} // namespace
