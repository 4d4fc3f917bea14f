#pragma once

#include <stingray.h>

#include <vector>

#include "Zfw/Mfc/DockState.h"
#include "Zfw/Stingray/ZfwStingrayExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/iprofile.h"
#include "ztk/ref_obj.h"

namespace Zfw {
namespace Stingray {

// One bar's record of the dock layout, kept in a settings profile; it also carries whether the
// bar is pinned.
class ZFWSTINGRAY_API ControlBarInfo : public SECControlBarInfo {
public:
    ControlBarInfo(SECControlBarManager* manager, const ztk::auto_ptr<ztk::iprofile>& profile);
    ~ControlBarInfo() override;

    using SECControlBarInfo::LoadState;
    using SECControlBarInfo::SaveState;
    // Reads bar index under the prefix; true when it names a bar. A toolbar whose buttons
    // cannot be mapped throws Mfc::DockState::load_exception.
    BOOL LoadState(LPCSTR prefix, int index, SECDockState* dockState) override;
    // Writes bar index under the prefix; false (only Pinned written) for an empty docked dock bar.
    BOOL SaveState(LPCSTR prefix, int index) override;

    void setPinned(bool value) { pinned = value; }
    bool getPinned() const { return pinned; }

protected:
    void loadMfcKeys(const ztk::string& section, SECDockState* dockState);
    void loadKitKeys(const ztk::string& section);
    bool saveMfcKeys(const ztk::string& section);
    void saveKitKeys(const ztk::string& section);

    ztk::auto_ptr<ztk::iprofile> profile;
    bool pinned;
};

// The extended record of a framework toolbar or menu bar: the kit's buttons, each stored with
// the registered name of its command (so a later run maps it to its own id), and the combo boxes.
class ZFWSTINGRAY_API ControlBarInfoEx : public SECCustomToolBarInfoEx {
    DECLARE_DYNCREATE(ControlBarInfoEx)
public:
    class ZFWSTINGRAY_API ToolBarControlInfo : public ztk::ref_obj {
    public:
        UINT id = 0;
        unsigned long index = 0;
        DWORD style = 0;
    };
    class ZFWSTINGRAY_API ToolBarComboInfo : public ToolBarControlInfo {
    public:
        CRect rect;
    };

    ControlBarInfoEx();
    ~ControlBarInfoEx() override;

    // Kit-level forms: the record goes through loadState and saveState only.
    BOOL LoadState(LPCSTR, SECDockState*) override { return TRUE; }
    BOOL SaveState(LPCSTR) override { return TRUE; }

    // Throws Mfc::DockState::load_exception for a button with neither a command name nor combo data.
    bool loadState(const ztk::string& section, ztk::auto_ptr<ztk::iprofile> profile, SECDockState* dockState);
    bool saveState(const ztk::string& section, ztk::auto_ptr<ztk::iprofile> profile);

    virtual void storeComboData(unsigned long index, unsigned long id, const CRect& rect, unsigned long style);
    virtual unsigned long getToolBarControlsNumber() const { return static_cast<unsigned long>(controls.size()); }
    virtual ztk::auto_ptr<ToolBarControlInfo> getToolBarControl(unsigned long index) const { return controls.at(index); }

private:
    std::vector<ztk::auto_ptr<ToolBarControlInfo>> controls;
};

// The kit's dock state bound to a settings profile: the storage side of the framework's named
// layouts and the shell's frame layout.
class ZFWSTINGRAY_API DockState : public SECDockState, public Mfc::DockState::Proxy {
public:
    static const char* const sc_Profile;
    static const char* const sc_SummarySection;
    static const char* const sc_Bars;
    static const char* const sc_ScreenCX;
    static const char* const sc_ScreenCY;

    DockState(SECControlBarManager* manager, ztk::auto_ptr<ztk::iprofile> profile);
    ~DockState() override;

    // The layout value's side.
    bool load(const ztk::string& section) override;
    bool save(const ztk::string& section) override;
    bool getState(CWnd* frame) override;
    bool setState(CWnd* frame) override;
    bool createDefault() override { return true; }

    using SECDockState::LoadState;
    using SECDockState::SaveState;
    // Replaces the records with those stored under the prefix; a load that throws leaves none.
    void LoadState(LPCSTR prefix) override;
    // The bars that are neither toolbars nor the menu bar.
    void SaveState(LPCSTR prefix) override;
    int SetDockState(CFrameWnd* frame) override;
    SECControlBarInfo* CreateCBInfoObject(SECControlBarManager* manager) override;
    // Applies the layout without the menu bar's record.
    virtual bool setTolBarDockState(CFrameWnd* frame);
    // toolBars: the toolbars and dock bars; else the other bars. Never the menu bar.
    virtual void saveStateConditionaly(const char* prefix, bool toolBars);

private:
    int applyState(CFrameWnd* frame, bool skipMenuBar);
    static ztk::string prefixOf(const ztk::string& section);

    ztk::auto_ptr<ztk::iprofile> profile;
};

} // namespace Stingray
} // namespace Zfw
