// Read operations straight from a mapping of "databases.vod".
//
// `base` is the first byte of the mapping. Texts are returned as pointers into the mapping
// (zero-terminated, 8-bit) and records as the addresses of object records; both live as long as
// the mapping. Failures throw vod::Error with the message that callers report.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vod {

using Record = const uint8_t*;
using TextPair = std::pair<const char*, const char*>;

// Pairs (property name, value) as a caller gives them; a pair given twice counts twice.
using TextFilter = std::vector<std::pair<std::string, std::string>>;

// A filter pair turned into text references. `value` is none when the text is not in the file;
// `valueText` is the caller's text, which a case-insensitive property compares with.
struct ResolvedPair {
    uint32_t name;
    uint32_t value;
    const char* valueText;
};
using ResolvedFilter = std::vector<ResolvedPair>;

// The text reference of `text`, or kNone when the file does not hold it.
uint32_t find_string(const uint8_t* base, const char* text);
// The text at a text reference.
const char* text_at(const uint8_t* base, uint32_t reference);

// The record of the object whose uid is at `uid`; "invalid object uid" when none is.
Record object_of_uid(const uint8_t* base, uint32_t uid);
const char* get_uid(const uint8_t* base, Record record);

// Properties match by full name (with flags) or by stripped name; the first match counts.
const char* get_property_value(const uint8_t* base, Record record, const char* name);  // or null
bool has_property(const uint8_t* base, Record record, const char* name);
// (full name, value) of every property, in record order.
std::vector<TextPair> get_property_pairs(const uint8_t* base, Record record);
// Every property entry as the look-ups above see it, in record order; a stripped name or value
// the entry lacks is null.
struct PropertyEntry {
    const char* fullName;
    const char* name;
    const char* value;
};
std::vector<PropertyEntry> get_property_entries(const uint8_t* base, Record record);

// The collection entry of that name; "not a collection name." when the record has none.
const uint8_t* find_collection(const uint8_t* base, Record record, const char* name);
std::vector<const char*> get_collection_uids(const uint8_t* base, Record record, const char* name);
std::vector<Record> get_collection_objects(const uint8_t* base, const uint8_t* collection);
std::vector<const char*> get_collection_names(const uint8_t* base, Record record);
bool has_collection(const uint8_t* base, Record record, const char* name);

// The target of the first reference of that name; "no reference with provided name." when none.
Record get_referenced_object(const uint8_t* base, Record record, const char* name);
bool has_reference(const uint8_t* base, Record record, const char* name);
// (name, target uid) of every reference, in record order, targets unchecked.
std::vector<TextPair> get_reference_pairs(const uint8_t* base, Record record);

// The records of the objects whose uids are in group `group` (its position in the group table).
std::vector<Record> get_group_objects(const uint8_t* base, uint32_t group);

// Above 0 when every pair matches a property of the record: by reference for ordinary
// properties, ignoring case for properties flagged "caseinsensitive". 1 for an empty filter.
double match_score(const uint8_t* base, Record record, const ResolvedFilter& filter);

// The records that match every pair, in file order. Pairs on an indexed key use the index; the
// rest are checked on the indexed objects, or on every object when no pair is indexed.
std::vector<Record> find_objects(const uint8_t* base, const TextFilter& filter);

// The members of the collection whose "PhysicalConnector" is `connector`, or else whose
// "FeatureType" is "RegisterCache", in collection order.
std::vector<Record> get_connector_features(const uint8_t* base, Record record,
                                           const char* collection, const char* connector);

// Forgets the search caches and the guard of a mapping; call it before the mapping is closed.
void release_caches(const uint8_t* base);

} // namespace vod
