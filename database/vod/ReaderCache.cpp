#include "vod/ReaderCache.h"

#include <atomic>
#include <mutex>

namespace vod {

namespace {

// Both are never destroyed: the owner of a mapping releases its caches from its own static
// destructor, which may run after these statics' destructors would have (at the library's
// unload, at the process's end).
std::mutex& cacheLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::map<const uint8_t*, std::shared_ptr<ReaderCache>>& cachesByBase()
{
    static auto* caches = new std::map<const uint8_t*, std::shared_ptr<ReaderCache>>;
    return *caches;
}

template <typename Map, typename Key>
typename Map::mapped_type lookUp(const Map& cache, const Key& key)
{
    std::lock_guard<std::mutex> hold(cacheLock());
    const auto found = cache.find(key);
    return found == cache.end() ? nullptr : found->second;
}

template <typename Map, typename Key, typename Value>
typename Map::mapped_type store(Map& cache, const Key& key, Value value)
{
    auto made = std::make_shared<const Value>(std::move(value));
    std::lock_guard<std::mutex> hold(cacheLock());
    const auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    return cache.emplace(typename Map::key_type(key), std::move(made)).first->second;
}

// The caller holds the lock.
ReaderCache& cacheOf(const uint8_t* base)
{
    auto& cache = cachesByBase()[base];
    if (!cache)
        cache = std::make_shared<ReaderCache>();
    return *cache;
}

} // namespace

std::shared_ptr<ReaderCache> ReaderCache::of(const uint8_t* base)
{
    std::lock_guard<std::mutex> hold(cacheLock());
    cacheOf(base);
    return cachesByBase()[base];
}

namespace {

// Counts releases, so that a thread's memo of the last text table never outlives its cache.
std::atomic<uint64_t> releases{0};

// The last text table this thread used. Plain pointers: a DLL may unload before its threads end.
struct TextMemo {
    const uint8_t* base = nullptr;
    uint64_t releases = 0;
    const TextIndex* texts = nullptr;
};
thread_local TextMemo textMemo;

} // namespace

const TextIndex* ReaderCache::textsOf(const uint8_t* base)
{
    TextMemo& memo = textMemo;
    const uint64_t released = releases.load(std::memory_order_acquire);
    if (memo.texts && memo.base == base && memo.releases == released)
        return memo.texts;
    {
        std::lock_guard<std::mutex> hold(cacheLock());
        ReaderCache& cache = cacheOf(base);
        if (!cache.m_texts && ++cache.m_searchesWithoutTexts < kSearchesBeforeTexts)
            return nullptr;
    }
    // The cache keeps the table alive until the mapping's caches are released.
    const TextIndex* texts = ReaderCache::texts(base).get();
    memo = {base, released, texts};
    return texts;
}

std::shared_ptr<const TextIndex> ReaderCache::texts(const uint8_t* base)
{
    {
        std::lock_guard<std::mutex> hold(cacheLock());
        if (const auto& texts = cacheOf(base).m_texts)
            return texts;
    }
    // Built outside the lock, which every look-up of the process takes; the first stored wins.
    auto built = std::make_shared<const TextIndex>(base);
    std::lock_guard<std::mutex> hold(cacheLock());
    auto& texts = cacheOf(base).m_texts;
    if (!texts)
        texts = std::move(built);
    return texts;
}

void ReaderCache::release(const uint8_t* base)
{
    std::lock_guard<std::mutex> hold(cacheLock());
    releases.fetch_add(1, std::memory_order_acq_rel);
    cachesByBase().erase(base);
}

ReaderCache::Records ReaderCache::indexed(std::string_view key, bool& complete) const
{
    std::lock_guard<std::mutex> hold(cacheLock());
    complete = m_indexComplete;
    const auto found = m_index.find(key);
    return found == m_index.end() ? nullptr : found->second;
}

ReaderCache::Records ReaderCache::storeIndexed(std::string_view key, std::vector<Record> records)
{
    return store(m_index, key, std::move(records));
}

void ReaderCache::completeIndex()
{
    std::lock_guard<std::mutex> hold(cacheLock());
    m_indexComplete = true;
}

ReaderCache::Values ReaderCache::values(const Records& records, uint32_t name) const
{
    return lookUp(m_values, std::make_pair(records.get(), name));
}

ReaderCache::Values ReaderCache::storeValues(const Records& records, uint32_t name, ValueTable table)
{
    return store(m_values, std::make_pair(records.get(), name), std::move(table));
}

ReaderCache::Records ReaderCache::group(uint32_t group) const
{
    return lookUp(m_groups, group);
}

ReaderCache::Records ReaderCache::storeGroup(uint32_t group, std::vector<Record> records)
{
    return store(m_groups, group, std::move(records));
}

} // namespace vod
