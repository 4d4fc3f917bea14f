// "FlashID", "FlashErase", "FlashCRC", "FlashRead" and "FlashWrite": the chip's flash through
// the board protocol of the user messenger. FlashWrite fills the chip buffer (ChipBufferAddress,
// ChipBufferSize of the component) and has the board program it; FlashRead returns the data with
// the address as the lower bound, or saves it to a .bin or .hex file. No command is repeated
// after a time-out.
#pragma once

#include "BufferReturnCommandImp.h"
#include "CommandClasses.h"

namespace CKavrel {

class ATL_NO_VTABLE FlashIDImp : public ConstructedCommand<FlashIDImp, GenericCommandFeatureDefImp, build::once> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
    // "Flash Manufacturer: 0x<hi> ID: 0x<lo>\r\n".
    STDMETHODIMP GetResultText(SAFEARRAY* results, LONG lineWidth, LONG indent, BSTR* text) override;
};

class ATL_NO_VTABLE FlashEraseImp : public ConstructedCommand<FlashEraseImp, GenericCommandFeatureDefImp, build::once> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE FlashCRCImp : public ConstructedCommand<FlashCRCImp, GenericCommandFeatureDefImp, build::once> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
    // "Calculating CRC... Done. CRC: 0x<crc>\r\n".
    STDMETHODIMP GetResultText(SAFEARRAY* results, LONG lineWidth, LONG indent, BSTR* text) override;
};

class ATL_NO_VTABLE FlashReadImp : public ConstructedCommand<FlashReadImp, BufferReturnCommandImp, build::once> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE FlashWriteImp : public ConstructedCommand<FlashWriteImp, GenericCommandFeatureDefImp, build::once> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

// The result texts shared with the aux twins: FlashID's and FlashCRC's.
_bstr_t flashIdText(SAFEARRAY* results);
_bstr_t flashCrcText(SAFEARRAY* results);

} // namespace CKavrel
