// The help module's description and its state for the life of the process: the component
// manager it was handed, the bar manager (fetched on first use and kept), the command id of its
// menu entry and the help bar's registration values.
#pragma once

#include <afxwin.h>

#include "RegisterHintResources.h"

#include "FrameCommon/AppSettings.h"
#include "Zfw/Mfc/ModuleFrame.h"

namespace RegisterHint {

class HelpBar;

// "MID_ENABLE_HELP_BAR", bound by name while the module loads.
extern const unsigned int MID_ENABLE_HELP_BAR;

inline constexpr UINT kHelpBarId = 0x1EBD0F9C;
inline constexpr const char* kHelpBarName = "HelpBar";
inline constexpr DWORD kHelpBarStyle = 0x40001404;
inline constexpr UINT kHelpBarDockSide = 1;
inline constexpr float kHelpBarWidthShare = 0.5f;
inline constexpr long kHelpBarSize = 300;
// The shell's notice that the main frame is ready for control bars.
inline constexpr unsigned long kNotifyCreateBars = 0x4DFE5678;

struct RegisterHintModule {
    static constexpr Zfw::Mfc::ComponentIdentity identity = {
        0x9069A404, {7, 4, 0, 0}, IDS_REGISTERHINT_NAME, IDS_REGISTERHINT_DESCRIPTION};
    // The help bar toggle and its check mark.
    static CCmdTarget& commandTarget();
};

using RegisterHintState = Zfw::Mfc::ModuleState<RegisterHintModule>;

// Empty until the first CreateComponentInstance; each later one replaces it and drops the kept
// bar manager.
inline const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager() { return RegisterHintState::componentManager(); }
void setComponentManager(const ztk::auto_ptr<Zcm::CompMgrImp>& manager);

// The bar manager of the MDI shell, kept after the first request; throws ztk::memory_exception
// without a component manager or a bar manager.
ztk::auto_ptr<Zfw::Mfc::IBarManager> barManager();

// The registered help bar record, or empty before the bar exists (or without a bar manager).
ztk::auto_ptr<Zfw::Mfc::ControlBar> helpBarRecord();
// Its hosted bar, or null.
HelpBar* findHelpBar();

// The shell's application settings, or empty when not served.
ztk::auto_ptr<FrameCommon::IAppSettings> appSettings();

// Drops the kept references (at unload).
void releaseModuleState();

} // namespace RegisterHint
