#include "ConnectionSettings.h"

#include "kvp/Parsers.h"
#include "kvp/Status.h"

namespace CKavrel {

namespace {

enum ConnectionProperty { I2CAddress, Frequency };

constexpr int64_t highestAddress = 255;

} // namespace

kvp::PropertyList ConnectionSettings::defaultProperties()
{
    return {{L"I2CAddress", L"0x6e"}, {L"Frequency", L"100000"}};
}

ConnectionSettings ConnectionSettings::fromProperties(const kvp::PropertyList& properties)
{
    ConnectionSettings settings;
    settings.address = static_cast<uint8_t>(
        kvp::parseNumberInRange(properties.at(I2CAddress).value.c_str(), highestAddress));
    settings.frequency = kvp::parseNumber(properties.at(Frequency).value.c_str());
    // The bus timing divides by the frequency: none at or below zero is a usable value.
    if (settings.frequency <= 0)
        throw kvp::StringNumericConversionError();
    return settings;
}

} // namespace CKavrel
