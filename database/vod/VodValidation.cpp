/*
 * Checks a mapped file by following its layout from the header to the last object record, and
 * reports the first mismatch as text. The steps of the validator depend on their order: the walks
 * leave the offsets where later regions must begin, and the string table comes early because the
 * later checks of text references ask the bit set filled there. The owners noted in that walk wait
 * until the starts of the object records are known. A failed check throws past the remaining
 * steps, and its message becomes the return value.
 */
#include "vod/VodValidation.h"

#include "vod/VodFormat.h"

#include <cstring>
#include <vector>

namespace vod {

namespace {

// One bit per 4-byte unit of a region: the units where something valid starts.
class Starts {
public:
    // Drops earlier marks and sets the range. The extra word takes the remainder: 260 bytes are 65
    // units, and 65 / 64 + 1 gives 2 words.
    void cover(uint64_t begin, uint64_t end)
    {
        m_begin = begin;
        m_end = end;
        m_bits.assign(static_cast<size_t>((end - begin) / 4 / 64 + 1), 0);
    }
    // The offset must lie inside the covered range, since nothing is tested here. Offset m_begin +
    // 264 is unit 66, which is bit 2 of word 1.
    void mark(uint64_t offset)
    {
        const uint64_t unit = (offset - m_begin) / 4;
        m_bits[unit / 64] |= 1ull << (unit % 64);
    }
    // Takes offsets straight from the file, so one outside the range or off the 4-byte grid
    // answers false instead of indexing m_bits. Before cover both bounds are 0 and nothing counts
    // as marked.
    bool has(uint64_t offset) const
    {
        if (offset < m_begin || offset >= m_end || (offset - m_begin) % 4 != 0)
            return false;
        const uint64_t unit = (offset - m_begin) / 4;
        return (m_bits[unit / 64] >> (unit % 64)) & 1;
    }

private:
    uint64_t m_begin = 0;
    uint64_t m_end = 0;
    std::vector<uint64_t> m_bits;
};

// Carries the message from any depth of the walk to find_damage, which catches this type alone; a
// failed allocation, for instance, passes through to the caller.
class Damage {
public:
    explicit Damage(std::string what) : what(std::move(what)) {}
    std::string what;
};

// Good for one run, because m_owners is appended to and not cleared.
class Validator {
public:
    Validator(const uint8_t* base, size_t size) : m_base(base), m_size(size) {}

    void run()
    {
        checkHeader();
        checkStringTable();
        checkDatabaseTable();
        checkIndexTable();
        checkGroupLists();
        checkObjectRecords();
        checkStringOwners();
    }

private:
    [[noreturn]] void fail(const char* what, uint64_t offset) const
    {
        throw Damage(std::string(what) + " at offset " + std::to_string(offset));
    }

    // The word at `offset`, which must lie inside the file.
    uint32_t word(uint64_t offset) const
    {
        if (offset + 4 > m_size)
            fail("the file ends inside a word", offset);
        // The cast loses nothing: the offset lies inside the file, and checkHeader has already
        // refused sizes above 0xFFFFFFFF.
        return word_at(m_base, static_cast<uint32_t>(offset));
    }

    // `where` is the place of the referring word or its entry, so the message points at the table
    // that holds the bad reference, not at its target.
    void needText(uint32_t reference, uint64_t where) const
    {
        if (!m_texts.has(reference))
            fail("a reference that is no text", where);
    }

    void checkHeader()
    {
        // Has to come first: it makes the fixed header readable for the tests below and keeps
        // valid offsets within 32 bits.
        if (m_size < header::kSize || m_size > 0xFFFFFFFFull || m_size % 4 != 0)
            fail("a file of the wrong size", m_size);
        if (std::memcmp(m_base, kFormatId, sizeof kFormatId) != 0)
            fail("not the format identifier", 0);
        if (word(header::kFileSizeOffset) != m_size)
            fail("a size word that is not the file's size", header::kFileSizeOffset);
        m_databaseCount = word(header::kDatabaseCountOffset);
        m_indexTable = word(header::kIndexTableOffset);
        if (m_indexTable != header::kSize + 4ull * m_databaseCount)
            fail("an index table that does not follow the database table", header::kIndexTableOffset);
        m_groupTable = word(header::kGroupTableOffset);
        // The 4 bytes are the index table's count word, which is there even when the index has no
        // entries.
        if (m_groupTable < m_indexTable + 4ull || m_groupTable % 4 != 0)
            fail("a group table inside the index table", header::kGroupTableOffset);
        m_groupCount = word(m_groupTable);
        m_stringTable = m_groupTable + 4ull + 4ull * m_groupCount;
        if (m_stringTable + 4 > m_size)
            fail("a group table that ends outside the file", m_groupTable);
    }

    void checkStringTable()
    {
        const uint32_t count = word(m_stringTable);
        // Every record takes at least 12 bytes.
        if (count > (m_size - m_stringTable) / 12)
            fail("more string records than the file can hold", m_stringTable);
        m_texts.cover(m_stringTable, m_size);
        // The count has passed the bound above, so a wild value cannot ask for a huge allocation.
        m_owners.reserve(count);
        uint64_t pos = m_stringTable + 4;
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t text = pos + kStringRecordHeader;
            const uint32_t length = word(pos + 4);
            // Summed in 64 bits, so a length near 4 GiB cannot wrap. Once `next` is within the
            // file, so is the terminator at bytes[length].
            const uint64_t next = text + length + 1 + string_padding(length);
            if (next > m_size)
                fail("a string record that ends outside the file", pos);
            const char* bytes = reinterpret_cast<const char*>(m_base + text);
            if (bytes[length] != 0 || std::memchr(bytes, 0, length) != nullptr)
                fail("a text whose length is not its length", pos);
            m_texts.mark(text);
            m_owners.emplace_back(static_cast<uint32_t>(text), word(pos));
            pos = next;
        }
        // The gap is 1 to 8 bytes, never 0: a table ending at 44 puts the lists at 48, and so does
        // one ending at 40.
        m_groupLists = pos + 8 - pos % 8;
        if (m_groupLists > m_size)
            fail("the string table ends outside the file", pos);
    }

    void checkDatabaseTable() const
    {
        for (uint32_t i = 0; i < m_databaseCount; ++i) {
            const uint64_t at = header::kSize + 4ull * i;
            needText(word(at), at);
        }
    }

    void checkIndexTable() const
    {
        const uint32_t count = word(m_indexTable);
        uint64_t entry = m_indexTable + 4;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t objects = word(entry + kIndexKeySize);
            const uint64_t end = entry + kIndexKeySize + 4 + 4ull * objects;
            // Tested before the loop, which therefore stays inside the table however large the
            // count is.
            if (end > m_groupTable)
                fail("an index entry that overruns the group table", entry);
            for (uint32_t j = 0; j < objects; ++j)
                needText(word(entry + kIndexKeySize + 4 + 4ull * j), entry);
            entry = end;
        }
        if (entry != m_groupTable)
            fail("an index table that does not end at the group table", entry);
    }

    void checkGroupLists()
    {
        // Lists must follow each other without gaps in table order. After the last one `expected`
        // is where the object records begin; with no groups that is m_groupLists itself.
        uint64_t expected = m_groupLists;
        for (uint32_t g = 0; g < m_groupCount; ++g) {
            const uint64_t at = m_groupTable + 4 + 4ull * g;
            const uint32_t list = word(at);
            if (list != expected)
                fail("a group list out of place", at);
            const uint32_t count = word(list);
            const uint64_t end = list + 4ull + 4ull * count;
            if (end > m_size)
                fail("a group list that ends outside the file", list);
            const char* previous = nullptr;
            for (uint32_t i = 0; i < count; ++i) {
                const uint64_t where = list + 4 + 4ull * i;
                const uint32_t reference = word(where);
                needText(reference, where);
                // Needs the check above: only a marked text is known to be terminated, which
                // strcmp relies on.
                const char* text = reinterpret_cast<const char*>(m_base + reference);
                // Ascending byte order, each text once: what the binary search needs.
                if (previous && std::strcmp(previous, text) >= 0)
                    fail("a group list out of order", where);
                previous = text;
            }
            expected = end;
        }
        m_records = expected;
    }

    // Records carry no length, so each start follows only from walking the record before it. The
    // walk must land exactly on the end of the file; a record cut short makes word or a count test
    // throw.
    void checkObjectRecords()
    {
        m_recordStarts.cover(m_records, m_size);
        uint64_t pos = m_records;
        while (pos < m_size) {
            const uint64_t start = pos;
            needText(word(pos), pos);
            const uint32_t properties = word(pos + 4);
            pos += 8;
            // Dividing the space left avoids multiplying a count from the file. The subtraction
            // cannot go below 0, since both words before pos have just been read.
            if (properties > (m_size - pos) / kPropertyEntrySize)
                fail("an object record that ends outside the file", start);
            for (uint32_t i = 0; i < properties; ++i, pos += kPropertyEntrySize) {
                needText(word(pos), pos);
                needText(word(pos + 4), pos);
                const uint32_t value = word(pos + 8);
                // Only the value may be kNone; both names must be texts.
                if (value != kNone)
                    needText(value, pos);
            }
            const uint32_t references = word(pos);
            pos += 4;
            if (references > (m_size - pos) / kReferenceEntrySize)
                fail("an object record that ends outside the file", start);
            for (uint32_t i = 0; i < references; ++i, pos += kReferenceEntrySize) {
                needText(word(pos), pos);
                needText(word(pos + 4), pos);
            }
            const uint32_t collections = word(pos);
            pos += 4;
            // Collections differ in size, so their count has no test up front. One that is too
            // large runs on until a read passes the end and throws.
            for (uint32_t i = 0; i < collections; ++i) {
                needText(word(pos), pos);
                const uint32_t members = word(pos + 4);
                pos += 8;
                if (members > (m_size - pos) / 4)
                    fail("an object record that ends outside the file", start);
                for (uint32_t j = 0; j < members; ++j, pos += 4)
                    needText(word(pos), pos);
            }
            m_recordStarts.mark(start);
        }
    }

    void checkStringOwners() const
    {
        for (const auto& [text, owner] : m_owners) {
            // The start test comes before the word is read, so an owner pointing into the middle
            // of a record is refused even if the word there equals the text reference.
            if (owner != kNone && (!m_recordStarts.has(owner) || word(owner) != text))
                fail("a string record whose object is not its object", text - kStringRecordHeader);
        }
    }

    const uint8_t* m_base;
    uint64_t m_size;
    uint32_t m_databaseCount = 0;
    uint64_t m_indexTable = 0;
    uint64_t m_groupTable = 0;
    uint32_t m_groupCount = 0;
    uint64_t m_stringTable = 0;
    uint64_t m_groupLists = 0;
    uint64_t m_records = 0;
    Starts m_texts;
    Starts m_recordStarts;
    std::vector<std::pair<uint32_t, uint32_t>> m_owners;  // (text reference, object offset)
};

} // namespace

std::string find_damage(const uint8_t* base, size_t size)
{
    if (!base)
        return "an empty file";
    try {
        Validator(base, size).run();
    } catch (const Damage& damage) {
        return damage.what;
    }
    return {};
}

} // namespace vod
