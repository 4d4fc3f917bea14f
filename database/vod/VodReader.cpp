/*
 * Answers queries on a mapped compiled database: texts, properties, references, collections and
 * searches by property. Names given as text are first turned into text references, after which
 * records are compared by number instead of by characters. RecordView walks the variable-length
 * parts of a record, reading through CheckedBytes. Searches go from the index table's record sets,
 * or from all groups when no pair is indexed, to a check of the remaining pairs, and keep the sets
 * they build in the ReaderCache of the mapping until release_caches.
 */
#include "vod/VodReader.h"

#include "vod/MappingGuard.h"
#include "vod/ReaderCache.h"
#include "vod/VodError.h"
#include "vod/VodFormat.h"

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <cstring>

namespace vod {

namespace {

// Reads a word at any alignment without a check of its own; callers first call need for the bytes.
uint32_t load(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The parts of an object record: uid, properties, references, collections. Each entry is
// checked where it is read.
class RecordView {
public:
    // Only a reference to `bytes` is kept, so the view must not outlive it.
    RecordView(const CheckedBytes& bytes, Record record) : m_bytes(bytes), m_at(bytes.offsetOf(record)) {}

    uint32_t uid() const { return m_bytes.word(m_at); }
    uint32_t propertyCount() const { return m_bytes.word(m_at + 4); }
    struct Property {
        // The first three are text references, of which name and value may be kNone; the last is a
        // flag, set when it is not 0.
        uint32_t fullName, name, value, caseInsensitive;
    };
    Property property(uint32_t i) const
    {
        // Computed in 64 bits, so a large index cannot wrap round to a low offset before need sees
        // it. Entry 2 starts at m_at + 8 + 32.
        const uint64_t entry = m_at + 8 + uint64_t{kPropertyEntrySize} * i;
        m_bytes.need(entry, kPropertyEntrySize);
        const uint8_t* at = m_bytes.base() + entry;
        return {load(at), load(at + 4), load(at + 8), load(at + 12)};
    }
    // The first property whose full or stripped name is the reference `name`, or -1.
    int64_t findProperty(uint32_t name) const
    {
        // An unknown text resolves to kNone, and a property without a stripped name stores kNone
        // too; without this test the two would match.
        if (name == kNone)
            return -1;
        const uint32_t count = propertyCount();
        for (uint32_t i = 0; i < count; ++i) {
            const Property entry = property(i);
            if (entry.fullName == name || entry.name == name)
                return i;
        }
        return -1;
    }

    // The reference table follows the property entries: after 2 properties it starts 8 + 2 * 16 =
    // 40 bytes into the record, with its count word first.
    uint64_t referenceTable() const { return m_at + 8 + uint64_t{kPropertyEntrySize} * propertyCount(); }
    uint32_t referenceCount() const { return m_bytes.word(referenceTable()); }
    // The first reference named by the reference `name`, or -1.
    int64_t findReference(uint32_t name) const
    {
        // An unknown name ends here and is not compared with the entries.
        if (name == kNone)
            return -1;
        // Kept for the loop, as referenceTable reads the property count again on each call.
        const uint64_t table = referenceTable();
        const uint32_t count = m_bytes.word(table);
        for (uint32_t i = 0; i < count; ++i)
            if (referenceAt(table, i).first == name)
                return i;
        return -1;
    }
    // (name, target uid) of reference i.
    std::pair<uint32_t, uint32_t> reference(uint32_t i) const { return referenceAt(referenceTable(), i); }

    uint64_t collectionTable() const
    {
        const uint64_t references = referenceTable();
        // Skips the reference count word and the 8-byte entries: 3 references take 4 + 24 = 28
        // bytes.
        return references + 4 + uint64_t{kReferenceEntrySize} * m_bytes.word(references);
    }
    // Calls visit(entry offset) for each collection entry until it returns true; returns that
    // entry, or 0.
    template <typename Visit>
    uint64_t forEachCollection(Visit visit) const
    {
        const uint64_t table = collectionTable();
        const uint32_t count = m_bytes.word(table);
        uint64_t entry = table + 4;
        for (uint32_t i = 0; i < count; ++i) {
            // Covers the name and the member count, which the visitor and the step to the next
            // entry read. The members are not covered here.
            m_bytes.need(entry, 8);
            if (visit(entry))
                return entry;
            // Entries vary in length, so they can only be walked in order: one with 3 members
            // takes 8 + 12 = 20 bytes.
            entry += 8 + 4 * uint64_t{load(m_bytes.base() + entry + 4)};
        }
        // An entry lies at least 16 bytes past the start of its record, so offset 0 cannot be a
        // real one.
        return 0;
    }

private:
    std::pair<uint32_t, uint32_t> referenceAt(uint64_t table, uint32_t i) const
    {
        const uint64_t entry = table + 4 + uint64_t{kReferenceEntrySize} * i;
        m_bytes.need(entry, kReferenceEntrySize);
        const uint8_t* at = m_bytes.base() + entry;
        return {load(at), load(at + 4)};
    }

    const CheckedBytes& m_bytes;
    uint64_t m_at;
};

// A collection entry: name, member count, members.
uint32_t collectionName(const CheckedBytes& bytes, uint64_t entry)
{
    return bytes.word(entry);
}

uint32_t memberCount(const CheckedBytes& bytes, uint64_t entry)
{
    return bytes.word(entry + 4);
}

uint32_t member(const CheckedBytes& bytes, uint64_t entry, uint32_t i)
{
    return bytes.word(entry + 8 + 4 * uint64_t{i});
}

uint32_t groupCount(const CheckedBytes& bytes)
{
    return bytes.word(bytes.word(header::kGroupTableOffset));
}

uint32_t groupList(const CheckedBytes& bytes, uint32_t group)
{
    return bytes.word(bytes.word(header::kGroupTableOffset) + 4 + 4 * uint64_t{group});
}

// Turns a uid, which is the reference of its text, into the object's record. The string record
// holds the object's offset 8 bytes before the text, and the object's first word must name the
// same uid; a plain text or a wrong number fails one of these tests and throws.
Record recordOf(const CheckedBytes& bytes, uint32_t uid)
{
    // A uid below 8 would make the subtraction wrap.
    if (uid == kNone || uid < kStringRecordHeader)
        throw Error("invalid object uid");
    const uint32_t offset = bytes.word(uid - kStringRecordHeader);
    if (offset == kNone || bytes.word(offset) != uid)
        throw Error("invalid object uid");
    return bytes.base() + offset;
}

uint32_t findString(const CheckedBytes& bytes, const char* text)
{
    if (*text) {
        if (const TextIndex* texts = ReaderCache::textsOf(bytes.base()))
            return texts->find(text);
    }
    // The empty text (the first group's record of it), or any text before the table is built.
    const uint32_t groups = groupCount(bytes);
    // Each group's list must be in strcmp order for this binary search. The groups are tried in
    // table order, so the first one that holds the text decides which reference is returned.
    for (uint32_t g = 0; g < groups; ++g) {
        const uint32_t list = groupList(bytes, g);
        int64_t low = 0;
        // Signed, so that an empty list gives -1 and the loop does not start.
        int64_t high = static_cast<int64_t>(bytes.word(list)) - 1;
        while (high >= low) {
            const int64_t middle = (low + high) / 2;
            const uint32_t reference = bytes.word(list + 4 + 4 * static_cast<uint64_t>(middle));
            const int order = std::strcmp(text, bytes.text(reference));
            if (order == 0)
                return reference;
            if (order < 0)
                high = middle - 1;
            else
                low = middle + 1;
        }
    }
    return kNone;
}

bool caseInsensitiveEqual(const char* a, const char* b)
{
    return _stricmp(a, b) == 0;
}

// Tells whether the record's first property of that name has the wanted value.
bool pairMatches(const CheckedBytes& bytes, const RecordView& view, const ResolvedPair& pair)
{
    const int64_t index = view.findProperty(pair.name);
    if (index < 0)
        return false;
    const RecordView::Property entry = view.property(static_cast<uint32_t>(index));
    // Must come before the comparison below: a wanted value that the file lacks is kNone as well
    // and would equal a missing one.
    if (entry.value == kNone)
        return false;
    if (entry.value == pair.value)
        return true;
    // The characters are compared only for a property flagged case-insensitive; here a wanted
    // value whose exact spelling is not in the file can still match.
    return entry.caseInsensitive != 0 && pair.valueText &&
           caseInsensitiveEqual(bytes.text(entry.value), pair.valueText);
}

// Gives 0 unless all pairs match, and otherwise the share of the record's properties that the
// filter names: 2 pairs on a record of 8 properties score 0.25. An empty filter scores 1.
double scoreOf(const CheckedBytes& bytes, Record record, const ResolvedPair* pairs, size_t count)
{
    if (count == 0)
        return 1.0;
    const RecordView view(bytes, record);
    for (size_t i = 0; i < count; ++i)
        if (!pairMatches(bytes, view, pairs[i]))
            return 0.0;
    // The count cannot be 0 here, since at least one property has matched.
    return static_cast<double>(count) / view.propertyCount();
}

// The index table's record set of `key`, or null when the table has none. The first search
// stores every set of the table, so that a key the table lacks is told at once afterwards.
ReaderCache::Records indexedRecords(const CheckedBytes& bytes, ReaderCache& cache, std::string_view key)
{
    bool complete = false;
    // A null set with `complete` true means that the table was read before and lacks the key.
    if (auto cached = cache.indexed(key, complete); cached || complete)
        return cached;
    const uint32_t table = bytes.word(header::kIndexTableOffset);
    const uint32_t count = bytes.word(table);
    uint64_t entry = table + 4;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t objects = bytes.word(entry + kIndexKeySize);
        // Checks the whole entry before the members are read without a check and before memory is
        // reserved for them. An entry of 3 objects takes 64 + 4 + 12 = 80 bytes.
        bytes.need(entry, kIndexKeySize + 4 + 4 * uint64_t{objects});
        const char* stored = reinterpret_cast<const char*>(bytes.base() + entry);
        std::vector<Record> records;
        records.reserve(objects);
        for (uint32_t j = 0; j < objects; ++j)
            records.push_back(recordOf(bytes, word_at(bytes.base(), static_cast<uint32_t>(entry + kIndexKeySize + 4 + 4 * j))));
        // Sorted by address, as set_intersection requires, and without duplicates, so that an
        // object listed twice is found once.
        std::sort(records.begin(), records.end());
        records.erase(std::unique(records.begin(), records.end()), records.end());
        // An earlier entry of the same key counts.
        cache.storeIndexed(std::string_view(stored, strnlen(stored, kIndexKeySize)), std::move(records));
        entry += kIndexKeySize + 4 + 4 * uint64_t{objects};
    }
    // Comes after the last entry: when a bad uid throws midway, the index is not marked complete
    // and a key not yet read is not taken for absent.
    cache.completeIndex();
    return cache.indexed(key, complete);
}

// The records of `set` by the value of their property `name`, from the cache or made once.
ReaderCache::Values valueTable(const CheckedBytes& bytes, ReaderCache& cache, const ReaderCache::Records& set,
                               uint32_t name)
{
    if (auto cached = cache.values(set, name))
        return cached;
    ValueTable table;
    for (Record record : *set) {
        const RecordView view(bytes, record);
        const int64_t index = view.findProperty(name);
        if (index < 0)
            continue;
        const RecordView::Property entry = view.property(static_cast<uint32_t>(index));
        // The table is keyed by the exact value reference, which cannot find a value in another
        // case. One such property makes it useless for the whole set; the empty table is still
        // stored, so the scan is not repeated.
        if (entry.caseInsensitive != 0) {
            table.usable = false;
            table.byValue.clear();
            break;
        }
        // A property without a value matches no pair, so its record is left out. The others keep
        // the order of the set within their value.
        if (entry.value != kNone)
            table.byValue[entry.value].push_back(record);
    }
    return cache.storeValues(set, name, std::move(table));
}

// Needs at least one set, each sorted. The first is copied, as the cached one must stay unchanged,
// and is then narrowed by the others until none are left or nothing remains.
template <typename Sets>
std::vector<Record> intersection(const Sets& sets)
{
    std::vector<Record> result = *sets.front();
    for (size_t i = 1; i < sets.size() && !result.empty(); ++i) {
        std::vector<Record> narrowed;
        std::set_intersection(result.begin(), result.end(), sets[i]->begin(), sets[i]->end(),
                              std::back_inserter(narrowed));
        result = std::move(narrowed);
    }
    return result;
}

// Either reference may be kNone. The pair keeps the pointer `value`, so that text must outlive it.
ResolvedPair resolve(const CheckedBytes& bytes, const char* name, const char* value)
{
    return {findString(bytes, name), findString(bytes, value), value};
}

uint64_t findCollection(const CheckedBytes& bytes, Record record, const char* name)
{
    const uint32_t reference = findString(bytes, name);
    // Offset 0 stands both for a name that the file lacks and for a record without such a
    // collection; the caller gets the same error for either.
    const uint64_t entry = reference == kNone
                               ? 0
                               : RecordView(bytes, record).forEachCollection([&](uint64_t candidate) {
                                     return collectionName(bytes, candidate) == reference;
                                 });
    if (!entry)
        throw Error("not a collection name.");
    return entry;
}

// Keeps the members in stored order, repeated ones included, and throws at the first uid that
// names no object.
std::vector<Record> collectionObjects(const CheckedBytes& bytes, uint64_t collection)
{
    std::vector<Record> objects;
    const uint32_t count = memberCount(bytes, collection);
    objects.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        objects.push_back(recordOf(bytes, member(bytes, collection, i)));
    return objects;
}

// Finds objects through the texts of a group: a text that is an object's uid has that object's
// offset in the word 8 bytes before it, and other texts have kNone there.
std::vector<Record> groupObjects(const CheckedBytes& bytes, uint32_t group)
{
    const uint32_t list = groupList(bytes, group);
    const uint32_t count = bytes.word(list);
    std::vector<Record> objects;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t text = bytes.word(list + 4 + 4 * uint64_t{i});
        const uint32_t object = bytes.word(uint64_t{text} - kStringRecordHeader);
        if (object != kNone) {
            // Only the first word is checked here; the rest of the record is checked as a
            // RecordView reads it.
            bytes.need(object, 4);
            objects.push_back(bytes.base() + object);
        }
    }
    return objects;
}

} // namespace

const char* text_at(const uint8_t* base, uint32_t reference)
{
    return CheckedBytes(base).text(reference);
}

uint32_t find_string(const uint8_t* base, const char* text)
{
    return findString(CheckedBytes(base), text);
}

Record object_of_uid(const uint8_t* base, uint32_t uid)
{
    return recordOf(CheckedBytes(base), uid);
}

const char* get_uid(const uint8_t* base, Record record)
{
    const CheckedBytes bytes(base);
    return bytes.text(RecordView(bytes, record).uid());
}

// Gives null alike for a name that the file lacks, a property that the record lacks and a property
// without a value.
const char* get_property_value(const uint8_t* base, Record record, const char* name)
{
    const CheckedBytes bytes(base);
    const RecordView view(bytes, record);
    const int64_t index = view.findProperty(findString(bytes, name));
    if (index < 0)
        return nullptr;
    const uint32_t value = view.property(static_cast<uint32_t>(index)).value;
    return value == kNone ? nullptr : bytes.text(value);
}

// A property that is present but has no value counts as absent.
bool has_property(const uint8_t* base, Record record, const char* name)
{
    return get_property_value(base, record, name) != nullptr;
}

std::vector<TextPair> get_property_pairs(const uint8_t* base, Record record)
{
    const CheckedBytes bytes(base);
    const RecordView view(bytes, record);
    std::vector<TextPair> pairs;
    const uint32_t count = view.propertyCount();
    pairs.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const RecordView::Property entry = view.property(i);
        // A missing value becomes an empty text here, so it cannot be told from a stored empty
        // one; get_property_entries gives null instead.
        pairs.emplace_back(bytes.text(entry.fullName), entry.value == kNone ? "" : bytes.text(entry.value));
    }
    return pairs;
}

std::vector<PropertyEntry> get_property_entries(const uint8_t* base, Record record)
{
    const CheckedBytes bytes(base);
    const RecordView view(bytes, record);
    const auto textOrNull = [&](uint32_t reference) { return reference == kNone ? nullptr : bytes.text(reference); };
    std::vector<PropertyEntry> entries;
    const uint32_t count = view.propertyCount();
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const RecordView::Property entry = view.property(i);
        entries.push_back({bytes.text(entry.fullName), textOrNull(entry.name), textOrNull(entry.value)});
    }
    return entries;
}

// Throws when there is no such collection and so does not return null; has_collection asks without
// throwing.
const uint8_t* find_collection(const uint8_t* base, Record record, const char* name)
{
    return base + findCollection(CheckedBytes(base), record, name);
}

bool has_collection(const uint8_t* base, Record record, const char* name)
{
    const CheckedBytes bytes(base);
    const uint32_t reference = findString(bytes, name);
    // The entry's offset serves as the answer, 0 being false.
    return reference != kNone && RecordView(bytes, record).forEachCollection([&](uint64_t candidate) {
        return collectionName(bytes, candidate) == reference;
    });
}

std::vector<const char*> get_collection_uids(const uint8_t* base, Record record, const char* name)
{
    const CheckedBytes bytes(base);
    const uint64_t collection = findCollection(bytes, record, name);
    std::vector<const char*> uids;
    const uint32_t count = memberCount(bytes, collection);
    uids.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t uid = member(bytes, collection, i);
        // Called only for its check: a member that names no object throws, though the record
        // itself is not needed.
        recordOf(bytes, uid);
        uids.push_back(bytes.text(uid));
    }
    return uids;
}

std::vector<Record> get_collection_objects(const uint8_t* base, const uint8_t* collection)
{
    const CheckedBytes bytes(base);
    // `collection` is an entry's address as find_collection returns it, not the address of a
    // record.
    return collectionObjects(bytes, bytes.offsetOf(collection));
}

std::vector<const char*> get_collection_names(const uint8_t* base, Record record)
{
    const CheckedBytes bytes(base);
    std::vector<const char*> names;
    RecordView(bytes, record).forEachCollection([&](uint64_t entry) {
        names.push_back(bytes.text(collectionName(bytes, entry)));
        // Returning false keeps the walk going to the last entry.
        return false;
    });
    return names;
}

Record get_referenced_object(const uint8_t* base, Record record, const char* name)
{
    const CheckedBytes bytes(base);
    const RecordView view(bytes, record);
    // A name that the file lacks gives kNone, for which findReference returns -1, so it ends in
    // the same error.
    const int64_t index = view.findReference(findString(bytes, name));
    if (index < 0)
        throw Error("no reference with provided name.");
    return recordOf(bytes, view.reference(static_cast<uint32_t>(index)).second);
}

bool has_reference(const uint8_t* base, Record record, const char* name)
{
    const CheckedBytes bytes(base);
    return RecordView(bytes, record).findReference(findString(bytes, name)) >= 0;
}

std::vector<TextPair> get_reference_pairs(const uint8_t* base, Record record)
{
    const CheckedBytes bytes(base);
    const RecordView view(bytes, record);
    std::vector<TextPair> pairs;
    const uint32_t count = view.referenceCount();
    pairs.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const auto [name, target] = view.reference(i);
        // The target is given as its uid text and is not looked up, so a uid without an object
        // does not throw here.
        pairs.emplace_back(bytes.text(name), bytes.text(target));
    }
    return pairs;
}

std::vector<Record> get_group_objects(const uint8_t* base, uint32_t group)
{
    return groupObjects(CheckedBytes(base), group);
}

double match_score(const uint8_t* base, Record record, const ResolvedFilter& filter)
{
    // The filter's texts are already resolved, so scoring many records does not search for them
    // again.
    return scoreOf(CheckedBytes(base), record, filter.data(), filter.size());
}

// Returns the records that match all pairs, in address order. Pairs found in the index table give
// ready record sets, and the others become checks. One set is narrowed through a table by value
// where possible, several are intersected, and with none the objects of all groups are tested.
std::vector<Record> find_objects(const uint8_t* base, const TextFilter& filter)
{
    // An empty filter finds nothing, although scoreOf would give any record 1 for it.
    if (filter.empty())
        return {};
    const CheckedBytes bytes(base);
    const auto cache = ReaderCache::of(base);

    boost::container::small_vector<ReaderCache::Records, 4> indexedSets;
    boost::container::small_vector<const std::pair<std::string, std::string>*, 4> unindexed;
    for (const auto& pair : filter) {
        // A key longer than the index table's key field is in no entry.
        const size_t length = pair.first.size() + 1 + pair.second.size();
        ReaderCache::Records records;
        // Also keeps the copy inside the buffer. "ObjectType" with "Connector" makes the
        // 20-character key "ObjectType:Connector".
        if (length <= kIndexKeySize) {
            char key[kIndexKeySize];
            std::memcpy(key, pair.first.data(), pair.first.size());
            key[pair.first.size()] = ':';
            std::memcpy(key + pair.first.size() + 1, pair.second.data(), pair.second.size());
            records = indexedRecords(bytes, *cache, std::string_view(key, length));
        }
        // Being in the set already proves an indexed pair, so it is not checked again. A pair
        // without a set may still match and is tested on the records.
        if (records)
            indexedSets.push_back(std::move(records));
        else
            unindexed.push_back(&pair);
    }

    // A name that the file lacks is no object's property. A value it lacks may still equal a
    // case-insensitive property's value in another case, so such a pair is kept.
    boost::container::small_vector<ResolvedPair, 4> checks;
    for (const auto* pair : unindexed) {
        const ResolvedPair resolved = resolve(bytes, pair->first.c_str(), pair->second.c_str());
        if (resolved.name == kNone)
            return {};
        // Repeated pairs would only repeat the same test on each record.
        const bool repeated = std::any_of(checks.begin(), checks.end(), [&](const ResolvedPair& seen) {
            return seen.name == resolved.name && std::strcmp(seen.valueText, resolved.valueText) == 0;
        });
        if (!repeated)
            checks.push_back(resolved);
    }

    std::vector<Record> result;
    const auto keep = [&](Record record) {
        // With no checks left the score is 1 and the record is kept.
        if (scoreOf(bytes, record, checks.data(), checks.size()) > 0)
            result.push_back(record);
    };
    if (indexedSets.size() == 1) {
        // The set's records of the first pair's value, when its table of them is usable.
        if (!checks.empty()) {
            const auto values = valueTable(bytes, *cache, indexedSets.front(), checks.front().name);
            if (values->usable) {
                // A value that the file lacks is kNone, which is never a key of the table. Finding
                // nothing is then right, since a usable table means that no record of the set has
                // this property case-insensitive.
                const auto found = values->byValue.find(checks.front().value);
                if (found == values->byValue.end())
                    return result;
                result.reserve(found->second.size());
                // The first pair is settled by the table; keep tests the other pairs as well.
                for (Record record : found->second)
                    keep(record);
                return result;
            }
        }
        for (Record record : *indexedSets.front())
            keep(record);
        return result;
    }
    if (!indexedSets.empty()) {
        // The intersection is sorted, so the result needs no sorting here.
        for (Record record : intersection(indexedSets))
            keep(record);
        return result;
    }
    // Every group: objects of one chip may sit in any group.
    const uint32_t groups = groupCount(bytes);
    for (uint32_t g = 0; g < groups; ++g) {
        auto records = cache->group(g);
        if (!records)
            records = cache->storeGroup(g, groupObjects(bytes, g));
        for (Record record : *records)
            keep(record);
    }
    // Groups list their objects in the order of their texts; sorting gives the address order that
    // the indexed paths have.
    std::sort(result.begin(), result.end());
    return result;
}

// Collects, in collection order, the features whose PhysicalConnector is `connector`, together
// with the RegisterCache features whatever their connector. Throws when the record has no such
// collection.
std::vector<Record> get_connector_features(const uint8_t* base, Record record,
                                           const char* collection, const char* connector)
{
    const CheckedBytes bytes(base);
    const uint64_t entry = findCollection(bytes, record, collection);
    // Both pairs are resolved once, before the loop, so that each feature costs only comparisons
    // of its properties.
    const ResolvedPair onConnector[] = {resolve(bytes, "PhysicalConnector", connector)};
    const ResolvedPair registerCache[] = {resolve(bytes, "FeatureType", "RegisterCache")};
    std::vector<Record> features;
    for (Record feature : collectionObjects(bytes, entry))
        if (scoreOf(bytes, feature, onConnector, 1) > 0 || scoreOf(bytes, feature, registerCache, 1) > 0)
            features.push_back(feature);
    return features;
}

void release_caches(const uint8_t* base)
{
    // Cached records are addresses inside this mapping, so they are of no use once it is gone.
    ReaderCache::release(base);
    MappingGuard::release(base);
}

} // namespace vod
