// The check of a mapped "databases.vod" where it is read: each block of kDigestBlock bytes is
// compared with the digest that the check record holds for it when a read first reaches it, so
// an opening costs the blocks its look-ups use instead of a pass over the whole file.
//
// A mapping with no guard is read as it is (the caller vouches for its bytes). Every read of the
// reader goes through CheckedBytes, which asks the mapping's guard first.
#pragma once

#include "vod/CheckRecord.h"
#include "vod/ContentDigest.h"
#include "vod/VodFormat.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace vod {

class MappingGuard {
public:
    // `record` holds the digests of the checked bytes; `checked` tells that the mapping's bytes
    // were just checked in full, so that every block counts as compared.
    MappingGuard(const uint8_t* base, size_t size, std::string path, CheckRecord record, bool checked);

    // Throws vod::Error ("the compiled database '<path>' is damaged: <what> at offset <n>") when
    // the range is outside the mapping or a block of it is unlike the checked one; the record is
    // then marked damaged, so that the next opening regenerates the file.
    void ensure(uint64_t offset, uint64_t length) const
    {
        if (offset > m_size || length > m_size - offset)
            fail("a read outside the file", offset);
        if (length == 0)
            return;
        const uint64_t last = (offset + length - 1) / kDigestBlock;
        for (uint64_t block = offset / kDigestBlock; block <= last; ++block)
            if (!((m_compared[block / 64].load(std::memory_order_acquire) >> (block % 64)) & 1))
                compare(block);
    }

    // The digest of the checked bytes (content_digest of them), combined on first use.
    uint64_t digest() const;
    // How many blocks count as compared so far.
    size_t comparedBlocks() const;

    // Registers the guard of its mapping in place of any earlier one; false when no more guards
    // can be held.
    static bool install(std::unique_ptr<MappingGuard> guard);
    // The guard of the mapping at `base`, or null.
    static const MappingGuard* of(const uint8_t* base)
    {
        for (const Slot& slot : slots())
            if (slot.base.load(std::memory_order_acquire) == base && base)
                return slot.guard;
        return nullptr;
    }
    // Forgets the guard; no read of that mapping may overlap this.
    static void release(const uint8_t* base);

private:
    struct Slot {
        std::atomic<const uint8_t*> base{nullptr};
        const MappingGuard* guard = nullptr;
    };
    static constexpr size_t kSlots = 8;
    static std::array<Slot, kSlots>& slots();

    void compare(uint64_t block) const;
    void markDamaged(uint64_t offset) const;
    [[noreturn]] void fail(const char* what, uint64_t offset) const;

    const uint8_t* m_base;
    uint64_t m_size;
    std::string m_path;
    CheckRecord m_record;
    mutable std::once_flag m_combined;
    mutable uint64_t m_digest = 0;
    std::unique_ptr<std::atomic<uint64_t>[]> m_compared;  // one bit per block
    mutable std::atomic<bool> m_marked{false};
};

// The bytes of a mapping as the reader sees them: each read is checked by the mapping's guard,
// when it has one. Texts are checked with their length word and terminator.
class CheckedBytes {
public:
    explicit CheckedBytes(const uint8_t* base) : m_base(base), m_guard(MappingGuard::of(base)) {}

    const uint8_t* base() const { return m_base; }
    uint64_t offsetOf(const uint8_t* at) const { return static_cast<uint64_t>(at - m_base); }

    void need(uint64_t offset, uint64_t length) const
    {
        if (m_guard)
            m_guard->ensure(offset, length);
    }
    uint32_t word(uint64_t offset) const
    {
        need(offset, 4);
        return word_at(m_base, static_cast<uint32_t>(offset));
    }
    // The text at a text reference: the length word before it, its bytes and its terminator.
    std::string_view textView(uint32_t reference) const
    {
        const uint32_t length = word(static_cast<uint64_t>(reference) - 4);
        need(reference, static_cast<uint64_t>(length) + 1);
        return {reinterpret_cast<const char*>(m_base + reference), length};
    }
    const char* text(uint32_t reference) const
    {
        if (m_guard)
            textView(reference);
        return reinterpret_cast<const char*>(m_base + reference);
    }

private:
    const uint8_t* m_base;
    const MappingGuard* m_guard;
};

} // namespace vod
