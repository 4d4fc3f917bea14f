#pragma once

#include <map>
#include <vector>

#include "MenuBarManager.h"
#include "TBCtrlManager.h"
#include "ZMsg/Recipient.h"
#include "Zfw/Mfc/DockState.h"
#include "Zfw/Mfc/ProjectTemplate.h"
#include "Zfw/Project.h"
#include "Zfw/Mfc/ToolBar.h"
#include "Zfw/Stingray/CustomToolBar.h"
#include "ztk/auto_ptr.h"
#include "ztk/iprofile.h"
#include "ztk/ref_obj.h"

namespace Mdx {

// The toolbar manager of one frame with toolbars (the main frame, a standalone worksheet): the
// frame's menu bar and one framework toolbar per catalogue toolbar, the command images and texts
// of all components, and the frame's bar layout kept in step with the worksheet active in it.
// Made and kept by the toolbar-manager registry (ToolBarManContainer).
class ToolBarManager : public MenuBarManager, public ztk::ref_obj, public ZMsg::Recipient {
public:
    class BarInfoContainer;
    class CustomPropertySheet;

    // What the manager asks of its frame; the frame answers each on a short timer.
    class FrameInterface {
    public:
        virtual ~FrameInterface() = default;
        // Lay the toolbar rows out again.
        virtual void scheduleArrange() = 0;
        // Save the toolbar layout for the active worksheet.
        virtual void scheduleSave() = 0;
    };

    static constexpr UINT kFirstToolBarId = 0xE805;
    static constexpr DWORD kCoolLook = 0x300;
    static constexpr DWORD kMenuBarStyle = WS_CHILD | WS_VISIBLE | 0x2804;
    typedef std::map<ztk::string, std::vector<UINT>> ButtonGroups;
    typedef std::map<ztk::string, UINT> BarIds;

    // The toolbars are framework toolbars, one defined per catalogue toolbar; the shell's own
    // toolbar images are loaded and the catalogue's button map is installed.
    ToolBarManager(CFrameWnd* frame, const ztk::auto_ptr<ztk::iprofile>& profile);
    ~ToolBarManager() override;

    CFrameWnd* getFrame() const { return m_pFrameWnd; }
    const ztk::auto_ptr<ztk::iprofile>& getProfile() const { return profile; }

    // Status texts, tooltips, button groups and images of every component's command bitmaps.
    void registerCommandImages();
    const ButtonGroups& getButtonGroups() const { return buttonGroups; }
    const BarIds& getBarIds() const { return barIds; }

    // Toolbars of the catalogue ----------------------------------------------------------------
    // Null when the name is not the catalogue's or its window is not made.
    Zfw::Stingray::CustomToolBar* toolBarByName(const ztk::string& name) const;
    void lockAllToolBars(bool lock);
    // The toolbar's buttons as the catalogue lists them, appended.
    void setButtonsFromCatalogue(const ztk::string& name);
    void resetToolBar(const ztk::string& name);
    void ResetAllToolBars() override;
    void resetToolBarById(UINT id);
    // The modal customisation sheet of the frame's toolbars (its toolbars and commands pages).
    void runCustomization();
    // Framework toolbars above the other bars.
    void zOrderBars();
    // informBtns on every framework toolbar of the frame (no broadcast of the kit's own).
    void broadcastToButtons(UINT commandId, UINT informCode, Zfw::Stingray::CustomToolbarBtn::InformData* data,
                            LRESULT* result);

    // Layout --------------------------------------------------------------------------------
    // Makes the menu bar and the default toolbars on the frame, docked as defined.
    BOOL SetDefaultDockState() override;
    // The frame's visible framework toolbars in rows on its top dock bar, by ascending id: each
    // right of the one before (at the place this pass gave it) while it fits in the frame, else
    // at the left below it; the first follows the menu bar (null: none, the rows start at the top
    // dock bar's corner).
    void arrangeRows(CWnd* menuBar);
    // A dock state storing into the manager's profile.
    ztk::auto_ptr<Zfw::Mfc::DockState> createDockState();
    // The layout the worksheet of window wants (null or not a worksheet window: the frame's own
    // default location), applied unless equal to the current one; an initial one is built by
    // default and stored at once.
    void applyLayoutFor(CWnd* window);
    // The frame's current layout stored for the worksheet of window (as above).
    void saveLayoutFor(CWnd* window);
    const ztk::auto_ptr<Zfw::Mfc::DockState>& getCurrentDockState() const { return currentState; }

    // While busy, bar actions schedule no save: the manager is changing the layout itself.
    bool isBusy() const { return busy; }
    void setBusy(bool value) { busy = value; }

    CObject* CreateControlBarInfoEx(SECControlBarInfo* info) override;
    bool receive(const ztk::auto_ptr<ZMsg::Message>& message, ZMsg::ResultRecipient* resultRecipient) override;

private:
    void defineDefaultToolBars();
    void createMenuBar();
    DWORD barStyle() const;
    bool createDefaultToolBar(const SECDefaultToolBar& definition);
    void buildDefaultLayout(Zfw::Mfc::DockState& state);
    void storeLayout(Zfw::Mfc::DockState& state, CWnd* window);
    typedef void (Zfw::Mfc::ProjectTemplate::*ProjectHook)(Zfw::Mfc::DockState&);
    // A new dock state, given first to the hook of the current project's template when the
    // document manager has a project open.
    ztk::auto_ptr<Zfw::Mfc::DockState> createDockStateForProject(ProjectHook hook);
    FrameInterface* frameInterface() const;

    ztk::auto_ptr<ztk::iprofile> profile;
    ButtonGroups buttonGroups;
    BarIds barIds;
    bool busy;
    ztk::auto_ptr<Zfw::Mfc::DockState> currentState;
};

// The process's one catalogue of toolbars: every component's toolbars (interface 101) joined by
// name, and the kit's button map that says which command ids are combo boxes or sliders. Built
// once, on first use.
class ToolBarManager::BarInfoContainer : public ztk::ref_obj {
public:
    typedef std::vector<ztk::auto_ptr<Zfw::Mfc::ToolBar>> ToolBars;
    typedef ToolBars::const_iterator const_iterator;

    // Button-map words of the combo and slider entries.
    static constexpr UINT_PTR kControlButtonStyle = 0x10000000;
    static constexpr UINT_PTR kSliderWindowStyle = 0x50000000;  // WS_CHILD | WS_VISIBLE
    static constexpr unsigned kSliderVerticalWidth = 30;

    // The catalogue of the module's component manager, built on the first call.
    static BarInfoContainer& get();

    // The catalogue of the toolbars these handlers give, in handler order.
    explicit BarInfoContainer(const MenuHandlerList& handlers);
    ~BarInfoContainer() override;

    const_iterator toolBarsBegin() const { return toolBars.begin(); }
    const_iterator toolBarsEnd() const { return toolBars.end(); }
    // The toolbar of exactly that name, or toolBarsEnd().
    const_iterator findByName(const ztk::string& name) const;
    // Sorted by command id, one entry per id, ended by an all-zero entry.
    const SECBtnMapEntry* getButtonMap() const { return buttonMap.data(); }
    TBCtrlManager& getControlManager() { return *controlManager; }

private:
    void gather(const MenuHandlerList& handlers);
    void buildButtonMap();
    void appendControlEntry(Zfw::Mfc::ToolBar::Item& item);
    void normalize();

    ToolBars toolBars;
    std::vector<SECBtnMapEntry> buttonMap;
    ztk::auto_ptr<TBCtrlManager> controlManager;
};

} // namespace Mdx
