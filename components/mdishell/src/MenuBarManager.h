#pragma once

#include <stingray.h>

#include <map>
#include <vector>

#include "ShellModule.h"
#include "Zfw/Mfc/MenuItem.h"
#include "ztk/string.h"

namespace Mdx {

// Assembles a frame's menu bar from what every component offers through interface 101: the
// top-level popups merged into one ordered list, the drop-down menus built from all components'
// entries when a popup opens, popups without entries hidden, and the status texts and tooltips
// of all menu commands. The base of the frame's toolbar manager.
//
// The kit keeps one button map per manager: the menu bar's entries (one per popup) come first,
// then the toolbars' map installed with setToolBarButtonMap.
class MenuBarManager : public SECToolBarManager {
public:
    // Menu bar buttons: id = popup index | kMenuButtonId, kit style kMenuButtonStyle.
    static constexpr UINT kMenuButtonId = 0x80000000;
    static constexpr UINT kMenuButtonStyle = 0x30000000;

    explicit MenuBarManager(CFrameWnd* frame);
    ~MenuBarManager() override;

    // Merges the popups and builds the menu bar's buttons from them; they are given to the
    // frame's menu bar at once when its window exists, else later through giveMenuBarButtons.
    // False when the frame has no menu bar.
    bool layOutMenuBar();
    // Gives the menu bar this manager and the buttons of the last layout.
    bool giveMenuBarButtons(SECMenuBar& menuBar);
    // Hides every menu bar popup for which no component offers an entry, shows the others.
    void checkPopups();
    // The drop-down menu of popup index (for "WM_SECGETMENU"); built anew, the previous one is
    // destroyed. Null for an index outside the popups.
    HMENU dropDownMenu(int index);

    // The entries of all components for a popup caption, merged in order; records their status
    // texts and tooltips.
    Zfw::Mfc::MenuItemList mergeEntries(const ztk::string& caption);
    // Empty when none was recorded.
    ztk::string getStatusText(unsigned int commandId) const;
    ztk::string getTooltip(unsigned int commandId) const;
    void setStatusText(unsigned int commandId, const ztk::string& text);
    void setTooltip(unsigned int commandId, const ztk::string& text);

    const Zfw::Mfc::MenuItemList& getPopups() const { return popups; }
    const std::vector<UINT>& getMenuBarButtons() const { return menuBarButtons; }
    // The map stays the caller's; it must outlive the manager's toolbars.
    void setToolBarButtonMap(const SECBtnMapEntry* map);

    // The kit menu bar of the frame (a workbook's), or null.
    static SECMenuBar* frameMenuBar(CFrameWnd* frame);

protected:
    void mergePopups();
    void installButtonMap();
    // Appends the entries to menu; true when at least one item was added. captions: the popups
    // being filled, outermost first (a popup inside itself is left out).
    bool fillPopup(HMENU menu, const Zfw::Mfc::MenuItemList& entries, std::vector<ztk::string>& captions);

private:
    Zfw::Mfc::MenuItemList popups;
    HMENU dropDown;
    std::map<unsigned int, ztk::string> statusTexts;
    std::map<unsigned int, ztk::string> tooltips;
    std::vector<ztk::string> menuTexts;  // the captions the menu entries of the map point to
    std::vector<SECBtnMapEntry> buttonMap;
    std::vector<UINT> menuBarButtons;
    const SECBtnMapEntry* toolBarMap;
};

} // namespace Mdx
