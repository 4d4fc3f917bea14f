/*
 * Keeps name and value texts packed in one memory block, which holds a table of entries and the
 * characters they refer to by offset. Frequent names are stored as an index into a fixed list
 * instead of as text. Filling starts with `reserve`, which sizes the block for everything to come,
 * and then `add` appends each pair without growing it. Lookups return an entry's index, which the
 * name and value accessors turn into views or narrow text. Those views point into the block or the
 * fixed list, so refilling or clearing the object ends the life of those into the block.
 */
#include "model/DatabaseProperties.h"

#include <CodePageText.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <utility>

namespace KavrelCtrls::detail {

namespace {

// The position in this list is the value of the matching `Common`, so "Name" at position 1 is
// `Common` 1. The narrow list below must keep the same order.
constexpr const wchar_t* kCommonNames[] = {
    L"ObjectType", L"Name",    L"Address",    L"BitSize",  L"UID",      L"Description",
    L"MinValue",   L"MaxValue", L"StartBit",  L"EndBit",   L"Ordinal",  L"Deprecated",
    L"Category",   L"Value",   L"SavedValue", L"Parent",   L"Access",   L"Bitfields",
};
constexpr const char* kCommonNarrowNames[] = {
    "ObjectType", "Name",    "Address",    "BitSize",  "UID",      "Description",
    "MinValue",   "MaxValue", "StartBit",  "EndBit",   "Ordinal",  "Deprecated",
    "Category",   "Value",   "SavedValue", "Parent",   "Access",   "Bitfields",
};
// These check only the lengths. A swapped or misspelled name still compiles and would give entries
// the wrong name.
static_assert(std::size(kCommonNames) == DatabaseProperties::commonCount);
static_assert(std::size(kCommonNarrowNames) == DatabaseProperties::commonCount);

// Names the property bag takes for one.
bool sameIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    return kcl::PropertyHelper::compareNames(a, b) == 0;
}

// SysStringLen counts embedded null characters too, and a null BSTR becomes an empty view.
std::wstring_view viewOf(BSTR text)
{
    return text ? std::wstring_view(text, SysStringLen(text)) : std::wstring_view();
}

std::wstring_view viewOf(const _bstr_t& text)
{
    const wchar_t* characters = text;
    return characters ? std::wstring_view(characters, text.length()) : std::wstring_view();
}

} // namespace

const wchar_t* const* DatabaseProperties::commonNames()
{
    return kCommonNames;
}

const char* const* DatabaseProperties::commonNarrowNames()
{
    return kCommonNarrowNames;
}

// Matches the exact case only. "NAME" gives `none` here, and `sameName` and `find` deal with such
// spellings separately.
DatabaseProperties::Common DatabaseProperties::commonOf(std::string_view name)
{
    for (int i = 0; i < commonCount; ++i)
        if (name == kCommonNarrowNames[i])
            return static_cast<Common>(i);
    return none;
}

DatabaseProperties::Common DatabaseProperties::commonOf(std::wstring_view name)
{
    for (int i = 0; i < commonCount; ++i)
        if (name == kCommonNames[i])
            return static_cast<Common>(i);
    return none;
}

// Entries refer to their text by offset, not by pointer, so a plain byte copy of the block is a
// complete copy.
DatabaseProperties::DatabaseProperties(const DatabaseProperties& other)
    : m_count(other.m_count), m_capacity(other.m_capacity), m_textLength(other.m_textLength)
{
    if (other.m_block) {
        m_block.reset(new unsigned char[other.usedSize()]);
        std::memcpy(m_block.get(), other.m_block.get(), other.usedSize());
    }
}

// The counts are zeroed along with the moved block, so the source is left as a valid empty object
// and not with counts for a block it no longer has.
DatabaseProperties::DatabaseProperties(DatabaseProperties&& other) noexcept
    : m_block(std::move(other.m_block)),
      m_count(std::exchange(other.m_count, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)),
      m_textLength(std::exchange(other.m_textLength, 0))
{
}

DatabaseProperties& DatabaseProperties::operator=(DatabaseProperties&& other) noexcept
{
    if (this != &other) {
        m_block = std::move(other.m_block);
        m_count = std::exchange(other.m_count, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_textLength = std::exchange(other.m_textLength, 0);
    }
    return *this;
}

// The copy is finished before anything here changes, so a failed allocation leaves the old
// contents in place.
DatabaseProperties& DatabaseProperties::operator=(const DatabaseProperties& other)
{
    if (this != &other)
        *this = DatabaseProperties(other);
    return *this;
}

void DatabaseProperties::clear()
{
    m_block.reset();
    m_count = m_capacity = m_textLength = 0;
}

// Drops the earlier contents first. With no entries there is no block at all, and the zero counts
// keep the loops from touching one.
void DatabaseProperties::reserve(std::size_t entries, std::size_t characters)
{
    clear();
    if (entries == 0)
        return;
    const std::size_t size = entries * sizeof(Entry) + characters * sizeof(wchar_t);
    // Offsets and counts are 32-bit, so the whole block must stay within UINT32_MAX bytes.
    // Dividing keeps the test itself from overflowing, and the second half may subtract because
    // the first has already bounded the table. `size` is used only after this passes.
    if (entries > UINT32_MAX / sizeof(Entry) || characters > (UINT32_MAX - entries * sizeof(Entry)) / sizeof(wchar_t))
        throw std::length_error("database properties");
    m_block.reset(new unsigned char[size]);
    m_capacity = static_cast<std::uint32_t>(entries);
}

// Takes a flat array of name, value, name, value. Returns false for any other shape or for an
// element that is not a BSTR, and then the earlier contents stay as they were. An empty array is
// accepted and clears the object.
bool DatabaseProperties::assignTextPairs(SAFEARRAY* pairs)
{
    VARTYPE type = VT_EMPTY;
    long lower = 0;
    long upper = -1;
    if (!pairs || SafeArrayGetDim(pairs) != 1 || FAILED(SafeArrayGetVartype(pairs, &type)) || type != VT_VARIANT ||
        FAILED(SafeArrayGetLBound(pairs, 1, &lower)) || FAILED(SafeArrayGetUBound(pairs, 1, &upper)) || lower != 0 ||
        (upper + 1) % 2 != 0)
        return false;
    VARIANT* elements = nullptr;
    if (FAILED(SafeArrayAccessData(pairs, reinterpret_cast<void**>(&elements))))
        return false;
    const long count = upper + 1;
    // Tested over the whole array before `reserve` discards anything.
    const bool texts = std::all_of(elements, elements + count, [](const VARIANT& v) { return V_VT(&v) == VT_BSTR; });
    if (texts) {
        try {
            // Room for every name and value as given: names given twice and the common names
            // use less.
            std::size_t characters = 0;
            for (long i = 0; i < count; ++i)
                characters += viewOf(V_BSTR(&elements[i])).size();
            // For "Name", "R1", "Address", "0x10" this reserves 2 entries and 17 characters. Only
            // the 6 characters of the two values are used, as both names are common.
            reserve(static_cast<std::size_t>(count / 2), characters);
            for (long i = 0; i < count; i += 2)
                add(viewOf(V_BSTR(&elements[i])), viewOf(V_BSTR(&elements[i + 1])));
        } catch (...) {
            // The array is locked by SafeArrayAccessData, so the lock must be released before the
            // exception goes on.
            SafeArrayUnaccessData(pairs);
            throw;
        }
    }
    SafeArrayUnaccessData(pairs);
    return texts;
}

// Measures all texts in a first pass, because `add` cannot enlarge the block in the second.
void DatabaseProperties::assign(const kcl::PropertyHelper& bag)
{
    std::size_t characters = 0;
    for (const auto& [name, value] : bag.values())
        characters += viewOf(name).size() + viewOf(value).size();
    reserve(bag.values().size(), characters);
    for (const auto& [name, value] : bag.values())
        add(viewOf(name), viewOf(value));
}

// Room for the entry and its text must already be reserved, as nothing here checks it. A name
// given again replaces the value but keeps the entry's index and first spelling.
void DatabaseProperties::add(std::wstring_view name, std::wstring_view value)
{
    // A bracketed prefix gives attributes, which registers do not keep.
    _bstr_t bare;
    if (!name.empty() && name.front() == L'[') {
        const _bstr_t full(SysAllocStringLen(name.data(), static_cast<UINT>(name.size())), false);
        if (kcl::PropertyHelper::hasAttributes(full)) {
            kcl::PropertyHelper::AttributeSet attributes;
            bare = kcl::PropertyHelper::splitName(full, attributes);
            // The view now points into `bare`, which is declared outside this block so that it
            // lives until the name has been stored.
            name = viewOf(bare);
        }
    }
    const Common common = commonOf(name);
    // Taken before any append, since appending moves `m_textLength` on.
    const std::uint32_t valueOffset = m_textLength;
    const auto append = [this](std::wstring_view characters) {
        std::copy(characters.begin(), characters.end(), text() + m_textLength);
        m_textLength += static_cast<std::uint32_t>(characters.size());
    };
    for (Entry* entry = entries(); entry != entries() + m_count; ++entry) {
        if (sameName(*entry, common, name)) {
            // The old value's characters stay in the block unused. That is why callers reserve
            // room for every value, repeated names included.
            append(value);
            entry->value = valueOffset;
            entry->valueLength = static_cast<std::uint32_t>(value.size());
            return;
        }
    }
    // A common name keeps the offset 0, which is not read because `nameAt` goes by `common`. Its
    // length is still stored, as `sameName` compares it.
    Entry entry{0, static_cast<std::uint32_t>(name.size()), valueOffset, static_cast<std::uint32_t>(value.size()), common};
    // The value must go first, because `valueOffset` was fixed as the current end of the text.
    append(value);
    if (common == none) {
        entry.name = m_textLength;
        append(name);
    }
    entries()[m_count++] = entry;
}

bool DatabaseProperties::sameName(const Entry& entry, Common common, std::wstring_view name) const
{
    // The common names differ from each other whatever the case.
    if (common != none && entry.common != none)
        return common == entry.common;
    // Reached when at least one side is not an exact common name. A stored "Name" and a new "NAME"
    // both have length 4 and match here. The index is worked out from the entry's address, so
    // `entry` must lie in the table.
    return entry.nameLength == name.size() && sameIgnoringCase(nameAt(static_cast<int>(&entry - entries())), name);
}

int DatabaseProperties::find(Common common) const
{
    if (common == none)
        return -1;
    const Entry* const table = entries();
    for (std::uint32_t i = 0; i < m_count; ++i)
        if (table[i].common == common)
            return static_cast<int>(i);
    // The name may have been stored in another case, such as "ADDRESS", which carries no common
    // index and must be compared as text.
    return findUncommon(kCommonNames[common]);
}

// Skips entries with a common index, which the caller has already ruled out. Comparing lengths
// first spares most text comparisons.
int DatabaseProperties::findUncommon(std::wstring_view name) const
{
    for (std::uint32_t i = 0; i < m_count; ++i) {
        const Entry& entry = entries()[i];
        if (entry.common == none && entry.nameLength == name.size() &&
            sameIgnoringCase(std::wstring_view(text() + entry.name, entry.nameLength), name))
            return static_cast<int>(i);
    }
    return -1;
}

// An exact common name is found by number without converting any text. Other spellings are widened
// and compared with every entry, so "address" still finds a stored "Address".
int DatabaseProperties::find(std::string_view name) const
{
    const Common common = commonOf(name);
    if (common != none)
        return find(common);
    if (m_count == 0)
        return -1;
    const std::wstring wide = comsupp::fromAnsi(name);
    for (std::uint32_t i = 0; i < m_count; ++i)
        if (sameIgnoringCase(nameAt(static_cast<int>(i)), wide))
            return static_cast<int>(i);
    return -1;
}

// The index must come from a lookup or lie below `m_count`, as it is not checked.
std::wstring_view DatabaseProperties::nameAt(int index) const
{
    const Entry& entry = entries()[index];
    if (entry.common != none)
        return kCommonNames[entry.common];
    return std::wstring_view(text() + entry.name, entry.nameLength);
}

std::wstring_view DatabaseProperties::valueAt(int index) const
{
    const Entry& entry = entries()[index];
    return std::wstring_view(text() + entry.value, entry.valueLength);
}

ztk::string DatabaseProperties::toText(std::wstring_view text)
{
    // Cuts at the first null character. Without one, `find` gives npos and `min` keeps the whole
    // length.
    text = text.substr(0, std::min(text.size(), text.find(L'\0')));
    if (text.empty())
        return ztk::string();
    // Plain ASCII is narrowed character by character, and only other text goes through the code
    // page conversion.
    if (std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; })) {
        ztk::string narrow;
        narrow.resize(text.size());
        std::transform(text.begin(), text.end(), narrow.begin(), [](wchar_t c) { return static_cast<char>(c); });
        return narrow;
    }
    return ztk::string(comsupp::toAnsi(text, comsupp::BestFit::refused));
}

ztk::string DatabaseProperties::nameText(int index) const
{
    const Entry& entry = entries()[index];
    return entry.common != none ? ztk::string(kCommonNarrowNames[entry.common]) : toText(nameAt(index));
}

ztk::string DatabaseProperties::valueText(int index) const
{
    return toText(valueAt(index));
}

// Sorts indices and leaves the table alone, so each result can be passed straight to `nameAt` or
// `valueAt`.
std::vector<int> DatabaseProperties::ordered() const
{
    std::vector<int> order(m_count);
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(),
              [this](int a, int b) { return kcl::PropertyHelper::compareNames(nameAt(a), nameAt(b)) < 0; });
    return order;
}

kcl::PropertyHelper::ValueMap DatabaseProperties::toMap() const
{
    const auto bstrOf = [](std::wstring_view text) {
        BSTR made = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (!made)
            _com_issue_error(E_OUTOFMEMORY);
        // `false` makes the _bstr_t take over the new string instead of copying it.
        return _bstr_t(made, false);
    };
    kcl::PropertyHelper::ValueMap map;
    // Names are already unique regardless of case, because `add` merges repeats. A value that came
    // in as a null BSTR leaves as an empty string, since only its length of 0 was kept.
    for (std::uint32_t i = 0; i < m_count; ++i)
        map.emplace(bstrOf(nameAt(static_cast<int>(i))), bstrOf(valueAt(static_cast<int>(i))));
    return map;
}

} // namespace KavrelCtrls::detail
