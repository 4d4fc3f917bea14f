/*
 * Expands a separated list of indices into pairs of index and text by reading one numbered key per
 * index, and builds the names of those keys.
 */
#include "ztk/iprofile.h"

#include <cstdlib>
#include <vector>

namespace ztk {

namespace {

std::vector<long> parse_indices(const string& list, char separator)
{
    std::vector<long> indices;
    string::size_type start = 0;
    while (start < list.size()) {
        string::size_type end = list.find(separator, start);
        if (end == string::npos)
            end = list.size();
        // An empty item ends the list: "3,7,,9" gives 3 and 7. A single trailing separator changes
        // nothing.
        if (end == start)
            break;
        indices.push_back(std::atoi(list.substr(start, end - start).c_str()));
        start = end + 1;
    }
    return indices;
}

} // namespace

iprofile::~iprofile() = default;

string iprofile::indexed_key(const string& key, long index)
{
    return string().format("%s%d", key.c_str(), static_cast<int>(index));
}

void iprofile::read_index_list(const string& section, const string& key, char separator, const string& prefix,
                               index_list& values)
{
    values.clear();
    // With prefix "item" and the list "3,7", the keys item3 and item7 are read in that order.
    const string list = read_string(section, key, string());
    for (long index : parse_indices(list, separator))
        values.emplace_back(index, read_string(section, indexed_key(prefix, index), string()));
}

} // namespace ztk
