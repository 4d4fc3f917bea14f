// A hash table over the texts of a mapped "databases.vod", for finding a text in one probe
// instead of a binary search of every string group.
//
// Built once per mapping from the group lists, in group-table order, so that it answers exactly
// as the search of the groups in that order would: each non-empty text is found at the first
// record that holds it. The empty text is not held (every group has its own record of it).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vod {

class TextIndex {
public:
    explicit TextIndex(const uint8_t* base);

    // The text reference of a non-empty `text`, or kNone when the file does not hold it.
    uint32_t find(std::string_view text) const;

private:
    static uint64_t hash(std::string_view text);
    bool holds(uint32_t reference, std::string_view text) const;
    void insert(uint32_t reference);

    const uint8_t* m_base;
    uint64_t m_mask = 0;
    std::vector<uint32_t> m_slots;  // text references; kNone marks a free slot
};

} // namespace vod
