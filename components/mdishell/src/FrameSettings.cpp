/*
 * Moves frame state between the windows and the profiles. Show command, placement and workbook
 * mode are single values in one section, while the dock layout goes through a DockState object
 * built on the frame's bar manager. The show command is compared with a module-wide last saved
 * value, so loading should come before saving. The two profile getters at the end ask the
 * application object, and their result may be null.
 */
#include "FrameSettings.h"

#include <cstdio>

#include "ShellModule.h"
#include "Worksheet.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Stingray/DockState.h"
#include "ztk/cached_profile.h"

namespace Mdx::FrameSettings {

namespace {

const char* const kSection = "MDI-Settings";
const char* const kShowCmd = "ShowCmd";
const char* const kWindowPos = "WindowPos";
const char* const kWorkbookMode = "WorkbookMode";
const char* const kPlacementFormat = "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d";

// The value saveShowCommand compares with; until a load or a write changes it, a remembered
// SW_SHOWNORMAL is not written.
int lastSavedShowCmd = SW_SHOWNORMAL;

ztk::auto_ptr<Zfw::IApplication> application()
{
    const ztk::auto_ptr<Zcm::Interface> found = ShellModule::createInterface(Zfw::IApplication::ID);
    return dynamic_cast<Zfw::IApplication*>(found.get());
}

// The two kit frame classes each have their own GetControlBarManager, so both are tried; a frame
// of neither kind gives null.
SECControlBarManager* controlBarManager(CFrameWnd& frame)
{
    if (auto* sdi = dynamic_cast<SECFrameWnd*>(&frame))
        return sdi->GetControlBarManager();
    if (auto* mdi = dynamic_cast<SECMDIFrameWnd*>(&frame))
        return mdi->GetControlBarManager();
    return nullptr;
}

} // namespace

void loadShowCommand(const ztk::auto_ptr<ztk::iprofile>& appProfile)
{
    // The profile must not be null here or in a save that writes, unlike in the placement and
    // workbook functions.
    const int showCmd = int(appProfile->read_int(kSection, kShowCmd, Worksheet::getRememberedShowCmd()));
    Worksheet::setRememberedShowCmd(showCmd);
    lastSavedShowCmd = showCmd;
}

void saveShowCommand(const ztk::auto_ptr<ztk::iprofile>& appProfile)
{
    const int showCmd = Worksheet::getRememberedShowCmd();
    // After loading 3, a save with 3 still remembered writes nothing; with 1 remembered it writes
    // 1, which becomes the new value to compare with.
    if (showCmd == lastSavedShowCmd)
        return;
    appProfile->write_int(kSection, kShowCmd, showCmd);
    lastSavedShowCmd = showCmd;
}

ztk::string windowPlacementText(const WINDOWPLACEMENT& placement)
{
    // The longest number, -2147483648, takes 11 characters and its comma one more, hence 12 each;
    // the extra one is for the terminating zero.
    char text[10 * 12 + 1];  // ten 32-bit numbers with their signs and separators
    std::snprintf(text, sizeof text, kPlacementFormat, static_cast<unsigned>(placement.flags),
                  static_cast<unsigned>(placement.showCmd), int(placement.ptMinPosition.x), int(placement.ptMinPosition.y),
                  int(placement.ptMaxPosition.x), int(placement.ptMaxPosition.y), int(placement.rcNormalPosition.left),
                  int(placement.rcNormalPosition.top), int(placement.rcNormalPosition.right),
                  int(placement.rcNormalPosition.bottom));
    return text;
}

bool parseWindowPlacement(const ztk::string& text, WINDOWPLACEMENT& placement)
{
    unsigned flags = 0;
    unsigned showCmd = 0;
    int numbers[8] = {};
    // %n does not count towards the result of sscanf and is stored only when reached, so -1 means
    // the scan stopped earlier.
    int consumed = -1;
    const int read = std::sscanf(text.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d%n", &flags, &showCmd, &numbers[0],
                                 &numbers[1], &numbers[2], &numbers[3], &numbers[4], &numbers[5], &numbers[6],
                                 &numbers[7], &consumed);
    // Nine numbers give read 9 and fail; ten followed by "x" give read 10, but the character at
    // consumed is not the end, so they fail too.
    if (read != 10 || consumed < 0 || text.c_str()[consumed] != '\0')
        return false;
    // Written only after the check, so a caller's placement is untouched when the text is refused.
    // Windows expects length to be set before the structure is used.
    placement = WINDOWPLACEMENT{};
    placement.length = sizeof(WINDOWPLACEMENT);
    placement.flags = flags;
    placement.showCmd = showCmd;
    placement.ptMinPosition = {numbers[0], numbers[1]};
    placement.ptMaxPosition = {numbers[2], numbers[3]};
    placement.rcNormalPosition = {numbers[4], numbers[5], numbers[6], numbers[7]};
    return true;
}

bool loadWindowPlacement(const ztk::auto_ptr<ztk::iprofile>& appProfile, WINDOWPLACEMENT& placement)
{
    return appProfile && parseWindowPlacement(appProfile->read_string(kSection, kWindowPos, ""), placement);
}

void saveWindowPlacement(const ztk::auto_ptr<ztk::iprofile>& appProfile, const WINDOWPLACEMENT& placement)
{
    if (appProfile)
        appProfile->write_string(kSection, kWindowPos, windowPlacementText(placement));
}

// False stands both for a null profile and for a value that is not stored.
bool loadWorkbookMode(const ztk::auto_ptr<ztk::iprofile>& appProfile)
{
    return appProfile && appProfile->read_bool(kSection, kWorkbookMode, false);
}

void saveWorkbookMode(const ztk::auto_ptr<ztk::iprofile>& appProfile, bool workbookMode)
{
    if (appProfile)
        appProfile->write_bool(kSection, kWorkbookMode, workbookMode);
}

void loadDockLayout(CFrameWnd& frame, const char* section, const ztk::auto_ptr<ztk::iprofile>& profile)
{
    Zfw::Stingray::DockState state(controlBarManager(frame), profile);
    // A main window that is already set is kept; one set here stays set even if the load below
    // fails.
    if (CWinThread* thread = AfxGetThread(); thread && !thread->m_pMainWnd)
        thread->m_pMainWnd = &frame;
    // Only load_exception is absorbed; others reach the caller.
    try {
        state.LoadState(section);
    } catch (const Zfw::Mfc::DockState::load_exception&) {
        return;  // a damaged layout leaves the frame as it is
    }
    // A state without bars is not applied, so the frame keeps its present arrangement.
    if (state.m_arrBarInfo.GetSize() > 0)
        state.SetDockState(&frame);
}

void saveDockLayout(CFrameWnd& frame, const char* section, const ztk::auto_ptr<ztk::iprofile>& profile)
{
    Zfw::Stingray::DockState state(controlBarManager(frame), profile);
    // The state must be taken from the frame before SaveState, which writes what the object holds.
    state.GetDockState(&frame);
    state.SaveState(section);
}

ztk::auto_ptr<ztk::iprofile> appProfile()
{
    const ztk::auto_ptr<Zfw::IApplication> app = application();
    return app ? app->getAppProfile() : ztk::auto_ptr<ztk::iprofile>();
}

ztk::auto_ptr<ztk::iprofile> cachedVersionProfile()
{
    const ztk::auto_ptr<Zfw::IApplication> app = application();
    const ztk::auto_ptr<ztk::iprofile> profile = app ? app->getVersionDependentProfile() : ztk::auto_ptr<ztk::iprofile>();
    // Each call builds a new cache, so two callers do not share one; a null profile is returned
    // unwrapped.
    return profile ? ztk::auto_ptr<ztk::iprofile>(new ztk::cached_profile(profile)) : profile;
}

} // namespace Mdx::FrameSettings
