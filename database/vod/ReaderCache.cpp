#include "vod/ReaderCache.h"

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

template <typename Key>
ReaderCache::Records lookUp(const std::map<Key, ReaderCache::Records>& cache, const Key& key)
{
    std::lock_guard<std::mutex> hold(cacheLock());
    const auto found = cache.find(key);
    return found == cache.end() ? nullptr : found->second;
}

template <typename Key>
ReaderCache::Records store(std::map<Key, ReaderCache::Records>& cache, const Key& key,
                           std::vector<Record> records)
{
    auto made = std::make_shared<const std::vector<Record>>(std::move(records));
    std::lock_guard<std::mutex> hold(cacheLock());
    return cache.emplace(key, std::move(made)).first->second;
}

} // namespace

std::shared_ptr<ReaderCache> ReaderCache::of(const uint8_t* base)
{
    std::lock_guard<std::mutex> hold(cacheLock());
    auto& cache = cachesByBase()[base];
    if (!cache)
        cache = std::make_shared<ReaderCache>();
    return cache;
}

void ReaderCache::release(const uint8_t* base)
{
    std::lock_guard<std::mutex> hold(cacheLock());
    cachesByBase().erase(base);
}

ReaderCache::Records ReaderCache::indexed(const std::string& key) const
{
    return lookUp(m_index, key);
}

size_t ReaderCache::indexedCount() const
{
    std::lock_guard<std::mutex> hold(cacheLock());
    return m_index.size();
}

ReaderCache::Records ReaderCache::storeIndexed(const std::string& key, std::vector<Record> records)
{
    return store(m_index, key, std::move(records));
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
