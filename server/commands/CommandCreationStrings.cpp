/*
 * Maps text keys to functions that create command objects. The table pairs each key with the
 * address of a createComObject instantiation, and commandCreationStrings hands the whole table out
 * as a span. Nothing is created here: a command object comes into being only when a caller picks
 * an entry and calls its function. The includes are needed because naming createComObject for a
 * class requires that class's declaration, so a new command takes both its header and a row in the
 * table.
 */
#include "CommandCreationStrings.h"

#include "CommandClasses.h"
#include "FastFlashWrites.h"
#include "FlashAuxCommands.h"
#include "FlashCommands.h"
#include "FlashFeatures.h"
#include "ControlCommands.h"
#include "ForceSAImp.h"
#include "LegacyRegisterCommands.h"
#include "RegisterByDatabaseObject.h"
#include "RegisterByText.h"
#include "RegisterOverMemoryIn.h"
#include "TypedCommands.h"
#include "VersionReadAuxImp.h"
#include "memory/MemoryCommands.h"

namespace CKavrel {
namespace {

// A key is normally the class name without its Imp ending, but four rows differ and must not be
// "corrected" by pattern. StringID makes DeviceIDCommandImp while DeviceIDCommand makes
// DeviceIDImp, and MemWriteViaRegWrite and MemReadViaRegRead shorten the names of their classes.
// Similar keys such as Reset and ResetCommand, or FlashCommand and FlashCommand2, lead to separate
// classes. The keys are all different, and a new one has to stay so to be unambiguous. The rows
// are not in sorted order, so a binary search over them would miss entries.
const CreationString kCommandKeys[] = {
    {L"AppsTest", &createComObject<AppsTestImp>},
    {L"AppsTestParam", &createComObject<AppsTestParamImp>},
    {L"Connect", &createComObject<ConnectImp>},
    {L"DebugOff", &createComObject<DebugOffImp>},
    {L"DebugOn", &createComObject<DebugOnImp>},
    {L"Delay", &createComObject<DelayImp>},
    {L"Echo", &createComObject<EchoImp>},
    {L"FastFlashWrite", &createComObject<FastFlashWriteImp>},
    {L"FlashCRC", &createComObject<FlashCRCImp>},
    {L"FlashErase", &createComObject<FlashEraseImp>},
    {L"FlashID", &createComObject<FlashIDImp>},
    {L"FlashRead", &createComObject<FlashReadImp>},
    {L"FlashWrite", &createComObject<FlashWriteImp>},
    {L"ForceSA", &createComObject<ForceSAImp>},
    {L"LegacyRamRead", &createComObject<LegacyRamReadImp>},
    {L"LegacyRamRead2", &createComObject<LegacyRamRead2Imp>},
    {L"LegacyRamWrite", &createComObject<LegacyRamWriteImp>},
    {L"LegacyRamWrite2", &createComObject<LegacyRamWrite2Imp>},
    {L"LegacyRegisterRead", &createComObject<LegacyRegisterReadImp>},
    {L"LegacyRegisterRead2", &createComObject<LegacyRegisterRead2Imp>},
    {L"LegacyRegisterWrite", &createComObject<LegacyRegisterWriteImp>},
    {L"LegacyRegisterWrite2", &createComObject<LegacyRegisterWrite2Imp>},
    {L"NVRAMRead", &createComObject<NVRAMReadImp>},
    {L"NVRAMWrite", &createComObject<NVRAMWriteImp>},
    {L"RamRead", &createComObject<RamReadImp>},
    {L"RamWrite", &createComObject<RamWriteImp>},
    {L"RegisterReadByDBO", &createComObject<RegisterReadByDBOImp>},
    {L"RegisterReadByStr", &createComObject<RegisterReadByStrImp>},
    {L"RegisterWriteByDBO", &createComObject<RegisterWriteByDBOImp>},
    {L"RegisterWriteByStr", &createComObject<RegisterWriteByStrImp>},
    {L"Reset", &createComObject<ResetImp>},
    {L"RunCode", &createComObject<RunCodeImp>},
    {L"SetBuffer", &createComObject<SetBufferImp>},
    {L"SetDelay", &createComObject<SetDelayImp>},
    {L"SMT", &createComObject<SMTImp>},
    {L"SmtDDCRead", &createComObject<SmtDDCReadImp>},
    {L"SmtI2CRead", &createComObject<SmtI2CReadImp>},
    {L"SmtI2CWrite", &createComObject<SmtI2CWriteImp>},
    {L"SmtSerialOneRead", &createComObject<SmtSerialOneReadImp>},
    {L"SmtSerialOneWrite", &createComObject<SmtSerialOneWriteImp>},
    {L"I2CRegisterWrite", &createComObject<I2CRegisterWriteImp>},
    {L"I2CRegisterRead", &createComObject<I2CRegisterReadImp>},
    {L"I2CMemoryWrite", &createComObject<I2CMemoryWriteImp>},
    {L"I2CMemoryRead", &createComObject<I2CMemoryReadImp>},
    {L"ForceSA3", &createComObject<ForceSA3Imp>},
    {L"RamWriteAddrSpace", &createComObject<RamWriteAddrSpaceImp>},
    {L"RamReadAddrSpace", &createComObject<RamReadAddrSpaceImp>},
    {L"MailBoxTest", &createComObject<MailBoxTestImp>},
    {L"RegisterReadMemIn", &createComObject<RegisterReadMemInImp>},
    {L"RegisterWriteMemIn", &createComObject<RegisterWriteMemInImp>},
    {L"I2CRegisterWriteVR", &createComObject<I2CRegisterWriteVRImp>},
    {L"I2CRegisterReadVR", &createComObject<I2CRegisterReadVRImp>},
    {L"MemoryReadMemIn", &createComObject<MemoryReadMemInImp>},
    {L"MemoryWriteMemIn", &createComObject<MemoryWriteMemInImp>},
    {L"MemoryReadViaAccessor", &createComObject<MemoryReadViaAccessorImp>},
    {L"MemoryWriteViaAccessor", &createComObject<MemoryWriteViaAccessorImp>},
    {L"RamFill", &createComObject<RamFillImp>},
    {L"StringID", &createComObject<DeviceIDCommandImp>},
    {L"FlashIDAux", &createComObject<FlashIDAuxImp>},
    {L"FlashCRCAux", &createComObject<FlashCRCAuxImp>},
    {L"FlashEraseAux", &createComObject<FlashEraseAuxImp>},
    {L"FlashWriteAux", &createComObject<FlashWriteAuxImp>},
    {L"FastFlashWriteAux", &createComObject<FastFlashWriteAuxImp>},
    {L"FastFastFlashWriteAux", &createComObject<FastFastFlashWriteAuxImp>},
    {L"VersionReadAux", &createComObject<VersionReadAuxImp>},
    {L"DebugCommand", &createComObject<DebugCommandImp>},
    {L"ResetCommand", &createComObject<ResetCommandImp>},
    {L"RunCode16Command", &createComObject<RunCode16CommandImp>},
    {L"RunCode32Command", &createComObject<RunCode32CommandImp>},
    {L"AppsTestCommand", &createComObject<AppsTestCommandImp>},
    {L"DeviceIDCommand", &createComObject<DeviceIDImp>},
    {L"VerifyChip", &createComObject<VerifyChipImp>},
    {L"FlashCommand", &createComObject<FlashCommandImp>},
    {L"FlashCommand2", &createComObject<FlashCommand2Imp>},
    {L"FlashAuxCommand", &createComObject<FlashAuxCommandImp>},
    {L"MemWriteViaRegWrite", &createComObject<MemoryWriteViaRegisterWriteImp>},
    {L"MemReadViaRegRead", &createComObject<MemoryReadViaRegisterReadImp>},
};

} // namespace

// Gives read-only access to the table, which has internal linkage and cannot be named from another
// source file.
std::span<const CreationString> commandCreationStrings()
{
    // The span takes its length from the array, whose size follows from its rows, so adding a row
    // needs no count to be updated. It points at the table itself without copying it; the table
    // has static storage, so the span may be kept after the call.
    return kCommandKeys;
}

} // namespace CKavrel
