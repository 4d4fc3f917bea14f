// The base of the aux flash commands: flash commands that reach the chip through the aux
// memory-in feature's memory accessor (a mailbox in the chip's aux address space, AuxMailbox)
// instead of a messenger. Connect checks the "PhysicalConnector" feature and holds the
// component's memory-in feature; a join goes to that accessor's resource, none before the
// command connects. Settings: ChipBufferAddress and ChipBufferSize of the component (default 0
// and 512), CommandTimeout and MaxTransactionTimeout of its own (1000 and 65535).
#pragma once

#include "PlainCommandImp.h"
#include "WaitClock.h"
#include "resources/LockedInner.h"

namespace CKavrel {

class AuxMailbox;

class ATL_NO_VTABLE FlashAuxCommandBaseImp : public PlainCommandImp {
public:
    // Declares "[private,nonpersist]CommandTimeout" "1000" and
    // "[private,nonpersist]MaxTransactionTimeout" "65535".
    FlashAuxCommandBaseImp();
    ~FlashAuxCommandBaseImp() override;

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP SaveToProperties() override;

    ATL::CComPtr<IKV_Resource> getInnerResource();

    // The generic text of the board commands, "<Name>: Command Successful.\r\n".
    STDMETHODIMP GetResultText(SAFEARRAY* results, LONG lineWidth, LONG indent, BSTR* text) override;

    // The clock of the polls and waits (the real one unless a test sets its own).
    void setClock(WaitClock clock) { m_clock = std::move(clock); }

protected:
    unsigned long chipBufferAddress() const { return m_chipBufferAddress; }
    unsigned long chipBufferSize() const { return m_chipBufferSize; }
    unsigned long commandTimeout() const { return m_commandTimeout; }
    unsigned long maxTransactionTimeout() const { return m_maxTransactionTimeout; }
    IKV_MemoryAccessorPtr innerAccessor() { return m_innerAccessor.get(); }
    const WaitClock& clock() const { return m_clock; }
    // The component's ChipBufferAddress and ChipBufferSize again, each when it exists.
    void refreshChipBuffer();

private:
    void connectMemoryIn();

    unsigned long m_chipBufferAddress = 0;
    unsigned long m_chipBufferSize = 512;
    unsigned long m_commandTimeout = 1000;
    unsigned long m_maxTransactionTimeout = 65535;
    LockedInner<IKV_MemoryAccessorPtr> m_innerAccessor;
    WaitClock m_clock = WaitClock::real();
};

} // namespace CKavrel
