// "FlashCommand", "FlashCommand2" and "FlashAuxCommand": the flash operations of IKV_Flash
// (Read, Write, EraseAll, Erase, GetCRC, GetID) with typed arguments, each in the typed frame
// (the caller's transaction, or an own one joined through the feature and closed at the end).
// The first two talk through the user messenger and hold its raw channel ("Raw"): FlashCommand
// writes in fast blocks over the raw channel, FlashCommand2 through the chip buffer. The third
// talks through the memory-in feature's AUX mailbox and writes in frames; it reads nothing
// (E_NOTIMPL).
#pragma once

#include "AuxMailbox.h"
#include "FlashErrors.h"
#include "TypedCommandFeature.h"
#include "WaitClock.h"

namespace CKavrel {

inline constexpr TypedSettings kMessengerFlash{.commandTimeout = true, .messengerWaits = true};
inline constexpr TypedSettings kAuxFlash{.commandTimeout = false, .messengerWaits = false};

// What FlashCommand and FlashCommand2 share: all but Write.
template <class T>
class ATL_NO_VTABLE MessengerFlashFeature : public TypedMessengerFeature<T, IKV_Flash, IID_IKV_Flash, EFlash, kMessengerFlash> {
public:
    // The messenger, then its raw channel (the feature "Raw" names): a stream or I2C.
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    // Each time limit from the feature, else from the component; the two waits from the feature.
    STDMETHODIMP LoadFromProperties() override;
    // The messenger, then the raw stream or else the raw I2C feature.
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

    STDMETHODIMP Read(IKV_Transaction* transaction, VARIANT address, VARIANT size, SAFEARRAY** data) override;
    STDMETHODIMP EraseAll(IKV_Transaction* transaction) override;
    STDMETHODIMP Erase(IKV_Transaction* transaction, VARIANT sector) override;
    STDMETHODIMP GetCRC(IKV_Transaction* transaction, VARIANT address, VARIANT size, VARIANT* crc) override;
    STDMETHODIMP GetID(IKV_Transaction* transaction, VARIANT* id) override;

    void setClock(WaitClock clock) { m_clock = std::move(clock); }

protected:
    // The board exchange through the messenger within `timeout`.
    BoardExchange exchangeWithin(IKV_Transaction* transaction, long timeout);
    IKV_StreamPtr rawStream() { return m_rawStream.get(); }
    IKV_I2CPtr rawI2C() { return m_rawI2C.get(); }
    const WaitClock& clock() const { return m_clock; }

private:
    LockedInner<IKV_StreamPtr> m_rawStream;
    LockedInner<IKV_I2CPtr> m_rawI2C;
    WaitClock m_clock = WaitClock::real();
};

class ATL_NO_VTABLE FlashCommandImp : public MessengerFlashFeature<FlashCommandImp> {
public:
    // Fast blocks of up to ChipBufferSize (4096) bytes over the raw channel.
    STDMETHODIMP Write(IKV_Transaction* transaction, SAFEARRAY** data, VARIANT offset) override;
};

class ATL_NO_VTABLE FlashCommand2Imp : public MessengerFlashFeature<FlashCommand2Imp> {
public:
    // Through the chip buffer (ChipBufferAddress 0, ChipBufferSize 4096 unless the component says).
    STDMETHODIMP Write(IKV_Transaction* transaction, SAFEARRAY** data, VARIANT offset) override;
};

class ATL_NO_VTABLE FlashAuxCommandImp : public TypedCommandFeature<FlashAuxCommandImp, IKV_Flash, IID_IKV_Flash, kAuxFlash> {
public:
    // The "PhysicalConnector" feature must be connected; then the component's memory-in feature.
    STDMETHODIMP Connect() override;
    // Releases the memory-in feature: nothing reaches the board until the next Connect.
    STDMETHODIMP Disconnect() override;
    // ChipBufferSize of the component, MaxTransactionTimeout and FastFlashRawSplitSize of its own.
    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

    STDMETHODIMP Read(IKV_Transaction*, VARIANT, VARIANT, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP Write(IKV_Transaction* transaction, SAFEARRAY** data, VARIANT offset) override;
    STDMETHODIMP EraseAll(IKV_Transaction* transaction) override;
    STDMETHODIMP Erase(IKV_Transaction* transaction, VARIANT sector) override;
    STDMETHODIMP GetCRC(IKV_Transaction* transaction, VARIANT address, VARIANT size, VARIANT* crc) override;
    STDMETHODIMP GetID(IKV_Transaction* transaction, VARIANT* id) override;

    void setClock(WaitClock clock) { m_clock = std::move(clock); }

private:
    long m_chipBufferSize = 512;
    long m_fastFlashRawSplitSize = 255;
    LockedInner<IKV_MemoryAccessorPtr> m_memoryAccessor;
    WaitClock m_clock = WaitClock::real();
};

} // namespace CKavrel
