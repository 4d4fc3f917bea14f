// Process-wide interned texts: handles made from equal texts (exactly, byte for byte) share
// one reference-counted entry, so they copy cheaply and compare by identity.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstddef>

namespace kcl {

class StringPool {
public:
    struct Entry {
        long references;
        bool ownsText;
        BSTR text;
    };

    // An entry for the text with one more reference; null for a null text.
    static Entry* intern(BSTR text);
    // Drops one reference; the last one removes the entry from the pool and frees it.
    static void release(Entry* entry);
    // Entries currently in the pool.
    static std::size_t size();
};

class SharedString {
public:
    SharedString() = default;
    explicit SharedString(BSTR text);
    SharedString(const SharedString& other);
    SharedString(SharedString&& other) noexcept;
    SharedString& operator=(const SharedString& other);
    SharedString& operator=(SharedString&& other) noexcept;
    ~SharedString();

    // Gives the reference back; the handle becomes null.
    void release();
    BSTR text() const { return m_entry ? m_entry->text : nullptr; }
    bool isNull() const { return m_entry == nullptr; }
    long referenceCount() const;

    // By entry identity: stable while the entries live, not the texts' order.
    bool operator==(const SharedString& other) const { return m_entry == other.m_entry; }
    bool operator!=(const SharedString& other) const { return m_entry != other.m_entry; }
    bool operator<(const SharedString& other) const;

private:
    StringPool::Entry* m_entry = nullptr;
};

} // namespace kcl
