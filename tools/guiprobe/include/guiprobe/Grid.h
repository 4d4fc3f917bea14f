// The rows of a register grid as the probe reads them (Probe::grid): looked up by name, described
// for failure messages, and clicked as the mouse gives it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "guiprobe/Probe.h"

namespace guiprobe {

using Rows = std::vector<GridRow>;
using Names = std::vector<std::string>;

Names namesOf(const Rows& rows);
Names selectedOf(const Rows& rows);
// The first row with the name; a row named "" when there is none.
GridRow rowNamed(const Rows& rows, const std::string& name);
// The row's Value and SavedValue cells; "<no row NAME>" when there is none.
std::string valueOf(const Rows& rows, const std::string& name);
std::string savedOf(const Rows& rows, const std::string& name);
// The rows, indented by depth, with values, selection and places.
std::string described(const Rows& rows);
bool hasRow(const Rows& rows, const std::string& name);

// A click on the middle of the row's name, as posted mouse messages.
void click(HWND grid, const GridRow& row);
// A double click there (the second click's messages as the system gives them).
void doubleClick(HWND grid, const GridRow& row);

// The steps of a user in a grid of the program, each waiting until the probe reads what the step
// gives; rows holds what it read last (for a failure's message).
// A row of the name is shown, within the seconds.
bool rowShown(const Probe& probe, HWND grid, const std::string& name, Rows& rows, int seconds = 30);
// That row alone is selected, within the seconds.
bool isSelected(const Probe& probe, HWND grid, const std::string& name, Rows& rows, int seconds = 20);
// The row of the name in rows clicked; then it alone is selected.
bool selectRow(const Probe& probe, HWND grid, const std::string& name, Rows& rows);
// The block's row double-clicked once it is shown; then a row of the register in it is shown.
bool openBlock(const Probe& probe, HWND grid, const std::string& block, const std::string& shownRegister, Rows& rows);

} // namespace guiprobe
