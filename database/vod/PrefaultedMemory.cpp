#include "vod/PrefaultedMemory.h"

#include <windows.h>

#include <algorithm>
#include <new>
#include <system_error>

namespace vod {

namespace {

// Smaller blocks are filled before a thread would have started.
constexpr size_t kFaultedFrom = 8u << 20;
constexpr size_t kStep = 4u << 20;
constexpr size_t kPage = 4096;
// Threads per block, each taking every second step: one is slower than the loader fills.
constexpr unsigned kFaultingThreads = 2;

// Locking a range makes its pages present, unlocked at once they stay so; where the process may
// not lock that much, the touch below does it. On a virtual machine the first access of each page
// from user mode costs several microseconds more, whichever thread makes it: each page is touched
// here too, by an interlocked add of 0, which leaves a store the loader made meanwhile as it is.
void faultIn(char* memory, size_t bytes, size_t firstStep, size_t everyStep)
{
    for (size_t at = firstStep * kStep; at < bytes; at += everyStep * kStep) {
        const size_t step = std::min(kStep, bytes - at);
        if (VirtualLock(memory + at, step))
            VirtualUnlock(memory + at, step);
        for (size_t page = 0; page < step; page += kPage)
            InterlockedExchangeAdd(reinterpret_cast<volatile LONG*>(memory + at + page), 0);
    }
}

} // namespace

void PrefaultedMemory::joinFaulting(Block& block)
{
    for (std::thread& thread : block.faulting)
        thread.join();
    block.faulting.clear();
}

PrefaultedMemory::~PrefaultedMemory()
{
    for (Block& block : m_blocks) {
        joinFaulting(block);
        VirtualFree(block.memory, 0, MEM_RELEASE);
    }
}

void* PrefaultedMemory::do_allocate(size_t bytes, size_t alignment)
{
    if (alignment > 65536)  // VirtualAlloc's granularity
        throw std::bad_alloc();
    void* memory = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!memory)
        throw std::bad_alloc();
    try {
        m_blocks.push_back({memory, {}});
    } catch (...) {
        VirtualFree(memory, 0, MEM_RELEASE);
        throw;
    }
    if (bytes >= kFaultedFrom) {
        try {
            for (unsigned i = 0; i < kFaultingThreads; ++i)
                m_blocks.back().faulting.emplace_back(faultIn, static_cast<char*>(memory), bytes, i, kFaultingThreads);
        } catch (const std::system_error&) {
            // no thread to be had: the pages come at their first touch
        }
    }
    return memory;
}

void PrefaultedMemory::do_deallocate(void* memory, size_t, size_t)
{
    const auto block = std::find_if(m_blocks.begin(), m_blocks.end(),
                                    [&](const Block& b) { return b.memory == memory; });
    if (block == m_blocks.end())
        return;
    joinFaulting(*block);
    VirtualFree(memory, 0, MEM_RELEASE);
    m_blocks.erase(block);
}

} // namespace vod
