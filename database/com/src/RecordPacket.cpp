/*
 * Flattens a RecordTexts into bytes and rebuilds it from them. The fields follow each other
 * without tags: magic, version, digest, uid, then properties, references and collections, each
 * list after its count. Encoder and decoder must therefore walk the same fields in the same order,
 * and a change of layout needs a new kVersion. Writer appends to a growing vector, while Reader
 * moves a cursor that cannot pass the end and reports a mismatch through malformed().
 */
#include "RecordPacket.h"

#include "vod/VodError.h"

#include <cstring>

namespace dbo {

namespace {

constexpr uint32_t kMagic = 0x4F44564B; // "KVDO"
constexpr uint32_t kVersion = 2;

// The bits keep an absent text apart from an empty one: an empty value has its bit set and a
// length of 0, an absent one has no bit and no length.
enum Flags : uint8_t { kHasName = 1, kHasValue = 2 };

class Writer {
public:
    void word(uint32_t value)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
        m_bytes.insert(m_bytes.end(), bytes, bytes + sizeof value);
    }
    void byte(uint8_t value) { m_bytes.push_back(value); }
    void text(const std::string& value)
    {
        word(static_cast<uint32_t>(value.size()));
        m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    }
    std::vector<uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

[[noreturn]] void malformed()
{
    throw vod::Error("malformed database object packet");
}

class Reader {
public:
    Reader(const uint8_t* bytes, size_t size) : m_at(bytes), m_end(bytes + size) {}

    uint32_t word()
    {
        uint32_t value;
        // Copied rather than read through a cast pointer, because texts of any length ahead of it
        // can leave the cursor unaligned.
        std::memcpy(&value, take(sizeof value), sizeof value);
        return value;
    }
    uint8_t byte() { return *take(1); }
    // A count of elements that each take at least `leastSize` bytes of what is left.
    uint32_t count(size_t leastSize)
    {
        const uint32_t value = word();
        // Dividing avoids the overflow that multiplying the count could bring. With 40 bytes left
        // and at least 9 for each element, 40 / 9 gives 4, so a count of 5 is refused before any
        // element is read.
        if (value > left() / leastSize)
            malformed();
        return value;
    }
    // Texts of the mapping end at their first NUL: none may hold one.
    std::string text()
    {
        const uint32_t size = word();
        const char* start = reinterpret_cast<const char*>(take(size));
        if (std::memchr(start, 0, size))
            malformed();
        return std::string(start, size);
    }
    bool finished() const { return m_at == m_end; }

private:
    size_t left() const { return static_cast<size_t>(m_end - m_at); }
    const uint8_t* take(size_t size)
    {
        // Compares sizes instead of advancing the pointer first, so a huge size cannot wrap round
        // or form a pointer beyond the buffer.
        if (size > left())
            malformed();
        const uint8_t* start = m_at;
        m_at += size;
        return start;
    }

    const uint8_t* m_at;
    const uint8_t* m_end;
};

void writeProperty(Writer& out, const RecordTexts::Property& property)
{
    out.text(property.fullName);
    out.byte(static_cast<uint8_t>((property.name ? kHasName : 0) | (property.value ? kHasValue : 0)));
    if (property.name)
        out.text(*property.name);
    if (property.value)
        out.text(*property.value);
}

RecordTexts::Property readProperty(Reader& in)
{
    RecordTexts::Property property{in.text(), std::nullopt, std::nullopt};
    const uint8_t flags = in.byte();
    // Bits with no meaning in this version are refused, for example a flags byte of 4, rather than
    // skipped.
    if (flags & ~(kHasName | kHasValue))
        malformed();
    if (flags & kHasName)
        property.name = in.text();
    if (flags & kHasValue)
        property.value = in.text();
    return property;
}

uint8_t flag(Reader& in)
{
    const uint8_t value = in.byte();
    // Only 0 and 1 are accepted, the two values the encoder writes for a bool.
    if (value > 1)
        malformed();
    return value;
}

} // namespace

std::vector<uint8_t> encodeRecordPacket(const RecordTexts& texts)
{
    Writer out;
    out.word(kMagic);
    out.word(kVersion);
    // The low half goes first: 0x1122334455667788 is written as 0x55667788, then 0x11223344. The
    // decoder joins the halves in that order.
    out.word(static_cast<uint32_t>(texts.databaseDigest));
    out.word(static_cast<uint32_t>(texts.databaseDigest >> 32));
    out.text(texts.uid);
    out.word(static_cast<uint32_t>(texts.properties.size()));
    for (const RecordTexts::Property& property : texts.properties)
        writeProperty(out, property);
    out.word(static_cast<uint32_t>(texts.references.size()));
    for (const RecordTexts::Reference& reference : texts.references) {
        out.text(reference.name);
        out.text(reference.target);
        out.byte(reference.targetIsObject);
    }
    out.word(static_cast<uint32_t>(texts.collections.size()));
    for (const RecordTexts::Collection& collection : texts.collections) {
        out.text(collection.name);
        out.byte(collection.membersAreObjects);
        out.word(static_cast<uint32_t>(collection.members.size()));
        for (const std::string& member : collection.members)
            out.text(member);
    }
    return out.take();
}

RecordTexts decodeRecordPacket(const uint8_t* bytes, size_t size)
{
    Reader in(bytes, size);
    if (in.word() != kMagic || in.word() != kVersion)
        malformed();
    RecordTexts texts;
    texts.databaseDigest = in.word();
    texts.databaseDigest |= static_cast<uint64_t>(in.word()) << 32;
    texts.uid = in.text();
    // A property takes at least 5 bytes: the 4-byte length of its full name and the flags byte.
    // The count is read once, when the loop starts.
    for (uint32_t i = in.count(5); i > 0; --i)
        texts.properties.push_back(readProperty(in));
    // A reference takes at least 9 bytes: two text lengths of 4 and the flag byte.
    for (uint32_t i = in.count(9); i > 0; --i) {
        // Braces evaluate their initialisers from left to right, so the name is read before the
        // target; arguments in a parenthesised call would have no such fixed order.
        RecordTexts::Reference reference{in.text(), in.text(), false};
        reference.targetIsObject = flag(in);
        texts.references.push_back(std::move(reference));
    }
    // Again at least 9 bytes, made up differently: the name's length, the flag byte and the member
    // count.
    for (uint32_t i = in.count(9); i > 0; --i) {
        RecordTexts::Collection collection{in.text(), {}, false};
        collection.membersAreObjects = flag(in);
        // Even an empty member text takes the 4 bytes of its length.
        for (uint32_t m = in.count(4); m > 0; --m)
            collection.members.push_back(in.text());
        texts.collections.push_back(std::move(collection));
    }
    // Bytes left over after the last collection make the packet malformed, so it must match its
    // contents exactly.
    if (!in.finished())
        malformed();
    return texts;
}

} // namespace dbo
