// The workspace bar: the docking bar that hosts the workspace task panel, made once the main
// frame exists.
#pragma once

namespace Zfw {
namespace Mfc {
class BaseControlBar;
}
} // namespace Zfw

namespace WorkspaceBar {

constexpr unsigned int kBarId = 0x4690C9D7;
constexpr const char* kName = "Workspace";
constexpr unsigned long kStyle = 0x40001404;
// Left; a bar docks at the bottom unless it says otherwise.
constexpr unsigned int kDefaultDock = 1;
// What the shell tells the bar manager along with the bar.
constexpr float kWidthShare = 0.5f;
constexpr long kHeight = 300;
// Broadcast first, so the help component's bar is made before the workspace bar.
constexpr unsigned long kNotifyCreateHelpBar = 0x4DFE5678;

// Makes the bar and hands it to the bar manager (interface 565), visible. Throws
// ztk::memory_exception without a bar manager.
void create();

// The window the bar hosts.
Zfw::Mfc::BaseControlBar* createPanel();

} // namespace WorkspaceBar
