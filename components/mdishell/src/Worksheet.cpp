/*
 * Passes a shell window's questions about menus, status bar, dock layout, icon and accelerators on
 * to the framework worksheet it holds. Once detachWorksheet has dropped that worksheet, the calls
 * do nothing or give null.
 */
#include "Worksheet.h"

namespace Mdx {

namespace {

int rememberedShowCmd = SW_SHOWNORMAL;

} // namespace

Worksheet::Worksheet(Zfw::Mfc::Worksheet* worksheet, bool reinitializing)
    : worksheet(worksheet), iconShared(false), reinitializing(reinitializing)
{
}

// A worksheet is never left bound to a window that is gone.
Worksheet::~Worksheet()
{
    // The proxy is compared first because another window may already be bound to the worksheet;
    // clearing it then would cut off that newer window.
    if (worksheet && worksheet->getProxy() == this)
        worksheet->reInitialize(nullptr);
}

void Worksheet::getMenuItemList(Zfw::Mfc::MenuItemList& list, const char* popupName)
{
    if (worksheet)
        worksheet->getMenuItemList(list, popupName);
}

void Worksheet::getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet& items)
{
    if (worksheet)
        worksheet->getStatusBarItemList(items, getFrame());
}

void Worksheet::getDockState(Zfw::Mfc::DockState& state)
{
    if (worksheet)
        worksheet->getDockState(state);
}

void Worksheet::setDockState(Zfw::Mfc::DockState& state)
{
    if (worksheet)
        worksheet->setDockState(state);
}

CString Worksheet::resourceTitle(UINT id)
{
    CString title;
    // Id 0 and a missing string both give an empty title. A resource "Sheet\nNew sheet" gives
    // "Sheet".
    if (id && title.LoadString(id))
        if (const int end = title.Find('\n'); end >= 0)
            title = title.Left(end);
    return title;
}

LPCSTR Worksheet::registerWindowClass()
{
    HICON icon = worksheet ? worksheet->onGetIcon() : nullptr;
    return AfxRegisterWndClass(CS_DBLCLKS, nullptr, nullptr, icon);
}

HACCEL Worksheet::worksheetAccelerators()
{
    return worksheet ? worksheet->onGetAccelTable() : nullptr;
}

void Worksheet::detachWorksheet()
{
    worksheet.reset();
}

int Worksheet::getRememberedShowCmd()
{
    return rememberedShowCmd;
}

void Worksheet::setRememberedShowCmd(int showCmd)
{
    rememberedShowCmd = showCmd;
}

} // namespace Mdx
