/*
 * Converts between the device's text properties and the cable's pins and levels. Both directions
 * depend on one fixed order: the list built by defaultProperties is read back by position through
 * the CableProperty indexes, not by name.
 */
#include "CableDescription.h"

#include "kvp/Parsers.h"

namespace CKavrel {

namespace {

// Index order of the device properties.
enum CableProperty { SdaIn, SdaInLevel, SdaOut, SdaOutLevel, SclIn, SclInLevel, SclOut, SclOutLevel, Count };

constexpr int64_t highestPin = 25;

int32_t pinAt(const kvp::PropertyList& properties, int index)
{
    return static_cast<int32_t>(kvp::parseNumberInRange(properties.at(index).value.c_str(), highestPin));
}

bool levelAt(const kvp::PropertyList& properties, int index)
{
    return kvp::parseBoolean(properties.at(index).value.c_str());
}

} // namespace

kvp::PropertyList CableDescription::defaultProperties()
{
    // Entries must stay in CableProperty order; swapping two of them would make a pin be parsed as
    // a level.
    return {
        {L"sda in", L"11"},  {L"sda in level", L"false"}, {L"sda out", L"9"},  {L"sda out level", L"true"},
        {L"scl in", L"15"},  {L"scl in level", L"false"}, {L"scl out", L"17"}, {L"scl out level", L"false"},
    };
}

CableDescription CableDescription::fromProperties(const kvp::PropertyList& properties)
{
    // The struct groups pins before levels while the list alternates them, so each field is filled
    // by name. A conversion error leaves through the exception and no partly filled cable is
    // returned.
    CableDescription cable;
    cable.sdaInPin = pinAt(properties, SdaIn);
    cable.sdaInLevel = levelAt(properties, SdaInLevel);
    cable.sdaOutPin = pinAt(properties, SdaOut);
    cable.sdaOutLevel = levelAt(properties, SdaOutLevel);
    cable.sclInPin = pinAt(properties, SclIn);
    cable.sclInLevel = levelAt(properties, SclInLevel);
    cable.sclOutPin = pinAt(properties, SclOut);
    cable.sclOutLevel = levelAt(properties, SclOutLevel);
    return cable;
}

} // namespace CKavrel
