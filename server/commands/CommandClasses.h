// The command classes made by their creation keys, each built by ConstructedCommand from its base,
// its attempt count and its checks. A class whose work comes with its own command answers
// Execute with "Command is not implemented" until then.
#pragma once

#include "BufferReturnCommandImp.h"
#include "ConstructedCommand.h"
#include "FlashAuxCommandBaseImp.h"
#include "GenericCommandFeatureDefImp.h"
#include "HwI2CAccessImp.h"
#include "I2CRegisterAccess.h"
#include "PlainCommandImp.h"
#include "RawAccessCommonImp.h"
#include "RegisterCommonImp.h"
#include "SmtCommandFeatureDefImp.h"
#include "registers/I2CRegisterCommands.h"
#include "registers/I2CRegisterVRCommands.h"

namespace CKavrel {

namespace build {
inline constexpr CommandBuild once{.attempts = 1};
inline constexpr CommandBuild thrice{.attempts = 3};
inline constexpr CommandBuild onceUnchecked{.attempts = 1, .checks = false};
inline constexpr CommandBuild thriceUnchecked{.attempts = 3, .checks = false};
} // namespace build

#define KV_COMMAND_CLASS(Class, Base, how) \
    class ATL_NO_VTABLE Class : public ConstructedCommand<Class, Base, build::how> {}

// Over the user messenger.
KV_COMMAND_CLASS(AppsTestImp, GenericCommandFeatureDefImp, once);
KV_COMMAND_CLASS(AppsTestParamImp, GenericCommandFeatureDefImp, once);
KV_COMMAND_CLASS(ConnectImp, GenericCommandFeatureDefImp, once);
KV_COMMAND_CLASS(DebugOffImp, GenericCommandFeatureDefImp, thrice);
KV_COMMAND_CLASS(DebugOnImp, GenericCommandFeatureDefImp, thrice);
KV_COMMAND_CLASS(DelayImp, GenericCommandFeatureDefImp, once);
KV_COMMAND_CLASS(EchoImp, GenericCommandFeatureDefImp, once);
KV_COMMAND_CLASS(LegacyRegisterReadImp, GenericCommandFeatureDefImp, once);
KV_COMMAND_CLASS(LegacyRegisterRead2Imp, GenericCommandFeatureDefImp, once);
KV_COMMAND_CLASS(LegacyRegisterWriteImp, GenericCommandFeatureDefImp, once);
KV_COMMAND_CLASS(LegacyRegisterWrite2Imp, GenericCommandFeatureDefImp, once);
KV_COMMAND_CLASS(ResetImp, GenericCommandFeatureDefImp, once);
KV_COMMAND_CLASS(RunCodeImp, GenericCommandFeatureDefImp, once);
KV_COMMAND_CLASS(SetBufferImp, GenericCommandFeatureDefImp, once);
KV_COMMAND_CLASS(SMTImp, GenericCommandFeatureDefImp, once);
KV_COMMAND_CLASS(DeviceIDCommandImp, GenericCommandFeatureDefImp, once);

// Results as a hex dump.

// Registers by database object, with the indexed-register look-ups.
KV_COMMAND_CLASS(RegisterReadByDBOImp, RegisterCommandBase, thrice);
KV_COMMAND_CLASS(RegisterWriteByDBOImp, RegisterCommandBase, thrice);

// Over the incoming SMT feature.
KV_COMMAND_CLASS(SmtDDCReadImp, SmtCommandFeatureDefImp, thrice);
KV_COMMAND_CLASS(SmtI2CReadImp, SmtCommandFeatureDefImp, thrice);
KV_COMMAND_CLASS(SmtI2CWriteImp, SmtCommandFeatureDefImp, thrice);
KV_COMMAND_CLASS(SmtSerialOneReadImp, SmtCommandFeatureDefImp, thrice);
KV_COMMAND_CLASS(SmtSerialOneWriteImp, SmtCommandFeatureDefImp, thrice);

// Directly on an I2C device.

// A feature and a command with a resource of their own.
KV_COMMAND_CLASS(RegisterReadByStrImp, PlainCommandImp, thrice);
KV_COMMAND_CLASS(RegisterWriteByStrImp, PlainCommandImp, thrice);
KV_COMMAND_CLASS(MailBoxTestImp, PlainCommandImp, once);
KV_COMMAND_CLASS(RegisterReadMemInImp, PlainCommandImp, thrice);
KV_COMMAND_CLASS(RegisterWriteMemInImp, PlainCommandImp, thrice);

// The aux flash commands, over the aux memory-in feature's accessor.

#undef KV_COMMAND_CLASS

// "<Name>: Is deprecated. Currently it only applies for FlashErase command.\r\n".
class ATL_NO_VTABLE SetDelayImp : public ConstructedCommand<SetDelayImp, GenericCommandFeatureDefImp, build::once> {
public:
    STDMETHODIMP GetResultText(SAFEARRAY* results, LONG lineWidth, LONG indent, BSTR* text) override;
};

} // namespace CKavrel
