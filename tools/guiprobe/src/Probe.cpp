#include "guiprobe/Probe.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace guiprobe {
namespace {

constexpr const char* kProbeClass = "KavrelGuiProbe";

std::vector<std::string> fields(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream stream(text);
    for (std::string field; std::getline(stream, field, '|');)
        out.push_back(field);
    return out;
}

std::string handleText(HWND window)
{
    return std::to_string(reinterpret_cast<uintptr_t>(window));
}

} // namespace

Lines Probe::ask(const std::string& request) const
{
    HWND probe = FindWindowA(kProbeClass, nullptr);
    if (!probe)
        return {};
    COPYDATASTRUCT data{0, static_cast<DWORD>(request.size()), const_cast<char*>(request.c_str())};
    DWORD_PTR replied = 0;
    if (!SendMessageTimeoutA(probe, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 30000,
                             &replied))
        return {};
    Lines lines;
    std::ifstream file(log);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    const std::string kind = request.substr(0, request.find(' '));
    const auto begin = std::find(lines.rbegin(), lines.rend(), kind + " begin").base();
    const auto end = std::find(begin, lines.end(), kind + " end");
    return {begin, end};
}

std::vector<PanelItem> Probe::panel(HWND frame) const
{
    std::vector<PanelItem> items;
    std::string group;
    for (const std::string& line : ask("panel " + handleText(frame))) {
        const std::vector<std::string> parts = fields(line.substr(line.find(' ') + 1));
        if (line.rfind("group ", 0) == 0 && parts.size() >= 2) {
            group = parts[1];
        } else if (line.rfind("item ", 0) == 0 && parts.size() >= 3) {
            PanelItem item;
            item.group = group;
            item.id = static_cast<unsigned>(std::stoul(parts[0]));
            item.caption = parts[1];
            std::sscanf(parts[2].c_str(), "%ld,%ld", &item.centre.x, &item.centre.y);
            items.push_back(item);
        }
    }
    return items;
}

unsigned Probe::commandId(const std::string& name) const
{
    const std::string prefix = "id " + name + " ";
    for (const std::string& line : ask("ids " + name))
        if (line.rfind(prefix, 0) == 0)
            return static_cast<unsigned>(std::stoul(line.substr(prefix.size())));
    return 0;
}

std::vector<GridRow> Probe::grid(HWND tree) const
{
    std::vector<GridRow> rows;
    for (const std::string& line : ask("grid " + handleText(tree))) {
        if (line.rfind("row ", 0) != 0)
            continue;
        const std::vector<std::string> parts = fields(line.substr(4));
        if (parts.size() < 4)
            continue;
        GridRow row{std::stoi(parts[0]), parts[1], parts[2]};
        std::sscanf(parts[3].c_str(), "%ld,%ld,%ld,%ld", &row.cell.left, &row.cell.top, &row.cell.right,
                    &row.cell.bottom);
        rows.push_back(row);
    }
    return rows;
}

} // namespace guiprobe
