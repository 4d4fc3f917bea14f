// The kind of a tree row as the grid's sources read it: a register or bit field, a named group,
// a register block, an information row, or 0 for anything else (the root).
#pragma once

#include "model/RegisterEntry.h"
#include "zfw/ctrl/TreeCtrl.h"

namespace KavrelCtrls {

inline unsigned long kindOf(const Zfw::Ctrl::Object& row)
{
    auto* entry = dynamic_cast<RegisterEntryBase*>(row.get());
    return entry ? entry->getEntryType() : 0;
}

inline bool isGroupKind(unsigned long kind)
{
    return kind == registerGroupEntry || kind == registerBlockEntry;
}

} // namespace KavrelCtrls
