// The memory command classes made by their creation keys.
#pragma once

#include "memory/AccessorMemoryCommands.h"
#include "memory/I2CMemoryCommands.h"
#include "memory/LegacyRamCommands.h"
#include "memory/MemoryInCommands.h"
#include "memory/RamCommands.h"
#include "memory/RamFillImp.h"
#include "memory/RegisterMemoryCommands.h"
