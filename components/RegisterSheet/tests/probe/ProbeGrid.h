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

// Sends "<kind> <window>" to the probe of the program and gives the lines of its answer in the
// probe's log (KV_REGISTERSHEET_PROBE_LOG), between the last "<kind> begin" and "<kind> end".
// Empty when the probe does not answer.
inline std::vector<std::string> probeAnswer(const char* kind, HWND window, const std::string& probeLog)
{
    const std::string request = std::string(kind) + " " + std::to_string(reinterpret_cast<uintptr_t>(window));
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
    const auto begin = std::find(lines.rbegin(), lines.rend(), std::string(kind) + " begin").base();
    const auto end = std::find(begin, lines.end(), std::string(kind) + " end");
    return {begin, end};
}

// The command id that the program binds by the name, as the probe reads it ("ids"); 0 when it
// binds none or the probe does not answer.
inline unsigned commandId(const std::string& probeLog, const std::string& name)
{
    HWND probe = FindWindowA("RegisterSheetProbe", nullptr);
    if (!probe)
        return 0;
    static const char request[] = "ids";
    COPYDATASTRUCT data{0, sizeof request - 1, const_cast<char*>(request)};
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(probe, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 30000, &answer);
    std::vector<std::string> lines;
    std::ifstream file(probeLog);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    const std::string prefix = "id " + name + " ";
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (line->rfind(prefix, 0) == 0)
            return static_cast<unsigned>(std::stoul(line->substr(prefix.size())));
    return 0;
}

// Asks the probe of the program for the grid's rows; the log file is the probe's
// (KV_REGISTERSHEET_PROBE_LOG). Empty when the probe does not answer.
inline Rows gridRows(HWND grid, const std::string& probeLog)
{
    const std::vector<std::string> lines = probeAnswer("grid", grid, probeLog);
    Rows rows;
    for (auto line = lines.begin(); line != lines.end(); ++line)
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

// The rows of any tree-list window of the program by their column 0 text, with the place of
// their column 1 cell ("list <window>").
struct ListEntry {
    std::string name;
    RECT cell{};
};

inline std::vector<ListEntry> listEntries(HWND list, const std::string& probeLog)
{
    const std::vector<std::string> lines = probeAnswer("list", list, probeLog);
    std::vector<ListEntry> entries;
    for (auto line = lines.begin(); line != lines.end(); ++line) {
        if (line->rfind("entry ", 0) != 0)
            continue;
        const size_t bar = line->rfind('|');
        ListEntry entry{line->substr(6, bar - 6)};
        std::sscanf(line->c_str() + bar + 1, "%ld,%ld,%ld,%ld", &entry.cell.left, &entry.cell.top, &entry.cell.right,
                    &entry.cell.bottom);
        entries.push_back(entry);
    }
    return entries;
}

// A combo box of the program as the probe reads it there ("combo <window>"): no text buffer
// crosses the process boundary.
struct ComboItems {
    std::vector<std::string> texts;
    std::vector<long long> data;
    int selected = -1;
};

inline ComboItems comboItems(HWND combo, const std::string& probeLog)
{
    const std::vector<std::string> lines = probeAnswer("combo", combo, probeLog);
    ComboItems items;
    for (auto line = lines.begin(); line != lines.end(); ++line) {
        if (line->rfind("item ", 0) == 0) {
            const size_t bar = line->rfind('|');
            items.texts.push_back(line->substr(5, bar - 5));
            items.data.push_back(std::stoll(line->substr(bar + 1)));
        } else if (line->rfind("selected ", 0) == 0) {
            items.selected = std::stoi(line->substr(9));
        }
    }
    return items;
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
