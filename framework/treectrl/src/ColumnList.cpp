/*
 * Keeps column selection and turns column widths into positions. Lefts are not stored but summed
 * from the widths on each call, so a changed width takes effect at once.
 */
#include "zfw/ctrl/ColumnList.h"

namespace Zfw::Ctrl {

bool ColumnList::isColumnSelected(int index) const { return valid(index) && m_columns[index]->selected; }

void ColumnList::setColumnSelected(bool value, int index)
{
    if (valid(index))
        m_columns[index]->selected = value;
}

bool ColumnList::clearColumnSelection()
{
    bool any = false;
    for (auto& column : m_columns) {
        any = any || column->selected;
        column->selected = false;
    }
    return any;
}

bool ColumnList::columnFlag(int index) const { return valid(index) && m_columns[index]->flag; }

int ColumnList::columnLeft(int index) const
{
    int left = 0;
    for (int i = 0; i < index && i < count(); ++i)
        left += m_columns[i]->width;
    return left;
}

// Both ends are inclusive: widths 50 and 30 give column 1 the span 50..79.
std::pair<int, int> ColumnList::columnSpan(int index) const
{
    if (!valid(index))
        return {0, 0};
    int left = columnLeft(index);
    return {left, left + m_columns[index]->width - 1};
}

int ColumnList::columnsWidth() const { return columnLeft(count()); }

std::pair<int, int> ColumnList::columnWidthAndTotal(int index) const
{
    // A width of -1 tells an invalid index from a column of width 0.
    return {valid(index) ? m_columns[index]->width : -1, columnsWidth()};
}

int ColumnList::columnAtContentX(int x) const
{
    int left = 0;
    for (int i = 0; i < count(); ++i) {
        // The right edge belongs to the next column, so a column of width 0 is never hit.
        int right = left + m_columns[i]->width;
        if (x >= left && x < right)
            return i;
        left = right;
    }
    return -1;
}

// One step of a search to the right: returns index itself on a match, else the next index to try,
// or -1 at limit or the last column. With widths 50, 30, 20 and x = 80, index 0 gives 1, 1 gives 2
// and 2 gives 2.
int ColumnList::columnStartingAt(int index, int x, int limit) const
{
    if (valid(index) && x == columnLeft(index))
        return index;
    if (index == limit || index >= count() - 1)
        return -1;
    return index + 1;
}

// The mirror step to the left, where x is a column's last pixel, as in columnSpan.
int ColumnList::columnEndingAt(int index, int x, int limit) const
{
    if (valid(index) && x + 1 == columnLeft(index) + m_columns[index]->width)
        return index;
    if (index == limit || index <= 0)
        return -1;
    return index - 1;
}

} // namespace Zfw::Ctrl
