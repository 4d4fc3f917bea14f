// The model's menu maps filled from the core's lists, as the console menus and the Options popup
// build them, and the way back from a command id of a range to its map entry. A range holds
// kMenuRangeCount ids: the entries beyond get no id and cannot be chosen.
#pragma once

#include "ConsoleIds.h"
#include "TerminalData.h"

#include <iterator>
#include <utility>
#include <vector>

namespace Console {

// The command map's entries without a command, and the completion word each brings.
struct BuiltInCommand {
    const wchar_t* usage;
    const wchar_t* word;
};
const std::vector<BuiltInCommand>& builtInCommands();

// Empties the project map and stores every project under its name (a later one replaces an
// earlier one of the same name); the first becomes current when none is.
void fillProjectMap(TerminalData& data, const std::vector<IKV_ProjectPtr>& projects);
// Empties the component map and stores every component under its name; the first becomes
// current when none is.
void fillComponentMap(TerminalData& data, const std::vector<IKV_ElectronicComponentPtr>& components);
// Empties the command map, stores every command under its usage text and then the built-in
// entries (which replace a command of the same text); adds the words of both. The core's
// failures in a usage text are raised.
void fillCommandMap(TerminalData& data, const std::vector<IKV_CommandPtr>& commands);

// The map's keys that get ids, in key order.
template <class Map>
std::vector<_bstr_t> menuKeys(const Map& map)
{
    std::vector<_bstr_t> keys;
    for (auto entry = map.begin(); entry != map.end() && keys.size() < kMenuRangeCount; ++entry)
        keys.push_back(entry->first);
    return keys;
}

// The entry of the id in the range starting at `first`; the map's end for an id outside the
// range or beyond the map.
template <class Map>
typename Map::const_iterator entryOfId(const Map& map, unsigned int id, unsigned int first)
{
    if (id < first || id - first >= kMenuRangeCount || id - first >= map.size())
        return map.end();
    return std::next(map.begin(), static_cast<long>(id - first));
}

} // namespace Console
