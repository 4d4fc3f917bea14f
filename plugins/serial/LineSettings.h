// A connection's settings in a device state (DCB) and back.
#pragma once

#include "SerialSettings.h"

#include <windows.h>

namespace CKavrel {

// Baud rate, byte size, parity (checking on for every parity but none), stop bits, and no flow
// control or DTR/RTS handshake.
void setLineSettings(DCB& state, const SerialSettings& settings);
SerialSettings lineSettingsOf(const DCB& state);

// Milliseconds to send n characters in the state's framing: data bits plus stop bits (codes 0,
// 1, 2 for 1, 1.5, 2) per character, truncated, doubled for margin; 0 when the state names no
// rate.
int transmissionTimeOf(const DCB& state, size_t n);

} // namespace CKavrel
