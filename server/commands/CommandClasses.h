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
KV_COMMAND_CLASS(LegacyRamWriteImp, GenericCommandFeatureDefImp, once);
KV_COMMAND_CLASS(LegacyRamWrite2Imp, GenericCommandFeatureDefImp, once);
KV_COMMAND_CLASS(NVRAMWriteImp, GenericCommandFeatureDefImp, once);
KV_COMMAND_CLASS(RamWriteImp, GenericCommandFeatureDefImp, thriceUnchecked);
KV_COMMAND_CLASS(MemoryWriteViaRegisterWriteImp, GenericCommandFeatureDefImp, thrice);

// Results as a hex dump.
KV_COMMAND_CLASS(LegacyRamReadImp, BufferReturnCommandImp, once);
KV_COMMAND_CLASS(LegacyRamRead2Imp, BufferReturnCommandImp, once);
KV_COMMAND_CLASS(NVRAMReadImp, BufferReturnCommandImp, once);
KV_COMMAND_CLASS(RamReadImp, BufferReturnCommandImp, once);
KV_COMMAND_CLASS(RamWriteAddrSpaceImp, BufferReturnCommandImp, onceUnchecked);
KV_COMMAND_CLASS(RamReadAddrSpaceImp, BufferReturnCommandImp, onceUnchecked);
KV_COMMAND_CLASS(MemoryReadViaRegisterReadImp, BufferReturnCommandImp, thrice);


// Over the incoming SMT feature.

// Directly on an I2C device.
KV_COMMAND_CLASS(I2CMemoryWriteImp, HwI2CAccessImp, once);
KV_COMMAND_CLASS(I2CMemoryReadImp, HwI2CAccessImp, once);

// A feature and a command with a resource of their own.
KV_COMMAND_CLASS(MemoryReadMemInImp, PlainCommandImp, once);
KV_COMMAND_CLASS(MemoryWriteMemInImp, PlainCommandImp, once);
KV_COMMAND_CLASS(MemoryReadViaAccessorImp, PlainCommandImp, once);
KV_COMMAND_CLASS(MemoryWriteViaAccessorImp, PlainCommandImp, once);
KV_COMMAND_CLASS(RamFillImp, PlainCommandImp, thrice);

// The aux flash commands, over the aux memory-in feature's accessor.

#undef KV_COMMAND_CLASS

} // namespace CKavrel
