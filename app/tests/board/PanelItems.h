// The workspace task panel of AppKavrel.exe read and clicked from the test's process as a user
// does it: the mouse moved down the panel, the panel's tooltip names the item under it and
// gives its rectangle (a component command's tooltip is its caption, a component group's
// "Available actions for <name>"), and a click is the mouse messages at the item's centre.
// Needs no module of the test's in the program: it works with the shipped start-up profile.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace appkavreltest {

struct PanelItem {
    std::string group;   // the caption of the component group above it ("" for other groups)
    std::string tooltip; // a command's caption
    RECT rect{};         // in the panel's client area
    POINT centre() const { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }
};

// The task panel (id 1234) among the frame's descendants; null when there is none.
HWND workspacePanel(HWND frame);

// The panel's items from top to bottom, as far as the panel shows them.
std::vector<PanelItem> panelItems(HWND panel);

// The first item of that tooltip (under the group, when one is named); false when the panel shows none.
bool findPanelItem(HWND panel, const std::string& tooltip, PanelItem& found, const std::string& group = {});

// Waits until the panel shows the item; false when it never shows.
bool panelItemShown(HWND panel, const std::string& tooltip, int seconds = 60, const std::string& group = {});

// The cursor on the item and a left click there, posted as the mouse gives it.
void clickPanelItem(HWND panel, const PanelItem& item);

// Waits until the panel shows the item, then clicks it; false (and no click) when it never shows.
bool clickPanelItemWhenShown(HWND panel, const std::string& tooltip, int seconds = 60, const std::string& group = {});

// The panel's items, "<group>/<tooltip>; ..." for failure messages.
std::string describedPanel(HWND panel);

} // namespace appkavreltest
