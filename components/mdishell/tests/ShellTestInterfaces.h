#pragma once

// What the shell's test programs and their test component modules share, header-only as a
// module's own interface header would be.
#include <string>

#include "Zcm/Interface.h"

namespace MdiShellTest {

// Served by the test program's own factory; the test modules write what reaches them.
class ILog : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 0x7E57200;
    virtual void append(const std::string& line) = 0;
};

// Commands of the test modules.
enum Command : unsigned int {
    CmdOpen = 0x7201,
    CmdOptions,
    CmdReset,
    CmdShared,
    CmdDeep,
    CmdSecondTool,
    CmdArrange,
    CmdUndo,
    CmdRow,
    CmdMore,
    CmdCombo = 0x7280,
    CmdSlider,
    CmdOtherCombo,
};

// Probes of the main-frame program: posted to the main frame as commands, answered by module
// "a" (worksheets, menus, texts) or "b" (control bars) with log lines.
enum Probe : unsigned int {
    ProbeOpenSheets = 0x7240,  // a: "Sheet 1" and "Sheet 2" as MDI children; kinds 1 and 9 refused
    ProbeActiveSheet,          // a: the active worksheet's title
    ProbeFileMenu,             // a: the shell's entries of "&File"
    ProbeMenuHandler,          // a: the shell's other menu handler answers
    ProbeStatusText,           // a: the status bar's message pane
    ProbeFlyBy,                // a: a toolbar button hovered, then left
    ProbeFullScreenOn,         // a: through "Sheet 1"
    ProbeFullScreenOff,
    ProbeWorkbookMode,         // a: the shell's workbook-mode command
    ProbeReopenSheet,          // a: "Sheet 1" into a new MDI child
    ProbeHideBar5,             // b
    ProbeBars,                 // b: getBar and removeBar of the registry
    ProbeTooltip,              // a: the frame's tooltip text of two commands
    // The shell's periphery (module a):
    ProbeDropFile,             // "dropped.txt" of the working folder dragged onto the frame
    ProbeFocusAway,            // an edit in "Sheet 1" focused, then another top-level window active
    ProbeFocusBack,            // the frame active again
    ProbeFocusReport,          // whether the edit has the focus
    ProbeOpenStandalone,       // "Standalone" in a window of its own, three toolbars, at 0,0, 420 wide
    ProbeStandaloneRows,       // its toolbars' places after an arrangement
    ProbeStandaloneRouting,    // its routing of a command nobody handles and of a module's command
    ProbeToolbarsChanged,      // "Standard" loses a button, user toolbar "Mine" gets one
    ProbeCustomize,            // "MID_BARS_CUSTOMIZE" posted to the frame
    ProbeToolbarButtons,       // the button counts of "Standard" and "Mine"
    ProbeMenuButtons,          // the class of the menu bar's buttons
    ProbeLast = ProbeMenuButtons,
};

// Control ids of the toolbar combo and slider.
constexpr unsigned int kComboControl = 0x7380;
constexpr unsigned int kSliderControl = 0x7381;
constexpr unsigned int kOtherComboControl = 0x7382;
// The status bar items of module "a": three panes that draw themselves.
constexpr int kDrawnItems = 3;

} // namespace MdiShellTest
