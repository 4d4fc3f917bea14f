/*
 * Texts are interned in one locked cache that maps a hash to the list of blocks sharing it.
 * Constructors and assign go through intern, which finds or creates the block and adds a
 * reference. String gives its reference back through release, which frees the block at count 0;
 * WeakRefStr only lowers the count, and clear_unreferenced frees what is left. A holder keeps its
 * block's count above 0, which is what stops others from freeing it.
 */
#include "zptk/interned_string.h"

#include <windows.h>

#include <cstring>
#include <list>
#include <map>
#include <new>

#include "ztk/crit_sect.h"
#include "ztk/single_lock.h"

namespace ZPtk {

static_assert(sizeof(long) == sizeof(LONG), "the count is changed with the Interlocked functions");

namespace {

char* characters(string_buf* block)
{
    return reinterpret_cast<char*>(block) + sizeof(string_buf);
}

// The one cache of the process. It lives from the library's load to its unload and holds one
// reference on the empty text, which every default-constructed string shares.
class string_cache {
public:
    // The reference taken here is not given back, so clearCache leaves the empty text in place.
    string_cache() : m_empty(nullptr) { m_empty = intern("", 0); }
    // Frees the blocks whatever their counts, so no string may be used or destroyed after this.
    ~string_cache()
    {
        for (auto& bucket : m_buckets) {
            for (string_buf* block : bucket.second)
                string_buf::destroy(block);
        }
    }
    string_cache(const string_cache&) = delete;
    string_cache& operator=(const string_cache&) = delete;

    // Needs no lock, because the cache's own reference keeps the count above 0.
    string_buf* empty_text()
    {
        string_buf::addRef(m_empty);
        return m_empty;
    }

    // The block of the text with one more reference, created when the text is new.
    string_buf* intern(const char* text, unsigned int length)
    {
        // The lock covers both the search and addRef; otherwise another thread could free the
        // block between the two.
        ztk::single_lock guard(m_lock, true);
        std::list<string_buf*>& bucket = m_buckets[string_buf::hash(text, length)];
        string_buf* block = find_in(bucket, text, length);
        if (!block) {
            block = string_buf::create(text, length);
            bucket.push_back(block);
        }
        // A new block goes from 0 to 1, and so does a cached one that nobody held.
        string_buf::addRef(block);
        return block;
    }

    // Drops one reference; the last one takes the block out of the cache.
    void release(string_buf* block)
    {
        // Locked before the count drops, so that intern cannot hand out the block between reaching
        // 0 and leaving the list.
        ztk::single_lock guard(m_lock, true);
        if (string_buf::decRef(block) != 0)
            return;
        // The block does not store its hash, so it is computed again from the text, which must
        // happen before destroy.
        const auto bucket = m_buckets.find(string_buf::hash(string_buf::str(block), string_buf::size(block)));
        if (bucket == m_buckets.end())
            return;
        bucket->second.remove(block);
        if (bucket->second.empty())
            m_buckets.erase(bucket);
        string_buf::destroy(block);
    }

    void clear_unreferenced()
    {
        ztk::single_lock guard(m_lock, true);
        for (auto bucket = m_buckets.begin(); bucket != m_buckets.end();) {
            bucket->second.remove_if([](string_buf* block) {
                if (string_buf::getRefCount(block) != 0)
                    return false;
                // The list holds only pointers, so the block may be freed before its entry is
                // removed.
                string_buf::destroy(block);
                return true;
            });
            bucket = bucket->second.empty() ? m_buckets.erase(bucket) : std::next(bucket);
        }
    }

    // Searches with find rather than operator[], so a miss adds no empty bucket. The result stays
    // valid only while someone holds the block or nothing clears it.
    const string_buf* find(const char* text, unsigned int length)
    {
        ztk::single_lock guard(m_lock, true);
        const auto bucket = m_buckets.find(string_buf::hash(text, length));
        return bucket == m_buckets.end() ? nullptr : find_in(bucket->second, text, length);
    }

private:
    // Call with the lock held. Sizes are compared first, so memcmp never reads past a stored text,
    // and the same address with the same size needs no comparison of bytes.
    static string_buf* find_in(const std::list<string_buf*>& bucket, const char* text, unsigned int length)
    {
        for (string_buf* block : bucket) {
            const char* stored = string_buf::str(block);
            if (string_buf::size(block) == length && (stored == text || std::memcmp(stored, text, length) == 0))
                return block;
        }
        return nullptr;
    }

    ztk::crit_sect m_lock;
    std::map<std::uint32_t, std::list<string_buf*>> m_buckets;
    string_buf* m_empty;
};

string_cache cache;

// A holder that drops its reference without the lock; the block waits for clearCache.
void release_lazily(string_buf* block)
{
    string_buf::decRef(block);
}

} // namespace

// Blocks

string_buf::string_buf(unsigned int length) : m_size(length), m_ref_count(0) {}

// The 9 bytes are the 8 of the header and the zero byte. Length 22 gives 31; length 23 gives 32,
// which becomes 63.
unsigned int string_buf::allocationSize(unsigned int length)
{
    return (length + 9) | 31u;
}

string_buf* string_buf::create(const char* text, unsigned int length)
{
    // Raw storage with the object built in place, since the characters follow it; destroy undoes
    // the two steps in reverse.
    void* storage = ::operator new(allocationSize(length));
    string_buf* block = new (storage) string_buf(length);
    if (length)
        std::memcpy(characters(block), text, length);
    characters(block)[length] = '\0';
    return block;
}

void string_buf::destroy(string_buf* block)
{
    block->~string_buf();
    ::operator delete(block);
}

long string_buf::addRef(string_buf* block)
{
    return InterlockedIncrement(&block->m_ref_count);
}

long string_buf::decRef(string_buf* block)
{
    return InterlockedDecrement(&block->m_ref_count);
}

long string_buf::getRefCount(const string_buf* block)
{
    // Just a snapshot: another thread may change the count right after.
    return block->m_ref_count;
}

unsigned int string_buf::size(const string_buf* block)
{
    return block->m_size;
}

const char* string_buf::str(const string_buf* block)
{
    return reinterpret_cast<const char*>(block) + sizeof(string_buf);
}

char* string_buf::str(string_buf* block)
{
    return characters(block);
}

// Equal words cancel out, so "abcdabcd" hashes to 0, and "abc" and "abd" both give 0x6261. Such
// texts share a bucket and find_in tells them apart.
std::uint32_t string_buf::hash(const char* text, unsigned int length)
{
    // Unsigned bytes keep values from 0x80 up from spreading their sign over the higher bits of a
    // word.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    std::uint32_t result = 0;
    unsigned int position = 0;
    for (; position + 4 <= length; position += 4)
        result ^= static_cast<std::uint32_t>(bytes[position]) | static_cast<std::uint32_t>(bytes[position + 1]) << 8 |
                  static_cast<std::uint32_t>(bytes[position + 2]) << 16 |
                  static_cast<std::uint32_t>(bytes[position + 3]) << 24;
    const unsigned int tail = length - position;
    if (tail == 1) {
        // The byte 0x80 becomes 0xFFFFFF80.
        result ^= static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(bytes[position])));
    } else if (tail >= 2) {
        const std::int16_t word = static_cast<std::int16_t>(bytes[position] | bytes[position + 1] << 8);
        result ^= static_cast<std::uint32_t>(static_cast<std::int32_t>(word));
    }
    return result;
}

static_assert(sizeof(string_buf) == 8, "the characters follow the size and the count");

// Base string

BaseString::BaseString() : m_buf(cache.empty_text()) {}

BaseString::BaseString(const char* text, unsigned int length) : m_buf(nullptr)
{
    addNew(text, length);
}

BaseString::BaseString(const ztk::string& text) : m_buf(nullptr)
{
    addNew(text.data(), static_cast<unsigned int>(text.size()));
}

BaseString::BaseString(const BaseString& other) : m_buf(other.m_buf)
{
    // No lock is needed: the other string's reference keeps the block alive meanwhile.
    string_buf::addRef(m_buf);
}

BaseString& BaseString::operator=(const BaseString& other)
{
    // The old block's reference is not dropped here; derived classes save the pointer first and
    // release it afterwards.
    string_buf::addRef(other.m_buf);
    m_buf = other.m_buf;
    return *this;
}

bool BaseString::operator==(const ztk::string& other) const
{
    // The other text is not interned, so the bytes must be compared.
    return size() == other.size() && std::memcmp(data(), other.data(), size()) == 0;
}

ztk::string BaseString::to_string() const
{
    return ztk::string(data(), size());
}

void BaseString::addNew(const char* text, unsigned int length)
{
    // A null text counts as empty, whatever length comes with it.
    m_buf = cache.intern(text ? text : "", text ? length : 0);
}

void BaseString::clearCache()
{
    cache.clear_unreferenced();
}

const string_buf* BaseString::findCached(const char* text, unsigned int length)
{
    return cache.find(text, length);
}

BaseString::CacheCleaner::~CacheCleaner()
{
    clearCache();
}

// String

String::~String()
{
    destroyThis();
}

void String::destroyThis()
{
    cache.release(m_buf);
}

// The new block is taken before the old one goes, so a text taken from the old block stays valid.
void String::assign(const char* text, unsigned int length)
{
    string_buf* old = m_buf;
    addNew(text, length);
    cache.release(old);
}

String& String::operator=(const String& other)
{
    // The cast selects the BaseString overload; without it this operator would call itself.
    return *this = static_cast<const BaseString&>(other);
}

String& String::operator=(const BaseString& other)
{
    if (this != &other) {
        string_buf* old = m_buf;
        // The new reference comes before the release, so a block shared by both strings cannot
        // reach 0 in between.
        BaseString::operator=(other);
        cache.release(old);
    }
    return *this;
}

// Weak reference string

WeakRefStr::~WeakRefStr()
{
    destroyThis();
}

void WeakRefStr::destroyThis()
{
    release_lazily(m_buf);
}

void WeakRefStr::assign(const char* text, unsigned int length)
{
    string_buf* old = m_buf;
    addNew(text, length);
    release_lazily(old);
}

WeakRefStr& WeakRefStr::operator=(const WeakRefStr& other)
{
    if (this != &other) {
        string_buf* old = m_buf;
        BaseString::operator=(other);
        release_lazily(old);
    }
    return *this;
}

void WeakRefStr::append(const BaseString& other)
{
    // Joined in a separate string, so appending a string to itself works. The text from before the
    // append stays cached until clearCache, if nobody else holds it.
    ztk::string joined(data(), size());
    joined.append(other.data(), other.size());
    assign(joined.data(), static_cast<unsigned int>(joined.size()));
}

} // namespace ZPtk
