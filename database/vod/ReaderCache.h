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
    // The same without the lock once this thread has used it; valid until the caches of the
    // mapping are released, which no look-up may overlap.
    static const TextIndex& textsOf(const uint8_t* base);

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
};

} // namespace vod
