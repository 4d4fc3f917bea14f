/*
 * Queries a probe window by WM_COPYDATA and reads the answers from a log file. A request's first
 * word is its kind, and the answer is the block of log lines between "<kind> begin" and "<kind>
 * end". Probe::answer finds the right block by counting end lines before and after sending, so the
 * log must not be emptied meanwhile and requests of one kind must not overlap. The other queries
 * parse the lines of such a block into structs and skip lines they cannot use.
 */
#include "guiprobe/Probe.h"

#include "guiprobe/Windows.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace guiprobe {
namespace {

constexpr const char* kProbeClass = "KavrelGuiProbe";

// Empty fields inside the text are kept, but one after a final bar is not: "a||b" gives three
// fields, "a|b|" gives two. Callers therefore check the count before indexing.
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

// Opened afresh on each call, so a polling caller sees lines added since; a file that cannot be
// opened gives no lines.
Lines fileLines(const std::string& path)
{
    Lines lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// The whole text as a number; a line cut short or garbled gives none, and the caller skips it.
std::optional<long long> numberOf(const std::string& text)
{
    // strtoll would turn an empty text into 0 with nothing left over, which would pass for a
    // number.
    if (text.empty())
        return std::nullopt;
    char* rest = nullptr;
    // strtoll sets errno only on failure, so an old value left here would reject a good number.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &rest, 10);
    // "12x" stops at the x and a number out of range sets errno; both give none.
    if (errno || *rest)
        return std::nullopt;
    return value;
}

// Numbers that cannot be read stay zero: "10,20" gives left 10, top 20, right 0, bottom 0.
RECT rectOf(const std::string& text)
{
    RECT rect{};
    std::sscanf(text.c_str(), "%ld,%ld,%ld,%ld", &rect.left, &rect.top, &rect.right, &rect.bottom);
    return rect;
}

} // namespace

bool Probe::present(int seconds) const
{
    return waitFor([] { return FindWindowA(kProbeClass, nullptr) != nullptr; }, seconds);
}

// Gives the lines between the two markers, without them. An answer with no lines is an empty list,
// while none means no probe window, a timeout or a missing marker.
std::optional<Lines> Probe::answer(const std::string& request) const
{
    HWND probe = FindWindowA(kProbeClass, nullptr);
    if (!probe)
        return std::nullopt;
    // "grid 1234" gives "grid"; a request without a space, such as "new", is its own kind.
    const std::string kind = request.substr(0, request.find(' '));
    const std::string last = kind + " end";
    const auto ends = [&] {
        const Lines lines = fileLines(log);
        return std::count(lines.begin(), lines.end(), last);
    };
    // Counted before sending, because the answer may already be in the log when the send returns.
    const auto before = ends();
    COPYDATASTRUCT data{0, static_cast<DWORD>(request.size()), const_cast<char*>(request.c_str())};
    DWORD_PTR replied = 0;
    if (!SendMessageTimeoutA(probe, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 30000,
                             &replied))
        return std::nullopt;
    // The answers that call the core are logged after the probe replies (see the probe).
    if (!waitFor([&] { return ends() > before; }, 30))
        return std::nullopt;
    // This request's answer ends at the first end line after those counted before it; the log
    // may already hold the begin of a later answer still being written.
    const Lines lines = fileLines(log);
    // With before = 2 the first find stops at end line one and the loop steps on twice, to the
    // third.
    auto end = std::find(lines.begin(), lines.end(), last);
    for (auto counted = before; counted > 0 && end != lines.end(); --counted)
        end = std::find(std::next(end), lines.end(), last);
    if (end == lines.end())
        return std::nullopt;
    // Searching backwards from the end line finds the nearest begin. base() of a reverse iterator
    // points one past its element, so it is already the first answer line; it equals lines.begin()
    // only when no begin was found.
    const auto begin = std::find(std::make_reverse_iterator(end), lines.rend(), kind + " begin").base();
    if (begin == lines.begin())
        return std::nullopt;
    return Lines(begin, end);
}

// A group line applies to the item lines after it, until the next group line.
std::vector<PanelItem> Probe::panel(HWND frame) const
{
    std::vector<PanelItem> items;
    std::string group;
    for (const std::string& line : ask("panel " + handleText(frame))) {
        const std::vector<std::string> parts = fields(line.substr(line.find(' ') + 1));
        if (line.rfind("group ", 0) == 0 && parts.size() >= 2) {
            group = parts[1];
        } else if (line.rfind("item ", 0) == 0 && parts.size() >= 3 && numberOf(parts[0])) {
            PanelItem item;
            item.group = group;
            item.id = static_cast<unsigned>(*numberOf(parts[0]));
            item.caption = parts[1];
            std::sscanf(parts[2].c_str(), "%ld,%ld", &item.centre.x, &item.centre.y);
            items.push_back(item);
        }
    }
    return items;
}

unsigned Probe::commandId(const std::string& name) const
{
    // The closing space keeps a name from matching a longer one that starts with it.
    const std::string prefix = "id " + name + " ";
    for (const std::string& line : ask("ids " + name))
        if (line.rfind(prefix, 0) == 0)
            if (const auto id = numberOf(line.substr(prefix.size())))
                return static_cast<unsigned>(*id);
    // Zero stands for a command that was not found.
    return 0;
}

std::vector<GridRow> Probe::grid(HWND tree) const
{
    std::vector<GridRow> rows;
    for (const std::string& line : ask("grid " + handleText(tree))) {
        if (line.rfind("row ", 0) != 0)
            continue;
        const std::vector<std::string> parts = fields(line.substr(4));
        // Five fields are required; the sixth, the saved value, is optional.
        const auto depth = parts.size() >= 5 ? numberOf(parts[0]) : std::nullopt;
        if (!depth)
            continue;
        GridRow row;
        row.depth = static_cast<int>(*depth);
        row.name = parts[1];
        row.value = parts[2];
        row.selected = parts[3] == "1";
        row.cell = rectOf(parts[4]);
        if (parts.size() > 5)
            row.saved = parts[5];
        rows.push_back(row);
    }
    return rows;
}

std::vector<ListEntry> Probe::list(HWND tree) const
{
    std::vector<ListEntry> entries;
    for (const std::string& line : ask("list " + handleText(tree))) {
        if (line.rfind("entry ", 0) != 0)
            continue;
        // The last bar parts text from cell, so the text may hold bars: "entry a|b|1,2,3,4" gives
        // "a|b".
        const size_t bar = line.rfind('|');
        entries.push_back({line.substr(6, bar - 6), rectOf(line.substr(bar + 1))});
    }
    return entries;
}

ComboItems Probe::combo(HWND combo) const
{
    ComboItems items;
    for (const std::string& line : ask("combo " + handleText(combo))) {
        const size_t bar = line.rfind('|');
        if (line.rfind("item ", 0) == 0 && bar != std::string::npos) {
            const auto data = numberOf(line.substr(bar + 1));
            // Skipped before either list grows, so texts and data keep matching indexes.
            if (!data)
                continue;
            items.texts.push_back(line.substr(5, bar - 5));
            items.data.push_back(*data);
        } else if (line.rfind("selected ", 0) == 0) {
            if (const auto selected = numberOf(line.substr(9)))
                items.selected = static_cast<int>(*selected);
        }
    }
    return items;
}

bool Probe::newDocument() const
{
    return ask("new") == Lines{"new true"};
}

Lines Probe::documents() const
{
    return answer("documents").value_or(Lines{"no answer"});
}

} // namespace guiprobe
