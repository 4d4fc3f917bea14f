/*
 * Keeps one shared, counted copy of each distinct BSTR, so that equal texts share an Entry and can
 * be compared by pointer. SharedString is the handle: building one from text goes through intern,
 * copying one only raises the count, and its destructor gives the reference back through release.
 * One mutex guards the set, and the count falls to zero only under that mutex.
 */
#include "kcl/StringPool.h"

#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <set>
#include <utility>

namespace kcl {
namespace {

UINT byteLength(BSTR text)
{
    return SysStringByteLen(text);
}

// Shorter texts first, then by their bytes as unsigned values.
struct EntryLess {
    bool operator()(const StringPool::Entry* a, const StringPool::Entry* b) const
    {
        const UINT aLength = byteLength(a->text);
        const UINT bLength = byteLength(b->text);
        if (aLength != bLength)
            return aLength < bLength;
        return std::memcmp(a->text, b->text, aLength) < 0;
    }
};

struct Pool {
    std::mutex lock;
    std::set<StringPool::Entry*, EntryLess> entries;
};

// Never destroyed: handles held by static objects may be released after every other static
// of the deliverable is gone.
Pool& pool()
{
    static Pool* instance = new Pool;
    return *instance;
}

} // namespace

StringPool::Entry* StringPool::intern(BSTR text)
{
    if (!text)
        return nullptr;
    Pool& shared = pool();
    std::lock_guard<std::mutex> guard(shared.lock);
    // A borrowed key on the stack: EntryLess reads nothing but text, so the lookup needs no copy.
    Entry key{0, false, text};
    const auto found = shared.entries.find(&key);
    if (found != shared.entries.end()) {
        InterlockedIncrement(&(*found)->references);
        return *found;
    }
    // Copies by byte count, so embedded NULs and odd lengths survive.
    BSTR copy = SysAllocStringByteLen(reinterpret_cast<const char*>(text), byteLength(text));
    if (!copy)
        throw std::bad_alloc();
    Entry* entry = new (std::nothrow) Entry{1, true, copy};
    if (!entry) {
        SysFreeString(copy);
        throw std::bad_alloc();
    }
    try {
        shared.entries.insert(entry);
    } catch (...) {
        SysFreeString(copy);
        delete entry;
        throw;
    }
    return entry;
}

void StringPool::release(Entry* entry)
{
    if (!entry)
        return;
    {
        Pool& shared = pool();
        std::lock_guard<std::mutex> guard(shared.lock);
        // Decremented under the lock although it is interlocked: otherwise intern could find an
        // entry whose count had just reached zero and hand it out before it is deleted.
        if (InterlockedDecrement(&entry->references) != 0)
            return;
        // The set compares by text, so the entry must leave it before the text is freed.
        shared.entries.erase(entry);
    }
    if (entry->ownsText)
        SysFreeString(entry->text);
    delete entry;
}

std::size_t StringPool::size()
{
    Pool& shared = pool();
    std::lock_guard<std::mutex> guard(shared.lock);
    return shared.entries.size();
}

SharedString::SharedString(BSTR text) : m_entry(StringPool::intern(text)) {}

SharedString::SharedString(const SharedString& other) : m_entry(other.m_entry)
{
    // No lock needed: the reference held by other keeps the count above zero meanwhile.
    if (m_entry)
        InterlockedIncrement(&m_entry->references);
}

SharedString::SharedString(SharedString&& other) noexcept : m_entry(std::exchange(other.m_entry, nullptr)) {}

SharedString& SharedString::operator=(const SharedString& other)
{
    if (this != &other) {
        SharedString copy(other);
        // copy leaves with the old entry and releases it.
        std::swap(m_entry, copy.m_entry);
    }
    return *this;
}

SharedString& SharedString::operator=(SharedString&& other) noexcept
{
    if (this != &other) {
        release();
        m_entry = std::exchange(other.m_entry, nullptr);
    }
    return *this;
}

SharedString::~SharedString()
{
    release();
}

void SharedString::release()
{
    StringPool::release(std::exchange(m_entry, nullptr));
}

long SharedString::referenceCount() const
{
    return m_entry ? InterlockedCompareExchange(&m_entry->references, 0, 0) : 0;
}

bool SharedString::operator<(const SharedString& other) const
{
    // Orders by entry address, not alphabetically; equal texts share an address.
    return std::less<const StringPool::Entry*>()(m_entry, other.m_entry);
}

} // namespace kcl
