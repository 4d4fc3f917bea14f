// "I2CRegisterRead" and "I2CRegisterWrite": one register, or one bit field of it, by its chip
// database object, straight over the component's I2C feature in the two-byte header protocol
// (bit 7 read, bit 6 set, bit 5 16 bits, then the 13-bit address). Every run sets the
// command's slave address and speed on the feature first; indexed registers go through the
// component's own "I2CRegisterWrite" and "I2CRegisterRead".
#pragma once

#include "ConstructedCommand.h"
#include "I2CRegisterAccess.h"

namespace CKavrel {

using EI2CRegisterAccess = ServerError<struct EI2CRegisterAccessTag>;

namespace errors {
inline constexpr EI2CRegisterAccess::Text i2cRegisterUnsupportedSize{code(0x80045F6A), L"Unsupported register size"};
inline constexpr EI2CRegisterAccess::Text i2cRegisterUnsupportedAddress{code(0x80045F6B), L"Unsupported address"};
} // namespace errors

class ATL_NO_VTABLE I2CRegisterReadImp : public ConstructedCommand<I2CRegisterReadImp, I2CRegisterAccess, {.attempts = 3}> {
public:
    // "DatabaseObject" in, "value" (0 .. 0xFFFFFFFF) out.
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE I2CRegisterWriteImp
    : public ConstructedCommand<I2CRegisterWriteImp, I2CRegisterAccess, {.attempts = 3}> {
public:
    // "DatabaseObject" and "value" (0 .. 0xFFFF) in.
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

} // namespace CKavrel
