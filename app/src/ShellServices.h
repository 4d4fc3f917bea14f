// The shell's service lookups and shell-wide state. Every lookup returns a counted reference
// (or a COM reference) and keeps none. All of it runs on the GUI thread.
#pragma once

#include <windows.h>

#include "CKavrel7Pointers.h"
#include "FrameCommon/AppSettings.h"
#include "FrameCommon/Event.h"
#include "FrameCommon/Project.h"
#include "Zcm/CompMgrImp.h"
#include "ztk/auto_ptr.h"
#include "ztk/iprofile.h"
#include "ztk/string.h"

class AppTaskBar;

namespace ShellServices {

// The module whose resources the shell loads: the program's instance handle once the
// application object set it, until then the module that holds the shell's code.
HINSTANCE resourceInstance();
void setResourceInstance(HINSTANCE instance);

// Set by the application object once its factories are added; null before.
ztk::auto_ptr<Zcm::CompMgrImp> componentManager();
void setComponentManager(const ztk::auto_ptr<Zcm::CompMgrImp>& manager);

// Lookups through the component manager; they throw ztk::memory_exception
// ("auto_ptr::operator->") while it is not set.
ztk::auto_ptr<FrameCommon::IProject> shellProject();
// Null when there is no shell project or it holds no core project.
IKV_ProjectPtr coreProject();
ztk::auto_ptr<FrameCommon::IAppSettings> appSettings();
// Delivers the event through the event notifier; without one the event is dropped.
void fireEvent(const ztk::auto_ptr<FrameCommon::Event>& event);
// Fires an event of the type after an operation that happened: a component that fails on it
// is logged, not reported as the operation's failure.
void announce(unsigned long type);
// The workspace task panel, null when the workspace bar hosts something else. Throws
// ztk::memory_exception when the bar manager ("auto_ptr::operator*") or the bar
// ("auto_ptr::operator->") is missing.
AppTaskBar* workspaceBar();

// Whether the user guide is there, tested on the first call and then kept.
bool helpFileExists();
// The user guide's path, computed anew: see guidePath.
ztk::string userGuidePath();
// The guide's path from the program's folder (with its trailing backslash), the start-up
// profile's [Main] "HelpFolder" (relative to the folder, or absolute; a missing profile counts
// as an empty value) and the guide's file name.
ztk::string guidePath(const ztk::string& appFolder, const ztk::auto_ptr<ztk::iprofile>& startupProfile,
                      const ztk::string& fileName);

// A string of the shell's resources; empty when there is none of that id.
ztk::string shellString(unsigned int id);

} // namespace ShellServices

// Makes the shell's resources current for its lifetime and puts the previous resource handle
// back at its end, also when an exception leaves the scope.
class ShellResources {
public:
    ShellResources();
    ~ShellResources();
    ShellResources(const ShellResources&) = delete;
    ShellResources& operator=(const ShellResources&) = delete;

private:
    HINSTANCE saved;
};
