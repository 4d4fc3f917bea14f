// The search caches of a mapping: record sets of index keys, object lists of string groups and
// the hash table of its texts.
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
#include <vector>

namespace vod {

class ReaderCache {
public:
    using Records = std::shared_ptr<const std::vector<Record>>;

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

    // Null when not cached yet.
    Records indexed(std::string_view key) const;
    size_t indexedCount() const;
    // Stores the set unless another thread stored one first; returns the stored set.
    Records storeIndexed(std::string_view key, std::vector<Record> records);

    Records group(uint32_t group) const;
    Records storeGroup(uint32_t group, std::vector<Record> records);

private:
    std::map<std::string, Records, std::less<>> m_index;
    std::map<uint32_t, Records> m_groups;
    std::shared_ptr<const TextIndex> m_texts;
    uint32_t m_searchesWithoutTexts = 0;
};

} // namespace vod
