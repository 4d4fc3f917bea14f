// The typed control commands over the user messenger, each request acknowledged by 0x0C:
// "AppsTestCommand" (parameters 0x11, then the test 0x12), "DebugCommand" (0x09 on, 0x0A off),
// "ResetCommand" (0x20 with a code; the default reset: a register write 0x07 and an unanswered
// 0x07 0x22 0x03, then half a second for the chip to restart), "RunCode16Command" (0x1D) and
// "RunCode32Command" (0x54).
#pragma once

#include "TypedCommandFeature.h"

namespace CKavrel {

using EAppsTest = ServerError<struct EAppsTestTag>;
using EDebug = ServerError<struct EDebugTag>;
using EReset = ServerError<struct EResetTag>;
using ERunCode = ServerError<struct ERunCodeTag>;

class ATL_NO_VTABLE AppsTestCommandImp
    : public TypedMessengerFeature<AppsTestCommandImp, IKV_AppsTest, IID_IKV_AppsTest, EAppsTest> {
public:
    STDMETHODIMP RunAppsTest(IKV_Transaction* transaction, long testNumber, SAFEARRAY* parameters) override;
};

class ATL_NO_VTABLE DebugCommandImp : public TypedMessengerFeature<DebugCommandImp, IKV_Debug, IID_IKV_Debug, EDebug> {
public:
    STDMETHODIMP DebugOn(IKV_Transaction* transaction) override;
    STDMETHODIMP DebugOff(IKV_Transaction* transaction) override;
};

class ATL_NO_VTABLE ResetCommandImp : public TypedMessengerFeature<ResetCommandImp, IKV_Reset, IID_IKV_Reset, EReset> {
public:
    STDMETHODIMP Reset(IKV_Transaction* transaction, VARIANT code) override;
    STDMETHODIMP ResetDefault(IKV_Transaction* transaction) override;
};

// One layout for both: the start address as 16 or 32 bits.
template <class T>
class ATL_NO_VTABLE RunCodeCommand : public TypedMessengerFeature<T, IKV_RunCode, IID_IKV_RunCode, ERunCode> {};

class ATL_NO_VTABLE RunCode16CommandImp : public RunCodeCommand<RunCode16CommandImp> {
public:
    STDMETHODIMP RunCode(IKV_Transaction* transaction, VARIANT address) override;
};

class ATL_NO_VTABLE RunCode32CommandImp : public RunCodeCommand<RunCode32CommandImp> {
public:
    STDMETHODIMP RunCode(IKV_Transaction* transaction, VARIANT address) override;
};

} // namespace CKavrel
