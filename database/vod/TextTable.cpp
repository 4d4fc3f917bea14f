/*
 * Finds strings by their UTF-16 text through a probed array of slots that number the entries of an
 * append-only list. A caller hashes a text once and hands that hash to find and, on a miss, to
 * insert, which enlarges the slot array before it places the new slot.
 */
#include "vod/TextTable.h"

#include "vod/VodError.h"

#include <cstring>

namespace vod {

namespace {

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

uint64_t mix(uint64_t value)
{
    value ^= value >> 29;
    value *= 0xBF58476D1CE4E5B9ull;
    return value ^ (value >> 32);
}

bool sameText(std::wstring_view a, std::wstring_view b)
{
    return a.size() == b.size() && std::wmemcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace

// Four UTF-16 units at a time, then mixed so that the low bits depend on every unit.
uint64_t TextTable::hash(std::wstring_view text)
{
    // Seeding with the length sets a text apart from the same text with zero units appended.
    uint64_t value = text.size() * kMultiplier;
    const wchar_t* next = text.data();
    size_t left = text.size();
    for (; left >= 4; left -= 4, next += 4) {
        uint64_t chunk;
        std::memcpy(&chunk, next, sizeof chunk);
        value = (value ^ chunk) * kMultiplier;
        value ^= value >> 31;
    }
    for (; left > 0; --left, ++next)
        value = (value ^ static_cast<uint16_t>(*next)) * kMultiplier;
    return mix(value);
}

// At most half full, so that a probe sequence stays short.
size_t TextTable::capacityFor(size_t texts)
{
    size_t capacity = 16;
    while (capacity < 2 * texts)
        capacity *= 2;
    return capacity;
}

const SharedString* TextTable::find(std::wstring_view text, uint64_t hash) const
{
    if (m_slots.empty())
        return nullptr;
    const auto low = static_cast<uint32_t>(hash);
    for (size_t at = low & m_mask;; at = (at + 1) & m_mask) {
        const Slot slot = m_slots[at];
        // At least half of the slots are free, so this ends the probe for an unknown text.
        if (slot.entry == kFree)
            return nullptr;
        // Comparing the stored hash half first spares reading the text of most other entries met
        // on the way.
        if (slot.hash == low) {
            const Entry& entry = m_entries[slot.entry];
            if (sameText(entry.text, text))
                return &entry.string;
        }
    }
}

void TextTable::insert(std::wstring_view text, uint64_t hash, SharedString string)
{
    // The number kFree marks a free slot, so no entry may get it.
    if (m_entries.size() >= kFree)
        throw Error("more texts than the compiled file can hold");
    // With 16 slots the ninth text gives 18 > 16 and doubles the array to 32; the first text makes
    // the initial 16.
    if (2 * (m_entries.size() + 1) > m_slots.size())
        grow(capacityFor(m_entries.size() + 1));
    // The slot takes the number that the entry gets from the push_back below.
    place({static_cast<uint32_t>(hash), static_cast<uint32_t>(m_entries.size())});
    m_entries.push_back({text, std::move(string)});
}

// The slots hold the hash bits that pick a slot: growing reads no text.
void TextTable::grow(size_t capacity)
{
    std::vector<Slot> old(capacity, Slot{0, kFree});
    old.swap(m_slots);
    m_mask = capacity - 1;
    for (const Slot slot : old)
        if (slot.entry != kFree)
            place(slot);
}

void TextTable::place(Slot slot)
{
    size_t at = slot.hash & m_mask;
    while (m_slots[at].entry != kFree)
        at = (at + 1) & m_mask;
    m_slots[at] = slot;
}

} // namespace vod
