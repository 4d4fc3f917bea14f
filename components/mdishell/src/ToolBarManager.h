#pragma once

#include <vector>

#include "MenuBarManager.h"
#include "TBCtrlManager.h"
#include "Zfw/Mfc/ToolBar.h"
#include "Zfw/Stingray/CustomToolBar.h"
#include "ztk/auto_ptr.h"
#include "ztk/iprofile.h"
#include "ztk/ref_obj.h"

namespace Mdx {

// The toolbar manager of one frame with toolbars (the main frame, a standalone worksheet): the
// frame's menu bar and its framework toolbars, built from the process-wide catalogue. Made and
// kept by the toolbar-manager registry (ToolBarManContainer).
class ToolBarManager : public MenuBarManager, public ztk::ref_obj {
public:
    class BarInfoContainer;

    // The toolbars are framework toolbars; the catalogue's button map is installed.
    ToolBarManager(CFrameWnd* frame, const ztk::auto_ptr<ztk::iprofile>& profile);
    ~ToolBarManager() override;

    CFrameWnd* getFrame() const { return m_pFrameWnd; }
    const ztk::auto_ptr<ztk::iprofile>& getProfile() const { return profile; }

    // informBtns on every framework toolbar of the frame (no broadcast of the kit's own).
    void broadcastToButtons(UINT commandId, UINT informCode, Zfw::Stingray::CustomToolbarBtn::InformData* data,
                            LRESULT* result);

private:
    ztk::auto_ptr<ztk::iprofile> profile;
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
