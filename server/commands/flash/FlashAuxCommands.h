// "FlashIDAux", "FlashEraseAux", "FlashCRCAux" and "FlashWriteAux": the twins of FlashID,
// FlashErase, FlashCRC and FlashWrite over the AUX mailbox of the memory-in feature. FlashWriteAux
// places the image at its lower bound + [Address] + 0x20000, in blocks of
// (ChipBufferSize / 16) · 15 − 12 bytes. No command is repeated after a time-out.
#pragma once

#include "CommandClasses.h"

namespace CKavrel {

class ATL_NO_VTABLE FlashIDAuxImp : public ConstructedCommand<FlashIDAuxImp, FlashAuxCommandBaseImp, build::once> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
    STDMETHODIMP GetResultText(SAFEARRAY* results, LONG lineWidth, LONG indent, BSTR* text) override;
};

class ATL_NO_VTABLE FlashEraseAuxImp : public ConstructedCommand<FlashEraseAuxImp, FlashAuxCommandBaseImp, build::once> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE FlashCRCAuxImp : public ConstructedCommand<FlashCRCAuxImp, FlashAuxCommandBaseImp, build::once> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
    STDMETHODIMP GetResultText(SAFEARRAY* results, LONG lineWidth, LONG indent, BSTR* text) override;
};

class ATL_NO_VTABLE FlashWriteAuxImp : public ConstructedCommand<FlashWriteAuxImp, FlashAuxCommandBaseImp, build::once> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

} // namespace CKavrel
