#pragma once

#include <afxwin.h>

#include "Zfw/Mfc/DockState.h"
#include "Zfw/Mfc/Worksheet.h"
#include "ztk/auto_ptr.h"

namespace Mdx {

// The shell's side of a framework worksheet: what every shell window showing one shares. It
// holds the worksheet counted and passes the menu, status bar and dock-layout questions on.
class Worksheet : public Zfw::Mfc::Worksheet::Proxy {
public:
    // What create makes the window from.
    struct CreateArgs {
        UINT resourceId = 0;  // string id of the title (0: the worksheet sets it)
        DWORD style = 0;
        CWnd* parent = nullptr;
        CCreateContext* context = nullptr;
    };

    // reinitializing: the window replaces another window of the same worksheet.
    Worksheet(Zfw::Mfc::Worksheet* worksheet, bool reinitializing);
    ~Worksheet() override;

    void setIconShared() override { iconShared = true; }
    Zfw::Mfc::Worksheet* getWorksheet() override { return worksheet.get(); }
    void setToolbarsHidable(bool) override {}

    virtual void onTitleUpdated() = 0;
    virtual bool isCloseEnabled() = 0;
    virtual bool create(const CreateArgs& args) = 0;
    virtual void initialUpdate(CDocument* document, bool makeVisible) = 0;
    virtual void getMenuItemList(Zfw::Mfc::MenuItemList& list, const char* popupName);
    virtual void getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet& items);
    // The worksheet fills the state it wants; stores it.
    virtual void getDockState(Zfw::Mfc::DockState& state);
    virtual void setDockState(Zfw::Mfc::DockState& state);
    virtual LRESULT sendWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual bool destroyWindow() = 0;
    // Takes other's styles and place.
    virtual void takePlaceOf(Worksheet* other) = 0;
    // Lets go of the worksheet; the window no longer calls its hooks.
    virtual void detachWorksheet();

    bool isIconShared() const { return iconShared; }
    bool isReinitializing() const { return reinitializing; }

    // The show command of worksheet windows, shared by all of them in the process: how a window
    // activated with -1 shows, what the user last chose (normal or maximised).
    static int getRememberedShowCmd();
    static void setRememberedShowCmd(int showCmd);

protected:
    // The title of the string resource id (up to its first new-line); empty when it has none.
    static CString resourceTitle(UINT id);
    // A window class with double clicks, no cursor, no background and the worksheet's icon.
    LPCSTR registerWindowClass();
    // The accelerators the worksheet wants for its window (null without a worksheet).
    HACCEL worksheetAccelerators();

    ztk::auto_ptr<Zfw::Mfc::Worksheet> worksheet;

private:
    bool iconShared;
    bool reinitializing;
};

} // namespace Mdx
