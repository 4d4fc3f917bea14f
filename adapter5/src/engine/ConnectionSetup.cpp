/*
 * Turns a connection text into settings, and settings into the name and value list the engine
 * connects with. The two halves meet only in ncl::Settings: parseConnectParameters() checks the
 * text and returns the writes without storing them, applySettingWrites() stores them, and
 * connectionProperties() later reads them back with defaults for what is missing.
 * runConnectionSetup() performs the second half, connects and then loads the delays. The I2C bus
 * functions read the same sections and add the speed as a number.
 */
#include "engine/ConnectionSetup.h"

#include "engine/ComCalls.h"
#include "engine/EngineErrors.h"
#include "engine/EngineImplementation.h"
#include "support/Conversions.h"

#include <kcl/TextScan.h>

#include <cctype>

namespace Kavrel {
namespace {

// The longest value accepted, in bytes: 255 pass and 256 make the whole text invalid.
constexpr std::size_t kFieldSize = 255;

// Writing and reading share these section paths. After a change, values stored under the old path
// are no longer found and the defaults apply.
constexpr char kConnection[] = "Connection Dialog\\Connection";
constexpr char kSerial[] = "Connection Dialog\\Serial";
constexpr char kParallel[] = "Connection Dialog\\Parallel";
constexpr char kUsb[] = "Connection Dialog\\USB To I2C Settings";
constexpr char kEthernet[] = "Connection Dialog\\Ethernet";
constexpr char kI2C[] = "Connection Dialog\\I2CConnection";

// The values of the connection text. An empty string stands for a key that was not given, which
// scanFields() relies on to notice repeats.
struct Fields {
    std::string device;
    std::string protocol;
    std::string port;
    std::string speed;
    std::string address;

    // Keys match exactly, including case, so "Port" is unknown and gives null. The pointer leads
    // into this object and is valid only as long as it is.
    std::string* named(const std::string& key)
    {
        if (key == "DEVICE")
            return &device;
        if (key == "PROTOCOL")
            return &protocol;
        if (key == "PORT")
            return &port;
        if (key == "SPEED")
            return &speed;
        if (key == "ADDRESS")
            return &address;
        return nullptr;
    }
};

// The text up to the separator (or the end); `cursor` moves past the separator.
std::string takeUntil(const std::string& text, std::size_t& cursor, char separator)
{
    const std::size_t found = text.find(separator, cursor);
    const std::size_t end = found == std::string::npos ? text.size() : found;
    std::string part = text.substr(cursor, end - cursor);
    // At the end of the text the cursor becomes the text's size, which ends the loop in
    // scanFields(). For PORT=COM1 with the cursor at 5 and no ";" left, the part is COM1 and the
    // cursor becomes 9.
    cursor = found == std::string::npos ? text.size() : found + 1;
    return part;
}

// KEY=VALUE items separated by ";". An item of another key is passed over whole.
bool scanFields(const std::string& text, Fields& fields)
{
    std::size_t cursor = 0;
    while (cursor < text.size()) {
        const std::string key = takeUntil(text, cursor, '=');
        const std::string value = takeUntil(text, cursor, ';');
        std::string* field = fields.named(key);
        if (!field)
            continue;
        // A key that already has a value may not come again. PORT=COM1;PORT=COM2 fails, but
        // PORT=;PORT=COM2 passes because the first value was empty.
        if (!field->empty() || value.size() > kFieldSize)
            return false;
        *field = value;
    }
    return true;
}

// Only whether the text parses matters; the value is dropped.
bool isNumber(const std::string& text)
{
    unsigned value = 0;
    return kcl::parseNumber(text.c_str(), nullptr, &value);
}

// The address of an LPT port text, or null.
const char* parallelPortAddress(const std::string& port)
{
    static const std::pair<const char*, const char*> kPorts[] = {
        {"LPT1", "0x378"}, {"LPT2", "0x278"}, {"LPT3", "0x3BC"}, {"LPT4", "0x2BC"}};
    // The match is exact, case included. The addresses are string literals, so the returned
    // pointer stays valid.
    for (const auto& [name, address] : kPorts)
        if (port == name)
            return address;
    return nullptr;
}

// Spelling counts here: DDC2Bi3 is known, while DDC2BI3 is not, although connectionProperties()
// takes both.
bool isDdcProtocol(const std::string& protocol)
{
    for (const char* known : {"DDC2Bi1", "DDC2Bi2", "DDC2Bi3", "DDC2Bi3a", "DDC2Bi3b"})
        if (protocol == known)
            return true;
    return false;
}

// Case changed byte by byte by the C library.
std::string upperCased(std::string text)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 0x7F can have.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string lowerCased(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The USB-to-I2C speed that "usb_Speed" selects (default index 0).
std::string usbSpeed(ncl::Settings& settings)
{
    // The setting holds an index into the engine's speed list, not a speed. An index equal to the
    // list's size or larger throws invalidUsbSpeed.
    const std::uint32_t index = parseUnsignedText(ncl::getStringOr(settings.subSettings(kUsb), "usb_Speed", "0").c_str());
    const auto& speeds = EngineImplementation::usbI2cSpeeds();
    if (index >= speeds.size())
        throw EEngineImplementation(EEngineImplementation::invalidUsbSpeed);
    return speeds[index];
}

} // namespace

// Returns the writes for a valid text, or nullopt for a malformed or unsupported one; no setting
// is touched either way. The protocol is tested first, and only texts that are neither SERIAL1 nor
// ETHERNET1 are judged by their port.
std::optional<std::vector<SettingWrite>> parseConnectParameters(const std::string& text)
{
    Fields given;
    if (!scanFields(text, given))
        return std::nullopt;
    std::vector<SettingWrite> writes;
    if (given.protocol == "SERIAL1") {
        // Only the prefix is checked. The port is stored as written and upper-cased when
        // connectionProperties() reads it.
        if (!kcl::startsEqualNoCase(given.port.c_str(), "COM", 3))
            return std::nullopt;
        if (given.device.empty())
            given.device = "Serial";
        if (given.device != "Serial" && given.device != "FTDI Serial")
            return std::nullopt;
        // A SPEED that was not given is written as an empty text, not left out.
        writes = {{kConnection, "conn_Protocol", given.protocol},
                  {kConnection, "conn_Device", given.device},
                  {kSerial, "ser_Port", given.port},
                  {kSerial, "ser_Baud", given.speed}};
    } else if (given.protocol == "ETHERNET1") {
        // Device, port and address are stored as given, without a check.
        writes = {{kConnection, "conn_Protocol", given.protocol},
                  {kConnection, "conn_Device", given.device},
                  {kEthernet, "ethernet_Port", given.port},
                  {kEthernet, "ethernet_Address", given.address}};
    } else if (!isNumber(given.port)) {
        // PROTOCOL=DDC2Bi3;PORT=LPT1;SPEED=60000 stores par_Port 0x378, par_ClockFreq 60000 and
        // the device Parallel. The USB form does not store SPEED, since usbSpeed() works from
        // usb_Speed.
        const char* parallel = parallelPortAddress(given.port);
        // A prefix test, so USB0 passes too. Comparing from position 0 is valid even for an empty
        // port.
        const bool usb = given.port.compare(0, 3, "USB") == 0;
        if ((!parallel && !usb) || !isDdcProtocol(given.protocol))
            return std::nullopt;
        if (parallel)
            writes = {{kParallel, "par_Port", parallel},
                      {kParallel, "par_ClockFreq", given.speed},
                      {kConnection, "conn_Protocol", given.protocol},
                      {kConnection, "conn_Device", "Parallel"},
                      {kI2C, "i2c_Device", "Parallel"}};
        else
            writes = {{kConnection, "conn_Protocol", given.protocol},
                      {kConnection, "conn_Device", "USB"},
                      {kI2C, "i2c_Device", "USB"}};
    }
    // For a port that is a number this is the only write. After the other branches it repeats the
    // same value, which changes nothing.
    writes.push_back({kConnection, "conn_Protocol", given.protocol});
    return writes;
}

// Writes are applied in order, so the last one to a key wins.
void applySettingWrites(ncl::Settings& settings, const std::vector<SettingWrite>& writes)
{
    for (const SettingWrite& write : writes)
        settings.subSettings(write.section).setString(write.key, write.value);
}

// The device decides which section is read, and the protocol matters only for Parallel and USB. A
// combination without a form gives nullopt, while a bad USB speed index throws.
std::optional<ConnectionProperties> connectionProperties(ncl::Settings& settings)
{
    ncl::Settings& connection = settings.subSettings(kConnection);
    const std::string device = ncl::getStringOr(connection, "conn_Device", "Serial");
    const std::string protocol = ncl::getStringOr(connection, "conn_Protocol", "SERIAL1");
    if (device == "Serial" || device == "FTDI Serial") {
        ncl::Settings& serial = settings.subSettings(kSerial);
        return ConnectionProperties{
            {"port", upperCased(ncl::getStringOr(serial, "ser_Port", "COM1"))},
            {"stop", ncl::getStringOr(serial, "ser_StopBit", "1")},
            {"data", ncl::getStringOr(serial, "ser_DataBit", "8")},
            {"parity", lowerCased(ncl::getStringOr(serial, "ser_Parity", "none"))},
            {"baud", ncl::getStringOr(serial, "ser_Baud", "115200")},
            {"protocol", "serial"},
            {"type", device == "Serial" ? "Serial" : "Ftd"}};
    }
    // Both spellings are accepted. The other DDC2Bi protocols have no form below and end in
    // nullopt.
    const bool ddc2bi3 = protocol == "DDC2Bi3" || protocol == "DDC2BI3";
    if (device == "Parallel" && ddc2bi3) {
        ncl::Settings& parallel = settings.subSettings(kParallel);
        return ConnectionProperties{{"protocol", "ddc2bi"},
                                    {"port", ncl::getStringOr(parallel, "par_Port", "0x378")},
                                    {"frequency", ncl::getStringOr(parallel, "par_ClockFreq", "60000")},
                                    {"type", "Parallel"}};
    }
    if (device == "USB" && ddc2bi3)
        return ConnectionProperties{{"protocol", "ddc2bi"}, {"type", "USB"}, {"speed", usbSpeed(settings)}, {"port", "USB"}};
    if (device == "Ethernet") {
        ncl::Settings& ethernet = settings.subSettings(kEthernet);
        return ConnectionProperties{{"protocol", "ETHERNET1"},
                                    {"port", ncl::getStringOr(ethernet, "ethernet_Port", "8080")},
                                    {"address", ncl::getStringOr(ethernet, "ethernet_Address", "127.0.0.1")},
                                    {"type", "Ethernet"}};
    }
    return std::nullopt;
}

// Does not look at conn_Device; the caller chooses the bus. The clock is read once and returned
// both as text and as a number, by default "60000" and 60000.
I2cBusConnection parallelI2cBus(ncl::Settings& settings)
{
    ncl::Settings& parallel = settings.subSettings(kParallel);
    const std::string clock = ncl::getStringOr(parallel, "par_ClockFreq", "60000");
    return {{{"protocol", "i2c"},
             {"port", ncl::getStringOr(parallel, "par_Port", "0x378")},
             {"frequency", clock},
             {"type", "Parallel"}},
            parseUnsignedText(clock.c_str())};
}

I2cBusConnection usbI2cBus(ncl::Settings& settings)
{
    // Looked up once, so the property text and the number come from the same entry.
    const std::string speed = usbSpeed(settings);
    return {{{"protocol", "I2C"}, {"speed", speed}, {"type", "USB"}, {"port", "USB"}}, parseUnsignedText(speed.c_str())};
}

SafeArrayHolder connectionList(const ConnectionProperties& properties)
{
    std::vector<_bstr_t> texts;
    // Flattens the pairs into alternating texts: type=USB and port=USB become type, USB, port,
    // USB. _bstr_t converts each from the ANSI code page to wide characters.
    for (const auto& [name, value] : properties) {
        texts.emplace_back(name.c_str());
        texts.emplace_back(value.c_str());
    }
    return filterOf(texts);
}

// The properties are settled before the engine is called, so settings without a usable connection
// throw nothingToConnect and leave the engine alone.
void runConnectionSetup(EngineImplementation& engine, ncl::Settings& settings)
{
    const std::optional<ConnectionProperties> properties = connectionProperties(settings);
    if (!properties)
        throw EEngineImplementation(EEngineImplementation::nothingToConnect);
    const SafeArrayHolder list = connectionList(*properties);
    engine.connect(list.get());
    // Reached only when connect() returned normally; if it throws, the delays are not loaded.
    engine.loadDelays(settings);
}

} // namespace Kavrel
