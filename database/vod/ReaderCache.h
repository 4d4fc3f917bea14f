// The search caches of a mapping: record sets of index keys, the records of such a set by the
// value of one property, object lists of string groups and the hash table of its texts.
//
// Shared by every thread; one process-wide lock guards every look-up and insertion, and a set
// once stored never changes.
#pragma once

#include "vod/TextIndex.h"
#include "vod/VodReader.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vod {

// The records of a set by the value of their first property of one name (full or stripped), each
// list in the set's order. A record whose property lacks a value is in no list; one whose
// property is case-insensitive makes the whole table unusable, as its value matches in any case.
struct ValueTable {
    bool usable = true;
    std::unordered_map<uint32_t, std::vector<Record>> byValue;  // by value text reference
};

class ReaderCache {
public:
    using Records = std::shared_ptr<const std::vector<Record>>;
    using Values = std::shared_ptr<const ValueTable>;

    // The caches of the mapping at `base`, created empty on first use.
    static std::shared_ptr<ReaderCache> of(const uint8_t* base);
    static void release(const uint8_t* base);

    // The text table of the mapping at `base`, built on first use.
    static std::shared_ptr<const TextIndex> texts(const uint8_t* base);
    // The text table for a search, or null while searching the string groups costs less: the
    // table is built by the search that brings those made without it to kSearchesBeforeTexts,
    // so a process that looks up a few texts never pays for a table of all of them, and one that
    // looks up many has spent on searching about what the table costs (on 200,000 registers a
    // search of 50 groups takes some 10 us, the table some 150 ms). Without the lock once this
    // thread has used the table; valid until the caches of the mapping are released, which no
    // look-up may overlap.
    static const TextIndex* textsOf(const uint8_t* base);
    static constexpr uint32_t kSearchesBeforeTexts = 16384;

    // Null when not cached yet; `complete` tells whether every set of the index table is.
    Records indexed(std::string_view key, bool& complete) const;
    // Stores the set unless another thread stored one first; returns the stored set.
    Records storeIndexed(std::string_view key, std::vector<Record> records);
    // Every set of the index table is stored.
    void completeIndex();

    // The table of the stored set `records` by the property reference `name`; null when not
    // cached yet.
    Values values(const Records& records, uint32_t name) const;
    Values storeValues(const Records& records, uint32_t name, ValueTable table);

    Records group(uint32_t group) const;
    Records storeGroup(uint32_t group, std::vector<Record> records);

private:
    std::map<std::string, Records, std::less<>> m_index;
    bool m_indexComplete = false;
    // Keyed by the stored set, which lives as long as the cache.
    std::map<std::pair<const std::vector<Record>*, uint32_t>, Values> m_values;
    std::map<uint32_t, Records> m_groups;
    std::shared_ptr<const TextIndex> m_texts;
    uint32_t m_searchesWithoutTexts = 0;
};

} // namespace vod
