/*
 * Finds the shell's services through the component manager and holds the little state they rest
 * on: the manager, the resource module and the answer about the help file. The application object
 * has to set the manager first, since the lookups go through it and throw while it is null. The
 * event functions build on these lookups, and ShellResources switches the resource handle around
 * each string load.
 */
#include "ShellServices.h"

#include <afxwin.h>

#include "AppTaskBar.h"
#include "ErrorTexts.h"
#include "Resource.h"
#include "WorkspaceBar.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Mfc/ControlBar.h"
#include "Zfw/Mfc/Interfaces.h"
#include "kcl/Log.h"
#include "ztk/path.h"

// The linker puts this symbol at the start of the module's image, so its address serves as the
// module's own HINSTANCE.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace ShellServices {
namespace {

enum class HelpFile { unknown, present, absent };

HINSTANCE g_resourceInstance = nullptr;
ztk::auto_ptr<Zcm::CompMgrImp> g_componentManager;
HelpFile g_helpFile = HelpFile::unknown;

// The found object is held until the result has taken its own reference; an object that is missing
// or lacks the interface gives null.
template <class Interface>
ztk::auto_ptr<Interface> lookUp()
{
    const ztk::auto_ptr<Zcm::Interface> found = g_componentManager->createInterface(Interface::ID);
    return dynamic_cast<Interface*>(found.get());
}

} // namespace

HINSTANCE resourceInstance()
{
    return g_resourceInstance ? g_resourceInstance : reinterpret_cast<HINSTANCE>(&__ImageBase);
}

void setResourceInstance(HINSTANCE instance)
{
    g_resourceInstance = instance;
}

ztk::auto_ptr<Zcm::CompMgrImp> componentManager()
{
    return g_componentManager;
}

void setComponentManager(const ztk::auto_ptr<Zcm::CompMgrImp>& manager)
{
    g_componentManager = manager;
}

ztk::auto_ptr<FrameCommon::IProject> shellProject()
{
    return lookUp<FrameCommon::IProject>();
}

IKV_ProjectPtr coreProject()
{
    const ztk::auto_ptr<FrameCommon::IProject> project = shellProject();
    return project ? project->getCoreProject() : IKV_ProjectPtr();
}

ztk::auto_ptr<FrameCommon::IAppSettings> appSettings()
{
    return lookUp<FrameCommon::IAppSettings>();
}

void fireEvent(const ztk::auto_ptr<FrameCommon::Event>& event)
{
    if (const ztk::auto_ptr<FrameCommon::IEventNotifier> notifier = lookUp<FrameCommon::IEventNotifier>())
        notifier->fireEvent(event);
}

void announce(unsigned long type)
{
    // The lookup runs inside the try as well, so even a component manager that is not set yet ends
    // in the log and not in the caller.
    try {
        fireEvent(new FrameCommon::Event(type));
    } catch (...) {
        kcl::Log::error(3, ("A component failed on shell event " + std::to_string(type) + ": " +
                            ErrorTexts::currentText("unknown error")).c_str());
    }
}

AppTaskBar* workspaceBar()
{
    const ztk::auto_ptr<Zfw::Mfc::IBarManager> manager = lookUp<Zfw::Mfc::IBarManager>();
    const ztk::auto_ptr<Zfw::Mfc::ControlBar> bar = (*manager).getBar(WorkspaceBar::kBarId);
    return dynamic_cast<AppTaskBar*>(bar->getBar());
}

bool helpFileExists()
{
    // An exception from the path lookup leaves the state unknown, and the next call tests again.
    if (g_helpFile == HelpFile::unknown)
        g_helpFile = ztk::path(userGuidePath()).file_exists() ? HelpFile::present : HelpFile::absent;
    return g_helpFile == HelpFile::present;
}

ztk::string userGuidePath()
{
    const ztk::auto_ptr<Zfw::IApplication> application = lookUp<Zfw::IApplication>();
    return guidePath(application->getAppFolderPath(), application->getAppStartupProfile(),
                     shellString(IDS_USER_GUIDE_FILE));
}

ztk::string guidePath(const ztk::string& appFolder, const ztk::auto_ptr<ztk::iprofile>& startupProfile,
                      const ztk::string& fileName)
{
    const ztk::string helpFolder = startupProfile ? startupProfile->read_string("Main", "HelpFolder", "") : "";
    ztk::path path(appFolder);
    // With the program in C:\App\, "Help" leads to C:\App\Help, "D:\Docs" replaces the program's
    // folder, and an empty value keeps that folder.
    if (!helpFolder.empty()) {
        if (ztk::path(helpFolder).is_relative())
            path.append(helpFolder.c_str(), false);
        else
            path = helpFolder;
    }
    path.append(fileName.c_str(), false);
    return path.c_str();
}

ztk::string shellString(unsigned int id)
{
    ShellResources shell;
    CString text;
    text.LoadString(id);
    return static_cast<LPCSTR>(text);
}

} // namespace ShellServices

// Guards may nest: each restores the handle it found, so they have to end in the reverse order of
// their creation.
ShellResources::ShellResources() : saved(AfxGetResourceHandle())
{
    AfxSetResourceHandle(ShellServices::resourceInstance());
}

ShellResources::~ShellResources()
{
    AfxSetResourceHandle(saved);
}
