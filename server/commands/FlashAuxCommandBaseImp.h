// The base of the aux flash commands: flash commands that reach the chip through the aux
// memory-in feature's memory accessor (a mailbox in the chip's aux address space) instead of a
// messenger. A join goes to that accessor's resource; none before the command connects.
#pragma once

#include "PlainCommandImp.h"
#include "resources/LockedInner.h"

namespace CKavrel {

class ATL_NO_VTABLE FlashAuxCommandBaseImp : public PlainCommandImp {
public:
    // Declares "[private,nonpersist]CommandTimeout" "1000" and
    // "[private,nonpersist]MaxTransactionTimeout" "65535".
    FlashAuxCommandBaseImp();
    ~FlashAuxCommandBaseImp() override;

    ATL::CComPtr<IKV_Resource> getInnerResource();

protected:
    unsigned long chipBufferAddress() const { return m_chipBufferAddress; }
    unsigned long chipBufferSize() const { return m_chipBufferSize; }
    unsigned long commandTimeout() const { return m_commandTimeout; }
    unsigned long maxTransactionTimeout() const { return m_maxTransactionTimeout; }
    IKV_MemoryAccessorPtr innerAccessor() { return m_innerAccessor.get(); }

private:
    unsigned long m_chipBufferAddress = 0;
    unsigned long m_chipBufferSize = 512;
    unsigned long m_commandTimeout = 1000;
    unsigned long m_maxTransactionTimeout = 65535;
    LockedInner<IKV_MemoryAccessorPtr> m_innerAccessor;
};

} // namespace CKavrel
