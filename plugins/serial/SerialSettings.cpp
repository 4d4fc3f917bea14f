/*
 * Translates between a connection's settings and the property texts that show and set them,
 * addressed by index. nameOf gives null for an index out of range, textOf formats a value and
 * assign parses one. Coded settings go through tables searched by code or by text, and an unknown
 * code or text throws std::runtime_error.
 */
#include "SerialSettings.h"

#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>

#include <iterator>
#include <stdexcept>

namespace CKavrel::serial_property {

namespace {

// Indexed by the property constants, so the order must match theirs.
constexpr const wchar_t* names[Count] = {L"Baud Rate", L"Stop Bits", L"Parity", L"Data Bits",
                                         L"Port Name", L"Delay After Write",
                                         L"Delay After Single Byte Write"};

// The texts of the coded settings, indexed by code.
constexpr const wchar_t* stopBitsTexts[] = {L"1", L"1.5", L"2"};
// The positions equal the Win32 parity codes, for example EVENPARITY, 2, at "even"; reordering
// would change the parity shown and set.
constexpr const wchar_t* parityTexts[] = {L"none", L"odd", L"even", L"mark", L"space"};

struct DataBitsText {
    uint8_t bits;
    const wchar_t* text;
};
// Pairs, because these values are bit counts and not positions from 0.
constexpr DataBitsText dataBitsTexts[] = {{7, L"7"}, {8, L"8"}};

constexpr const wchar_t* ignoredDelayText = L"0";

template <size_t N>
std::wstring codeText(const wchar_t* const (&texts)[N], uint8_t code, const char* wrong)
{
    if (code >= N)
        throw std::runtime_error(wrong);
    return texts[code];
}

template <size_t N>
uint8_t codeOf(const wchar_t* const (&texts)[N], const std::wstring& text, const char* wrong)
{
    // Only an exact match counts: for the stop bits "1.5" gives code 1, while "1.50" throws.
    for (size_t code = 0; code < N; ++code) {
        if (text == texts[code])
            return static_cast<uint8_t>(code);
    }
    throw std::runtime_error(wrong);
}

} // namespace

const wchar_t* nameOf(int index)
{
    return index >= 0 && index < Count ? names[index] : nullptr;
}

std::wstring textOf(const SerialSettings& settings, int index, const std::wstring& portName)
{
    switch (index) {
    case BaudRate:
        return (boost::wformat(L"%1%") % settings.baudRate).str();
    case StopBits:
        return codeText(stopBitsTexts, settings.stopBits, "wrong stop bits");
    case Parity:
        return codeText(parityTexts, settings.parity, "wrong parity");
    case DataBits:
        for (const DataBitsText& entry : dataBitsTexts) {
            if (entry.bits == settings.dataBits)
                return entry.text;
        }
        throw std::runtime_error("wrong data bits");
    case PortName:
        return portName;
    default:
        // Both delays read as 0 whatever was assigned. An index out of range would end here too,
        // so callers have to rule it out first.
        return ignoredDelayText;
    }
}

bool settable(int index)
{
    return index != PortName;
}

void assign(SerialSettings& settings, int index, const std::wstring& text)
{
    switch (index) {
    case BaudRate:
        try {
            // The whole text must be a number that fits: "9600" is taken, while "9600 " or
            // "3000000000" throws and leaves the old rate in place.
            settings.baudRate = boost::lexical_cast<int32_t>(text);
        } catch (const boost::bad_lexical_cast& e) {
            throw std::runtime_error(e.what());
        }
        return;
    case StopBits:
        settings.stopBits = codeOf(stopBitsTexts, text, "wrong stop bits");
        return;
    case Parity:
        settings.parity = codeOf(parityTexts, text, "wrong parity");
        return;
    case DataBits:
        for (const DataBitsText& entry : dataBitsTexts) {
            if (text == entry.text) {
                settings.dataBits = entry.bits;
                return;
            }
        }
        throw std::runtime_error("wrong data bits");
    default:
        // A delay is accepted with any text and dropped. The port name ends here too, without an
        // error; settable is what tells a caller to refuse it.
        return;
    }
}

} // namespace CKavrel::serial_property
