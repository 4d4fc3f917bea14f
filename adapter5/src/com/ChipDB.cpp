/*
 * Answers the whole interface with fixed results and keeps no state: arguments are ignored, so a
 * value put is not seen by a later get, and a null out pointer is skipped and still gives S_OK.
 */
#include "com/ChipDB.h"

namespace Kavrel {

STDMETHODIMP CChipDB::Load(BSTR) { return S_OK; }

STDMETHODIMP CChipDB::get_ChipCount(long* count)
{
    if (count)
        *count = 0;
    return S_OK;
}

STDMETHODIMP CChipDB::get_Chip(long, IChip** chip)
{
    if (chip)
        *chip = nullptr;
    return S_OK;
}

STDMETHODIMP CChipDB::get_ActiveChip(long* index)
{
    if (index)
        *index = 0;
    return S_OK;
}

STDMETHODIMP CChipDB::put_ActiveChip(long) { return S_OK; }

STDMETHODIMP CChipDB::Detect() { return S_OK; }

// A null BSTR stands for an empty string by COM convention, so the caller may free the result
// without testing it.
STDMETHODIMP CChipDB::get_ChipName(long, BSTR* name)
{
    if (name)
        *name = nullptr;
    return S_OK;
}

STDMETHODIMP CChipDB::LoadDefaults() { return S_OK; }

} // namespace Kavrel
