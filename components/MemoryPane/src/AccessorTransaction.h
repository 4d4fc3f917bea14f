// The transaction a memory transfer runs in, made by the accessor's own project.
#pragma once

#include <windows.h>
#include <comdef.h>

#include "CKavrel7Pointers.h"
#include "kcl/ComCalls.h"

namespace MemoryPane {

using kcl::check;

// The transaction manager of the accessor's project.
IKV_TransactionManagerPtr accessorTransactionManager(IKV_MemoryAccessor* accessor);
// A new transaction of the manager, with a lifespan that never cuts a transfer short.
IKV_TransactionPtr createTransactionOf(const IKV_TransactionManagerPtr& manager);
// Both: a new transaction of the accessor's project.
IKV_TransactionPtr createAccessorTransaction(IKV_MemoryAccessor* accessor);

} // namespace MemoryPane
