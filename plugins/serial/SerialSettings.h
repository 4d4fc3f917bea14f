// A connection's line settings, and the seven connection properties that show them as texts.
#pragma once

#include <cstdint>
#include <string>

namespace CKavrel {

struct SerialSettings {
    int32_t baudRate = 115200;
    uint8_t dataBits = 8;     // 7 or 8
    uint8_t parity = 0;       // 0 none, 1 odd, 2 even, 3 mark, 4 space
    uint8_t stopBits = 0;     // 0 one, 1 one and a half, 2 two

    bool operator==(const SerialSettings&) const = default;
};

namespace serial_property {

enum Index { BaudRate, StopBits, Parity, DataBits, PortName, DelayAfterWrite, DelayAfterSingleByteWrite, Count };

const wchar_t* nameOf(int index);

// The property's text; throws std::runtime_error ("wrong stop bits", "wrong parity",
// "wrong data bits") for a stored code outside its table.
std::wstring textOf(const SerialSettings& settings, int index, const std::wstring& portName);

// Whether KVP_SetProperty may set the property at all ("Port Name" is fixed).
bool settable(int index);

// Converts the text into the settings (the delays are accepted and ignored); throws
// std::runtime_error with the reason when it does not convert.
void assign(SerialSettings& settings, int index, const std::wstring& text);

} // namespace serial_property

} // namespace CKavrel
