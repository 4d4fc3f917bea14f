// Steps of the server's start-up that concern the process rather than COM.
#pragma once

namespace CKavrel {

// The named mutex that marks a running server. It is owned by the calling thread, never
// closed, and does not keep a second server from running.
void createPresenceMutex() noexcept;

// Puts the process's heaps (the first 1024) on the low-fragmentation heap; failures are ignored.
void switchHeapsToLowFragmentation() noexcept;

} // namespace CKavrel
