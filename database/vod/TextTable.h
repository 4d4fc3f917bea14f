// The loader's table of its texts by their UTF-16 form.
//
// Open addressing over one array whose slots hold the text's hash, where the text is, and its
// string: a look-up reads one slot and, when the hash matches, the text. A node-based map
// followed three pointers per look-up, which made it the largest cost of loading.
#pragma once

#include "vod/XmlModel.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vod {

class TextTable {
public:
    static uint64_t hash(std::wstring_view text);

    // Room for `texts` texts before the table grows.
    void reserve(size_t texts);

    // The string held for a non-empty `text` of this hash, or null; valid until the next insert.
    const SharedString* find(std::wstring_view text, uint64_t hash) const;
    // Adds a text that find does not know. The table views `text`, which must outlive it.
    void insert(std::wstring_view text, uint64_t hash, SharedString string);

    // Calls visit(text, string) for every text held, in no particular order.
    template <typename Visit>
    void forEach(Visit visit) const
    {
        for (const Slot& slot : m_slots)
            if (slot.string)
                visit(std::wstring_view(slot.text, slot.length), slot.string);
    }

private:
    struct Slot {
        const wchar_t* text = nullptr;
        uint32_t length = 0;
        uint32_t hashBits = 0;  // the hash's upper half, which the slot's position does not use
        SharedString string;    // null in a free slot
    };

    static size_t capacityFor(size_t texts);
    void grow(size_t capacity);
    void place(Slot&& slot, uint64_t hash);

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
};

} // namespace vod
