/*
 * Stores profile values as text in one flat map, so that a test can write settings, read them back
 * or look at the raw entries. Integers and booleans are turned into text on writing and back on
 * reading, and the indexed calls build a key with indexed_key and then use the plain ones. Lists
 * and binary data are not kept, so only strings, integers and booleans make the round trip.
 */
#pragma once

#include <map>
#include <string>

#include "ztk/iprofile.h"

namespace zfwtest {

// An iprofile kept in a map, for round trips.
class MemoryProfile : public ztk::iprofile {
public:
    using string = ztk::string;
    std::map<std::string, std::string> values;

    // Joins both parts into one map key: section "a" and key "b" give "a|b". Reads and writes must
    // both go through here to meet at the same entry.
    static std::string at(const string& section, const string& key) { return std::string(section) + "|" + key.c_str(); }

    string read_string(const string& section, const string& key, const string& fallback) override
    {
        auto found = values.find(at(section, key));
        return found != values.end() ? string(found->second) : fallback;
    }
    long read_int(const string& section, const string& key, long fallback) override
    {
        auto found = values.find(at(section, key));
        // The fallback covers a missing key only. Stored text that does not start with a number,
        // such as the "true" of write_bool, makes std::stol throw.
        return found != values.end() ? std::stol(found->second) : fallback;
    }
    bool read_bool(const string& section, const string& key, bool fallback) override
    {
        // The fallback travels as text, so a missing key compares equal to "true" exactly when the
        // fallback is true. Stored text other than "true" reads as false, even the "1" that
        // write_int leaves.
        return read_string(section, key, fallback ? "true" : "false") == "true";
    }
    void write_string(const string& section, const string& key, const string& value) override
    {
        values[at(section, key)] = value;
    }
    void write_int(const string& section, const string& key, long value) override
    {
        values[at(section, key)] = std::to_string(value);
    }
    void write_bool(const string& section, const string& key, bool value) override
    {
        values[at(section, key)] = value ? "true" : "false";
    }
    void read_multiple(const string&, const string&, char, const string&, index_list& list) override { list.clear(); }
    string read_by_index_string(const string& section, const string& key, long index) override
    {
        // An index with no entry reads as an empty string, and as 0 in the integer version.
        return read_string(section, indexed_key(key, index), string());
    }
    long read_by_index_int(const string& section, const string& key, long index) override
    {
        return read_int(section, indexed_key(key, index), 0);
    }
    void write_by_index_string(const string& section, const string& key, long index, const string& value) override
    {
        write_string(section, indexed_key(key, index), value);
    }
    void write_binary(const string&, const string&, const void*, unsigned long) override {}
    unsigned long get_binary_size(const string&, const string&) override { return 0; }
    void read_binary(const string&, const string&, void*, unsigned long) override {}
};

} // namespace zfwtest
