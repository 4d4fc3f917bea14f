// "I2CMemoryRead" and "I2CMemoryWrite": the 0x2000-byte memory window of an I2C slave, reached
// directly through the component's I2C feature. The window starts at "AddressOffset"; each
// transfer is one I2C write-then-read of a 2-byte offset frame (0x80 | offset bits 12-8, bits
// 7-0), or one I2C write of the offset (bit 7 clear) followed by the data.
#pragma once

#include "ConstructedCommand.h"
#include "HwI2CAccessImp.h"

namespace CKavrel {

class ATL_NO_VTABLE I2CMemoryReadImp
    : public ConstructedCommand<I2CMemoryReadImp, HwI2CAccessImp, CommandBuild{.attempts = 1}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;

private:
    void transfer(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results);
};

class ATL_NO_VTABLE I2CMemoryWriteImp
    : public ConstructedCommand<I2CMemoryWriteImp, HwI2CAccessImp, CommandBuild{.attempts = 3}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

} // namespace CKavrel
