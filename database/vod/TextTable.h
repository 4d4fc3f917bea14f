// The loader's table of its texts by their UTF-16 form.
//
// Open addressing over an array of small slots, each the text's hash and the number of its
// entry; the entries (text and string) are kept in the order they came. Most look-ups of a
// large database are of texts not met before, and these read one slot of a table that is small
// for its size; a node-based map followed three pointers, the largest cost of loading. The
// table grows by doubling, which moves slots only and reads no text.
#pragma once

#include "vod/XmlModel.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vod {

class TextTable {
public:
    static uint64_t hash(std::wstring_view text);

    // The string held for a non-empty `text` of this hash, or null; valid until the next insert.
    const SharedString* find(std::wstring_view text, uint64_t hash) const;
    // Adds a text that find does not know. The table views `text`, which must outlive it.
    void insert(std::wstring_view text, uint64_t hash, SharedString string);

    // Calls visit(text, string) for every text held, in the order of their inserts.
    template <typename Visit>
    void forEach(Visit visit) const
    {
        for (const Entry& entry : m_entries)
            visit(entry.text, entry.string);
    }

private:
    struct Entry {
        std::wstring_view text;
        SharedString string;
    };
    struct Slot {
        uint32_t hash;   // the hash's low half, which also picks the slot
        uint32_t entry;  // kFree in a free slot
    };
    static constexpr uint32_t kFree = 0xFFFFFFFF;

    static size_t capacityFor(size_t texts);
    void grow(size_t capacity);
    void place(Slot slot);

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    std::vector<Entry> m_entries;
};

} // namespace vod
