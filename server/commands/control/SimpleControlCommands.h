// "DebugOff" and "DebugOn" (one request byte 0x0A or 0x09, acknowledged), "Delay" (waits "Time"
// milliseconds on the calling thread) and "Echo" (hands "message" and CR LF to the print
// listeners of the component's print-capable messenger, when it has one).
#pragma once

#include "CommandClasses.h"

namespace CKavrel {

template <class T, unsigned char request, const wchar_t* runName>
class ATL_NO_VTABLE DebugSwitchCommand : public ConstructedCommand<T, GenericCommandFeatureDefImp, build::thrice> {
public:
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

inline constexpr wchar_t kDebugOffName[] = L"Debug off";
inline constexpr wchar_t kDebugOnName[] = L"Debug on";

class ATL_NO_VTABLE DebugOffImp : public DebugSwitchCommand<DebugOffImp, 0x0A, kDebugOffName> {};
class ATL_NO_VTABLE DebugOnImp : public DebugSwitchCommand<DebugOnImp, 0x09, kDebugOnName> {};

class ATL_NO_VTABLE DelayImp : public ConstructedCommand<DelayImp, GenericCommandFeatureDefImp, build::once> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE EchoImp : public ConstructedCommand<EchoImp, GenericCommandFeatureDefImp, build::once> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

} // namespace CKavrel
