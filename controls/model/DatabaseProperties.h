// A register's database properties, read once and never changed: one block holding a small
// table of entries and then the names and values, the common names ("ObjectType", "Address", ...) kept as
// their index into a fixed list. Names match without regard to case as the property bag's do
// (same length, _wcsnicmp); a name given twice keeps its first spelling and its last value; a
// bracketed prefix of attributes is dropped from a name. Values read as 8-bit texts through the
// ANSI code page, up to their first null.
#pragma once

#include <kcl/PropertyHelper.h>
#include <ztk/string.h>

#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace KavrelCtrls::detail {

class DatabaseProperties {
public:
    // The common names, in the order of commonNames().
    enum Common : int {
        none = -1,
        objectType,
        name,
        address,
        bitSize,
        uid,
        description,
        minValue,
        maxValue,
        startBit,
        endBit,
        ordinal,
        deprecated,
        category,
        value,
        savedValue,
        parent,
        access,
        bitfields,
        commonCount,
    };
    static const wchar_t* const* commonNames();
    static const char* const* commonNarrowNames();
    // The common name spelt exactly so; none for any other.
    static Common commonOf(std::string_view name);
    static Common commonOf(std::wstring_view name);

    DatabaseProperties() = default;
    DatabaseProperties(const DatabaseProperties& other);
    DatabaseProperties& operator=(const DatabaseProperties& other);
    DatabaseProperties(DatabaseProperties&& other) noexcept;
    DatabaseProperties& operator=(DatabaseProperties&& other) noexcept;

    void clear();
    bool empty() const { return m_count == 0; }
    std::size_t size() const { return m_count; }

    // Reads an array of text pairs (a VARIANT array from index 0, every element a BSTR); false,
    // changing nothing, for any other array.
    bool assignTextPairs(SAFEARRAY* pairs);
    // The bag's names and values, as its setProperties read them.
    void assign(const kcl::PropertyHelper& bag);

    // The entry's index; -1 when there is none.
    int find(Common common) const;
    int find(std::string_view name) const;

    std::wstring_view nameAt(int index) const;
    std::wstring_view valueAt(int index) const;
    // The 8-bit forms (the ANSI code page, up to the first null).
    ztk::string nameText(int index) const;
    ztk::string valueText(int index) const;
    // The indexes in the property bag's order: shorter names first, then without regard to case.
    std::vector<int> ordered() const;
    // The bag's map of them.
    kcl::PropertyHelper::ValueMap toMap() const;

    static ztk::string toText(std::wstring_view text);

private:
    struct Entry {
        std::uint32_t name;   // offset into the text; unused for a common name
        std::uint32_t nameLength;
        std::uint32_t value;  // offset into the text
        std::uint32_t valueLength;
        Common common;
    };

    // Makes an empty block for at most `entries` entries and `characters` of text.
    void reserve(std::size_t entries, std::size_t characters);
    void add(std::wstring_view name, std::wstring_view value);
    int findUncommon(std::wstring_view name) const;
    bool sameName(const Entry& entry, Common common, std::wstring_view name) const;

    Entry* entries() const { return reinterpret_cast<Entry*>(m_block.get()); }
    wchar_t* text() const { return reinterpret_cast<wchar_t*>(m_block.get() + m_capacity * sizeof(Entry)); }
    std::size_t usedSize() const { return m_capacity * sizeof(Entry) + m_textLength * sizeof(wchar_t); }

    // The entries' room first, then the text.
    std::unique_ptr<unsigned char[]> m_block;
    std::uint32_t m_count = 0;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_textLength = 0;
};

} // namespace KavrelCtrls::detail
