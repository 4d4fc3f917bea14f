// The typed command features made by their creation keys, each built by TypedCommandFeature.
// Their connect and operations come with the typed commands.
#pragma once

#include "TypedCommandFeature.h"

namespace CKavrel {

// "DebugCommand".
class ATL_NO_VTABLE DebugCommandImp : public TypedCommandFeature<DebugCommandImp, IKV_Debug, IID_IKV_Debug> {
public:
    STDMETHODIMP DebugOn(IKV_Transaction*) override { return E_NOTIMPL; }
    STDMETHODIMP DebugOff(IKV_Transaction*) override { return E_NOTIMPL; }
};

// "ResetCommand".
class ATL_NO_VTABLE ResetCommandImp : public TypedCommandFeature<ResetCommandImp, IKV_Reset, IID_IKV_Reset> {
public:
    STDMETHODIMP Reset(IKV_Transaction*, VARIANT) override { return E_NOTIMPL; }
    STDMETHODIMP ResetDefault(IKV_Transaction*) override { return E_NOTIMPL; }
};

// "RunCode16Command" and "RunCode32Command": one layout, a 16-bit or a 32-bit start address.
template <class T>
class ATL_NO_VTABLE RunCodeCommand : public TypedCommandFeature<T, IKV_RunCode, IID_IKV_RunCode> {
public:
    STDMETHODIMP RunCode(IKV_Transaction*, VARIANT) override { return E_NOTIMPL; }
};
class ATL_NO_VTABLE RunCode16CommandImp : public RunCodeCommand<RunCode16CommandImp> {};
class ATL_NO_VTABLE RunCode32CommandImp : public RunCodeCommand<RunCode32CommandImp> {};

// "AppsTestCommand".
class ATL_NO_VTABLE AppsTestCommandImp : public TypedCommandFeature<AppsTestCommandImp, IKV_AppsTest, IID_IKV_AppsTest> {
public:
    STDMETHODIMP RunAppsTest(IKV_Transaction*, long, SAFEARRAY*) override { return E_NOTIMPL; }
};

// "DeviceIDCommand" (not "StringID", which makes DeviceIDCommandImp).
class ATL_NO_VTABLE DeviceIDImp : public TypedCommandFeature<DeviceIDImp, IKV_DeviceID, IID_IKV_DeviceID> {
public:
    STDMETHODIMP ReadDeviceId(IKV_Transaction*, long, BSTR*) override { return E_NOTIMPL; }
};

// "VerifyChip": its last message starts empty.
class ATL_NO_VTABLE VerifyChipImp : public TypedCommandFeature<VerifyChipImp, IKV_VerifyChip, IID_IKV_VerifyChip> {
public:
    STDMETHODIMP Verify(IKV_Transaction*, IKV_DatabaseObject*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP get_LastMessage(BSTR* message) override
    {
        return comOperation(IID_IKV_VerifyChip, [&] {
            requireArgument(message);
            *message = m_lastMessage.copy();
        });
    }

private:
    _bstr_t m_lastMessage{L""};
};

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
