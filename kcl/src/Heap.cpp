/*
 * Asks Windows to switch each listed heap of the process to compatibility value 2, the
 * low-fragmentation heap, and returns the count from GetProcessHeaps whether or not the switches
 * succeeded.
 */
#include "kcl/Heap.h"

#include <windows.h>

namespace kcl {

unsigned long enableLowFragmentationHeap()
{
    constexpr DWORD kMaxHeaps = 1024;
    HANDLE heaps[kMaxHeaps];
    const DWORD found = GetProcessHeaps(kMaxHeaps, heaps);
    const DWORD listed = found < kMaxHeaps ? found : kMaxHeaps;
    for (DWORD i = 0; i < listed; ++i) {
        ULONG lowFragmentation = 2;
        HeapSetInformation(heaps[i], HeapCompatibilityInformation, &lowFragmentation, sizeof lowFragmentation);
    }
    return found;
}

} // namespace kcl
