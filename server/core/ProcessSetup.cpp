/*
 * Asks each listed heap of the process for the low-fragmentation mode.
 */
#include "ProcessSetup.h"

#include <windows.h>

#include <vector>

namespace CKavrel {

void switchHeapsToLowFragmentation() noexcept
{
    constexpr DWORD kMaxHeaps = 1024;
    std::vector<HANDLE> heaps(kMaxHeaps);
    DWORD count = GetProcessHeaps(kMaxHeaps, heaps.data());
    // The returned count can exceed the buffer; the cap keeps the loop inside it.
    if (count > kMaxHeaps)
        count = kMaxHeaps;
    ULONG lowFragmentation = 2;
    for (DWORD i = 0; i < count; ++i)
        HeapSetInformation(heaps[i], HeapCompatibilityInformation, &lowFragmentation, sizeof(lowFragmentation));
}

} // namespace CKavrel
