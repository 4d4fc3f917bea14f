// The typed command features made by their creation keys, each built by TypedCommandFeature.
// Their connect and operations come with the typed commands.
#pragma once

#include "TypedCommandFeature.h"
#include "typed/DeviceIDImp.h"
#include "typed/TypedControlCommands.h"
#include "typed/VerifyChipImp.h"

namespace CKavrel {


} // namespace CKavrel
