// The process-wide numbering of transactions and groups, shared by all projects.
#pragma once

namespace CKavrel {

// The next id: 1 for the first transaction of the process; never reused.
long nextTransactionId();

} // namespace CKavrel
