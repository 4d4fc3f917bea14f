// Text property lists of connections and devices, addressed by 0-based index.
#pragma once

#include <string>
#include <vector>

namespace kvp {

struct PropertyPair {
    std::wstring name;
    std::wstring value;
};

using PropertyList = std::vector<PropertyPair>;

// True when 0 <= index < the list's size.
bool hasIndex(const PropertyList& list, int index);

// Copies name and value; NullArgument, and nothing copied, unless both buffers hold their text.
int copyProperty(const PropertyPair& pair, wchar_t* name, int nameCapacity, wchar_t* value,
                 int valueCapacity);

} // namespace kvp
