// The driver's side of the GUI probe (probe/GuiProbeModule.cpp): requests sent to the probe's
// window in AppKavrel.exe, answers read from its log file.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace guiprobe {

using Lines = std::vector<std::string>;

struct PanelItem {
    std::string group;
    std::string caption;
    unsigned id = 0;
    POINT centre{};
};

struct GridRow {
    int depth = 0;
    std::string name;
    std::string value;
    // A cell of the row, or the whole row, is selected.
    bool selected = false;
    // The Name cell's text in the grid window's client area.
    RECT cell{};
    std::string saved;
};

// A row of a tree-list window by its column 0 text, with the place of its column 1 cell.
struct ListEntry {
    std::string name;
    RECT cell{};
};

// A combo box of the program as the probe reads it there: no text buffer crosses the process
// boundary.
struct ComboItems {
    std::vector<std::string> texts;
    std::vector<long long> data;
    int selected = -1;
};

// The module the tests load after the program's own to have the probe: the file in the bin
// folder, and the name it is loaded under.
inline constexpr const char* kProbeFile = "GuiProbe.zcm";
inline constexpr const char* kProbeName = "GuiProbe";

class Probe {
public:
    // The probe logs to the file; the driver gives it to the program as KV_GUI_PROBE_LOG.
    explicit Probe(std::string logFile) : log(std::move(logFile)) {}

    const std::string& logFile() const { return log; }
    // The probe's window is there (the module is loaded), waited for up to the seconds.
    bool present(int seconds = 30) const;
    // The answer's lines between "<kind> begin" and "<kind> end", once its end line is logged;
    // none when the probe does not answer (no probe window, or no end line within 30 s).
    std::optional<Lines> answer(const std::string& request) const;
    // The answer's lines; empty when the probe does not answer.
    Lines ask(const std::string& request) const { return answer(request).value_or(Lines{}); }

    // The task panel's items of the main frame, with their group's caption.
    std::vector<PanelItem> panel(HWND frame) const;
    // The command id bound by the name in the program; 0 when it has none.
    unsigned commandId(const std::string& name) const;
    // The rows the register grid in the tree-list window shows.
    std::vector<GridRow> grid(HWND tree) const;
    // The rows of any tree-list window.
    std::vector<ListEntry> list(HWND tree) const;
    ComboItems combo(HWND combo) const;
    // A new register document, opened in its worksheet; false when it did not open.
    bool newDocument() const;
    // The register documents: "document <path>|<modified 0/1>" each; "no answer" alone when the
    // probe does not answer.
    Lines documents() const;

private:
    std::string log;
};

} // namespace guiprobe
