// Connection parameter texts into connection settings, stored settings into the connection
// property list, the PC connector a port stands for, and which project the default connection
// takes.
#include "engine/ConnectionSetup.h"
#include "engine/DefaultProjectChoice.h"
#include "engine/EngineErrors.h"
#include "engine/EngineImplementation.h"
#include "engine/PortTable.h"
#include "ncl/Exceptions.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>

namespace {

using Kavrel::ConnectionProperties;
using Kavrel::SettingWrite;
using Writes = std::vector<SettingWrite>;

// Settings in memory: values by name, children by name.
class MemorySettings : public ncl::Settings {
public:
    // Children are kept under the whole name as given: the backslash is not taken as a separator.
    // "Connection Dialog\\Serial" is therefore one child, not a "Serial" below a "Connection
    // Dialog". A child comes into being on its first request, so a request never fails.
    Settings& subSettings(const std::string& name) override
    {
        // For a new name operator[] puts in a null pointer, which the check below turns into an
        // empty child. The returned reference stays good while other children are added, since the
        // map owns each child through a pointer.
        auto& child = m_children[name];
        if (!child)
            child = std::make_unique<MemorySettings>();
        return *child;
    }
    // A name that was never set throws instead of giving an empty text, so the code under test can
    // tell "not stored", where its default applies, from "stored as empty".
    std::string getString(const std::string& name) override
    {
        const auto found = m_values.find(name);
        if (found == m_values.end())
            throw ncl::ESettings(&ncl::ESettings::notFound);
        return found->second;
    }
    void setString(const std::string& name, const std::string& value) override { m_values[name] = value; }
    void removeValue(const std::string& name) override { m_values.erase(name); }

private:
    std::map<std::string, std::string> m_values;
    // Pointers are needed because MemorySettings is still an incomplete type at this point of its
    // own definition.
    std::map<std::string, std::unique_ptr<MemorySettings>> m_children;
};

// These paths have to match the names the set-up code asks for character by character, because
// MemorySettings looks them up exactly.
const std::string kConnection = "Connection Dialog\\Connection";
const std::string kSerial = "Connection Dialog\\Serial";
const std::string kParallel = "Connection Dialog\\Parallel";
const std::string kEthernet = "Connection Dialog\\Ethernet";
const std::string kI2C = "Connection Dialog\\I2CConnection";
const std::string kUsb = "Connection Dialog\\USB To I2C Settings";

TEST(ConnectParameters, TextsBecomeTheSettingsOfTheirDevice)
{
    // The expected writes are compared as a list, so their order and the repeated protocol count
    // as well. An LPT port shows the order best: LPT2 gives the two parallel values first, then
    // the protocol, the device, the I2C device and the protocol again. A missing SPEED is still
    // written, as an empty text.
    const struct {
        const char* text;
        Writes writes;
    } cases[] = {
        {"PROTOCOL=SERIAL1;PORT=com4;SPEED=57600",
         {{kConnection, "conn_Protocol", "SERIAL1"},
          {kConnection, "conn_Device", "Serial"},
          {kSerial, "ser_Port", "com4"},
          {kSerial, "ser_Baud", "57600"},
          {kConnection, "conn_Protocol", "SERIAL1"}}},
        {"DEVICE=FTDI Serial;PROTOCOL=SERIAL1;PORT=COM3",
         {{kConnection, "conn_Protocol", "SERIAL1"},
          {kConnection, "conn_Device", "FTDI Serial"},
          {kSerial, "ser_Port", "COM3"},
          {kSerial, "ser_Baud", ""},
          {kConnection, "conn_Protocol", "SERIAL1"}}},
        {"PROTOCOL=DDC2Bi3;PORT=LPT2;SPEED=100000",
         {{kParallel, "par_Port", "0x278"},
          {kParallel, "par_ClockFreq", "100000"},
          {kConnection, "conn_Protocol", "DDC2Bi3"},
          {kConnection, "conn_Device", "Parallel"},
          {kI2C, "i2c_Device", "Parallel"},
          {kConnection, "conn_Protocol", "DDC2Bi3"}}},
        {"PROTOCOL=DDC2Bi3;PORT=USB",
         {{kConnection, "conn_Protocol", "DDC2Bi3"},
          {kConnection, "conn_Device", "USB"},
          {kI2C, "i2c_Device", "USB"},
          {kConnection, "conn_Protocol", "DDC2Bi3"}}},
        // A port number keeps the stored device settings.
        {"PROTOCOL=DDC2Bi3;PORT=888", {{kConnection, "conn_Protocol", "DDC2Bi3"}}},
        {"PROTOCOL=DDC2Bi3;PORT= 0x378", {{kConnection, "conn_Protocol", "DDC2Bi3"}}},
        // Without DEVICE the stored device is emptied.
        {"PROTOCOL=ETHERNET1;PORT=5000;ADDRESS=10.0.0.2",
         {{kConnection, "conn_Protocol", "ETHERNET1"},
          {kConnection, "conn_Device", ""},
          {kEthernet, "ethernet_Port", "5000"},
          {kEthernet, "ethernet_Address", "10.0.0.2"},
          {kConnection, "conn_Protocol", "ETHERNET1"}}},
        {"DEVICE=Ethernet;PROTOCOL=ETHERNET1;PORT=5000;ADDRESS=10.0.0.2",
         {{kConnection, "conn_Protocol", "ETHERNET1"},
          {kConnection, "conn_Device", "Ethernet"},
          {kEthernet, "ethernet_Port", "5000"},
          {kEthernet, "ethernet_Address", "10.0.0.2"},
          {kConnection, "conn_Protocol", "ETHERNET1"}}},
        // An item of an unknown key is passed over whole; the keys after it still count.
        {"FOO=1;PROTOCOL=SERIAL1;PORT=COM1",
         {{kConnection, "conn_Protocol", "SERIAL1"},
          {kConnection, "conn_Device", "Serial"},
          {kSerial, "ser_Port", "COM1"},
          {kSerial, "ser_Baud", ""},
          {kConnection, "conn_Protocol", "SERIAL1"}}},
        // The parser takes every DDC2Bi form; the set-up connects only DDC2Bi3.
        {"PROTOCOL=DDC2Bi2;PORT=LPT1",
         {{kParallel, "par_Port", "0x378"},
          {kParallel, "par_ClockFreq", ""},
          {kConnection, "conn_Protocol", "DDC2Bi2"},
          {kConnection, "conn_Device", "Parallel"},
          {kI2C, "i2c_Device", "Parallel"},
          {kConnection, "conn_Protocol", "DDC2Bi2"}}},
    };
    for (const auto& c : cases) {
        const auto writes = Kavrel::parseConnectParameters(c.text);
        // This has to be an ASSERT: the next line dereferences the result, which holds nothing for
        // a refused text.
        ASSERT_TRUE(writes) << c.text;
        EXPECT_EQ(*writes, c.writes) << c.text;
    }
}

TEST(ConnectParameters, RefusedTexts)
{
    // Each text breaks one rule while the rest of it stays plausible, so a wrongly accepted one
    // points at its rule. The text is printed with the failure because all of them share one
    // expectation.
    for (const char* text : {
             "PORT=COM1;PORT=COM2;PROTOCOL=SERIAL1", // a repeated key
             "PROTOCOL=SERIAL1;PORT=LPT1",           // a serial port that is no COM port
             "PROTOCOL=SERIAL1;PORT=COM1;DEVICE=USB",
             "PROTOCOL=DDC2Bi3;PORT=LPT5",
             "PROTOCOL=DDC2Bi3;PORT=usb", // USB is case-sensitive
             "PROTOCOL=DDC2Bi4;PORT=LPT1",
             "PORT=LPT1", // no protocol
             "",
             "PROTOCOL",
         })
        EXPECT_FALSE(Kavrel::parseConnectParameters(text)) << text;
    // A value holds at most 255 characters.
    EXPECT_TRUE(Kavrel::parseConnectParameters("PROTOCOL=SERIAL1;PORT=COM" + std::string(252, '1')));
    // "COM" and 252 digits make 255 characters, the longest value taken; with 253 digits the value
    // has 256 and the whole text is refused.
    EXPECT_FALSE(Kavrel::parseConnectParameters("PROTOCOL=SERIAL1;PORT=COM" + std::string(253, '1')));
}

TEST(ConnectParameters, MutatedTextsAreParsedOrRefusedCleanly)
{
    // The seeds are accepted texts of three protocols, so a few edits leave many texts close to
    // the border between taken and refused.
    const std::string seeds[] = {"DEVICE=Ethernet;PROTOCOL=ETHERNET1;PORT=5000;ADDRESS=10.0.0.2",
                                 "PROTOCOL=SERIAL1;PORT=com4;SPEED=57600", "PROTOCOL=DDC2Bi3;PORT=LPT2;SPEED=100000"};
    // The separators, letters of the keys and ports, digits, both cases of x, blanks, and one byte
    // above 0x7F, which is negative where char is signed.
    const char alphabet[] = "=;PORTDEVICSPAB123xX\t \x80";
    // The fixed seed gives the same texts in every run. The numbers are reduced with % and not
    // through a distribution, whose results may differ between standard libraries.
    std::mt19937 random(20240611);
    int parsed = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = seeds[round % 3];
        // One to four edits. The loop also ends when the text has become empty, because the
        // position is taken modulo its size and a size of 0 would divide by zero.
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
            case 0:
                // Takes out one to three characters. erase stops at the end of the text, so a
                // count that reaches past it does no harm: at the last character a count of 3
                // removes just one.
                text.erase(at, 1 + random() % 3);
                break;
            case 1:
                // The array's size includes the closing null character; the minus one keeps it
                // from being picked.
                text.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]);
                break;
            default:
                text[at] = alphabet[random() % (sizeof alphabet - 1)];
            }
        }
        const auto writes = Kavrel::parseConnectParameters(text);
        // Refusing a mutated text is a correct answer. Only texts that were taken have writes to
        // look at.
        if (!writes)
            continue;
        ++parsed;
        // Whatever is taken ends with the protocol.
        ASSERT_FALSE(writes->empty()) << text;
        // The closing protocol write is common to all accepted forms, including a port number that
        // gives this single write and nothing else.
        EXPECT_EQ(writes->back().key, "conn_Protocol") << text;
        MemorySettings settings;
        Kavrel::applySettingWrites(settings, *writes);
    }
    // Without this the test would also pass if the parser refused everything, as the checks in the
    // loop would then not run.
    EXPECT_GT(parsed, 0);
}

// Takes a text the whole way: parsed into writes, the writes applied to the settings, the property
// list derived from the settings. The writes stay in the caller's settings, so a later call with
// the same object builds on them.
ConnectionProperties propertiesAfter(const char* text, MemorySettings& settings)
{
    const auto writes = Kavrel::parseConnectParameters(text);
    // EXPECT and not ASSERT, because ASSERT returns without a value and works only in functions
    // returning void. After a refused text the list is derived from the settings as they were.
    EXPECT_TRUE(writes) << text;
    if (writes)
        Kavrel::applySettingWrites(settings, *writes);
    const auto properties = Kavrel::connectionProperties(settings);
    // The made-up pair "none" stands for "no properties", so the tables below can hold that
    // outcome like any other list.
    return properties ? *properties : ConnectionProperties{{"none", ""}};
}

TEST(ConnectionSetup, SettingsBecomeThePropertyListOfTheirDevice)
{
    // The lists are compared with their order. The first row shows the steps: "com4" is stored as
    // written and becomes "COM4" only in the property list, and stop, data and parity take their
    // defaults because the text does not write them.
    const struct {
        const char* text;
        ConnectionProperties properties;
    } cases[] = {
        // The serial line's stored format, with its defaults.
        {"PROTOCOL=SERIAL1;PORT=com4;SPEED=57600",
         {{"port", "COM4"},
          {"stop", "1"},
          {"data", "8"},
          {"parity", "none"},
          {"baud", "57600"},
          {"protocol", "serial"},
          {"type", "Serial"}}},
        {"DEVICE=FTDI Serial;PROTOCOL=SERIAL1;PORT=COM3;SPEED=9600",
         {{"port", "COM3"},
          {"stop", "1"},
          {"data", "8"},
          {"parity", "none"},
          {"baud", "9600"},
          {"protocol", "serial"},
          {"type", "Ftd"}}},
        {"PROTOCOL=DDC2Bi3;PORT=LPT2;SPEED=100000",
         {{"protocol", "ddc2bi"}, {"port", "0x278"}, {"frequency", "100000"}, {"type", "Parallel"}}},
        {"PROTOCOL=DDC2Bi3;PORT=USB", {{"protocol", "ddc2bi"}, {"type", "USB"}, {"speed", "330000"}, {"port", "USB"}}},
        {"DEVICE=Ethernet;PROTOCOL=ETHERNET1;PORT=5000;ADDRESS=10.0.0.2",
         {{"protocol", "ETHERNET1"}, {"port", "5000"}, {"address", "10.0.0.2"}, {"type", "Ethernet"}}},
        // Nothing to connect: no device, or a protocol the set-up does not connect.
        {"PROTOCOL=ETHERNET1;PORT=5000;ADDRESS=10.0.0.2", {{"none", ""}}},
        {"PROTOCOL=DDC2Bi2;PORT=LPT1", {{"none", ""}}},
    };
    for (const auto& c : cases) {
        // New settings for each row, since a device stored by an earlier row would remain for a
        // text that writes none.
        MemorySettings settings;
        EXPECT_EQ(propertiesAfter(c.text, settings), c.properties) << c.text;
    }
}

TEST(ConnectionSetup, StoredValuesAndTheUsbSpeedTable)
{
    MemorySettings settings;
    // The parameter text has no key for parity or stop bits, so these stored values survive its
    // writes and reach the list, the parity in lower case.
    settings.subSettings(kSerial).setString("ser_Parity", "EVEN");
    settings.subSettings(kSerial).setString("ser_StopBit", "2");
    const ConnectionProperties serial = propertiesAfter("PROTOCOL=SERIAL1;PORT=COM2;SPEED=19200", settings);
    // Places 1 and 3 are "stop" and "parity" in the order of the serial list.
    EXPECT_EQ(serial[1], (std::pair<std::string, std::string>{"stop", "2"}));
    EXPECT_EQ(serial[3], (std::pair<std::string, std::string>{"parity", "even"}));

    // A number as port keeps the device the settings hold.
    EXPECT_EQ(propertiesAfter("PROTOCOL=DDC2Bi3;PORT=888", settings)[6].second, "Serial");

    // Separate settings, because the ones above already hold a serial device.
    MemorySettings usb;
    // The index may be written in hexadecimal: "0x2" selects the same speed, 217000, as "2" does.
    usb.subSettings(kUsb).setString("usb_Speed", "0x2");
    EXPECT_EQ(propertiesAfter("PROTOCOL=DDC2Bi3;PORT=USB", usb)[2].second, "217000");
    // A plain "7" would select 36000. With the x behind it the text counts as 0, and entry 0 is
    // 330000, the speed also used when nothing is stored.
    usb.subSettings(kUsb).setString("usb_Speed", "7x"); // anything after the number counts as 0
    EXPECT_EQ(propertiesAfter("PROTOCOL=DDC2Bi3;PORT=USB", usb)[2].second, "330000");
    usb.subSettings(kUsb).setString("usb_Speed", "8");
    try {
        // Called directly, without a text: the calls above have left the USB device and the
        // DDC2Bi3 protocol in these settings, so the speed lookup is reached. Index 7 is still
        // accepted, 8 is outside the table.
        Kavrel::connectionProperties(usb);
        ADD_FAILURE() << "usb_Speed 8 was taken";
    } catch (const Kavrel::EEngineImplementation& failure) {
        // The reason is checked too, since the same exception type also reports other failures,
        // such as settings that name no device.
        EXPECT_EQ(failure.reason(), Kavrel::EEngineImplementation::invalidUsbSpeed);
    }
}

TEST(ConnectionSetup, TheI2cBusObjectsConnectWithTheirSettingsAndClock)
{
    // The clock appears twice in the result: as the stored text among the properties and as a
    // number beside them. "0x186A0" stays as it is in the text and becomes 100000. "100k" also
    // stays, but is no whole number and becomes 0. Without stored values the port is 0x378 and the
    // clock 60000.
    const struct {
        const char* clock; // "par_ClockFreq"; null when not set
        const char* port;  // "par_Port"; null when not set
        Kavrel::I2cBusConnection connection;
    } parallel[] = {
        {nullptr, nullptr, {{{"protocol", "i2c"}, {"port", "0x378"}, {"frequency", "60000"}, {"type", "Parallel"}}, 60000}},
        {"0x186A0", "0x278", {{{"protocol", "i2c"}, {"port", "0x278"}, {"frequency", "0x186A0"}, {"type", "Parallel"}}, 100000}},
        {"100k", nullptr, {{{"protocol", "i2c"}, {"port", "0x378"}, {"frequency", "100k"}, {"type", "Parallel"}}, 0}},
    };
    for (const auto& c : parallel) {
        MemorySettings settings;
        // A null leaves the value out altogether, so that the default is tested; an empty text
        // would be a stored value.
        if (c.clock)
            settings.subSettings(kParallel).setString("par_ClockFreq", c.clock);
        if (c.port)
            settings.subSettings(kParallel).setString("par_Port", c.port);
        // No device or protocol is stored here: the bus object takes its connection from the
        // parallel settings alone.
        const Kavrel::I2cBusConnection connection = Kavrel::parallelI2cBus(settings);
        EXPECT_EQ(connection.properties, c.connection.properties) << (c.clock ? c.clock : "default");
        EXPECT_EQ(connection.frequency, c.connection.frequency) << (c.clock ? c.clock : "default");
    }

    // The number has to agree with the speed text of the same table entry. The protocol is spelled
    // "I2C" here and "i2c" for the parallel port, and the comparison tells them apart.
    const struct {
        const char* speed; // "usb_Speed"; null when not set
        const char* text;
        std::uint32_t frequency;
    } usb[] = {{nullptr, "330000", 330000}, {"2", "217000", 217000}, {"7", "36000", 36000}};
    for (const auto& c : usb) {
        MemorySettings settings;
        if (c.speed)
            settings.subSettings(kUsb).setString("usb_Speed", c.speed);
        const Kavrel::I2cBusConnection connection = Kavrel::usbI2cBus(settings);
        EXPECT_EQ(connection.properties,
                  (ConnectionProperties{{"protocol", "I2C"}, {"speed", c.text}, {"type", "USB"}, {"port", "USB"}}));
        EXPECT_EQ(connection.frequency, c.frequency);
    }
    MemorySettings outside;
    outside.subSettings(kUsb).setString("usb_Speed", "8");
    // The index limit holds on this way in as well, not just for connectionProperties.
    EXPECT_THROW(Kavrel::usbI2cBus(outside), Kavrel::EEngineImplementation);
}

TEST(ConnectionSetup, SettingsThatConnectNothingFailBeforeTheEngineIsAsked)
{
    MemorySettings settings;
    settings.subSettings(kConnection).setString("conn_Device", "Parallel");
    // The device is a known one; it is the protocol "i2c" that the set-up does not connect. Both
    // values must fit for a property list to come out.
    settings.subSettings(kConnection).setString("conn_Protocol", "i2c");
    Kavrel::EngineRef engine(new Kavrel::EngineImplementation);
    try {
        Kavrel::runConnectionSetup(*engine, settings);
        ADD_FAILURE() << "connected";
    } catch (const Kavrel::EEngineImplementation& failure) {
        EXPECT_STREQ(failure.what(), "The connection settings name no device to connect");
    }
    // The failure leaves the engine without a project.
    EXPECT_FALSE(engine->project());
}

TEST(ConnectionSetup, DelaysAreWholeNumbers)
{
    MemorySettings settings;
    // "12ms" throws, whereas a speed index such as "7x" quietly counts as 0. The two kinds of
    // settings are converted under different rules.
    settings.subSettings("Connection Dialog\\Buffers and Delays").setString("delay_ShortDelay", "12ms");
    Kavrel::EngineRef engine(new Kavrel::EngineImplementation);
    EXPECT_THROW(engine->loadDelays(settings), ncl::ECast);
    // Still 1000: the conversion fails before the delay is changed.
    EXPECT_EQ(engine->shortDelay(), 1000);
}

TEST(PortTable, PortTextsSelectTheirConnector)
{
    using Filters = std::vector<Kavrel::ConnectorFilter>;
    // Each filter is a connector property and the value wanted for it; an empty list means that no
    // connector stands for the port. Addresses are matched as texts: the x may be in either case,
    // but "0x0378" finds nothing although it is the same number. "com1" finds nothing either,
    // which is why the set-up's upper-casing of serial ports matters.
    const struct {
        const char* port;
        Filters filters;
    } cases[] = {
        {"0X378", {{L"UID", L"PARALLEL_I2C_PLUGIN-CONNECTOR-UID-0"}}},
        {"0x378", {{L"UID", L"PARALLEL_I2C_PLUGIN-CONNECTOR-UID-0"}}},
        {"0x278", {{L"UID", L"PARALLEL_I2C_PLUGIN-CONNECTOR-UID-1"}}},
        {"0x0378", {}},
        {"0x3BC", {}},
        {"com1", {}},
        {"COM10", {{L"Name", L"COM10"}}},
        {"USB", {{L"UID", L"USB_I2C_PLUGIN-CONNECTOR-UID-0"}, {L"UID", L"VRX_USB_I2C_PLUGIN-CONNECTOR-UID-0"}}},
        {"ETHERNET1", {{L"UID", L"TCP_PLUGIN-CONNECTOR-UID-0"}}},
        {"8080", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Kavrel::pcConnectorFilters(c.port), c.filters) << c.port;
}

TEST(DefaultProject, TheConnectedProjectsComeFirst)
{
    using Kavrel::ProjectChoice;
    // npos is the answer when there is no project to choose from.
    const std::size_t none = std::string::npos;
    // The chosen value is an index into the row's projects. A connected project goes before a
    // stored uid; the uid decides only among the connected ones or, if none is connected, among
    // all. With "x" stored and nothing connected, no uid matches and index 0 is taken.
    const struct {
        std::vector<ProjectChoice> projects;
        const char* stored;
        std::size_t chosen;
    } cases[] = {
        // Two connected, no stored uid: the first connected one in repository order.
        {{{"a", false}, {"b", true}, {"c", true}}, "", 1},
        // The stored uid names the second connected one.
        {{{"a", false}, {"b", true}, {"c", true}}, "c", 2},
        // A stored uid that only an unconnected project has: a connected one wins.
        {{{"a", false}, {"b", true}}, "a", 1},
        // Nothing connected: the stored one, else the first.
        {{{"a", false}, {"b", false}}, "b", 1},
        {{{"a", false}, {"b", false}}, "x", 0},
        // The uid compares exactly.
        {{{"abc", true}, {"ABC", true}}, "ABC", 1},
        {{}, "a", none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Kavrel::chooseDefaultProject(c.projects, c.stored), c.chosen) << c.stored;
}

} // namespace
