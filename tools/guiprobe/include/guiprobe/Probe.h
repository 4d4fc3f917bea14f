// The driver's side of the GUI probe (probe/GuiProbeModule.cpp): requests sent to the probe's
// window in AppKavrel.exe, answers read from its log file.
#pragma once

#include <windows.h>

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
    // The Name cell's text in the grid window's client area.
    RECT cell{};
};

class Probe {
public:
    // The probe logs to the file; the driver gives it to the program as KV_GUI_PROBE_LOG.
    explicit Probe(std::string logFile) : log(std::move(logFile)) {}

    const std::string& logFile() const { return log; }
    // The answer's lines between "<kind> begin" and "<kind> end"; empty when the probe does not
    // answer (no probe window, or it did not reply within 30 s).
    Lines ask(const std::string& request) const;

    // The task panel's items of the main frame, with their group's caption.
    std::vector<PanelItem> panel(HWND frame) const;
    // The command id bound by the name in the program; 0 when it has none.
    unsigned commandId(const std::string& name) const;
    // The rows the register grid in the tree-list window shows.
    std::vector<GridRow> grid(HWND tree) const;

private:
    std::string log;
};

} // namespace guiprobe
