// "FastFlashWrite", "FastFlashWriteAux" and "FastFastFlashWriteAux": flash writes that announce a
// block with [0x10] and push its image (address, length, data, CRC-16) through a wider channel,
// acknowledged once per block. FastFlashWrite sends the announcement and takes the
// acknowledgement through the user messenger and pushes the image through the raw channel (a
// stream or I2C), trying a refused block three times; it runs without the command lock and
// repeats nothing else. The aux ones use the AUX mailbox, in lines of 16 bytes or in frames of
// FastFlashRawSplitSize bytes. Execute [image, [Address]]; no results.
#pragma once

#include "CommandClasses.h"
#include "FlashImage.h"
#include "WaitClock.h"

namespace CKavrel {

class ATL_NO_VTABLE FastFlashWriteImp : public ConstructedCommand<FastFlashWriteImp, RawAccessCommonImp, build::thrice> {
public:
    void describeParameters();
    STDMETHODIMP Execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;

    void setClock(WaitClock clock) { m_clock = std::move(clock); }

private:
    void writeBlock(IKV_Transaction* transaction, long timeout, const Channels& raw, const FlashBytes& image);

    unsigned long m_waitAfterWrite = 1;
    unsigned long m_waitBeforeRead = 1;
    WaitClock m_clock = WaitClock::real();
};

class ATL_NO_VTABLE FastFlashWriteAuxImp
    : public ConstructedCommand<FastFlashWriteAuxImp, FlashAuxCommandBaseImp, build::thrice> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE FastFastFlashWriteAuxImp
    : public ConstructedCommand<FastFastFlashWriteAuxImp, FlashAuxCommandBaseImp, build::thrice> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;

private:
    unsigned long m_rawSplitSize = 255;
};

} // namespace CKavrel
