// The errors of the command bases, each class with its fixed codes and texts.
#pragma once

#include "ServerErrors.h"

namespace CKavrel {

using ECommonCommandImp = ServerError<struct ECommonCommandImpTag>;
using EGenericCommandImp = ServerError<struct EGenericCommandImpTag>;
using EBufferReturnCommand = ServerError<struct EBufferReturnCommandTag>;
using EIndexedRegister = ServerError<struct EIndexedRegisterTag>;
using ESmtCommandImp = ServerError<struct ESmtCommandImpTag>;
using EHwI2CAccess = ServerError<struct EHwI2CAccessTag>;
using ERegVR = ServerError<struct ERegVRTag>;
using EForceSA = ServerError<struct EForceSATag>;
using EForceSA3 = ServerError<struct EForceSA3Tag>;

namespace errors {

// 0x80045630 splits into the failure bit, facility 4 (FACILITY_ITF) and the code 0x5630. Codes of
// that facility have a meaning only within the interface that returns them, so they are read
// together with the error's source.
inline constexpr ECommonCommandImp::Text commandInvalidDescriptors{
    code(0x80045630), L"Parameter descriptors must be COM objects that implement IKV_ValueDescription interface"};
inline constexpr ECommonCommandImp::Text commandInvalidValue{code(0x80045631), L"Invalid parameter value"};
inline constexpr ECommonCommandImp::Text commandInvalidCount{code(0x80045632), L"Invalid number of parameters"};
// Thrown by the base CommandImp::execute, so a command that does not override execute reports
// this. It is not retried as a time-out unless its code equals kTimeOutCode.
inline constexpr ECommonCommandImp::Text commandNotImplemented{code(0x8004564A), L"Command is not implemented"};
inline constexpr ECommonCommandImp::Text commandUnexpectedReply{code(0x80045648), L"Unexpected command reply"};
inline constexpr ECommonCommandImp::Text commandNoAck{code(0x80045649), L"ACK not received from the board"};

// The code 0x80045F30 also belongs to indexedNoCache and hwI2CNoFeature; the code alone does not
// tell which feature was absent.
inline constexpr EGenericCommandImp::Text genericNoMessenger{code(0x80045F30),
                                                             L"Could not retrieve a communication feature to work with"};
// smtNotConnected and hwI2CNotConnected carry the same code and text, so a client can test for
// 0x800455F5 whichever of these three command families failed.
inline constexpr EGenericCommandImp::Text genericNotConnected{code(0x800455F5), L"The command is not connected"};

// Raised by hexDump for a wrong variant and by BlockValues for a wrong array. E_FAIL is already an
// HRESULT and needs no code() around it; being generic, it leaves the text as the only detail.
inline constexpr EBufferReturnCommand::Text bufferWrongVariantType{E_FAIL, L"The parameter's variant type is incorrect"};

// Read and write share 0x80045646, so only the text says which command was not found.
inline constexpr EIndexedRegister::Text indexedReadNotFound{code(0x80045646), L"Register read command not found"};
inline constexpr EIndexedRegister::Text indexedWriteNotFound{code(0x80045646), L"Register write command not found"};
inline constexpr EIndexedRegister::Text indexedNoCache{code(0x80045F30), L"Register cache feature not found"};
// Absent address properties share 0x80045623, whether plain, index or data; a property that exists
// but is broken has its own code, 0x80045625.
inline constexpr EIndexedRegister::Text indexedNoAddress{
    code(0x80045623), L"Address property not found. Cannot perform indexed register access"};
inline constexpr EIndexedRegister::Text indexedBrokenAddress{
    code(0x80045625), L"Address property is broken. Cannot perform indexed register access"};
inline constexpr EIndexedRegister::Text indexedNoIndexAddress{
    code(0x80045623), L"Index address property not found. Cannot perform indexed register access"};
inline constexpr EIndexedRegister::Text indexedNoDataAddress{
    code(0x80045623), L"Data address property not found. Cannot perform indexed register access"};
// As with the commands above, index and data register share one code and differ in text.
inline constexpr EIndexedRegister::Text indexedNoIndexRegister{code(0x80045F50), L"Cannot retrieve the index register"};
inline constexpr EIndexedRegister::Text indexedNoDataRegister{code(0x80045F50), L"Cannot retrieve the data register"};

inline constexpr ESmtCommandImp::Text smtNotConnected{code(0x800455F5), L"The command is not connected"};

inline constexpr EHwI2CAccess::Text hwI2CNoFeature{code(0x80045F30),
                                                   L"Could not retrieve a communication feature to work with"};
inline constexpr EHwI2CAccess::Text hwI2CNotConnected{code(0x800455F5), L"The command is not connected"};
inline constexpr EHwI2CAccess::Text hwI2CInvalidAddress{code(0x80045F35), L"Invalid I2C address. Should be one byte long."};
inline constexpr EHwI2CAccess::Text hwI2CInvalidSpeed{code(0x80045F42), L"Invalid I2C speed."};
inline constexpr EHwI2CAccess::Text hwI2CInvalidOffset{code(0x80045F6C), L"Invalid address offset."};

// Differs from the 0x800455F5 of the other not-connected errors, so a test for that code does not
// match this one.
inline constexpr ERegVR::Text regVRNotConnected{code(0x80045F33), L"Feature is not connected."};

// forceSA3TimeOut has the same code and text but another C++ type, so a catch clause for EForceSA
// does not take an EForceSA3.
inline constexpr EForceSA::Text forceSATimeOut{code(0x800455F0), L"Current operation has failed due to time out."};
inline constexpr EForceSA3::Text forceSA3TimeOut{code(0x800455F0), L"Current operation has failed due to time out."};
inline constexpr EForceSA3::Text forceSA3InvalidProperty{code(0x80045B00), L"Invalid property value"};

} // namespace errors

} // namespace CKavrel
