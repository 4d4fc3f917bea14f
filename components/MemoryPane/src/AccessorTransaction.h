// The transaction a memory transfer runs in, made by the accessor's own project.
#pragma once

#include <windows.h>
#include <comdef.h>

#include "CKavrel7Pointers.h"

namespace MemoryPane {

// Raises the failure with the object's error info.
void check(HRESULT hr, IUnknown* object, const IID& interfaceId);

// A new transaction of the accessor's project, with a lifespan that never cuts a transfer short.
IKV_TransactionPtr createAccessorTransaction(IKV_MemoryAccessor* accessor);

} // namespace MemoryPane
