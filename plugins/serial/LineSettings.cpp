/*
 * Copies serial settings into a DCB and back, and estimates sending time from a DCB.
 */
#include "LineSettings.h"

#include <cmath>

namespace CKavrel {

void setLineSettings(DCB& state, const SerialSettings& settings)
{
    state.BaudRate = static_cast<DWORD>(settings.baudRate);
    state.ByteSize = settings.dataBits;
    state.Parity = settings.parity;
    // Parity checking follows the parity choice: NOPARITY turns it off.
    state.fParity = settings.parity != NOPARITY ? TRUE : FALSE;
    state.StopBits = settings.stopBits;
    state.fOutxCtsFlow = FALSE;
    state.fOutxDsrFlow = FALSE;
    state.fDtrControl = DTR_CONTROL_DISABLE;
    state.fRtsControl = RTS_CONTROL_DISABLE;
}

SerialSettings lineSettingsOf(const DCB& state)
{
    return {static_cast<int32_t>(state.BaudRate), state.ByteSize, state.Parity, state.StopBits};
}

int transmissionTimeOf(const DCB& state, size_t n)
{
    static constexpr double stopBits[] = {1.0, 1.5, 2.0};
    // A driver may report no rate (Wine's pseudo-terminals do before one is set).
    if (state.BaudRate == 0)
        return 0;
    // A stop-bit code above 2 counts as one stop bit. With 8 data bits and code 0 a character is 9
    // bits, so 10 characters at 9600 baud take 9.375 ms, truncated to 9 and doubled to 18.
    const double bitsPerCharacter = state.ByteSize + stopBits[state.StopBits <= 2 ? state.StopBits : 0];
    return static_cast<int>(std::trunc(static_cast<double>(n) * bitsPerCharacter * 1000.0 /
                                       static_cast<double>(state.BaudRate))) * 2;
}

} // namespace CKavrel
