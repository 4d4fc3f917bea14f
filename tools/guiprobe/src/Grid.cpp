/*
 * Looks up rows in a snapshot of a grid and drives the grid window with posted mouse messages.
 * Probe::grid supplies the snapshot, and the waiting calls overwrite the caller's rows on each
 * poll, so rows holds the last look even when the wait fails. Clicks aim at the cell stored in a
 * row, so the snapshot must still match the screen when one is posted.
 */
#include "guiprobe/Grid.h"

#include "guiprobe/Windows.h"

#include <algorithm>

namespace guiprobe {
namespace {

LPARAM middleOf(const GridRow& row)
{
    return MAKELPARAM((row.cell.left + row.cell.right) / 2, (row.cell.top + row.cell.bottom) / 2);
}

// The first row of that name wins. The pointer leads into rows and is dead once rows is assigned
// again.
const GridRow* find(const Rows& rows, const std::string& name)
{
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const GridRow& row) { return row.name == name; });
    return found == rows.end() ? nullptr : &*found;
}

} // namespace

Names namesOf(const Rows& rows)
{
    Names names;
    for (const GridRow& row : rows)
        names.push_back(row.name);
    return names;
}

Names selectedOf(const Rows& rows)
{
    Names names;
    for (const GridRow& row : rows)
        if (row.selected)
            names.push_back(row.name);
    return names;
}

// Returns a copy, which outlives a refresh of rows; an unknown name gives a default GridRow.
GridRow rowNamed(const Rows& rows, const std::string& name)
{
    const GridRow* row = find(rows, name);
    return row ? *row : GridRow{};
}

// An unknown name gives a text such as "<no row CTRL>", which tells it from a row with an empty
// value.
std::string valueOf(const Rows& rows, const std::string& name)
{
    const GridRow* row = find(rows, name);
    return row ? row->value : "<no row " + name + ">";
}

std::string savedOf(const Rows& rows, const std::string& name)
{
    const GridRow* row = find(rows, name);
    return row ? row->saved : "<no row " + name + ">";
}

bool hasRow(const Rows& rows, const std::string& name)
{
    return find(rows, name) != nullptr;
}

std::string described(const Rows& rows)
{
    std::string text;
    for (const GridRow& row : rows)
        text += std::string(row.depth * 2, ' ') + row.name + " = " + row.value + " (saved " + row.saved + ")" +
                (row.selected ? " *" : "") + " [" + std::to_string(row.cell.left) + "," + std::to_string(row.cell.top) +
                "," + std::to_string(row.cell.right) + "," + std::to_string(row.cell.bottom) + "]; ";
    return text;
}

void click(HWND grid, const GridRow& row)
{
    const LPARAM where = middleOf(row);
    PostMessageA(grid, WM_MOUSEMOVE, 0, where);
    PostMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageA(grid, WM_LBUTTONUP, 0, where);
}

// The system does not pair posted presses into a double click, so WM_LBUTTONDBLCLK is posted in
// place of the second press.
void doubleClick(HWND grid, const GridRow& row)
{
    const LPARAM where = middleOf(row);
    PostMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageA(grid, WM_LBUTTONUP, 0, where);
    PostMessageA(grid, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
    PostMessageA(grid, WM_LBUTTONUP, 0, where);
}

bool rowShown(const Probe& probe, HWND grid, const std::string& name, Rows& rows, int seconds)
{
    return waitFor([&] { return hasRow(rows = probe.grid(grid), name); }, seconds);
}

// The whole selection must be this one name; a second selected row keeps the wait going.
bool isSelected(const Probe& probe, HWND grid, const std::string& name, Rows& rows, int seconds)
{
    return waitFor([&] { return selectedOf(rows = probe.grid(grid)) == Names{name}; }, seconds);
}

bool selectRow(const Probe& probe, HWND grid, const std::string& name, Rows& rows)
{
    click(grid, rowNamed(rows, name));
    return isSelected(probe, grid, name, rows);
}

bool openBlock(const Probe& probe, HWND grid, const std::string& block, const std::string& shownRegister, Rows& rows)
{
    if (!rowShown(probe, grid, block, rows))
        return false;
    // The wait above has just refreshed rows, so the cell aimed at is current.
    doubleClick(grid, rowNamed(rows, block));
    return rowShown(probe, grid, shownRegister, rows);
}

} // namespace guiprobe
