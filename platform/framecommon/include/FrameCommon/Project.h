#pragma once

#include <windows.h>

#include <vector>

#include "CKavrel7Pointers.h"
#include "FrameCommon/Commands.h"
#include "FrameCommon/FrameCommonExport.h"
#include "Zcm/Interface.h"
#include "ztk/auto_ptr.h"
#include "ztk/string.h"

namespace FrameCommon {

// Interface 0xD4E2833B, served by the shell: its one project object over the core project.
class FRAMECOMMON_API IProject : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 0xD4E2833B;
    ~IProject() override;

    // Every component's commands for the target, grouped by component in factory order.
    virtual void getCommands(ztk::auto_ptr<CommandTarget> target, CommandDescriptors& commands) = 0;
    // True when a component ran it.
    virtual bool executeCommand(ztk::auto_ptr<CommandDescriptor> descriptor) = 0;
    virtual void loadLastProject() = 0;
    virtual void loadSettingsFile(ztk::string path) = 0;
    // The user chooses the file.
    virtual void loadSettings() = 0;
    // An empty path means the default file.
    virtual void saveSettingsFile(ztk::string path) = 0;
    virtual void saveSettingsAs() = 0;
    // A 32-bit window handle (see parentWindow).
    virtual void showConnectionSettings(long parentWindow) = 0;
    // Null when there is none.
    virtual IKV_ProjectPtr getCoreProject() = 0;
    virtual IPrintLoggerPtr getPrintLogger() = 0;
    virtual void registerFrame(ztk::auto_ptr<ztk::ref_obj> frame) = 0;
    virtual void unregisterFrame(ztk::auto_ptr<ztk::ref_obj> frame) = 0;
    // True when every frame may close.
    virtual bool queryCloseFrames() = 0;
    // True when every frame closed.
    virtual bool closeFrames() = 0;
    virtual void addRecentDocument(ztk::string path, bool moveToFront) = 0;
    // Appends to the list.
    virtual void getRecentDocuments(std::vector<ztk::string>& documents) = 0;

    // The 32-bit handle of showConnectionSettings, to and from a window.
    static long windowToLong(HWND window) { return HandleToLong(window); }
    static HWND windowFromLong(long window) { return static_cast<HWND>(LongToHandle(window)); }
};

} // namespace FrameCommon
