// A parallel-port connection's properties, converted when a transfer uses them.
#pragma once

#include "kvp/PropertyList.h"

#include <cstdint>

namespace CKavrel {

struct ConnectionSettings {
    uint8_t address;      // 8-bit bus address
    int64_t frequency;    // Hz

    static kvp::PropertyList defaultProperties();
    // "I2CAddress" 0..255 and a positive "Frequency", else a conversion error.
    static ConnectionSettings fromProperties(const kvp::PropertyList& properties);
};

} // namespace CKavrel
