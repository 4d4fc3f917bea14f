/*
 * Binds wide-string keys to functions that create the COM objects of the accessors, memory-in
 * features and caches, and hands the table out as a span. Callers see only the span, so the table
 * itself stays private to this unit.
 */
#include "AccessCreationStrings.h"

#include "AuxMemInImp.h"
#include "BatchMemoryInImp.h"
#include "InitializationFeature.h"
#include "LedBlCacheImp.h"
#include "LedBlMemoryAccessorImp.h"
#include "LedBlRegisterAccessorImp.h"
#include "MemoryAccessor2Imp.h"
#include "MemoryAccessorImp.h"
#include "MemoryInImp.h"
#include "RegAccessorMemImp.h"
#include "RegAccessorMsgrImp.h"
#include "RegisterAccessorImp.h"
#include "RegisterCacheImp.h"

namespace CKavrel {
namespace {

// A class can be created by key only through a row here, which in turn needs its header included
// above. Rows are sorted by key.
const CreationString kAccessKeys[] = {
    {L"AuxMemIn", &createComObject<AuxMemInImp>},
    {L"BatchMemoryIn", &createComObject<BatchMemoryInImp>},
    {L"InitializationFeature", &createComObject<InitializationFeature>},
    {L"LedBlCache", &createComObject<LedBlCacheImp>},
    {L"LedBlMemoryAccessor", &createComObject<LedBlMemoryAccessorImp>},
    {L"LedBlRegisterAccessor", &createComObject<LedBlRegisterAccessorImp>},
    {L"MemoryAccessor", &createComObject<MemoryAccessorImp>},
    {L"MemoryAccessor2", &createComObject<MemoryAccessor2Imp>},
    {L"MemoryIn", &createComObject<MemoryInImp>},
    {L"RegAccessorMem", &createComObject<RegAccessorMemImp>},
    {L"RegAccessorMsgr", &createComObject<RegAccessorMsgrImp>},
    {L"RegisterAccessor", &createComObject<RegisterAccessorImp>},
    {L"RegisterCache", &createComObject<RegisterCacheImp>},
};

} // namespace

std::span<const CreationString> accessCreationStrings()
{
    // The array has static storage, so the span never dangles, and its length follows the number
    // of rows.
    return kAccessKeys;
}

} // namespace CKavrel
