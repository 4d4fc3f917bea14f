// Steps of the server's start-up that concern the process rather than COM.
#pragma once

namespace CKavrel {

// Puts the process's heaps (the first 1024) on the low-fragmentation heap; failures are ignored.
void switchHeapsToLowFragmentation() noexcept;

} // namespace CKavrel
