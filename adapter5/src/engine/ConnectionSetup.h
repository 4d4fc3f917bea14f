// Connections as the previous generation describes them: a parameter text such as
// "PROTOCOL=SERIAL1;PORT=COM3;SPEED=115200" written into connection settings laid out like its
// connection dialog, and the set-up that reads such settings into the engine's connection
// property list, connects and loads the delays.
#pragma once

#include "engine/ComCalls.h"
#include "ncl/Settings.h"

#include <cstdint>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Kavrel {

class EngineImplementation;

// One value of the connection settings: its sub-settings, its key and the text.
struct SettingWrite {
    std::string section;
    std::string key;
    std::string value;

    bool operator==(const SettingWrite&) const = default;
};

// The writes the parameter text stands for; none when the text is refused (a repeated key, a
// value of more than 255 characters, a port or protocol that does not fit).
std::optional<std::vector<SettingWrite>> parseConnectParameters(const std::string& text);
void applySettingWrites(ncl::Settings& settings, const std::vector<SettingWrite>& writes);

using ConnectionProperties = std::vector<std::pair<std::string, std::string>>;

// The connection property list the settings describe (name and value pairs, in order); none
// when their device and protocol name nothing to connect. A USB speed setting outside the
// speed table throws EEngineImplementation.
std::optional<ConnectionProperties> connectionProperties(ncl::Settings& settings);

// What an I2C bus object connects with: the property list and the bus clock that every
// transfer passes.
struct I2cBusConnection {
    ConnectionProperties properties;
    std::uint32_t frequency = 0;
};

// "Connection Dialog\Parallel": "par_Port" (default "0x378") and "par_ClockFreq" (default
// "60000"; a text that is no whole number gives the clock 0).
I2cBusConnection parallelI2cBus(ncl::Settings& settings);
// "Connection Dialog\USB To I2C Settings": "usb_Speed", an index into the USB-to-I2C speeds; one
// outside the table throws EEngineImplementation.
I2cBusConnection usbI2cBus(ncl::Settings& settings);

// The property list as the name and value texts of a connection list.
SafeArrayHolder connectionList(const ConnectionProperties& properties);

// Connects the engine as the settings say and loads their delays. Settings that name nothing
// to connect throw EEngineImplementation.
void runConnectionSetup(EngineImplementation& engine, ncl::Settings& settings);

} // namespace Kavrel
