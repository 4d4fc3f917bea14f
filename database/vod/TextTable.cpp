#include "vod/TextTable.h"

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

} // namespace

// Four UTF-16 units at a time, then mixed so that the low bits depend on every unit.
uint64_t TextTable::hash(std::wstring_view text)
{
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

void TextTable::reserve(size_t texts)
{
    const size_t capacity = capacityFor(texts);
    if (capacity > m_slots.size())
        grow(capacity);
}

const SharedString* TextTable::find(std::wstring_view text, uint64_t hash) const
{
    if (m_slots.empty())
        return nullptr;
    const auto hashBits = static_cast<uint32_t>(hash >> 32);
    for (size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
        const Slot& slot = m_slots[at];
        if (!slot.string)
            return nullptr;
        if (slot.hashBits == hashBits && slot.length == text.size() &&
            std::wmemcmp(slot.text, text.data(), text.size()) == 0)
            return &slot.string;
    }
}

void TextTable::insert(std::wstring_view text, uint64_t hash, SharedString string)
{
    if (2 * (m_count + 1) > m_slots.size())
        grow(capacityFor(m_count + 1));
    place({text.data(), static_cast<uint32_t>(text.size()), static_cast<uint32_t>(hash >> 32),
           std::move(string)},
          hash);
    ++m_count;
}

void TextTable::grow(size_t capacity)
{
    std::vector<Slot> old(capacity);
    old.swap(m_slots);
    m_mask = capacity - 1;
    for (Slot& slot : old)
        if (slot.string)
            place(std::move(slot), hash(std::wstring_view(slot.text, slot.length)));
}

void TextTable::place(Slot&& slot, uint64_t hash)
{
    size_t at = hash & m_mask;
    while (m_slots[at].string)
        at = (at + 1) & m_mask;
    m_slots[at] = std::move(slot);
}

} // namespace vod
