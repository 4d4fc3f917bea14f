// The register accessor over "SerialOneMessenger" on "TcpIn" (the TCP plug-in) to boardsim.exe,
// whose chip firmware answers behind its byte pipe in serial-one framing: the frames on the
// wire and the requests at the firmware, byte for byte, in a project of this process.
#include "AccessCreationStrings.h"
#include "DatabaseEntry.h"
#include "MessengerCreationStrings.h"
#include "PcPluginFeatures.h"
#include "PluginHostTestSupport.h"
#include "ServerTestSupport.h"
#include "project/PcElectronicComponent.h"
#include "project/ProjectTestSupport.h"

#include "boardsim/BoardSimProcess.h"

#include <kcl/VariantArray.h>

#include <chrono>
#include <thread>

using streamtest::DatabaseObject;

namespace {

// Converts character by character, which keeps ASCII text intact; here it serves the failure
// messages.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

IKV_DatabaseObjectPtr chipRegister(unsigned address, int bitSize)
{
    return DatabaseObject(L"R")
        .property(L"ObjectType", L"Register")
        .property(L"Address", std::to_wstring(address))
        .property(L"BitSize", std::to_wstring(bitSize))
        .object();
}

// A failed lookup is recorded but does not stop the test; the caller then gets a null pointer,
// which connect() checks for the accessor.
IKV_ElectronicComponentFeaturePtr featureOf(const IKV_ElectronicComponentPtr& component, const wchar_t* uid)
{
    IKV_ElectronicComponentFeaturePtr found;
    EXPECT_EQ(component->GetFeature(_bstr_t(uid), &found), S_OK);
    return found;
}

// Runs the simulator as a process of its own and the server's project inside the test. The
// constructor prepares the simulated chip and the program-wide hooks; each test then calls
// connect(), which builds the project and joins the transaction. The link is left to connect()
// because gtest's ASSERT macros return without a value and so cannot stand in a constructor.
class AccessOverSerialOne : public hosttest::HostTest {
protected:
    AccessOverSerialOne()
    {
        for (const auto part : {CKavrel::messengerCreationStrings(), CKavrel::accessCreationStrings()})
            m_keys.insert(m_keys.end(), part.begin(), part.end());
        CKavrel::setProgramCreationStrings(m_keys);
        CKavrel::setPcFeatureBuild(&CKavrel::buildPluginFeatures);
        m_board.query("chip add 37");
        m_board.query("chip serial-one 37 on");
    }
    ~AccessOverSerialOne() override
    {
        // The project is null when connect() was not called or failed early. Otherwise it is
        // disconnected and released before the feature build and the creation strings it was made
        // with are taken away.
        if (m_project)
            m_project->Disconnect();
        m_project = nullptr;
        CKavrel::setPcFeatureBuild(nullptr);
        CKavrel::setProgramCreationStrings({});
    }

    // A chip whose register accessor reads over "serial-one" on "stream", the TCP link.
    void connect()
    {
        // The plug-in is loaded before the project is created, because its connector is looked up
        // in the project's first component just below.
        ASSERT_TRUE(load({servertest::besideTestProgram(L"Ethernet.ckvp")}));
        ASSERT_EQ(projecttest::localRepository()->CreateProject(&m_project), S_OK);
        const IKV_ElectronicComponentFeaturePtr pcConnector =
            featureOf(projecttest::componentsOf(m_project)[0], L"TCP_PLUGIN-CONNECTOR-UID-0");
        // The chip is described bottom up: "stream" names the connector "chip-conn", and
        // "serial-one" names "stream" as its dependency. The port is asked of the running
        // simulator and not fixed here.
        DatabaseObject chip(L"serial-chip");
        chip.property(L"Name", L"Chip")
            .feature(DatabaseObject(L"chip-conn").property(L"CoClass", L"Connector"))
            .feature(DatabaseObject(L"stream")
                         .property(L"CoClass", L"TcpIn")
                         .property(L"PhysicalConnector", L"chip-conn")
                         .property(L"address", L"127.0.0.1")
                         .property(L"port", std::to_wstring(m_board.dataPort())))
            .feature(DatabaseObject(L"serial-one")
                         .property(L"CoClass", L"SerialOneMessenger")
                         .property(L"Dependency", L"stream")
                         .property(L"FeatureType", L"Messenger")
                         .property(L"User", L"true"))
            .feature(DatabaseObject(L"acc").property(L"CoClass", L"RegAccessorMsgr"));
        IKV_ElectronicComponentPtr component;
        ASSERT_EQ(m_project->CreateElectronicComponent(chip.object(), &component), S_OK) << narrow(hosttest::lastErrorText());
        // The PC's connector and the chip's connector get the same BusId, and both reload their
        // properties, before the project connects.
        for (const IKV_ElectronicComponentFeaturePtr& connector : {pcConnector, featureOf(component, L"chip-conn")}) {
            IKV_PropertiesPtr(connector)->SetProperty(_bstr_t(L"BusId"), _bstr_t(L"bus-tcp"));
            connector->LoadFromProperties();
        }
        ASSERT_EQ(m_project->Connect(), S_OK) << narrow(hosttest::lastErrorText());
        accessor = featureOf(component, L"acc");
        ASSERT_TRUE(accessor != nullptr);
        transaction = hosttest::FakeTransaction::create(23);
        ASSERT_EQ(IKV_ResourcePtr(accessor)->JoinTransaction(transaction), S_OK) << narrow(hosttest::lastErrorText());
        // Removes what connecting and joining may have sent, so a test sees only its own bytes.
        clearLogs();
    }

    HRESULT read(const std::vector<IKV_DatabaseObjectPtr>& objects, std::vector<long>& values)
    {
        kcl::detail::NewVariantArray list(static_cast<long>(objects.size()));
        for (size_t i = 0; i < objects.size(); ++i) {
            V_VT(&list.elements()[i]) = VT_DISPATCH;
            V_DISPATCH(&list.elements()[i]) = IKV_DatabaseObjectPtr(objects[i]).Detach();
        }
        // The array is owned from here on, so the references detached into its elements are
        // released however the call ends.
        const hosttest::Array held(list.release());
        SAFEARRAY* out = nullptr;
        const HRESULT hr = accessor->ReadRegisters(transaction, held.get(), &out);
        const hosttest::Array result(out);
        // Old values go first, so a call that returns no array leaves an empty list and not the
        // result of an earlier read.
        values.clear();
        if (out) {
            const kcl::detail::VariantArrayReader reader(out);
            for (long i = 0; i < reader.count(); ++i)
                values.push_back(static_cast<long>(_variant_t(reader.at(i))));
        }
        return hr;
    }

    // What the simulator's byte pipe received since the last look, as its hex listing.
    std::string wire()
    {
        std::string received;
        // One query may return only part of the bytes, so it is repeated until an answer is empty.
        // The pieces are joined with a space and read like one listing.
        for (;;) {
            const std::string more = m_board.query("pipe received");
            if (more.empty())
                return received;
            received += (received.empty() ? "" : " ") + more;
        }
    }
    std::string firmwareLog() { return m_board.query("chip log 37"); }
    void clearLogs()
    {
        // Reading the pipe empties it, so the result is dropped on purpose.
        wire();
        m_board.query("chip log 37 clear");
    }

    // Declared before the interfaces and the project, and therefore destroyed after them: the
    // simulator is still there when they are released.
    boardsim::BoardSimProcess m_board;
    IKV_RegisterAccessorPtr accessor;
    ATL::CComPtr<IKV_Transaction> transaction;

private:
    std::vector<CKavrel::CreationString> m_keys;
    IKV_ProjectPtr m_project;
};

// Compares each request twice: as the firmware received it, and as it crossed the wire with its
// frame.
TEST_F(AccessOverSerialOne, RequestsReachTheFirmwareFramedByteForByte)
{
    connect();
    m_board.query("chip set 37 12 5a");
    m_board.query("chip set 37 1234 ab cd");
    std::vector<long> values;
    ASSERT_EQ(read({chipRegister(0x12, 8), chipRegister(0x1234, 16)}, values), S_OK) << narrow(hosttest::lastErrorText());
    EXPECT_EQ(values, (std::vector<long>{0x5A, 0xABCD}));
    EXPECT_EQ(firmwareLog(), "46 02 00 12 01 12 34 02");
    // The length byte (payload + 2), the payload and the checksum; all came before the answer.
    EXPECT_EQ(wire(), "0a 46 02 00 12 01 12 34 02 53");

    clearLogs();
    _variant_t value;
    const IKV_DatabaseObjectPtr r20 = chipRegister(0x20, 16);
    // The read above raised the width to 2 for 0x1234; set back to 1, the address 0x20 goes out as
    // a single byte.
    IKV_PropertiesPtr(accessor)->SetProperty(_bstr_t(L"MaxAddressByteNum"), _bstr_t(L"1"));
    ASSERT_EQ(accessor->WriteRegister(transaction, r20, _variant_t(0x1234L)), S_OK) << narrow(hosttest::lastErrorText());
    EXPECT_EQ(firmwareLog(), "47 01 20 02 12 34");
    // Six payload bytes plus 2 give the length 08. The bytes from 08 to 34 add up to 0xB8, and the
    // checksum 0x48 brings the sum to 0x100, so its low byte is 0.
    EXPECT_EQ(wire(), "08 47 01 20 02 12 34 48");
    EXPECT_EQ(m_board.query("chip get 37 20 2"), "12 34");
    ASSERT_EQ(accessor->ReadRegister(transaction, r20, &value), S_OK);
    EXPECT_EQ(static_cast<long>(value), 0x1234);

    // The firmware's refusals arrive framed as any answer.
    m_board.query("chip fault 37 nak 1");
    // The same results as over DDC: a refusal gives 0x80045649 and a wrong first byte 0x80045648.
    EXPECT_EQ(accessor->WriteRegister(transaction, r20, _variant_t(1L)), static_cast<HRESULT>(0x80045649));
    m_board.query("chip fault 37 wrongfirst 1");
    EXPECT_EQ(accessor->ReadRegister(transaction, r20, &value), static_cast<HRESULT>(0x80045648));
}

// Checks the split at a known frame size: one register more than a message can carry must give
// exactly two messages, with the values joined in order.
TEST_F(AccessOverSerialOne, ACallSplitsAtTheFramesPayload)
{
    connect();
    // 253 payload bytes carry 125 one-byte registers at one-byte addresses (0x46, A, 2 each).
    std::vector<IKV_DatabaseObjectPtr> registers;
    // Addresses 0 to 0x7D all fit in one byte, so the width stays 1 and the count of 125 holds.
    for (unsigned address = 0; address < 126; ++address)
        registers.push_back(chipRegister(address, 8));
    // Only the first and the last register get marked values. They lie in different messages, so
    // finding them at the two ends of the result shows that both replies were used, in order.
    m_board.query("chip set 37 0 11");
    m_board.query("chip set 37 7d 22");
    std::vector<long> values;
    ASSERT_EQ(read(registers, values), S_OK) << narrow(hosttest::lastErrorText());
    ASSERT_EQ(values.size(), 126u);
    EXPECT_EQ(values.front(), 0x11);
    EXPECT_EQ(values.back(), 0x22);
    const std::string log = firmwareLog();
    const size_t split = log.find("; ");
    // The position is used in the checks below, so a log without a separator ends the test here.
    ASSERT_NE(split, std::string::npos) << log;
    EXPECT_EQ(log.substr(split + 2), "46 01 7d 01");
    // No second separator, so no third message was sent.
    EXPECT_EQ(log.find("; ", split + 2), std::string::npos);
    // Each byte is listed as two digits and a space, except that the last has no space: 252 bytes
    // take 755 characters, which is where the separator starts. The 252 bytes are 2 + 125 * 2.
    EXPECT_EQ(split, 3 * 252 - 1u) << "a first payload of 252 bytes";
}

} // namespace
