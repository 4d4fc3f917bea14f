// The errors of the memory commands, each class with its fixed codes and texts.
#pragma once

#include "ServerErrors.h"

namespace CKavrel {

using EMemRead = ServerError<struct EMemReadTag>;
using EMemoryRead = ServerError<struct EMemoryReadTag>;
using EMemoryWrite = ServerError<struct EMemoryWriteTag>;
using EI2CMemoryAccess = ServerError<struct EI2CMemoryAccessTag>;
using EFeature = ServerError<struct EFeatureTag>;

namespace errors {

// Thrown by MemoryInCommandBase::findInner, whether it is the feature or its accessor that is not
// found. Code and text equal memoryReadNotConnected, so only the class tells them apart.
inline constexpr EMemRead::Text memInNotConnected{code(0x800455F5), L"The command is not connected"};

inline constexpr EMemoryRead::Text memoryReadNotConnected{code(0x800455F5), L"The command is not connected"};
// Reads and writes share this code and text; the error class says which of the two failed.
inline constexpr EMemoryRead::Text memoryReadInvalidRange{code(0x80045F73), L"Invalid address range"};
inline constexpr EMemoryWrite::Text memoryWriteNotConnected{code(0x800455F5), L"The command is not connected"};
inline constexpr EMemoryWrite::Text memoryWriteInvalidRange{code(0x80045F73), L"Invalid address range"};

// detail ": 0x%x"
inline constexpr EI2CMemoryAccess::Text i2cMemoryUnsupportedAddress{code(0x80045F6B), L"Unsupported address"};

// Has the code of the other not-connected errors but its own text, for a fill whose "Write"
// command is not found.
inline constexpr EFeature::Text fillWriteNotConnected{code(0x800455F5), L"Feature is not connected"};

} // namespace errors

} // namespace CKavrel
