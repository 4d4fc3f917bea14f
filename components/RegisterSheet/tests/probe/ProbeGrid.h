// The test side of the probe's "grid" request (SheetProbeModule.cpp): the rows that a register
// grid of the program shows, read out of the probe's log.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace probegrid {

struct GridRow {
    int depth = 0;
    std::string name;
    std::string value;
    bool selected = false;
    // The Name cell's text in the grid window's client area.
    RECT cell{};
    std::string saved;
};

using Rows = std::vector<GridRow>;
using Names = std::vector<std::string>;

// "row <depth>|<name>|<value>|<selected>|<l>,<t>,<r>,<b>|<saved>"
inline GridRow parseRow(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream text(line.substr(4));
    for (std::string field; std::getline(text, field, '|');)
        fields.push_back(field);
    GridRow row;
    if (fields.size() < 5)
        return row;
    row.depth = std::stoi(fields[0]);
    row.name = fields[1];
    row.value = fields[2];
    row.selected = fields[3] == "1";
    std::sscanf(fields[4].c_str(), "%ld,%ld,%ld,%ld", &row.cell.left, &row.cell.top, &row.cell.right, &row.cell.bottom);
    if (fields.size() > 5)
        row.saved = fields[5];
    return row;
}

// Asks the probe of the program for the grid's rows; the log file is the probe's
// (KV_REGISTERSHEET_PROBE_LOG). Empty when the probe does not answer.
inline Rows gridRows(HWND grid, const std::string& probeLog)
{
    const std::string request = "grid " + std::to_string(reinterpret_cast<uintptr_t>(grid));
    HWND probe = FindWindowA("RegisterSheetProbe", nullptr);
    if (!probe)
        return {};
    COPYDATASTRUCT data{0, static_cast<DWORD>(request.size()), const_cast<char*>(request.c_str())};
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(probe, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 30000, &answer);
    std::vector<std::string> lines;
    std::ifstream file(probeLog);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    const auto begin = std::find(lines.rbegin(), lines.rend(), "grid begin").base();
    Rows rows;
    for (auto line = begin; line != lines.end() && *line != "grid end"; ++line)
        if (line->rfind("row ", 0) == 0)
            rows.push_back(parseRow(*line));
    return rows;
}

inline Names namesOf(const Rows& rows)
{
    Names names;
    for (const GridRow& row : rows)
        names.push_back(row.name);
    return names;
}

inline Names selectedOf(const Rows& rows)
{
    Names names;
    for (const GridRow& row : rows)
        if (row.selected)
            names.push_back(row.name);
    return names;
}

// The first row with the name; a row named "" when there is none.
inline GridRow rowNamed(const Rows& rows, const std::string& name)
{
    for (const GridRow& row : rows)
        if (row.name == name)
            return row;
    return {};
}

inline std::string valueOf(const Rows& rows, const std::string& name)
{
    for (const GridRow& row : rows)
        if (row.name == name)
            return row.value;
    return "<no row " + name + ">";
}

inline std::string savedOf(const Rows& rows, const std::string& name)
{
    for (const GridRow& row : rows)
        if (row.name == name)
            return row.saved;
    return "<no row " + name + ">";
}

inline std::string described(const Rows& rows)
{
    std::string text;
    for (const GridRow& row : rows)
        text += std::string(row.depth * 2, ' ') + row.name + " = " + row.value + " (saved " + row.saved + ")" +
                (row.selected ? " *" : "") + " [" +
                std::to_string(row.cell.left) + "," + std::to_string(row.cell.top) + "," +
                std::to_string(row.cell.right) + "," + std::to_string(row.cell.bottom) + "]; ";
    return text;
}

// A click on the middle of the row's name, as posted mouse messages.
inline void click(HWND grid, const GridRow& row)
{
    const LPARAM where = MAKELPARAM((row.cell.left + row.cell.right) / 2, (row.cell.top + row.cell.bottom) / 2);
    PostMessageA(grid, WM_MOUSEMOVE, 0, where);
    PostMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageA(grid, WM_LBUTTONUP, 0, where);
}

} // namespace probegrid
