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

// Locking a range makes its pages present; unlocked at once, they stay so. Where the process may
// not lock that much, the pages are left to their first touch.
void faultIn(char* memory, size_t bytes)
{
    for (size_t at = 0; at < bytes; at += kStep) {
        const size_t step = std::min(kStep, bytes - at);
        if (!VirtualLock(memory + at, step))
            return;
        VirtualUnlock(memory + at, step);
    }
}

} // namespace

PrefaultedMemory::~PrefaultedMemory()
{
    for (Block& block : m_blocks) {
        if (block.faulting.joinable())
            block.faulting.join();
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
            m_blocks.back().faulting = std::thread(faultIn, static_cast<char*>(memory), bytes);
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
    if (block->faulting.joinable())
        block->faulting.join();
    VirtualFree(memory, 0, MEM_RELEASE);
    m_blocks.erase(block);
}

} // namespace vod
