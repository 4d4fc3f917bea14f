// The cable's wiring as the device properties describe it: four pins and their levels.
#pragma once

#include "kvp/PropertyList.h"

#include <cstdint>

namespace CKavrel {

struct CableDescription {
    int32_t sdaInPin;
    int32_t sdaOutPin;
    int32_t sclInPin;
    int32_t sclOutPin;
    bool sdaInLevel;
    bool sdaOutLevel;
    bool sclInLevel;
    bool sclOutLevel;

    // The device property list with its defaults (the default cable).
    static kvp::PropertyList defaultProperties();
    // Pin numbers 0..25 and booleans, else a conversion error.
    static CableDescription fromProperties(const kvp::PropertyList& properties);
};

} // namespace CKavrel
