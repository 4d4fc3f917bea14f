// The caller's optional filters of the connection settings dialog, queried on the filter
// object it hands in: which chip components of a project and which chip descriptions of the
// database are offered. Declared by their callers; only the identity and the first operation
// count here.
#pragma once

#include "CKavrel7.h"
#include "CKavrel7Pointers.h"

#include <vector>

// {1DEAB1EA-D305-4344-AF9C-01BC8FC42F48}
MIDL_INTERFACE("1DEAB1EA-D305-4344-AF9C-01BC8FC42F48")
IKV_ComponentFilter : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Accept(IKV_ElectronicComponent* component, VARIANT_BOOL* accepted) = 0;
};

// {32989971-D4A8-4C0F-AED4-ADD4EDD24ED8}
MIDL_INTERFACE("32989971-D4A8-4C0F-AED4-ADD4EDD24ED8")
IKV_DatabaseComponentFilter : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Accept(IKV_DatabaseObject* description, VARIANT_BOOL* accepted) = 0;
};

__CRT_UUID_DECL(IKV_ComponentFilter, 0x1deab1ea, 0xd305, 0x4344, 0xaf, 0x9c, 0x01, 0xbc, 0x8f, 0xc4, 0x2f, 0x48)
__CRT_UUID_DECL(IKV_DatabaseComponentFilter, 0x32989971, 0xd4a8, 0x4c0f, 0xae, 0xd4, 0xad, 0xd4, 0xed, 0xd2, 0x4e, 0xd8)

namespace CKavrel {

// Keep what the filter accepts (VARIANT_TRUE); unchanged when the filter is null or lacks the
// interface; a failing call raises its COM error.
void filterComponents(IUnknown* filter, std::vector<IKV_ElectronicComponentPtr>& components);
void filterDatabaseComponents(IUnknown* filter, std::vector<IKV_DatabaseObjectPtr>& descriptions);

} // namespace CKavrel
