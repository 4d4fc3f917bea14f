// save_vod: lays the model out as "databases.vod" and writes it front to back.
//
// Every offset of the file follows from the model before the first byte is written, so the
// string records get their object offsets and the group table its list offsets as they are
// written; only the size word waits for the end.
#include "vod/VodCompiler.h"

#include "vod/FileOutput.h"
#include "vod/RegisterOrder.h"
#include "vod/TimingProfile.h"
#include "vod/VodError.h"
#include "vod/VodFormat.h"
#include "vod/XmlDatabaseLoader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

namespace vod {

namespace {

// Narrows to the file's 32-bit words: 0xFFFFFFFF passes, 0x100000000 throws. layOut sums offsets
// in 64 bits before narrowing, so a model that is too large is refused before the header is
// written.
uint32_t checked(uint64_t offset)
{
    if (offset > 0xFFFFFFFFull)
        throw Error("the compiled database would not fit in 4 GiB");
    return static_cast<uint32_t>(offset);
}

// Goes over the model twice: layOut stores offsets in its strings and objects, then the write
// methods read them back. Both passes must visit the same items in the same order with the same
// sizes. An instance serves one write, because m_listOffsets is only appended to.
class VodWriter {
public:
    VodWriter(xmlDatabaseLoader& loader, FileOutput& out) : m_loader(loader), m_out(out) {}

    void write()
    {
        layOut();
        writeHeader();
        writeDatabaseTable();
        writeIndexTable();
        writeGroupTable();
        writeStringTable();
        writeGroupLists();
        writeObjects();
        m_out.flush();
        // Compares totals, so a change to what a write method emits needs the matching change in
        // layOut.
        if (m_out.position() != m_fileSize)
            throw Error("the compiled database's layout does not match what was written");
        // Must stay last: checkHeader compares this word with the real size, so a file left with 0
        // here is refused.
        m_out.patch(header::kFileSizeOffset, m_fileSize);
    }

private:
    void layOut()
    {
        m_groups = m_loader.stringGroups().sorted();
        // The group table lists the smallest groups first; equal sizes keep their name order.
        m_groupOrder.resize(m_groups.size());
        std::iota(m_groupOrder.begin(), m_groupOrder.end(), 0);
        std::stable_sort(m_groupOrder.begin(), m_groupOrder.end(), [&](size_t a, size_t b) {
            return m_groups[a].strings.size() < m_groups[b].strings.size();
        });

        // Starts with the count word. One key with two objects makes 4 + 64 + 4 + 8 = 80 bytes.
        uint64_t indexTable = 4;
        for (const auto& [key, objects] : m_loader.index())
            indexTable += kIndexKeySize + 4 + 4 * objects.size();
        const uint64_t groupTable = header::kSize + 4 * m_loader.databases().size() + indexTable;
        const uint64_t stringTable = groupTable + 4 + 4 * m_groups.size();

        uint64_t pos = stringTable + 4;
        // String records go by group in name order, not in m_groupOrder; writeStringTable repeats
        // this double loop.
        for (const auto& group : m_groups) {
            for (xmlStringData* string : group.strings) {
                // Points at the text itself, past the record's object and length words, because
                // this is the value other tables store as a text reference.
                string->offset = checked(pos + kStringRecordHeader);
                string->length = checked(string->ansi.size());
                string->padding = string_padding(string->length);
                pos += kStringRecordHeader + string->length + 1 + string->padding;
            }
        }
        m_stringsEnd = pos;
        // Adds a full 8 when pos is already a multiple of 8. The zeros closing writeStringTable
        // and the validator's m_groupLists follow the same rule.
        pos += 8 - pos % 8;

        // Offsets are collected in group table order: groups of 5, 1 and 5 strings are taken as 1,
        // 0, 2.
        for (size_t g : m_groupOrder) {
            m_listOffsets.push_back(checked(pos));
            pos += 4 + 4 * m_groups[g].strings.size();
        }
        for (const auto& object : m_loader.objects()) {
            object->recordOffset = checked(pos);
            // The two fixed 4s are the reference and collection counts. An object with one
            // property, one reference and no collection takes 8 + 16 + 4 + 8 + 4 = 40 bytes.
            pos += 8 + kPropertyEntrySize * object->properties.size() + 4 +
                   kReferenceEntrySize * object->references.size() + 4;
            for (const auto& collection : object->collections)
                pos += 8 + 4 * collection->members.size();
        }
        m_groupTable = checked(groupTable);
        m_fileSize = checked(pos);
    }

    void writeHeader()
    {
        const uint32_t databaseCount = checked(m_loader.databases().size());
        m_out.bytes(kFormatId, sizeof kFormatId);
        m_out.word(0);  // the size, written when everything else is
        m_out.word(1);
        m_out.word(1);
        m_out.word(header::kSize + 4 * databaseCount);
        m_out.word(m_groupTable);
        m_out.zeros(16);
        m_out.word(databaseCount);
        // Out at once: from here on an interrupted write leaves 0 in the size word.
        m_out.flush();
    }

    void writeDatabaseTable()
    {
        for (const auto& database : m_loader.databases())
            m_out.word(database->uid->offset);
    }

    void writeIndexTable()
    {
        m_out.word(checked(m_loader.index().size()));
        for (const auto& [key, objects] : m_loader.index()) {
            // Has to precede the padding below, where a longer key would wrap the unsigned
            // subtraction. A key of exactly 64 bytes fills the field and has no zero after it.
            if (key.size() > kIndexKeySize)
                throw Error("index key longer than 64 bytes: " + key);
            m_out.bytes(key.data(), key.size());
            m_out.zeros(kIndexKeySize - key.size());
            m_out.word(checked(objects.size()));
            // Objects are listed by uid text, not by record; the first word of that text's string
            // record leads on to the object.
            for (const auto& object : objects)
                m_out.word(object->uid->offset);
        }
    }

    void writeGroupTable()
    {
        m_out.word(checked(m_groups.size()));
        for (uint32_t offset : m_listOffsets)
            m_out.word(offset);
    }

    void writeStringTable()
    {
        uint32_t count = 0;
        for (const auto& group : m_groups)
            count += checked(group.strings.size());
        m_out.word(count);
        for (const auto& group : m_groups) {
            for (const xmlStringData* string : group.strings) {
                const xmlObject* owner = string->owner;
                // The record itself is written later, but layOut has fixed its offset. Its first
                // word must be this text's reference, which checkStringOwners compares.
                m_out.word(owner ? owner->recordOffset : kNone);
                m_out.word(string->length);
                m_out.bytes(string->ansi.data(), string->length);
                // The 1 is the terminator, which the length word does not count.
                m_out.zeros(1 + string->padding);
            }
        }
        m_out.zeros(8 - m_stringsEnd % 8);
    }

    void writeGroupLists()
    {
        for (size_t g : m_groupOrder) {
            // Byte order of the 8-bit texts, which the reader's binary search needs; for ASCII
            // texts it is the UTF-16 order of the records already.
            std::vector<xmlStringData*> list = m_groups[g].strings;
            const auto byText = [](const xmlStringData* a, const xmlStringData* b) {
                return a->ansi < b->ansi;
            };
            // Sorts a copy, so m_groups keeps the order in which the string records were placed,
            // and the list keeps its length, so the offsets in m_listOffsets still hold.
            // std::string compares bytes as unsigned, as strcmp does in the validator.
            if (!std::is_sorted(list.begin(), list.end(), byText))
                std::stable_sort(list.begin(), list.end(), byText);
            m_out.word(checked(list.size()));
            for (const xmlStringData* string : list)
                m_out.word(string->offset);
        }
    }

    // The sequence of words is the one checkObjectRecords walks: four per property, two per
    // reference, and a count before each run.
    void writeObjects()
    {
        for (const auto& object : m_loader.objects()) {
            m_out.word(object->uid->offset);
            m_out.word(checked(object->properties.size()));
            for (const auto& property : object->properties) {
                m_out.word(property->fullName->offset);
                m_out.word(property->name->offset);
                m_out.word(property->value->offset);
                m_out.word(property->caseInsensitive ? 1 : 0);
            }
            m_out.word(checked(object->references.size()));
            for (const auto& reference : object->references) {
                m_out.word(reference->name->offset);
                m_out.word(reference->uid->offset);
            }
            const bool registerBlock = is_register_block(*object);
            m_out.word(checked(object->collections.size()));
            for (const auto& collection : object->collections) {
                m_out.word(collection->name->offset);
                m_out.word(checked(collection->members.size()));
                // Runs before the members are written and may change only their order: their
                // number is already part of the offsets from layOut and of the count word above.
                if (registerBlock && collection->name->text == L"Registers")
                    sort_registers(*object, *collection);
                for (const auto& member : collection->members)
                    m_out.word(member->uid->offset);
            }
        }
    }

    xmlDatabaseLoader& m_loader;
    FileOutput& m_out;
    std::vector<StringGroups::SortedGroup> m_groups;  // in name order
    std::vector<size_t> m_groupOrder;                 // the group table's order
    std::vector<uint32_t> m_listOffsets;              // in the group table's order
    uint64_t m_stringsEnd = 0;
    uint32_t m_groupTable = 0;
    uint32_t m_fileSize = 0;
};

} // namespace

// The loader is not const because the layout is stored in its objects and strings. Errors thrown
// while writing reach the caller, with the size word not yet filled in.
void save_vod(xmlDatabaseLoader& loader, const std::string& outputPath)
{
    TimingScope timing(TimingProfile::saveVod());
    FileOutput file(outputPath);
    VodWriter(loader, file).write();
}

} // namespace vod
