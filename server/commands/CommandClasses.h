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

// Results as a hex dump.

// Over the incoming SMT feature.

// Directly on an I2C device.

// A feature and a command with a resource of their own.

// The aux flash commands, over the aux memory-in feature's accessor.

#undef KV_COMMAND_CLASS

} // namespace CKavrel
