// The errors of the command bases, each class with its fixed codes and texts.
#pragma once

#include "ServerErrors.h"

namespace CKavrel {

using ECommonCommandImp = ServerError<struct ECommonCommandImpTag>;
using EGenericCommandImp = ServerError<struct EGenericCommandImpTag>;

namespace errors {

inline constexpr ECommonCommandImp::Text commandInvalidDescriptors{
    code(0x80045630), L"Parameter descriptors must be COM objects that implement IKV_ValueDescription interface"};
inline constexpr ECommonCommandImp::Text commandInvalidValue{code(0x80045631), L"Invalid parameter value"};
inline constexpr ECommonCommandImp::Text commandInvalidCount{code(0x80045632), L"Invalid number of parameters"};
inline constexpr ECommonCommandImp::Text commandNotImplemented{code(0x8004564A), L"Command is not implemented"};
inline constexpr ECommonCommandImp::Text commandUnexpectedReply{code(0x80045648), L"Unexpected command reply"};
inline constexpr ECommonCommandImp::Text commandNoAck{code(0x80045649), L"ACK not received from the board"};

inline constexpr EGenericCommandImp::Text genericNoMessenger{code(0x80045F30),
                                                             L"Could not retrieve a communication feature to work with"};
inline constexpr EGenericCommandImp::Text genericNotConnected{code(0x800455F5), L"The command is not connected"};

} // namespace errors

} // namespace CKavrel
