#pragma once

#include <stingray.h>

#include <map>
#include <utility>
#include <vector>

#include "HidableToolbarsWindow.h"
#include "ShellModule.h"
#include "CloseSequence.h"
#include "ComReference.h"
#include "FocusWatcher.h"
#include "ImplDropTarget.h"
#include "StatusBar.h"
#include "TitleParts.h"
#include "ToolBarManager.h"
#include "Workbook.h"
#include "Zfw/Stingray/CustomMenuBar.h"
#include "ztk/auto_ptr.h"
#include "ztk/iprofile.h"

namespace Mdx {

class Worksheet;

typedef HidableToolbarsWindow<Workbook> MainFrameBase;

// The application's main window, one per process: an MDI workbook frame with the menu bar and
// toolbars merged from every component, the control bars modules dock on it, the status bar,
// and the command routing and message pre-filtering over all components.
class MainFrame : public MainFrameBase, public ToolBarManager::FrameInterface, private CloseSequence::Frame {
public:
    // One-shot timers.
    static constexpr UINT_PTR kCheckPopupsTimer = 457;
    static constexpr UINT_PTR kArrangeTimer = 458;
    static constexpr UINT_PTR kSaveTimer = 459;
    // Command of the accelerators Ctrl+Tab and Ctrl+F6.
    static constexpr UINT kNextChildCommand = 548;
    static constexpr DWORD kStatusBarStyle = 0x50008200;

    // The process's frame, or null before it is made and after its window is gone.
    static MainFrame* get();

    MainFrame();
    ~MainFrame() override;

    // Makes the window (titled and with the icon of the application logo); false when it could
    // not be made (the object is then the caller's to delete).
    bool make();
    // Shows the frame where it was left ("WindowPos", with the caller's show command unless that
    // is SW_SHOWNORMAL) and with its saved dock layout, then tells the components.
    void show(int showCommand);

    // The worksheet window of the active MDI child, or null.
    Worksheet* activeWorksheetWindow() const;
    StatusBar& getStatusBar() { return statusBar; }
    ToolBarManager* getToolBarManager() const { return toolBarManager; }
    const MenuHandlerList& getMenuHandlers() const { return menuHandlers; }

    // The status bar's items from the components (none with withComponents false); the menu
    // bar's popups are checked again right after.
    void rebuildStatusBarItems(bool withComponents = true);

    // Title parts: highest order first, equal orders as added.
    void addTitlePart(unsigned long order, const ztk::string& text);
    void rebuildTitle() override;

    void onWorksheetActivation(bool activate, CWnd* activated, CWnd* deactivated) override;
    bool onEnterFullScreen() override;
    bool onLeaveFullScreen() override;

    void scheduleArrange() override;
    void scheduleSave() override;
    // The visible framework toolbars in rows on the top dock bar, by ascending control id.
    void arrangeToolbarRows();

    BOOL PreCreateWindow(CREATESTRUCT& createStruct) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    BOOL PreTranslateMessage(MSG* message) override;
    void GetMessageString(UINT id, CString& message) const override;
    BOOL ActivateMenu(UINT key) override;
    void OnMDIZoomChange(BOOL zoomed) override;
    void UpdateWindowMenu() override;

    // The toolbar list menu's command → toolbar control id, as of the last menu.
    const std::map<UINT, UINT>& getToolbarListMap() const { return toolbarListMap; }
    // Builds the toolbar list menu (the caller destroys it).
    HMENU buildToolbarListMenu();

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA createStruct);
    afx_msg void OnDestroy();
    // The close sequence; a refusal keeps the frame open.
    afx_msg void OnClose();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnNextChild();
    afx_msg void OnPreviousChild();
    afx_msg void OnUpdateAlwaysEnabled(CCmdUI* cmdUI);
    afx_msg void OnContextMenu(CWnd* window, CPoint point);
    afx_msg void OnBarsCustomize();
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimised);
    afx_msg LRESULT OnSecGetMenu(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetStatusText(WPARAM wParam, LPARAM lParam);
    afx_msg void OnViewWorkbook();
    afx_msg void OnUpdateViewWorkbook(CCmdUI* cmdUI);
    afx_msg BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
    afx_msg void OnToolbarListCommand(UINT id);
    afx_msg void OnUpdateToolbarListCommand(CCmdUI* cmdUI);
    DECLARE_MESSAGE_MAP()

private:
    // Broadcasts to every component; the kind that says no component listens is not an error.
    static void notifyComponents(unsigned long code);
    void fillComponentLists();
    void closeWorksheetWindows() override;
    // "WorkbookMode", "ShowCmd", "WindowPos" and the dock layout.
    void saveSettings() override;
    Zfw::Stingray::CustomToolBar* toolbarOfControlId(UINT id);

    StatusBar statusBar;
    Zfw::Stingray::CustomMenuBar* menuBar;
    ztk::auto_ptr<ztk::iprofile> dockProfile;
    ToolBarManager* toolBarManager;
    MenuHandlerList menuHandlers;
    std::vector<ztk::auto_ptr<Zfw::Mfc::IMessagePretranslator>> pretranslators;
    std::map<UINT, UINT> toolbarListMap;
    TitleParts titleParts;
    ComReference<ImplDropTarget> dropTarget;
    ztk::auto_ptr<FocusWatcher> focusWatcher;
};

} // namespace Mdx
