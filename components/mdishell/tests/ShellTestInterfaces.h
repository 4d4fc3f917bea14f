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

// Control ids of the toolbar combo and slider.
constexpr unsigned int kComboControl = 0x7380;
constexpr unsigned int kSliderControl = 0x7381;
constexpr unsigned int kOtherComboControl = 0x7382;
// The status bar items of module "a": three panes that draw themselves.
constexpr int kDrawnItems = 3;

} // namespace MdiShellTest
