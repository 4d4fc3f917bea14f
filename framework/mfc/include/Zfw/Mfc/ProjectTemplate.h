#pragma once

#include <windows.h>

#include "Zfw/Mfc/DockState.h"
#include "Zfw/Mfc/Interfaces.h"
#include "Zfw/Mfc/StatusBarItem.h"
#include "Zfw/Mfc/ZfwMfcExport.h"
#include "Zfw/Project.h"

namespace Zfw {
namespace Mfc {

class Project;

// A project kind whose description, icon and accelerators come from a module's resources.
class ZFWMFC_API ProjectTemplate : public Zfw::ProjectTemplate {
public:
    // threaded: long project actions run on the threaded agent's worker.
    ProjectTemplate(UINT resourceId, HINSTANCE instance, bool threaded);
    ProjectTemplate(HINSTANCE instance, bool threaded);
    ~ProjectTemplate() override;

    // The state a worksheet's layout is about to be loaded into, and the state about to be
    // saved; the template may name its toolbars in it. Nothing by default.
    virtual void prepareDockStateLoad(DockState& state);
    virtual void prepareDockStateSave(DockState& state);
    // The template's contributions to the shell's bars and menus: none by default.
    virtual void getDefaultToolBarList(ToolBarList& list);
    virtual void getStatusBarItemList(StatusBarItem::ItemSet& items, Project* owner);
    virtual unsigned long getMenuButtonNumber();
    virtual ztk::auto_ptr<MenuItem> getMenuButton(unsigned long index);
    virtual unsigned long getBitmapsNumber();
    virtual ztk::auto_ptr<ToolBar::Bitmap> getBitmap(unsigned long index);
    virtual void getMenuItemList(MenuItemList& list, const ztk::string& popupName, Project* owner);

protected:
    // The string, the 16 x 16 icon and the accelerator table of that id, each from the module
    // of the resource chain that holds it.
    void loadResources(UINT resourceId);

private:
    HICON loadedIcon = nullptr;
};

} // namespace Mfc
} // namespace Zfw
