// The errors of the links of a feature chain, each class with its fixed codes and texts.
#pragma once

#include "ServerErrors.h"

namespace CKavrel {

using EI2C = ServerError<struct EI2CTag>;
using EI2COut = ServerError<struct EI2COutTag>;
using EDDCIn = ServerError<struct EDDCInTag>;

namespace errors {

inline constexpr EI2C::Text i2cInvalidAddress{code(0x80045F35), L"Invalid I2C address. Should by one byte long."};
inline constexpr EI2C::Text i2cInvalidSpeed{code(0x80045F42), L"Invalid I2C speed."};
inline constexpr EI2C::Text i2cNoCounterpart{code(0x80045F32), L"Cannot find a compatible communication counterpart."};
inline constexpr EI2C::Text i2cNotConnected{code(0x80045F33), L"I2CIn feature is not connected."};

inline constexpr EI2COut::Text i2cOutNoCounterpart{code(0x80045F32), L"Cannot find a compatible communication counterpart."};
inline constexpr EI2COut::Text i2cOutNotConnected{code(0x80045F33), L"I2CIn feature is not connected."};
inline constexpr EI2COut::Text i2cOutNoOutPair{code(0x80045F75), L"Could not find the out pair"};

inline constexpr EDDCIn::Text ddcInFeatureNotConnected{code(0x80045F33), L"Feature is not connected."};
inline constexpr EDDCIn::Text ddcInNoOutPair{code(0x80045F75), L"Could not find the out pair"};

} // namespace errors

} // namespace CKavrel
