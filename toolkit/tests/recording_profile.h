/*
 * Stands in for a real profile in tests: each override first logs its arguments through record(),
 * then answers from a map or with a fixed value. Strings, integers and binary blocks that are
 * written go into the maps that the reads consult, so they can be read back. Booleans and indexed
 * values are logged but not kept. Tests may also fill the maps beforehand, with keys in the form
 * that at() builds.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ztk/iprofile.h"

namespace ztk_test {

// A profile that answers from maps and records every call it receives as one line.
class recording_profile : public ztk::iprofile {
public:
    using string = ztk::string;

    // In order of arrival, as operation, section, key and argument with one blank between them. An
    // empty argument leaves a blank at the end, as in "get_binary_size A\S b ".
    std::vector<std::string> calls;
    std::map<std::string, std::string> strings;
    // Separate from strings: a value from write_int isn't found by read_string.
    std::map<std::string, long> ints;
    std::map<std::string, std::string> blocks;

    // Section A\S and key K give "A\S|K", the form a test must use when it fills a map itself.
    static std::string at(const string& section, const string& key) { return std::string(section) + "|" + key.c_str(); }

    string read_string(const string& section, const string& key, const string& default_value) override
    {
        record("read_string", section, key, default_value);
        // find() rather than operator[], so that a miss adds no entry to the map.
        const auto found = strings.find(at(section, key));
        return found != strings.end() ? string(found->second) : default_value;
    }
    long read_int(const string& section, const string& key, long default_value) override
    {
        record("read_int", section, key, std::to_string(default_value));
        const auto found = ints.find(at(section, key));
        return found != ints.end() ? found->second : default_value;
    }
    bool read_bool(const string& section, const string& key, bool default_value) override
    {
        record("read_bool", section, key, default_value ? "true" : "false");
        // Booleans have no map, so the default comes back even after a write_bool for the same
        // key.
        return default_value;
    }
    void write_string(const string& section, const string& key, const string& value) override
    {
        record("write_string", section, key, value);
        strings[at(section, key)] = value;
    }
    void write_int(const string& section, const string& key, long value) override
    {
        record("write_int", section, key, std::to_string(value));
        ints[at(section, key)] = value;
    }
    void write_bool(const string& section, const string& key, bool value) override
    {
        record("write_bool", section, key, value ? "true" : "false");
    }
    // The unnamed char isn't logged. The list is emptied, so entries from an earlier call don't
    // stay in it.
    void read_multiple(const string& section, const string& key, char, const string& prefix,
                       index_list& values) override
    {
        record("read_multiple", section, key, prefix);
        values.clear();
    }
    string read_by_index_string(const string& section, const string& key, long index) override
    {
        record("read_by_index_string", section, key, std::to_string(index));
        return string();
    }
    long read_by_index_int(const string& section, const string& key, long index) override
    {
        record("read_by_index_int", section, key, std::to_string(index));
        return 0;
    }
    void write_by_index_string(const string& section, const string& key, long index, const string& value) override
    {
        // record() takes a single argument, so index and value are joined: 3 and "x" become "3=x".
        record("write_by_index_string", section, key, std::to_string(index) + "=" + value.c_str());
    }
    void write_binary(const string& section, const string& key, const void* data, unsigned long size) override
    {
        // The length comes from size, not from a terminator, so zero bytes inside the block are
        // kept.
        const std::string bytes(static_cast<const char*>(data), size);
        record("write_binary", section, key, bytes);
        blocks[at(section, key)] = bytes;
    }
    unsigned long get_binary_size(const string& section, const string& key) override
    {
        record("get_binary_size", section, key, "");
        const auto found = blocks.find(at(section, key));
        // A missing block and an empty one both report 0.
        return found != blocks.end() ? static_cast<unsigned long>(found->second.size()) : 0;
    }
    void read_binary(const string& section, const string& key, void* data, unsigned long size) override
    {
        record("read_binary", section, key, std::to_string(size));
        const auto found = blocks.find(at(section, key));
        // Copies only when size equals the stored length exactly; otherwise the caller's buffer
        // stays untouched, and nothing but the unchanged bytes shows it.
        if (found != blocks.end() && found->second.size() == size)
            found->second.copy(static_cast<char*>(data), size);
    }

    // Counts whole lines, argument and final blank included; each comparison adds 0 or 1.
    std::size_t count(const std::string& line) const
    {
        std::size_t n = 0;
        for (const auto& call : calls)
            n += call == line;
        return n;
    }

private:
    // Called before the map is consulted, so reads that find nothing are logged too.
    void record(const char* operation, const string& section, const string& key, const std::string& argument)
    {
        calls.push_back(std::string(operation) + " " + section.c_str() + " " + key.c_str() + " " + argument);
    }
};

} // namespace ztk_test
