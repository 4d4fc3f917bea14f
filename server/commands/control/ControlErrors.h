// The errors of the control commands, each class with its fixed code and text.
#pragma once

#include "CommandErrors.h"
#include "ServerErrors.h"

namespace CKavrel {

using EDeviceID = ServerError<struct EDeviceIDTag>;
using MailBoxTestError = ServerError<struct MailBoxTestErrorTag>;
using EConnect = ServerError<struct EConnectTag>;

namespace errors {

// Has the same code as mailBoxNoMessenger, so a caller that sees only the HRESULT can't tell them
// apart; the text and the C++ type do.
inline constexpr EDeviceID::Text deviceIdNoFeature{code(0x80045F30), L"Dependent feature not found"};

inline constexpr MailBoxTestError::Text mailBoxNoMessenger{code(0x80045F30),
                                                           L"Could not retrieve a communication feature to work with"};

// The five connect errors share one code, and only the text tells which condition stopped the
// connection.
inline constexpr EConnect::Text connectNoPc{code(0x800455F5), L"No PC Electronic Component Available"};
inline constexpr EConnect::Text connectOneChip{code(0x800455F5), L"Currently Only One Chip Is Allowed, Need Change!!!"};
inline constexpr EConnect::Text connectNoPort{code(0x800455F5), L"Required Port Not Available"};
inline constexpr EConnect::Text connectFailed{code(0x800455F5), L"Failed to Connect"};
inline constexpr EConnect::Text connectPortSetting{code(0x800455F5), L"Failed Port Setting"};

// Thrown where a value must be exactly VT_ARRAY | VT_VARIANT with a non-null array. Its code is
// the general E_FAIL, so the text carries the meaning.
inline constexpr ESmtCommandImp::Text smtWrongVariantType{E_FAIL, L"The parameter's variant type is incorrect"};

} // namespace errors

} // namespace CKavrel
