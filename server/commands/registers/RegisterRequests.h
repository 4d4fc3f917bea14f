// The board's requests on one register (A address, D data, n byte count; most significant byte
// first; element 0 a VT_I4, the others VT_UI1; replies read by their low bytes):
//
//   readFixed16     0x06 A15..8 A7..0                     reply: any, A15..8 A7..0, D15..8 D7..0
//   readFixed32     0x50 A31..24 .. A7..0                 reply: any, A31..24 .. A7..0, D31..24 .. D7..0
//   readVariable    0x46 0x03 A23..16 A15..8 A7..0 n      reply: 0x46, n bytes
//   writeFixed16    0x07 A15..8 A7..0 D15..8 D7..0        reply: 0x0C
//   writeFixed32    0x51 A31..24 .. A7..0 D31..24 .. D7..0
//   writeVariable   0x47 0x03 A23..16 A15..8 A7..0 n, the low n bytes of the value
//
// A reply of the wrong length, a read reply without its echo (0x46, or the address) is
// "Unexpected command reply"; a write reply other than 0x0C is "ACK not received from the board".
#pragma once

#include "ServerPointers.h"

#include <cstdint>
#include <functional>

namespace CKavrel {

class GenericCommandFeatureDefImp;

// One request sent and its reply (a new array, the caller's).
using BoardExchange = std::function<SAFEARRAY*(SAFEARRAY* request)>;

// The generic command's exchange (its messenger, its component's "CommandTimeout").
BoardExchange commandExchange(GenericCommandFeatureDefImp* command, IKV_Transaction* transaction);
// The messenger's SendMessage and ReceiveMessage within `timeout` ms.
BoardExchange messengerExchange(IKV_Messenger* messenger, IKV_Transaction* transaction, long timeout);

// The 16-bit requests carry the low 16 bits of address and value, the variable ones the low 24
// bits of the address; `byteCount` above 4 is "Invalid parameter.".
std::uint32_t readFixed16(const BoardExchange& exchange, std::uint32_t address);
std::uint32_t readFixed32(const BoardExchange& exchange, std::uint32_t address);
std::uint32_t readVariable(const BoardExchange& exchange, std::uint32_t address, std::uint32_t byteCount);
void writeFixed16(const BoardExchange& exchange, std::uint32_t address, std::uint32_t value);
void writeFixed32(const BoardExchange& exchange, std::uint32_t address, std::uint32_t value);
void writeVariable(const BoardExchange& exchange, std::uint32_t address, std::uint32_t byteCount, std::uint32_t value);

} // namespace CKavrel
