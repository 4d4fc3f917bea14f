#pragma once

#include <utility>
#include <vector>

#include "zfw/ctrl/OutputRecords.h"

namespace Zfw::Ctrl {

class Uniscribe;

// The view port's header columns in display order; index = display position. Outside
// columns mode the geometry answers are 0 (or none).
class ZFW_TREECTRL_API ColumnList {
public:
    std::vector<ztk::auto_ptr<RealColumn>>& columns() { return m_columns; }
    const std::vector<ztk::auto_ptr<RealColumn>>& columns() const { return m_columns; }
    int count() const { return static_cast<int>(m_columns.size()); }
    bool columnsMode() const { return !m_columns.empty(); }

    ColumnHdr& columnAt(int index) const { return *m_columns[static_cast<size_t>(index)]; }
    bool isColumnSelected(int index) const;
    void setColumnSelected(bool value, int index);
    bool clearColumnSelection();
    bool columnFlag(int index) const;
    int columnLeft(int index) const;
    std::pair<int, int> columnSpan(int index) const;
    int columnsWidth() const;
    // (width of that column, or -1 when there is none; sum of all widths).
    std::pair<int, int> columnWidthAndTotal(int index) const;
    int columnAtContentX(int x) const;
    int columnStartingAt(int index, int x, int limit) const;
    int columnEndingAt(int index, int x, int limit) const;

private:
    bool valid(int index) const { return index >= 0 && index < count(); }

    std::vector<ztk::auto_ptr<RealColumn>> m_columns;
};

} // namespace Zfw::Ctrl
