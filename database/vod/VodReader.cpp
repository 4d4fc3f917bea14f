#include "vod/VodReader.h"

#include "vod/ReaderCache.h"
#include "vod/VodError.h"
#include "vod/VodFormat.h"

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <cstring>

namespace vod {

namespace {

uint32_t load(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The parts of an object record: uid, properties, references, collections.
class RecordView {
public:
    explicit RecordView(Record record) : m_record(record) {}

    uint32_t propertyCount() const { return load(m_record + 4); }
    struct Property {
        uint32_t fullName, name, value, caseInsensitive;
    };
    Property property(uint32_t i) const
    {
        const uint8_t* entry = m_record + 8 + kPropertyEntrySize * i;
        return {load(entry), load(entry + 4), load(entry + 8), load(entry + 12)};
    }
    // The first property whose full or stripped name is the reference `name`, or -1.
    int64_t findProperty(uint32_t name) const
    {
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

    const uint8_t* referenceTable() const { return m_record + 8 + kPropertyEntrySize * propertyCount(); }
    uint32_t referenceCount() const { return load(referenceTable()); }
    // The first reference named by the reference `name`, or -1.
    int64_t findReference(uint32_t name) const
    {
        if (name == kNone)
            return -1;
        const uint32_t count = referenceCount();
        for (uint32_t i = 0; i < count; ++i)
            if (reference(i).first == name)
                return i;
        return -1;
    }
    // (name, target uid) of reference i.
    std::pair<uint32_t, uint32_t> reference(uint32_t i) const
    {
        const uint8_t* entry = referenceTable() + 4 + kReferenceEntrySize * i;
        return {load(entry), load(entry + 4)};
    }

    const uint8_t* collectionTable() const { return referenceTable() + 4 + kReferenceEntrySize * referenceCount(); }
    // Calls visit(entry) for each collection entry until it returns true; returns that entry.
    template <typename Visit>
    const uint8_t* forEachCollection(Visit visit) const
    {
        const uint8_t* table = collectionTable();
        const uint32_t count = load(table);
        const uint8_t* entry = table + 4;
        for (uint32_t i = 0; i < count; ++i) {
            if (visit(entry))
                return entry;
            entry += 8 + 4 * static_cast<size_t>(load(entry + 4));
        }
        return nullptr;
    }

private:
    Record m_record;
};

uint32_t collectionName(const uint8_t* entry)
{
    return load(entry);
}

uint32_t memberCount(const uint8_t* entry)
{
    return load(entry + 4);
}

uint32_t member(const uint8_t* entry, uint32_t i)
{
    return load(entry + 8 + 4 * static_cast<size_t>(i));
}

uint32_t groupCount(const uint8_t* base)
{
    return word_at(base, word_at(base, header::kGroupTableOffset));
}

uint32_t groupList(const uint8_t* base, uint32_t group)
{
    return word_at(base, word_at(base, header::kGroupTableOffset) + 4 + 4 * group);
}

bool caseInsensitiveEqual(const char* a, const char* b)
{
    return _stricmp(a, b) == 0;
}

bool pairMatches(const uint8_t* base, const RecordView& view, const ResolvedPair& pair)
{
    const int64_t index = view.findProperty(pair.name);
    if (index < 0)
        return false;
    const RecordView::Property entry = view.property(static_cast<uint32_t>(index));
    if (entry.value == kNone)
        return false;
    if (entry.value == pair.value)
        return true;
    return entry.caseInsensitive != 0 && pair.valueText &&
           caseInsensitiveEqual(text_at(base, entry.value), pair.valueText);
}

double scoreOf(const uint8_t* base, Record record, const ResolvedPair* pairs, size_t count)
{
    if (count == 0)
        return 1.0;
    const RecordView view(record);
    for (size_t i = 0; i < count; ++i)
        if (!pairMatches(base, view, pairs[i]))
            return 0.0;
    return static_cast<double>(count) / view.propertyCount();
}

// The index table's record set of `key`, or null when the table has none. The first search
// stores every set of the table, so that a key the table lacks is told at once afterwards.
ReaderCache::Records indexedRecords(const uint8_t* base, ReaderCache& cache, std::string_view key)
{
    bool complete = false;
    if (auto cached = cache.indexed(key, complete); cached || complete)
        return cached;
    const uint32_t table = word_at(base, header::kIndexTableOffset);
    const uint32_t count = word_at(base, table);
    uint32_t entry = table + 4;
    for (uint32_t i = 0; i < count; ++i) {
        const char* stored = text_at(base, entry);
        const uint32_t objects = word_at(base, entry + kIndexKeySize);
        std::vector<Record> records;
        records.reserve(objects);
        for (uint32_t j = 0; j < objects; ++j)
            records.push_back(object_of_uid(base, word_at(base, entry + kIndexKeySize + 4 + 4 * j)));
        std::sort(records.begin(), records.end());
        records.erase(std::unique(records.begin(), records.end()), records.end());
        // An earlier entry of the same key counts.
        cache.storeIndexed(std::string_view(stored, strnlen(stored, kIndexKeySize)), std::move(records));
        entry += kIndexKeySize + 4 + 4 * objects;
    }
    cache.completeIndex();
    return cache.indexed(key, complete);
}

// The records of `set` by the value of their property `name`, from the cache or made once.
ReaderCache::Values valueTable(ReaderCache& cache, const ReaderCache::Records& set, uint32_t name)
{
    if (auto cached = cache.values(set, name))
        return cached;
    ValueTable table;
    for (Record record : *set) {
        const RecordView view(record);
        const int64_t index = view.findProperty(name);
        if (index < 0)
            continue;
        const RecordView::Property entry = view.property(static_cast<uint32_t>(index));
        if (entry.caseInsensitive != 0) {
            table.usable = false;
            table.byValue.clear();
            break;
        }
        if (entry.value != kNone)
            table.byValue[entry.value].push_back(record);
    }
    return cache.storeValues(set, name, std::move(table));
}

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

ResolvedPair resolve(const uint8_t* base, const char* name, const char* value)
{
    return {find_string(base, name), find_string(base, value), value};
}

} // namespace

uint32_t find_string(const uint8_t* base, const char* text)
{
    if (*text) {
        if (const TextIndex* texts = ReaderCache::textsOf(base))
            return texts->find(text);
    }
    // The empty text (the first group's record of it), or any text before the table is built.
    const uint32_t groups = groupCount(base);
    for (uint32_t g = 0; g < groups; ++g) {
        const uint32_t list = groupList(base, g);
        int64_t low = 0;
        int64_t high = static_cast<int64_t>(word_at(base, list)) - 1;
        while (high >= low) {
            const int64_t middle = (low + high) / 2;
            const uint32_t reference = word_at(base, list + 4 + 4 * static_cast<uint32_t>(middle));
            const int order = std::strcmp(text, text_at(base, reference));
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

Record object_of_uid(const uint8_t* base, uint32_t uid)
{
    if (uid == kNone || uid < kStringRecordHeader)
        throw Error("invalid object uid");
    const uint32_t offset = word_at(base, uid - kStringRecordHeader);
    if (offset == kNone || word_at(base, offset) != uid)
        throw Error("invalid object uid");
    return base + offset;
}

const char* get_uid(const uint8_t* base, Record record)
{
    return text_at(base, load(record));
}

const char* get_property_value(const uint8_t* base, Record record, const char* name)
{
    const RecordView view(record);
    const int64_t index = view.findProperty(find_string(base, name));
    if (index < 0)
        return nullptr;
    const uint32_t value = view.property(static_cast<uint32_t>(index)).value;
    return value == kNone ? nullptr : text_at(base, value);
}

bool has_property(const uint8_t* base, Record record, const char* name)
{
    return get_property_value(base, record, name) != nullptr;
}

std::vector<TextPair> get_property_pairs(const uint8_t* base, Record record)
{
    const RecordView view(record);
    std::vector<TextPair> pairs;
    const uint32_t count = view.propertyCount();
    pairs.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const RecordView::Property entry = view.property(i);
        pairs.emplace_back(text_at(base, entry.fullName),
                           entry.value == kNone ? "" : text_at(base, entry.value));
    }
    return pairs;
}

std::vector<PropertyEntry> get_property_entries(const uint8_t* base, Record record)
{
    const RecordView view(record);
    const auto textOrNull = [&](uint32_t reference) { return reference == kNone ? nullptr : text_at(base, reference); };
    std::vector<PropertyEntry> entries;
    const uint32_t count = view.propertyCount();
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const RecordView::Property entry = view.property(i);
        entries.push_back({text_at(base, entry.fullName), textOrNull(entry.name), textOrNull(entry.value)});
    }
    return entries;
}

const uint8_t* find_collection(const uint8_t* base, Record record, const char* name)
{
    const uint32_t reference = find_string(base, name);
    const uint8_t* entry = reference == kNone
                               ? nullptr
                               : RecordView(record).forEachCollection([&](const uint8_t* candidate) {
                                     return collectionName(candidate) == reference;
                                 });
    if (!entry)
        throw Error("not a collection name.");
    return entry;
}

bool has_collection(const uint8_t* base, Record record, const char* name)
{
    const uint32_t reference = find_string(base, name);
    return reference != kNone && RecordView(record).forEachCollection([&](const uint8_t* candidate) {
        return collectionName(candidate) == reference;
    });
}

std::vector<const char*> get_collection_uids(const uint8_t* base, Record record, const char* name)
{
    const uint8_t* collection = find_collection(base, record, name);
    std::vector<const char*> uids;
    const uint32_t count = memberCount(collection);
    uids.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t uid = member(collection, i);
        object_of_uid(base, uid);
        uids.push_back(text_at(base, uid));
    }
    return uids;
}

std::vector<Record> get_collection_objects(const uint8_t* base, const uint8_t* collection)
{
    std::vector<Record> objects;
    const uint32_t count = memberCount(collection);
    objects.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        objects.push_back(object_of_uid(base, member(collection, i)));
    return objects;
}

std::vector<const char*> get_collection_names(const uint8_t* base, Record record)
{
    std::vector<const char*> names;
    RecordView(record).forEachCollection([&](const uint8_t* entry) {
        names.push_back(text_at(base, collectionName(entry)));
        return false;
    });
    return names;
}

Record get_referenced_object(const uint8_t* base, Record record, const char* name)
{
    const RecordView view(record);
    const int64_t index = view.findReference(find_string(base, name));
    if (index < 0)
        throw Error("no reference with provided name.");
    return object_of_uid(base, view.reference(static_cast<uint32_t>(index)).second);
}

bool has_reference(const uint8_t* base, Record record, const char* name)
{
    return RecordView(record).findReference(find_string(base, name)) >= 0;
}

std::vector<TextPair> get_reference_pairs(const uint8_t* base, Record record)
{
    const RecordView view(record);
    std::vector<TextPair> pairs;
    const uint32_t count = view.referenceCount();
    pairs.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const auto [name, target] = view.reference(i);
        pairs.emplace_back(text_at(base, name), text_at(base, target));
    }
    return pairs;
}

std::vector<Record> get_group_objects(const uint8_t* base, uint32_t group)
{
    const uint32_t list = groupList(base, group);
    const uint32_t count = word_at(base, list);
    std::vector<Record> objects;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t text = word_at(base, list + 4 + 4 * i);
        const uint32_t object = word_at(base, text - kStringRecordHeader);
        if (object != kNone)
            objects.push_back(base + object);
    }
    return objects;
}

double match_score(const uint8_t* base, Record record, const ResolvedFilter& filter)
{
    return scoreOf(base, record, filter.data(), filter.size());
}

std::vector<Record> find_objects(const uint8_t* base, const TextFilter& filter)
{
    if (filter.empty())
        return {};
    const auto cache = ReaderCache::of(base);

    boost::container::small_vector<ReaderCache::Records, 4> indexedSets;
    boost::container::small_vector<const std::pair<std::string, std::string>*, 4> unindexed;
    for (const auto& pair : filter) {
        // A key longer than the index table's key field is in no entry.
        const size_t length = pair.first.size() + 1 + pair.second.size();
        ReaderCache::Records records;
        if (length <= kIndexKeySize) {
            char key[kIndexKeySize];
            std::memcpy(key, pair.first.data(), pair.first.size());
            key[pair.first.size()] = ':';
            std::memcpy(key + pair.first.size() + 1, pair.second.data(), pair.second.size());
            records = indexedRecords(base, *cache, std::string_view(key, length));
        }
        if (records)
            indexedSets.push_back(std::move(records));
        else
            unindexed.push_back(&pair);
    }

    // A name that the file lacks is no object's property. A value it lacks may still equal a
    // case-insensitive property's value in another case, so such a pair is kept.
    boost::container::small_vector<ResolvedPair, 4> checks;
    for (const auto* pair : unindexed) {
        const ResolvedPair resolved = resolve(base, pair->first.c_str(), pair->second.c_str());
        if (resolved.name == kNone)
            return {};
        const bool repeated = std::any_of(checks.begin(), checks.end(), [&](const ResolvedPair& seen) {
            return seen.name == resolved.name && std::strcmp(seen.valueText, resolved.valueText) == 0;
        });
        if (!repeated)
            checks.push_back(resolved);
    }

    std::vector<Record> result;
    const auto keep = [&](Record record) {
        if (scoreOf(base, record, checks.data(), checks.size()) > 0)
            result.push_back(record);
    };
    if (indexedSets.size() == 1) {
        // The set's records of the first pair's value, when its table of them is usable.
        if (!checks.empty()) {
            const auto values = valueTable(*cache, indexedSets.front(), checks.front().name);
            if (values->usable) {
                const auto found = values->byValue.find(checks.front().value);
                if (found == values->byValue.end())
                    return result;
                result.reserve(found->second.size());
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
        for (Record record : intersection(indexedSets))
            keep(record);
        return result;
    }
    // Every group: objects of one chip may sit in any group.
    const uint32_t groups = groupCount(base);
    for (uint32_t g = 0; g < groups; ++g) {
        auto records = cache->group(g);
        if (!records)
            records = cache->storeGroup(g, get_group_objects(base, g));
        for (Record record : *records)
            keep(record);
    }
    std::sort(result.begin(), result.end());
    return result;
}

std::vector<Record> get_connector_features(const uint8_t* base, Record record,
                                           const char* collection, const char* connector)
{
    const uint8_t* entry = find_collection(base, record, collection);
    const ResolvedFilter onConnector{resolve(base, "PhysicalConnector", connector)};
    const ResolvedFilter registerCache{resolve(base, "FeatureType", "RegisterCache")};
    std::vector<Record> features;
    for (Record feature : get_collection_objects(base, entry))
        if (match_score(base, feature, onConnector) > 0 || match_score(base, feature, registerCache) > 0)
            features.push_back(feature);
    return features;
}

void release_caches(const uint8_t* base)
{
    ReaderCache::release(base);
}

} // namespace vod
