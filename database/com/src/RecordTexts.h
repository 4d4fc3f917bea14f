// The texts of one object record of the chip database, held apart from any mapping: what a
// database object answers about itself, with the mapped record's look-up rules and failures.
// A copy of a record that travelled to another process answers from them.
#pragma once

#include "vod/VodReader.h"

#include <optional>
#include <string>
#include <vector>

namespace dbo {

struct RecordTexts {
    struct Property {
        std::string fullName;
        std::optional<std::string> name; // the name without its flags
        std::optional<std::string> value;
        bool operator==(const Property&) const = default;
    };
    struct Reference {
        std::string name;
        std::string target;    // the target's uid
        bool targetIsObject{}; // the uid names an object of the database
        bool operator==(const Reference&) const = default;
    };
    struct Collection {
        std::string name;
        std::vector<std::string> members; // uids; empty when a member names no object
        bool membersAreObjects{};
        bool operator==(const Collection&) const = default;
    };

    // The digest of the database the record came from (getDatabaseDigest of its process).
    uint64_t databaseDigest = 0;
    std::string uid;
    std::vector<Property> properties;
    std::vector<Reference> references;
    std::vector<Collection> collections;

    bool operator==(const RecordTexts&) const = default;

    // The texts of a record of a mapping.
    static RecordTexts of(const uint8_t* base, vod::Record record);

    // The value of the first property whose full or stripped name is `name`: null when that
    // property has no value or there is none.
    const std::string* propertyValue(const std::string& name) const;
    // The first reference or collection of that name; "no reference with provided name." /
    // "not a collection name." when there is none, "invalid object uid" when its target or a
    // member names no object.
    const Reference& reference(const std::string& name) const;
    const Collection& collection(const std::string& name) const;
    bool hasReference(const std::string& name) const;
    bool hasCollection(const std::string& name) const;
};

} // namespace dbo
