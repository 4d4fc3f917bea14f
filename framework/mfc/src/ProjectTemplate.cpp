/*
 * Gives a project template its MFC resources and a set of neutral defaults. One resource id names
 * the description text, the icon and the accelerator table, which loadResources passes on to the
 * base class. The remaining hooks add no bars, menu entries, panes or bitmaps.
 */
#include "Zfw/Mfc/ProjectTemplate.h"

#include <afxwin.h>

#include "Zfw/Mfc/Project.h"

namespace Zfw {
namespace Mfc {

ProjectTemplate::ProjectTemplate(UINT resourceId, HINSTANCE instance, bool threaded)
    : Zfw::ProjectTemplate(instance, threaded)
{
    loadResources(resourceId);
}

// Loads nothing; loadResources can be called later.
ProjectTemplate::ProjectTemplate(HINSTANCE instance, bool threaded) : Zfw::ProjectTemplate(instance, threaded) {}

// The icon was loaded without LR_SHARED, so this object owns it and has to destroy it.
ProjectTemplate::~ProjectTemplate()
{
    if (loadedIcon)
        ::DestroyIcon(loadedIcon);
}

void ProjectTemplate::prepareDockStateLoad(DockState&) {}

void ProjectTemplate::prepareDockStateSave(DockState&) {}

void ProjectTemplate::getDefaultToolBarList(ToolBarList&) {}

void ProjectTemplate::getStatusBarItemList(StatusBarItem::ItemSet&, Project*) {}

// The count of 0 goes with the null pointer from getMenuButton; the bitmap pair below works the
// same way.
unsigned long ProjectTemplate::getMenuButtonNumber() { return 0; }

ztk::auto_ptr<MenuItem> ProjectTemplate::getMenuButton(unsigned long) { return ztk::auto_ptr<MenuItem>(); }

unsigned long ProjectTemplate::getBitmapsNumber() { return 0; }

ztk::auto_ptr<ToolBar::Bitmap> ProjectTemplate::getBitmap(unsigned long) { return ztk::auto_ptr<ToolBar::Bitmap>(); }

void ProjectTemplate::getMenuItemList(MenuItemList&, const ztk::string&, Project*) {}

void ProjectTemplate::loadResources(UINT resourceId)
{
    // Zeroed, so a missing string gives an empty description. Longer strings are cut to 1023
    // characters plus the terminator.
    char text[1024] = {};
    if (HINSTANCE strings = AfxFindStringResourceHandle(resourceId))
        ::LoadStringA(strings, resourceId, text, sizeof text);
    setDocString(text);

    LPCSTR name = MAKEINTRESOURCEA(resourceId);
    HICON icon = static_cast<HICON>(
        ::LoadImageA(AfxFindResourceHandle(name, RT_GROUP_ICON), name, IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    // A repeated call replaces the icon, so the earlier one is destroyed first. If the new icon is
    // missing, null is stored and passed on.
    if (loadedIcon)
        ::DestroyIcon(loadedIcon);
    loadedIcon = icon;
    setIcon(icon);
    setAccelTable(::LoadAcceleratorsA(AfxFindResourceHandle(name, RT_ACCELERATOR), name));
}

} // namespace Mfc
} // namespace Zfw
