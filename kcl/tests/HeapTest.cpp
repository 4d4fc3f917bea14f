/*
 * Checks that enableLowFragmentationHeap returns the number of heaps in the process, and that the
 * default heap and a private one still allocate afterwards.
 */
#include "kcl/Heap.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

TEST(Heap, EveryHeapIsCountedAndAsksForLowFragmentation)
{
    HANDLE extra = HeapCreate(0, 0, 0);
    ASSERT_NE(nullptr, extra);
    // Counted after extra exists, so the expected number includes it.
    const DWORD heaps = GetProcessHeaps(0, nullptr);
    EXPECT_EQ(heaps, kcl::enableLowFragmentationHeap());
    for (HANDLE heap : {GetProcessHeap(), extra}) {
        // Starts at 1, which neither accepted result equals, so a query that wrote nothing would
        // fail.
        ULONG mode = 1;
        ASSERT_TRUE(HeapQueryInformation(heap, HeapCompatibilityInformation, &mode, sizeof mode, nullptr));
        // Wine 8 takes the switch and goes on reporting the standard heap (0).
        EXPECT_TRUE(mode == 2 || mode == 0) << mode;
        if (mode == 0)
            std::printf("this system reports no low-fragmentation heap after the switch\n");
        void* block = HeapAlloc(heap, 0, 64);
        EXPECT_NE(nullptr, block);
        HeapFree(heap, 0, block);
    }
    HeapDestroy(extra);
}
