#include "vod/TextIndex.h"

#include "vod/MappingGuard.h"
#include "vod/VodFormat.h"

#include <cstring>

namespace vod {

namespace {

uint32_t groupCount(const CheckedBytes& bytes)
{
    return bytes.word(bytes.word(header::kGroupTableOffset));
}

uint32_t groupList(const CheckedBytes& bytes, uint32_t group)
{
    return bytes.word(bytes.word(header::kGroupTableOffset) + 4 + 4 * uint64_t{group});
}

// Of a text the table holds: checked when it was inserted.
std::string_view textOf(const uint8_t* base, uint32_t reference)
{
    return {reinterpret_cast<const char*>(base + reference), word_at(base, reference - 4)};
}

} // namespace

TextIndex::TextIndex(const uint8_t* base) : m_base(base)
{
    const CheckedBytes bytes(base);
    const uint32_t groups = groupCount(bytes);
    uint64_t texts = 0;
    for (uint32_t g = 0; g < groups; ++g)
        texts += bytes.word(groupList(bytes, g));
    // At most half full, so that a probe sequence stays short.
    uint64_t size = 16;
    while (size < 2 * texts)
        size *= 2;
    m_slots.assign(size, kNone);
    m_mask = size - 1;
    for (uint32_t g = 0; g < groups; ++g) {
        const uint32_t list = groupList(bytes, g);
        const uint32_t count = bytes.word(list);
        bytes.need(list + 4, 4 * uint64_t{count});
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t reference = word_at(base, list + 4 + 4 * i);
            bytes.textView(reference);
            insert(reference);
        }
    }
}

// FNV-1a, 64 bits, then mixed.
uint64_t TextIndex::hash(std::string_view text)
{
    uint64_t value = 0xcbf29ce484222325ull;
    for (const char c : text)
        value = (value ^ static_cast<uint8_t>(c)) * 0x100000001b3ull;
    // The low bits, which pick the slot, of FNV alone depend on the low bits of the input only.
    value ^= value >> 29;
    value *= 0xbf58476d1ce4e5b9ull;
    return value ^ (value >> 32);
}

bool TextIndex::holds(uint32_t reference, std::string_view text) const
{
    return textOf(m_base, reference) == text;
}

void TextIndex::insert(uint32_t reference)
{
    const std::string_view text = textOf(m_base, reference);
    if (text.empty())
        return;
    for (uint64_t slot = hash(text) & m_mask;; slot = (slot + 1) & m_mask) {
        if (m_slots[slot] == kNone) {
            m_slots[slot] = reference;
            return;
        }
        if (holds(m_slots[slot], text))
            return;  // an earlier group holds it already
    }
}

uint32_t TextIndex::find(std::string_view text) const
{
    for (uint64_t slot = hash(text) & m_mask;; slot = (slot + 1) & m_mask) {
        const uint32_t reference = m_slots[slot];
        if (reference == kNone || holds(reference, text))
            return reference;
    }
}

} // namespace vod
