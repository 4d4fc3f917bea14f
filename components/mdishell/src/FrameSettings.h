#pragma once

#include <afxwin.h>

#include "ztk/auto_ptr.h"
#include "ztk/iprofile.h"

// What a shell frame keeps in the settings: the show command of worksheet windows and the
// frame's whole dock layout.
namespace Mdx::FrameSettings {

// "MDI-Settings"/"ShowCmd", the remembered show command as default; the result becomes the
// remembered and the last saved value.
void loadShowCommand(const ztk::auto_ptr<ztk::iprofile>& appProfile);
// Writes the remembered show command only when it differs from the last saved value.
void saveShowCommand(const ztk::auto_ptr<ztk::iprofile>& appProfile);

// The layout of all the frame's bars under section, through the frame's toolbar manager; the
// frame becomes the thread's main window when there is none yet.
void loadDockLayout(CFrameWnd& frame, const char* section, const ztk::auto_ptr<ztk::iprofile>& profile);
void saveDockLayout(CFrameWnd& frame, const char* section, const ztk::auto_ptr<ztk::iprofile>& profile);

// "MDI-Settings"/"WindowPos": a window placement as ten comma-separated numbers (flags, show
// command, minimised x, y, maximised x, y, normal left, top, right, bottom).
ztk::string windowPlacementText(const WINDOWPLACEMENT& placement);
// False unless the text is exactly ten such numbers; then the placement's length is set.
bool parseWindowPlacement(const ztk::string& text, WINDOWPLACEMENT& placement);
// The stored placement; false when it is missing or unreadable.
bool loadWindowPlacement(const ztk::auto_ptr<ztk::iprofile>& appProfile, WINDOWPLACEMENT& placement);
void saveWindowPlacement(const ztk::auto_ptr<ztk::iprofile>& appProfile, const WINDOWPLACEMENT& placement);

// "MDI-Settings"/"WorkbookMode".
bool loadWorkbookMode(const ztk::auto_ptr<ztk::iprofile>& appProfile);
void saveWorkbookMode(const ztk::auto_ptr<ztk::iprofile>& appProfile, bool workbookMode);

// The application's profile (interface 69), null without an application.
ztk::auto_ptr<ztk::iprofile> appProfile();
// A cache in front of the application's version-dependent profile, null without one.
ztk::auto_ptr<ztk::iprofile> cachedVersionProfile();

// The main frame's section.
constexpr const char* kDockLayoutSection = "Control Bars";

} // namespace Mdx::FrameSettings
