// One column of a register grid as its host keeps it: the property shown, its width and the id
// the tree control names the column by.
#pragma once

#include <ztk/auto_ptr.h>
#include <ztk/ref_obj.h>
#include <ztk/string.h>

#include <utility>
#include <vector>

namespace KavrelCtrls {

class ColumnHeader : public ztk::ref_obj {
public:
    ColumnHeader() = default;
    ColumnHeader(const ztk::string& name_, int width_, int columnId_) : name(name_), width(width_), columnId(columnId_)
    {
    }

    ztk::string name;
    int width = 0;
    int columnId = 0;
};

// Columns offered to the user, each with whether it is to be shown.
using ColumnCandidates = std::vector<std::pair<ztk::auto_ptr<ColumnHeader>, bool>>;

// The in-place editor of a column.
enum EditorType : unsigned long {
    noEditor = 0,
    textEditor = 1, // the tree control's label editor
    listEditor = 2, // the grid's drop-down list
};

} // namespace KavrelCtrls
