// The errors of the flash commands (ECommand) and of the typed flash features (EFlash).
#pragma once

#include "ServerErrors.h"

namespace CKavrel {

using ECommand = ServerError<struct ECommandTag>;
using EFlash = ServerError<struct EFlashTag>;
using EFlashAuxCommandBaseImp = ServerError<struct EFlashAuxCommandBaseImpTag>;

namespace errors {

// 0x80004005 is the standard E_FAIL, so the text is what tells this case from other general
// failures.
inline constexpr ECommand::Text commandWrongVariantType{code(0x80004005), L"The parameter's variant type is incorrect"};
// 0x80070057 is the standard E_INVALIDARG. Three bytes put the highest destination at 0xFFFFFF.
inline constexpr ECommand::Text commandDestinationTooFar{code(0x80070057), L"Destination address greater than 3 bytes"};
// Two bytes put the highest source at 0xFFFF; the code is the same as for the destination, so the
// text alone tells them apart.
inline constexpr ECommand::Text commandSourceTooFar{code(0x80070057), L"Source address greater than 2 bytes"};

// Same code and text as flashNoFeature, but raised as a different C++ type, so a handler for
// EFlash does not catch it.
inline constexpr EFlashAuxCommandBaseImp::Text auxNoFeature{code(0x80045F30),
                                                           L"Could not retrieve a communication feature to work with"};
inline constexpr EFlashAuxCommandBaseImp::Text auxNotConnected{code(0x800455F5), L"The command is not connected"};
inline constexpr EFlashAuxCommandBaseImp::Text auxConnectorNotConnected{code(0x80045F31), L"Connector not connected"};

inline constexpr EFlash::Text flashNoFeature{code(0x80045F30), L"Could not retrieve a communication feature to work with"};
inline constexpr EFlash::Text flashNotConnected{code(0x800455F5), L"The feature is not connected"};
// Its code differs from flashNoAck, so a caller can tell a wrong reply from a missing
// acknowledgement by the number.
inline constexpr EFlash::Text flashUnexpectedReply{code(0x80045648), L"Unexpected command reply"};
inline constexpr EFlash::Text flashConnectorNotConnected{code(0x80045F31), L"Connector not connected"};
// Shares 0x80045F30 with flashNoFeature; a caller that sees just the code cannot tell the two
// apart.
inline constexpr EFlash::Text flashDependentNotFound{code(0x80045F30), L"Dependent feature not found"};
inline constexpr EFlash::Text flashSourceTooFar{code(0x80070057), L"Source address greater than 2 bytes"};
inline constexpr EFlash::Text flashDestinationTooFar{code(0x80070057), L"Destination address greater than 3 bytes"};
inline constexpr EFlash::Text flashNoAck{code(0x80045649), L"ACK not received from the board"};

} // namespace errors

} // namespace CKavrel
