/*
 * Keeps the frame's menu entries in one constant table and turns the rows of a requested popup
 * into menu items. Each row carries its popup, caption, command and order number. The items are
 * appended in table order, and each call creates new ones.
 */
#include "RegisterSheetMenus.h"

#include "RegisterSheetIds.h"

#include "ControlsIds.h"

namespace RegisterDocument {

namespace {

struct Entry {
    const char* popup;
    const char* caption; // null: a separator
    // An address and not the value, because the ids are set at run time, possibly after this
    // table; the id is read when a menu is built. Null for separators.
    const unsigned int* command;
    // Handed on to the menu item. Within each popup the numbers never fall from row to row, but
    // they may repeat: 9012 belongs to "Save Selected" and to the separator after it.
    unsigned long order;
};

using namespace KavrelCtrls;

// The popup text must match the menu's name exactly, ampersand included: a row under "File" would
// not appear in "&File".
const Entry kEntries[] = {
    {"&File", "Export Document...", &MID_REGISTER_EXPORT_DOCUMENT, 9002},
    {"Registers", nullptr, nullptr, 9004},
    {"Registers", "Read Selected", &MID_REGISTER_READ_SELECTED, 9005},
    {"Registers", "Write Selected", &MID_REGISTER_WRITE_SELECTED, 9006},
    {"Registers", nullptr, nullptr, 9007},
    {"Registers", "Read All", &MID_REGISTER_READ_ALL, 9008},
    {"Registers", "Write All", &MID_REGISTER_WRITE_ALL, 9009},
    {"Registers", nullptr, nullptr, 9010},
    {"Registers", "Save All", &MID_REGISTER_SAVE_ALL, 9011},
    {"Registers", "Save Selected", &MID_REGISTER_SAVE_SELECTED, 9012},
    {"Registers", nullptr, nullptr, 9012},
    {"Registers", "Register Dump", &MID_REGISTER_DUMP, 9013},
    {"&View", nullptr, nullptr, 9019},
    {"&View", "Group Categories", &MID_REGISTER_GROUP_CATEGORIES, 9020},
    {"&View", "Grid View", &MID_REGISTER_GRID_VIEW, 9021},
    {"&View", "Show Custom Control", &MID_REGISTER_CUSTOM_VIEW, 9022},
    {"&View", "Arrange Columns...", &MID_REGISTER_ARRANGE_COLUMNS, 9023},
    {"&View", nullptr, nullptr, 9024},
    {"&View", "Highlight Difference", &MID_REGISTER_HIGHLIGHT_DIFFERENCE, 9025},
    {"&View", nullptr, nullptr, 9026},
    {"&View", "Decimal", &MID_REGISTER_NUMERIC_BASE_DEC, 9027},
    {"&View", "Hexadecimal", &MID_REGISTER_NUMERIC_BASE_HEX, 9028},
    {"&Edit", nullptr, nullptr, 9040},
    {"&Edit", "Select All", &MID_REGISTER_SELECT_ALL, 9041},
    {"&Edit", "Deselect All", &MID_REGISTER_DESELECT_ALL, 9042},
    {"&Edit", "Invert Selection", &MID_REGISTER_INVERT_SELECTION, 9043},
    {"&Edit", nullptr, nullptr, 9044},
    {"&Edit", "Delete", &MID_REGISTER_DELETE, 9045},
};

} // namespace

void appendFrameMenuItems(Zfw::Mfc::MenuItemList& list, const ztk::string& popupName)
{
    for (const Entry& entry : kEntries) {
        if (popupName != entry.popup)
            continue;
        // The caption decides the kind of item, and the command is dereferenced only when there is
        // one, so a row with a caption needs a command too. "&Edit" gives six items: two
        // separators and four buttons.
        if (entry.caption)
            list.push_back(new Zfw::Mfc::MenuItem::Button(*entry.command, entry.caption, entry.order));
        else
            list.push_back(new Zfw::Mfc::MenuItem::Separator(entry.order));
    }
}

} // namespace RegisterDocument
