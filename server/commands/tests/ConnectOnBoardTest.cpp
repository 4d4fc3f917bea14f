// The Connect command in a project of this process whose PC connectors come from the plug-in
// host: the serial port COM7 (through the COM bridge to boardsim.exe), the parallel ports of the
// port I/O stand-in's board and the Ethernet plug-in. A chip with a serial connector and an I2C
// slave connector, a "Stream" ("SerialStreamIn") and a "DDCIn" feature on them, and the command.
#include "BoardChip.h"
#include "BoardFakes.h"
#include "ComBridge.h"
#include "DatabaseEntry.h"
#include "PluginHostTestSupport.h"

#include "CommandCreationStrings.h"
#include "MessengerCreationStrings.h"
#include "ChainLinks.h"
#include "PcPluginFeatures.h"
#include "project/PcElectronicComponent.h"
#include "ServerTestSupport.h"
#include "control/ConnectParameters.h"
#include "project/ProjectTestSupport.h"
#include "transactions/ProjectTransactions.h"

#include "boardsim/BoardSimProcess.h"

#include "usbsim.h"

#include <kcl/VariantArray.h>

#include <memory>

namespace {

using streamtest::DatabaseObject;

// Several failures of the command share this code, so the tests tell them apart by the error text
// that goes with it.
constexpr HRESULT kConnectFailure = static_cast<HRESULT>(0x800455F5);
// The bus type for the chip's serial connector. The I2C and Ethernet connectors copy theirs from
// the PC's connectors instead.
constexpr wchar_t kSerialBus[] = L"{29E761E2-9E92-4c38-8C7D-162B30995CC6}";

std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

std::wstring text(IUnknown* object, const wchar_t* name)
{
    return chaintest::property(object, name);
}

// Asks the connector for the bus it is on now, whereas text(connector, L"BusId") reads the stored
// property. Several tests compare the two, since both have to change together.
std::wstring busIdOf(const IKV_ElectronicComponentFeaturePtr& connector)
{
    BSTR id = nullptr;
    EXPECT_EQ(IKV_ConnectorPtr(connector)->get_BusId(&id), S_OK);
    const _bstr_t held(id, false);
    // An empty bus id may arrive as a null BSTR, and a std::wstring must not be built from a null
    // pointer, so the length is tested first.
    return held.length() ? std::wstring(held) : L"";
}

// Two connectors are joined by carrying the same bus id. Setting the property is not enough: the
// load afterwards makes the connector take it over.
void joinBus(const IKV_ElectronicComponentFeaturePtr& connector, const wchar_t* bus)
{
    IKV_PropertiesPtr(connector)->SetProperty(_bstr_t(L"BusId"), _bstr_t(bus));
    connector->LoadFromProperties();
}

// A chip connector's database entry on the bus type.
DatabaseObject connectorEntry(const wchar_t* uid, const std::wstring& bus, bool slave)
{
    DatabaseObject entry(uid);
    entry.property(L"CoClass", L"Connector")
        .property(L"FeatureType", L"Connector")
        .property(L"ObjectType", L"Connector")
        .property(L"Bus", bus);
    if (slave)
        entry.property(L"IsSlave", L"true");
    return entry;
}

bool isConnected(const IKV_ProjectPtr& project)
{
    VARIANT_BOOL connected = VARIANT_FALSE;
    project->IsConnected(&connected);
    return connected == VARIANT_TRUE;
}

// Covers the two text steps ahead of a connect: splitting the settings into keys and values, and
// turning a port name into the name of a PC connector.
TEST(ConnectParameters, SettingsAndPortNames)
{
    using Settings = CKavrel::connect::Settings;
    struct Case {
        const wchar_t* text;
        Settings settings;
    };
    const Case cases[] = {
        {L"", {}},
        {L"PORT=LPT2", {{L"port", L"lpt2"}}},
        {L"port=com3;speed=115200;parity=NONE;data=8;stop=0",
         {{L"port", L"com3"}, {L"speed", L"115200"}, {L"parity", L"none"}, {L"data", L"8"}, {L"stop", L"0"}}},
        {L"a;b=c", {{L"a;b", L"c"}}},
        {L"speed", {{L"speed", L""}}},
        {L"port=com1;port=COM2;", {{L"port", L"com2"}}},
        {L"Port=\u00C4X", {{L"port", L"\u00C4x"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.text));
        EXPECT_EQ(CKavrel::connect::parseParameters(c.text), c.settings);
    }
    // Checks both sides of the limit: a value of 256 characters throws, one of 255 is kept whole.
    EXPECT_THROW(CKavrel::connect::parseParameters(L"port=" + std::wstring(256, L'x')), kcl::Exception);
    EXPECT_EQ(CKavrel::connect::parseParameters(L"port=" + std::wstring(255, L'x')).at(L"port").size(), 255u);

    // The four lpt names stand for fixed port addresses, and a typed address is used directly.
    // "0x" without digits is no address and comes back unchanged, as do "com7" and the empty text.
    const std::pair<const wchar_t*, const wchar_t*> names[] = {
        {L"lpt1", L"parallel 0x378"}, {L"lpt2", L"parallel 0x278"}, {L"lpt3", L"parallel 0x3BC"},
        {L"lpt4", L"parallel 0x2BC"}, {L"0x278", L"parallel 0x278"}, {L"0x3", L"parallel 0x3"},
        {L"0x", L"0x"},               {L"com7", L"com7"},           {L"", L""},
    };
    for (const auto& [port, device] : names)
        EXPECT_EQ(CKavrel::connect::portDeviceName(port), device) << narrow(port);
}

// Seeded, bounded mutations of a settings text: every text gives settings of lower-cased keys
// and values of at most 255 characters, or fails cleanly.
TEST(ConnectParameters, MutatedTextsParseOrFailCleanly)
{
    const std::wstring seed = L"port=COM3;speed=115200;parity=NONE;data=8;stop=0";
    // The inserted characters are the ones the parser might treat specially: both separators, the
    // ends of the alphabet in either case, a digit, a space, an embedded null and a letter outside
    // ASCII.
    const wchar_t pieces[] = {L'=', L';', L'A', L'z', L'0', L' ', L'\0', L'\u00C4'};
    // The fixed start value makes the sequence the same on every run, so a failing round can be
    // repeated.
    unsigned state = 26;
    const auto next = [&state](unsigned bound) {
        // Unsigned arithmetic wraps by definition, so the overflow is intended. The upper half is
        // used because the low bits of such a generator repeat quickly. From 26 the first state is
        // 2921604939, its upper half 44580, and 44580 % 6 is 0, so round one makes a single edit.
        state = state * 1103515245u + 12345u;
        return (state >> 16) % bound;
    };
    for (int round = 0; round < 2000; ++round) {
        std::wstring text = seed;
        for (unsigned edits = 1 + next(6); edits > 0; --edits) {
            // An empty text would make the bound 0 and the remainder a division by zero, so the
            // position is fixed at 0 in that case.
            const size_t at = text.empty() ? 0 : next(static_cast<unsigned>(text.size()));
            switch (next(4)) {
            case 0:
                text.insert(at, 1, pieces[next(std::size(pieces))]);
                break;
            case 1:
                if (!text.empty())
                    text.erase(at, 1 + next(4));
                break;
            case 2:
                // Runs of up to 300 letters reach past the 255-character limit, so the failing
                // path is exercised as well as the parsing one.
                text.insert(at, std::wstring(1 + next(300), L'K'));
                break;
            default:
                // Appends a copy of the text's beginning: "ab;c" cut at 2 becomes "ab;cab". This
                // produces repeated keys and keys glued to the end of a value.
                text = text.substr(0, at) + text.substr(at) + text.substr(0, at);
                break;
            }
        }
        try {
            for (const auto& [key, value] : CKavrel::connect::parseParameters(text)) {
                EXPECT_LE(key.size(), 255u);
                EXPECT_LE(value.size(), 255u);
                // The forbidden characters differ for a reason: a key ends at "=" but may contain
                // ";", and a value ends at ";" but may contain "=".
                EXPECT_EQ(key.find_first_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ="), std::wstring::npos);
                EXPECT_EQ(value.find_first_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ;"), std::wstring::npos);
            }
        } catch (const kcl::Exception& failure) {
            // Only kcl::Exception is caught, so another exception type fails the test, and a
            // refusal must carry exactly this code.
            EXPECT_EQ(failure.code(), E_INVALIDARG);
        }
    }
}

// Builds a whole project around the command. The constructor prepares process-wide state and the
// simulated ports, SetUp loads the plug-ins and finds the PC's connectors, and a test then calls
// createChip and connect.
class ConnectOnBoard : public hosttest::HostTest {
protected:
    ConnectOnBoard()
    {
        // The creation strings and the feature build are process-wide and must be in place before
        // SetUp creates the project. The destructor clears both again.
        CKavrel::setProgramCreationStrings(boardtest::chainKeys());
        CKavrel::setPcFeatureBuild(&CKavrel::buildPluginFeatures);
        chaintest::board("reset");
        // These are the addresses that lpt1 to lpt4 stand for, so all four names have a port
        // behind them.
        for (const char* base : {"378", "278", "3bc", "2bc"})
            chaintest::board(std::string("port ") + base + " board");
    }
    // Lets go of the command, the chip, the PC and the project while the feature build and the
    // creation strings are still set. The project is tested for null because SetUp may have
    // stopped before creating it.
    ~ConnectOnBoard() override
    {
        m_command = nullptr;
        if (m_project)
            m_project->Disconnect();
        m_chip = nullptr;
        m_pc = nullptr;
        m_project = nullptr;
        CKavrel::setPcFeatureBuild(nullptr);
        CKavrel::setProgramCreationStrings({});
    }

    void SetUp() override
    {
        // The bridge comes up before the plug-ins load, because the PC must end up with a
        // connector named COM7.
        m_bridge = std::make_unique<serial_test::ComBridge>(L"COM7", m_board);
        std::vector<std::wstring> plugins{servertest::besideTestProgram(L"Serial.ckvp"),
                                          servertest::besideTestProgram(L"ParPort.ckvp"),
                                          servertest::besideTestProgram(L"Ethernet.ckvp")};
        // Set by the derived fixture's constructor, which has finished by the time SetUp runs.
        if (m_withUsb)
            plugins.push_back(servertest::besideTestProgram(L"I2cBridgeSim.ckvp"));
        ASSERT_TRUE(load(plugins));
        ASSERT_EQ(projecttest::localRepository()->CreateProject(&m_project), S_OK);
        // A new project already contains one component, the PC, in first place.
        m_pc = projecttest::componentsOf(m_project)[0];
        m_pcSerial = pcConnector(L"COM7");
        m_pcParallel = pcConnector(L"parallel 0x378");
        ASSERT_TRUE(m_pcSerial != nullptr && m_pcParallel != nullptr && pcConnector(L"Ethernet") != nullptr);
    }

    // Searches by pairs of property name and value, so both the feature type and the name must
    // match. The result is null when no connector does.
    IKV_ElectronicComponentFeaturePtr pcConnector(const wchar_t* name)
    {
        return CKavrel::chain::findFeature(m_pc, {L"FeatureType", L"Connector", L"Name", name});
    }

    // Finds a chip feature by the uid it was given in createChip. An unknown uid is reported as a
    // test failure and gives a null pointer.
    IKV_ElectronicComponentFeaturePtr chipFeature(const wchar_t* uid)
    {
        IKV_ElectronicComponentFeaturePtr found;
        EXPECT_EQ(m_chip->GetFeature(_bstr_t(uid), &found), S_OK);
        return found;
    }

    // The chip, with its serial and I2C connectors joined to COM7 and parallel 0x378 first.
    void createChip(bool joined = true)
    {
        // The I2C connector copies its bus type from the PC's parallel port and the Ethernet one
        // from the Ethernet connector, since a port can only be wired to a chip connector of its
        // own bus type.
        DatabaseObject chip(L"chip");
        chip.property(L"Name", L"Chip")
            .feature(connectorEntry(L"com-conn", kSerialBus, false))
            .feature(connectorEntry(L"i2c-conn", text(m_pcParallel, L"Bus"), true))
            .feature(connectorEntry(L"tcp-conn", text(pcConnector(L"Ethernet"), L"Bus"), true))
            .feature(DatabaseObject(L"stream")
                         .property(L"CoClass", L"SerialStreamIn")
                         .property(L"PhysicalConnector", L"com-conn")
                         .property(L"FeatureType", L"Stream")
                         .property(L"ProtocolDirection", L"In"))
            .feature(DatabaseObject(L"ddc")
                         .property(L"CoClass", L"DDCIn")
                         .property(L"PhysicalConnector", L"i2c-conn")
                         .property(L"ObjectType", L"DDCIn"))
            .feature(DatabaseObject(L"connect").property(L"CoClass", L"Connect").property(L"Name", L"Connect"));
        ASSERT_EQ(m_project->CreateElectronicComponent(chip.object(), &m_chip), S_OK) << narrow(hosttest::lastErrorText());
        for (const wchar_t* uid : {L"stream", L"ddc"})
            chipFeature(uid)->LoadFromProperties();
        // Gives the project a wiring of its own for tests that check how it is saved and restored.
        // With joined false the connectors start without these buses.
        if (joined) {
            joinBus(m_pcSerial, L"bus-com");
            joinBus(chipFeature(L"com-conn"), L"bus-com");
            joinBus(m_pcParallel, L"bus-lpt");
            joinBus(chipFeature(L"i2c-conn"), L"bus-lpt");
        }
        // The joins come first, so the project connects with its wiring already in place.
        ASSERT_EQ(m_project->Connect(), S_OK) << narrow(hosttest::lastErrorText());
        m_command = IKV_CommandPtr(chipFeature(L"connect"));
    }

    // Runs the command with one settings text under a new transaction. The transaction stays in a
    // member so that a test can read its name and progress afterwards.
    HRESULT connect(const wchar_t* settings)
    {
        m_transaction = m_transactions.createTransaction(60000);
        const hosttest::Array arguments(boardtest::variantArray({_variant_t(settings)}));
        SAFEARRAY* results = nullptr;
        const HRESULT hr = m_command->Execute(m_transaction, arguments.get(), &results);
        const hosttest::Array held(results);
        // A successful connect returns an array without elements; its outcome shows in the
        // project's wiring instead.
        if (SUCCEEDED(hr))
            EXPECT_TRUE(boardtest::valuesOf(results).empty());
        return hr;
    }

    bool m_withUsb = false;
    boardsim::BoardSimProcess m_board;
    // Made from m_board and therefore declared after it: members are destroyed in reverse order,
    // so the bridge goes first.
    std::unique_ptr<serial_test::ComBridge> m_bridge;
    CKavrel::ProjectTransactions m_transactions;
    ATL::CComPtr<IKV_Transaction> m_transaction;
    IKV_ProjectPtr m_project;
    IKV_ElectronicComponentPtr m_pc;
    IKV_ElectronicComponentPtr m_chip;
    IKV_ElectronicComponentFeaturePtr m_pcSerial;
    IKV_ElectronicComponentFeaturePtr m_pcParallel;
    IKV_CommandPtr m_command;
};

// The port is looked up before the project is touched, so a missing port must leave both the
// connection and the wiring as they were.
TEST_F(ConnectOnBoard, FindsThePortByItsTextAndRefusesOneThatIsMissing)
{
    createChip();
    // Both texts mean the same connector, once by name and once by address. The chip starts on
    // parallel 0x378, so a pass also proves that the command rewired it.
    for (const wchar_t* settings : {L"PORT=LPT2", L"port=0x278"}) {
        SCOPED_TRACE(narrow(settings));
        ASSERT_EQ(connect(settings), S_OK) << narrow(hosttest::lastErrorText());
        const std::wstring bus = busIdOf(pcConnector(L"parallel 0x278"));
        // 38 is the length of a GUID in braces, the same form as kSerialBus above: a new bus id is
        // made rather than an old one reused.
        EXPECT_EQ(bus.size(), 38u) << narrow(bus);
        EXPECT_EQ(busIdOf(chipFeature(L"i2c-conn")), bus);
        EXPECT_TRUE(isConnected(m_project));
        EXPECT_EQ(text(chipFeature(L"connect"), L"Connected"), L"true");
    }
    BSTR name = nullptr;
    ASSERT_EQ(m_transaction->get_Name(&name), S_OK);
    EXPECT_EQ(std::wstring(_bstr_t(name, false)), L"Connect");
    double progress = 0;
    ASSERT_EQ(m_transaction->get_Progress(&progress), S_OK);
    // The transaction has reached its full progress, 1.0, by the time the command returns.
    EXPECT_EQ(progress, 1.0);

    // The first two name a port that the PC lacks, the last two have no "port" key at all. Both
    // kinds end in the same error.
    for (const wchar_t* settings : {L"port=0x3", L"port=0x", L"a;b=c", L"speed=100"}) {
        SCOPED_TRACE(narrow(settings));
        const std::wstring busBefore = busIdOf(chipFeature(L"i2c-conn"));
        EXPECT_EQ(connect(settings), kConnectFailure);
        EXPECT_EQ(hosttest::lastErrorText(), L"Required Port Not Available");
        EXPECT_TRUE(isConnected(m_project)) << "the project untouched";
        EXPECT_EQ(busIdOf(chipFeature(L"i2c-conn")), busBefore);
    }
}

// The command's wiring is temporary: it sets the existing buses aside, and the project's
// Disconnect puts them back.
TEST_F(ConnectOnBoard, SavedBusesComeBackAtDisconnectAndASecondRunStartsFromThem)
{
    createChip();
    ASSERT_EQ(connect(L"port=lpt1"), S_OK) << narrow(hosttest::lastErrorText());
    const std::wstring firstBus = busIdOf(m_pcParallel);
    // lpt1 was already joined to the chip as "bus-lpt", yet the command puts a new bus in its
    // place instead of keeping the existing one.
    EXPECT_NE(firstBus, L"bus-lpt");
    EXPECT_EQ(text(m_pcParallel, L"BusId"), firstBus);
    EXPECT_EQ(busIdOf(chipFeature(L"i2c-conn")), firstBus);
    // The other saved pair is taken apart for the time of the command: its "BusId" properties emptied.
    EXPECT_EQ(text(m_pcSerial, L"BusId"), L"");
    EXPECT_EQ(text(chipFeature(L"com-conn"), L"BusId"), L"");
    EXPECT_TRUE(isConnected(m_project));

    ASSERT_EQ(m_project->Disconnect(), S_OK) << narrow(hosttest::lastErrorText());
    // Checks each saved connector twice, for the bus it is on and for the stored property, because
    // restoring just one of them would leave the two apart.
    for (const auto& [connector, bus] : {std::pair{m_pcSerial, L"bus-com"}, std::pair{chipFeature(L"com-conn"), L"bus-com"},
                                         std::pair{m_pcParallel, L"bus-lpt"}, std::pair{chipFeature(L"i2c-conn"), L"bus-lpt"}}) {
        EXPECT_EQ(busIdOf(connector), bus);
        EXPECT_EQ(text(connector, L"BusId"), bus);
    }
    EXPECT_EQ(text(chipFeature(L"connect"), L"Connected"), L"false");

    // Run twice: the second run undoes the first through the project's Disconnect.
    ASSERT_EQ(m_project->Connect(), S_OK);
    ASSERT_EQ(connect(L"port=lpt1"), S_OK);
    const std::wstring secondBus = busIdOf(m_pcParallel);
    // No Disconnect comes between these two runs, so the command itself has to undo the first one
    // before it saves the wiring again.
    ASSERT_EQ(connect(L"port=lpt1"), S_OK);
    const std::wstring thirdBus = busIdOf(m_pcParallel);
    EXPECT_NE(secondBus, firstBus);
    EXPECT_NE(thirdBus, secondBus);
    EXPECT_EQ(busIdOf(chipFeature(L"i2c-conn")), thirdBus);
    EXPECT_EQ(text(m_pcSerial, L"BusId"), L"") << "saved again from the original wiring";
    ASSERT_EQ(m_project->Disconnect(), S_OK);
    // This is the proof of that order: had the second run saved the first run's wiring, the
    // parallel port would come back with secondBus here.
    EXPECT_EQ(busIdOf(m_pcParallel), L"bus-lpt");
    EXPECT_EQ(text(m_pcSerial, L"BusId"), L"bus-com");
}

// The settings have two stages: connecting applies them to the chip's stream feature, and the
// project's Disconnect writes them to that feature's properties.
TEST_F(ConnectOnBoard, SerialSettingsGoToTheStreamAndAreWrittenBack)
{
    createChip(false);
    // A value that is no number, or no parity name, fails after the project was connected.
    EXPECT_EQ(connect(L"port=com7;speed=fast"), kConnectFailure);
    EXPECT_EQ(hosttest::lastErrorText(), L"Failed Port Setting");
    EXPECT_TRUE(isConnected(m_project));
    // Follows a failed run on a project that is still connected, so an earlier failure must not
    // block the next attempt.
    EXPECT_EQ(connect(L"port=com7;parity=sometimes"), kConnectFailure);
    EXPECT_EQ(hosttest::lastErrorText(), L"Failed Port Setting");

    ASSERT_EQ(connect(L"port=COM7;data=8;parity=ODD;speed=115200;stop=2"), S_OK) << narrow(hosttest::lastErrorText());
    const IKV_SerialSettingsPtr serial(chipFeature(L"stream"));
    long value = 0;
    EXPECT_EQ(serial->DataBits(&value), S_OK);
    EXPECT_EQ(value, 8);
    EXPECT_EQ(serial->Parity(&value), S_OK);
    // Odd parity is reported as the number 1, the same value as ODDPARITY in the Windows serial
    // API, while the property keeps the name.
    EXPECT_EQ(value, 1);
    EXPECT_EQ(serial->BaudRate(&value), S_OK);
    EXPECT_EQ(value, 115200);
    EXPECT_EQ(serial->StopBits(&value), S_OK);
    EXPECT_EQ(value, 2);
    VARIANT_BOOL connected = VARIANT_FALSE;
    // Applying the settings must leave the stream connected, not just configured.
    chipFeature(L"stream")->IsConnected(&connected);
    EXPECT_EQ(connected, VARIANT_TRUE);

    ASSERT_EQ(m_project->Disconnect(), S_OK) << narrow(hosttest::lastErrorText());
    const IKV_ElectronicComponentFeaturePtr stream = chipFeature(L"stream");
    EXPECT_EQ(text(stream, L"Data Bits"), L"8");
    EXPECT_EQ(text(stream, L"Parity"), L"odd") << "the name as it was given, lower-cased";
    EXPECT_EQ(text(stream, L"Baud Rate"), L"115200");
    EXPECT_EQ(text(stream, L"Stop Bits"), L"2");

}

// When both keys are given, speed wins over frequency; otherwise the frequency is taken. Either
// way the value ends up as the DDC feature's frequency.
TEST_F(ConnectOnBoard, ParallelPortsTakeTheSpeedOrTheFrequency)
{
    createChip(false);
    const IKV_DDCSettingsPtr ddc(chipFeature(L"ddc"));
    struct Case {
        const wchar_t* settings;
        long frequency;
    };
    const Case cases[] = {
        {L"port=lpt1;speed=100000;frequency=50000", 100000},
        {L"port=lpt1;frequency=50000", 50000},
        // Typed as an address, lower-cased on the way, still a parallel port.
        {L"port=0x3BC;speed=40000", 40000},
        {L"port=lpt4;speed=30000", 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.settings));
        ASSERT_EQ(connect(c.settings), S_OK) << narrow(hosttest::lastErrorText());
        long frequency = 0;
        EXPECT_EQ(ddc->Frequency(&frequency), S_OK);
        EXPECT_EQ(frequency, c.frequency);
        // The Disconnect is what writes the frequency back to the property, so it has to come
        // before the next check. The Connect after it gives the following case a connected project
        // again.
        ASSERT_EQ(m_project->Disconnect(), S_OK) << narrow(hosttest::lastErrorText());
        EXPECT_EQ(text(chipFeature(L"ddc"), L"Frequency"), std::to_wstring(c.frequency));
        ASSERT_EQ(m_project->Connect(), S_OK);
    }

    // A port of no settings kind searches no feature and applies nothing.
    EXPECT_EQ(connect(L"port=ethernet;speed=1"), S_OK) << narrow(hosttest::lastErrorText());
    // The chip's third connector shares its bus type with the Ethernet connector, so the two are
    // wired together although the speed is ignored.
    EXPECT_EQ(busIdOf(chipFeature(L"tcp-conn")), busIdOf(pcConnector(L"Ethernet")));
}

// The simulated board's USB-to-I2C bridge as the PC's "USB" device.
class ConnectOnUsbBoard : public ConnectOnBoard {
protected:
    // Runs after the base constructor and before SetUp. The flag is therefore set in time for the
    // plug-in list, and the simulated device is present when the plug-in loads.
    ConnectOnUsbBoard()
    {
        m_withUsb = true;
        char reply[256];
        for (const char* command : {"ezusb present", "ezusb pipes 4", "ezusb freepipe on", "ezusb speeds 100 400"})
            UsbSim_Control(command, reply, sizeof reply);
    }
    // Takes the device away again so that later tests in this process do not find it.
    ~ConnectOnUsbBoard() override
    {
        char reply[256];
        UsbSim_Control("ezusb absent", reply, sizeof reply);
    }
};

// On USB both keys set the frequency, but only a given speed is stored at Disconnect, under
// "Speed". On a parallel port the stored property is "Frequency" instead.
TEST_F(ConnectOnUsbBoard, UsbTakesTheFrequencyButKeepsOnlyTheSpeed)
{
    ASSERT_TRUE(pcConnector(L"usb") != nullptr);
    createChip(false);
    const IKV_DDCSettingsPtr ddc(chipFeature(L"ddc"));
    ASSERT_EQ(connect(L"port=usb;frequency=400000"), S_OK) << narrow(hosttest::lastErrorText());
    // The chip's connector took its bus type from the parallel port, so finding it here shows that
    // the USB device offers the same bus type.
    EXPECT_EQ(busIdOf(chipFeature(L"i2c-conn")), busIdOf(pcConnector(L"usb")));
    long frequency = 0;
    EXPECT_EQ(ddc->Frequency(&frequency), S_OK);
    EXPECT_EQ(frequency, 400000);
    ASSERT_EQ(m_project->Disconnect(), S_OK) << narrow(hosttest::lastErrorText());
    EXPECT_EQ(text(chipFeature(L"ddc"), L"Speed"), L"<none>") << "a frequency is not written back";

    ASSERT_EQ(m_project->Connect(), S_OK);
    ASSERT_EQ(connect(L"port=usb;speed=100000;frequency=400000"), S_OK) << narrow(hosttest::lastErrorText());
    EXPECT_EQ(ddc->Frequency(&frequency), S_OK);
    // Both values were given, and 100000 shows that speed has priority here too.
    EXPECT_EQ(frequency, 100000);
    ASSERT_EQ(m_project->Disconnect(), S_OK) << narrow(hosttest::lastErrorText());
    EXPECT_EQ(text(chipFeature(L"ddc"), L"Speed"), L"100000");
}

// Goes through three failures on one growing project, and the connection state after each shows
// how far the command got: disconnected after the first two, untouched after the third.
TEST_F(ConnectOnBoard, AProjectOfThePcAloneFailsAfterTheDisconnectAndOnlyOneChipIsAllowed)
{
    ASSERT_EQ(m_project->Connect(), S_OK);
    // There is no chip to carry the command yet, so it is created directly and added to the PC
    // component.
    const IKV_ElectronicComponentFeaturePtr command(CKavrel::createByCreationString(_bstr_t(L"Connect")));
    command->put_Uid(_bstr_t(L"connect"));
    ATL::CComPtr<IKV_ElectronicComponentAccessor> accessor;
    ASSERT_EQ(m_pc->QueryInterface(IID_IKV_ElectronicComponentAccessor, reinterpret_cast<void**>(&accessor)), S_OK);
    ASSERT_EQ(accessor->AddFeature(command), S_OK);
    // The command was not created through the project, so it has to be told which project it
    // belongs to.
    IKV_ProjectObjectPtr(command)->putref_Project(m_project);
    m_command = IKV_CommandPtr(command);
    // With no chip in the project the command fails after it has already disconnected, which is
    // why the project is found disconnected.
    EXPECT_EQ(connect(L"port=lpt1"), E_POINTER);
    EXPECT_FALSE(isConnected(m_project));

    // A chip without a connector on the port's bus type: the project stays disconnected.
    DatabaseObject serialChip(L"serial-chip");
    // The port exists this time, but the chip's sole connector is serial while lpt1 needs the
    // parallel port's bus type, so the wiring fails and not the port search.
    serialChip.property(L"Name", L"Serial chip").feature(connectorEntry(L"com-conn", kSerialBus, false));
    IKV_ElectronicComponentPtr serialOnly;
    ASSERT_EQ(m_project->CreateElectronicComponent(serialChip.object(), &serialOnly), S_OK);
    // The previous failure left the project disconnected. Without this call the later check for a
    // disconnected project would prove nothing.
    ASSERT_EQ(m_project->Connect(), S_OK);
    EXPECT_EQ(connect(L"port=lpt1"), kConnectFailure);
    EXPECT_EQ(hosttest::lastErrorText(), L"Failed to Connect");
    EXPECT_FALSE(isConnected(m_project));

    // A second chip is refused before anything changes.
    IKV_ElectronicComponentPtr second;
    ASSERT_EQ(m_project->CreateElectronicComponent(DatabaseObject(L"second-chip").property(L"Name", L"Second").object(), &second),
              S_OK);
    ASSERT_EQ(m_project->Connect(), S_OK);
    // COM7 would suit the serial chip, so the refusal can only come from the number of chips. The
    // project stays connected because that check comes before the disconnect.
    EXPECT_EQ(connect(L"port=com7"), kConnectFailure);
    EXPECT_EQ(hosttest::lastErrorText(), L"Currently Only One Chip Is Allowed, Need Change!!!");
    EXPECT_TRUE(isConnected(m_project));
}

} // namespace
