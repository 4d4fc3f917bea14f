// A component module that builds menu items and toolbar names from its own string table.
#include "Zfw/Mfc/DockState.h"
#include "Zfw/Mfc/MenuItem.h"
#include "Zfw/Mfc/ResSwitcher.h"
#include "Zfw/Mfc/ToolBar.h"

using Zfw::Mfc::MenuItem;

// Popup and command made with the module's resources current; the caller holds the references.
extern "C" __declspec(dllexport) MenuItem* makeOwnPopup(unsigned int stringId)
{
    Zfw::Mfc::ResSwitcher ownResources;
    MenuItem* item = new MenuItem::ButtonPopUp(stringId, 10);
    item->inc_ref();
    return item;
}

extern "C" __declspec(dllexport) MenuItem* makeOwnCommand(unsigned int messId, unsigned int stringId)
{
    Zfw::Mfc::ResSwitcher ownResources;
    MenuItem* item = new MenuItem::Button(messId, stringId, 20);
    item->inc_ref();
    return item;
}

extern "C" __declspec(dllexport) void addOwnToolbar(Zfw::Mfc::DockState* state, unsigned int stringId)
{
    Zfw::Mfc::ResSwitcher ownResources;
    state->addToolbar(stringId);
}

// A command bitmap whose strings are the module's and whose bitmap resource 999 is missing.
extern "C" __declspec(dllexport) Zfw::Mfc::ToolBar::Bitmap* makeOwnBitmap(unsigned int messId)
{
    Zfw::Mfc::ResSwitcher ownResources;
    auto* bitmap = new Zfw::Mfc::ToolBar::Bitmap(messId, 101, 999, 102);
    bitmap->inc_ref();
    return bitmap;
}
