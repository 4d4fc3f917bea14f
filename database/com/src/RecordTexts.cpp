/*
 * Copies a mapped record into plain strings and answers look-ups from them. RecordTexts::of does
 * all the reading of the mapping, and it also settles there whether each target or member names an
 * object, because the copy has no mapping to ask later. The look-ups then use only the stored
 * texts and flags, and turn a false flag into the "invalid object uid" failure at the time of the
 * request.
 */
#include "RecordTexts.h"

#include "vod/VodError.h"
#include "vod/VodFormat.h"

#include <algorithm>

namespace dbo {

namespace {

bool namesObject(const uint8_t* base, const char* uid)
{
    // A vod::Error from either step, finding the string or finding its object, becomes the answer
    // false, so one bad target does not stop the copying of the record.
    try {
        vod::object_of_uid(base, vod::find_string(base, uid));
        return true;
    } catch (const vod::Error&) {
        return false;
    }
}

RecordTexts::Collection collectionOf(const uint8_t* base, vod::Record record, const char* name)
{
    RecordTexts::Collection collection{name, {}, true};
    try {
        // The whole uid list is fetched before the first member is added, so a vod::Error from the
        // fetch leaves members empty.
        for (const char* uid : vod::get_collection_uids(base, record, name))
            collection.members.emplace_back(uid);
    } catch (const vod::Error&) {
        collection.membersAreObjects = false;
    }
    return collection;
}

template <class Entry>
const Entry* firstNamed(const std::vector<Entry>& entries, const std::string& name)
{
    // Searches in record order: of entries with the same name, the first wins.
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.name == name; });
    return found == entries.end() ? nullptr : &*found;
}

} // namespace

RecordTexts RecordTexts::of(const uint8_t* base, vod::Record record)
{
    RecordTexts texts;
    texts.uid = vod::get_uid(base, record);
    for (const vod::PropertyEntry& entry : vod::get_property_entries(base, record)) {
        Property property{entry.fullName, std::nullopt, std::nullopt};
        // Null stands for an absent text and must not reach std::string, which cannot be assigned
        // from a null pointer.
        if (entry.name)
            property.name = entry.name;
        if (entry.value)
            property.value = entry.value;
        texts.properties.push_back(std::move(property));
    }
    for (const auto& [name, target] : vod::get_reference_pairs(base, record))
        texts.references.push_back({name, target, namesObject(base, target)});
    for (const char* name : vod::get_collection_names(base, record))
        texts.collections.push_back(collectionOf(base, record, name));
    return texts;
}

const std::string* RecordTexts::propertyValue(const std::string& name) const
{
    for (const Property& property : properties)
        if (property.fullName == name || property.name == name)
            return property.value ? &*property.value : nullptr;
    return nullptr;
}

const RecordTexts::Reference& RecordTexts::reference(const std::string& name) const
{
    const Reference* found = firstNamed(references, name);
    if (!found)
        throw vod::Error("no reference with provided name.");
    // Tested apart from presence, so hasReference can be true for a name on which this method
    // throws.
    if (!found->targetIsObject)
        throw vod::Error("invalid object uid");
    return *found;
}

const RecordTexts::Collection& RecordTexts::collection(const std::string& name) const
{
    const Collection* found = firstNamed(collections, name);
    if (!found)
        throw vod::Error("not a collection name.");
    if (!found->membersAreObjects)
        throw vod::Error("invalid object uid");
    return *found;
}

bool RecordTexts::hasReference(const std::string& name) const
{
    return firstNamed(references, name) != nullptr;
}

bool RecordTexts::hasCollection(const std::string& name) const
{
    return firstNamed(collections, name) != nullptr;
}

} // namespace dbo
