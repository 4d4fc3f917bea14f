// The errors of the register commands by database object, by text and over memory-in.
#pragma once

#include "ServerErrors.h"

namespace CKavrel {

using ERegisterRead = ServerError<struct ERegisterReadTag>;
using ERegisterWrite = ServerError<struct ERegisterWriteTag>;
// The connect of the register commands over memory-in.
using ERegisterMemIn = ServerError<struct ERegisterMemInTag>;

namespace errors {

// Shares its code with registerReadNoMessenger, so only the text tells the two apart. A component
// without a cache feature is no error in Connect; this one is raised when a connected cache
// feature gives no cache interface.
inline constexpr ERegisterRead::Text registerReadNoCache{code(0x80045F30), L"Register cache feature not found"};
inline constexpr ERegisterRead::Text registerReadNotFound{code(0x80045F50), L"Register could not be found"};
inline constexpr ERegisterRead::Text registerReadNotConnected{code(0x800455F5), L"The command is not connected"};
inline constexpr ERegisterRead::Text registerReadNoMessenger{code(0x80045F30),
                                                             L"Could not retrieve a connected communication object"};

// The codes and texts down to registerWriteNoMessenger equal those of the read but have another
// type, and TextErrors picks the set by the command's error type.
inline constexpr ERegisterWrite::Text registerWriteNoCache{code(0x80045F30), L"Register cache feature not found"};
inline constexpr ERegisterWrite::Text registerWriteNotFound{code(0x80045F50), L"Register could not be found"};
inline constexpr ERegisterWrite::Text registerWriteNotConnected{code(0x800455F5), L"The command is not connected"};
inline constexpr ERegisterWrite::Text registerWriteNoMessenger{code(0x80045F30),
                                                               L"Could not retrieve a connected communication object"};
// Raised when the write command's own "access" is "indexed"; the read has no counterpart.
inline constexpr ERegisterWrite::Text registerWriteUnknownAccess{
    code(0x80045F51), L"Unknown access mode encountered for register write command"};

// The text ends in a colon and a space, so it is complete only with a reason put after it.
inline constexpr ERegisterMemIn::Text registerMemInNoFeature{code(0x80045F75), L"Failed to connect: "};
inline constexpr ERegisterMemIn::Text registerMemInNotConnected{code(0x800455F5), L"The command is not connected"};

} // namespace errors

} // namespace CKavrel
