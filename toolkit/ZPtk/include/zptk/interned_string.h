#pragma once

#include <cstdint>

#include "ztk/string.h"
#include "zptk/zptk_export.h"

namespace ZPtk {

// A counted text block: its size, its reference count, then the characters and a zero byte.
// Blocks are reached only through these static functions.
class ZPTK_API string_buf {
public:
    // A new block holding a copy of the text, with count 0.
    static string_buf* create(const char* text, unsigned int length);
    static void destroy(string_buf* block);
    // Atomic; both return the new count.
    static long addRef(string_buf* block);
    static long decRef(string_buf* block);
    static long getRefCount(const string_buf* block);
    static unsigned int size(const string_buf* block);
    static const char* str(const string_buf* block);
    static char* str(string_buf* block);
    // Bytes taken by a block for a text of length characters: length + 9, five low bits set.
    static unsigned int allocationSize(unsigned int length);
    // The cache key: the XOR of the 4-byte little-endian words, then of the tail sign-extended
    // (one byte, or two bytes as a 16-bit word; a third tail byte does not count).
    static std::uint32_t hash(const char* text, unsigned int length);

    string_buf(const string_buf&) = delete;
    string_buf& operator=(const string_buf&) = delete;

private:
    explicit string_buf(unsigned int length);

    std::uint32_t m_size;
    volatile long m_ref_count;
};

// Every distinct text lives once in a process-wide cache, so equal strings share one block and
// compare by pointer. A BaseString by itself never gives its reference back; String does so at
// once, WeakRefStr leaves unreferenced blocks in the cache until clearCache.
class ZPTK_API BaseString {
public:
    // Empties the cache of unreferenced texts when it goes out of scope, e.g. at the end of a scan.
    class ZPTK_API CacheCleaner {
    public:
        CacheCleaner() {}
        CacheCleaner(const CacheCleaner&) {}
        CacheCleaner& operator=(const CacheCleaner&) { return *this; }
        ~CacheCleaner();
    };

    // Shares the interned empty text.
    BaseString();
    BaseString(const char* text, unsigned int length);
    BaseString(const ztk::string& text);
    BaseString(const BaseString& other);
    // Takes the other's block with a reference of its own, so the block cannot vanish under it.
    BaseString& operator=(const BaseString& other);

    bool operator==(const BaseString& other) const { return m_buf == other.m_buf; }
    bool operator!=(const BaseString& other) const { return m_buf != other.m_buf; }
    bool operator==(const ztk::string& other) const;
    bool operator!=(const ztk::string& other) const { return !(*this == other); }

    unsigned int size() const { return string_buf::size(m_buf); }
    const char* data() const { return string_buf::str(m_buf); }
    bool empty() const { return size() == 0; }
    ztk::string to_string() const;

    // Drops every block that nobody references any more.
    static void clearCache();
    // The cached block of a text, or null; no reference is taken.
    static const string_buf* findCached(const char* text, unsigned int length);

protected:
    // Makes the interned block of the text this string's block, with one more reference. The
    // previous block is left to the caller.
    void addNew(const char* text, unsigned int length);

    string_buf* m_buf;
};

// Gives its reference back at once: the last holder removes the text from the cache.
class ZPTK_API String : public BaseString {
public:
    String() {}
    String(const char* text, unsigned int length) : BaseString(text, length) {}
    String(const ztk::string& text) : BaseString(text) {}
    String(const String& other) : BaseString(other) {}
    String(const BaseString& other) : BaseString(other) {}
    ~String();

    void assign(const char* text, unsigned int length);
    String& operator=(const String& other);
    String& operator=(const BaseString& other);

protected:
    void destroyThis();
};

// Gives its reference back lazily: a text nobody holds stays cached until clearCache.
class ZPTK_API WeakRefStr : public BaseString {
public:
    WeakRefStr() {}
    WeakRefStr(const char* text, unsigned int length) : BaseString(text, length) {}
    WeakRefStr(const ztk::string& text) : BaseString(text) {}
    WeakRefStr(const WeakRefStr& other) : BaseString(other) {}
    WeakRefStr(const BaseString& other) : BaseString(other) {}
    ~WeakRefStr();

    void assign(const char* text, unsigned int length);
    WeakRefStr& operator=(const WeakRefStr& other);
    // Becomes the interned concatenation of its own text and the other's.
    void append(const BaseString& other);

protected:
    void destroyThis();
};

} // namespace ZPtk
