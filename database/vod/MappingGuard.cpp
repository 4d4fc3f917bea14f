/*
 * Compares the blocks of a mapped file with the digests in its check record, and keeps the guards
 * of current mappings in a fixed table. `compare` sets a block's bit in `m_compared` when the
 * digests agree; otherwise it leaves a damaged record on disk and throws. `install` and `release`
 * change the table under one mutex.
 */
#include "vod/MappingGuard.h"

#include "vod/ContentDigest.h"
#include "vod/VodError.h"

#include <algorithm>

namespace vod {

namespace {

// Never deleted, like the table it protects, so that it still works during static destruction.
std::mutex& slotLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

} // namespace

std::array<MappingGuard::Slot, MappingGuard::kSlots>& MappingGuard::slots()
{
    // Never destroyed: a mapping's owner releases its guard from its own static destructor.
    static auto* held = new std::array<Slot, kSlots>;
    return *held;
}

MappingGuard::MappingGuard(const uint8_t* base, size_t size, std::string path, CheckRecord record, bool checked)
    : m_base(base), m_size(size), m_path(std::move(path)), m_record(std::move(record))
{
    // The count must follow the rule of `block_digests`: 10000 bytes need 3 digests. A damaged
    // record, written without blocks, is rejected here too.
    if (m_record.blocks.size() != size / kDigestBlock + 1)
        throw Error("a check record of another file");
    // One bit per block, 64 to a word: 3 blocks need 1 word, and 64 blocks get 2, the second
    // unused.
    const size_t words = m_record.blocks.size() / 64 + 1;
    m_compared = std::make_unique<std::atomic<uint64_t>[]>(words);
    for (size_t i = 0; i < words; ++i)
        m_compared[i].store(checked ? ~0ull : 0, std::memory_order_relaxed);
}

uint64_t MappingGuard::digest() const
{
    // Combined on first demand; threads arriving together wait for the one that computes it.
    std::call_once(m_combined, [&] { m_digest = combine_digests(m_size, m_record.blocks); });
    return m_digest;
}

size_t MappingGuard::comparedBlocks() const
{
    size_t count = 0;
    // Goes by block instead of counting whole words, because a guard created as checked also has
    // the bits past its last block set.
    for (size_t block = 0; block < m_record.blocks.size(); ++block)
        count += (m_compared[block / 64].load(std::memory_order_relaxed) >> (block % 64)) & 1;
    return count;
}

void MappingGuard::compare(uint64_t block) const
{
    const uint64_t begin = block * kDigestBlock;
    const size_t length = static_cast<size_t>(std::min<uint64_t>(kDigestBlock, m_size - begin));
    if (block_digest(m_base + begin, length) != m_record.blocks[block]) {
        markDamaged(begin);
        fail("bytes unlike those that were checked", begin);
    }
    // Block 70 is bit 6 of word 1. Threads comparing the same block set the same bit, which does
    // no harm.
    m_compared[block / 64].fetch_or(1ull << (block % 64), std::memory_order_release);
}

void MappingGuard::markDamaged(uint64_t offset) const
{
    // Only the first caller gets past the exchange, so the record names the first damage marked.
    if (m_marked.exchange(true))
        return;
    CheckRecord damaged;
    damaged.file = m_record.file;
    damaged.damaged = true;
    damaged.damageOffset = offset;
    write_check_record(check_record_path(m_path), damaged);
}

void MappingGuard::fail(const char* what, uint64_t offset) const
{
    throw Error("the compiled database '" + m_path + "' is damaged: " + what + " at offset " +
                std::to_string(offset));
}

bool MappingGuard::install(std::unique_ptr<MappingGuard> guard)
{
    // Drops an earlier guard of the same base. It must come before the lock, which `release` takes
    // itself and which is not recursive.
    release(guard->m_base);
    std::lock_guard<std::mutex> hold(slotLock());
    for (Slot& slot : slots()) {
        if (slot.base.load(std::memory_order_relaxed))
            continue;
        slot.guard = guard.release();
        // Stored after the guard, so that whoever reads the base with acquire order also sees the
        // guard. With no free slot the function returns false and the new guard is destroyed.
        slot.base.store(slot.guard->m_base, std::memory_order_release);
        return true;
    }
    return false;
}

void MappingGuard::release(const uint8_t* base)
{
    std::lock_guard<std::mutex> hold(slotLock());
    for (Slot& slot : slots()) {
        // Free slots hold a null base, so a null argument would match them and is skipped.
        if (slot.base.load(std::memory_order_relaxed) != base || !base)
            continue;
        slot.base.store(nullptr, std::memory_order_release);
        delete slot.guard;
        slot.guard = nullptr;
    }
}

} // namespace vod
