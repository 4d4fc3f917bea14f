#include "FrameSettings.h"

#include "Worksheet.h"
#include "Zfw/Stingray/DockState.h"

namespace Mdx::FrameSettings {

namespace {

const char* const kSection = "MDI-Settings";
const char* const kShowCmd = "ShowCmd";

int lastSavedShowCmd = SW_SHOWNORMAL;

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
    const int showCmd = int(appProfile->read_int(kSection, kShowCmd, Worksheet::getRememberedShowCmd()));
    Worksheet::setRememberedShowCmd(showCmd);
    lastSavedShowCmd = showCmd;
}

void saveShowCommand(const ztk::auto_ptr<ztk::iprofile>& appProfile)
{
    const int showCmd = Worksheet::getRememberedShowCmd();
    if (showCmd == lastSavedShowCmd)
        return;
    appProfile->write_int(kSection, kShowCmd, showCmd);
    lastSavedShowCmd = showCmd;
}

void loadDockLayout(CFrameWnd& frame, const char* section, const ztk::auto_ptr<ztk::iprofile>& profile)
{
    Zfw::Stingray::DockState state(controlBarManager(frame), profile);
    if (CWinThread* thread = AfxGetThread(); thread && !thread->m_pMainWnd)
        thread->m_pMainWnd = &frame;
    try {
        state.LoadState(section);
    } catch (const Zfw::Mfc::DockState::load_exception&) {
        return;  // a damaged layout leaves the frame as it is
    }
    if (state.m_arrBarInfo.GetSize() > 0)
        state.SetDockState(&frame);
}

void saveDockLayout(CFrameWnd& frame, const char* section, const ztk::auto_ptr<ztk::iprofile>& profile)
{
    Zfw::Stingray::DockState state(controlBarManager(frame), profile);
    state.GetDockState(&frame);
    state.SaveState(section);
}

} // namespace Mdx::FrameSettings
