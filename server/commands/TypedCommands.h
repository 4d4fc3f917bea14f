// The typed command features made by their creation keys, each built by TypedCommandFeature.
// Their connect and operations come with the typed commands.
#pragma once

#include "TypedCommandFeature.h"
#include "typed/DeviceIDImp.h"
#include "typed/TypedControlCommands.h"
#include "typed/VerifyChipImp.h"

namespace CKavrel {

// "FlashCommand", "FlashCommand2" and "FlashAuxCommand": IKV_Flash over the user messenger (the
// first two, with the messenger waits) or over the memory-in mailbox (without a command time-out).
template <class T, TypedSettings settings>
class ATL_NO_VTABLE FlashFeature : public TypedCommandFeature<T, IKV_Flash, IID_IKV_Flash, settings> {
public:
    STDMETHODIMP Read(IKV_Transaction*, VARIANT, VARIANT, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP Write(IKV_Transaction*, SAFEARRAY**, VARIANT) override { return E_NOTIMPL; }
    STDMETHODIMP EraseAll(IKV_Transaction*) override { return E_NOTIMPL; }
    STDMETHODIMP Erase(IKV_Transaction*, VARIANT) override { return E_NOTIMPL; }
    STDMETHODIMP GetCRC(IKV_Transaction*, VARIANT, VARIANT, VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetID(IKV_Transaction*, VARIANT*) override { return E_NOTIMPL; }
};

inline constexpr TypedSettings kMessengerFlash{.commandTimeout = true, .messengerWaits = true};
inline constexpr TypedSettings kAuxFlash{.commandTimeout = false, .messengerWaits = false};

class ATL_NO_VTABLE FlashCommandImp : public FlashFeature<FlashCommandImp, kMessengerFlash> {};
class ATL_NO_VTABLE FlashCommand2Imp : public FlashFeature<FlashCommand2Imp, kMessengerFlash> {};

class ATL_NO_VTABLE FlashAuxCommandImp : public FlashFeature<FlashAuxCommandImp, kAuxFlash> {};

} // namespace CKavrel
