// The shell project: the one FrameCommon::IProject of the process (interface 0xD4E2833B),
// standing between the component modules and the core server's project. It keeps the current
// core project and the shell's print logger in the global interface table, loads, verifies,
// connects and saves connection settings files, asks and closes the component frames and keeps
// the recent documents. Everything runs on the GUI thread.
#pragma once

#include <optional>
#include <set>

#include "CKavrelHelper7.h"
#include "ConnectionWatch.h"
#include "FrameCommon/Project.h"
#include "kcl/GIT_Ptr.h"

_COM_SMARTPTR_TYPEDEF(IProjectSettings, IID_IProjectSettings);
_COM_SMARTPTR_TYPEDEF(IProjectSettings3, IID_IProjectSettings3);

class ProjectImp : public FrameCommon::IProject {
public:
    ProjectImp();
    ~ProjectImp() override;

    void getCommands(ztk::auto_ptr<FrameCommon::CommandTarget> target, FrameCommon::CommandDescriptors& commands) override;
    bool executeCommand(ztk::auto_ptr<FrameCommon::CommandDescriptor> descriptor) override;
    void loadLastProject() override;
    void loadSettingsFile(ztk::string path) override;
    void loadSettings() override;
    void saveSettingsFile(ztk::string path) override;
    void saveSettingsAs() override;
    void showConnectionSettings(long parentWindow) override;
    IKV_ProjectPtr getCoreProject() override;
    IPrintLoggerPtr getPrintLogger() override;
    void registerFrame(ztk::auto_ptr<ztk::ref_obj> frame) override;
    void unregisterFrame(ztk::auto_ptr<ztk::ref_obj> frame) override;
    bool queryCloseFrames() override;
    bool closeFrames() override;
    void addRecentDocument(ztk::string path, bool moveToFront) override;
    void getRecentDocuments(std::vector<ztk::string>& documents) override;

    // At the application's exit, before COM ends: lets the core project and the print logger
    // go, so that the core server is not held past the program.
    void shutdown();

    // The idle work of the GUI thread: when the server's state of the core project changed
    // without the shell (a link the board closed disconnected it there) and the workspace panel
    // shows the other state, the change is announced as the shell's own (event 3 or 4).
    void followConnection();

    // "<appdata>\KavrelApp\DefaultSettings.kv7-cfg"; makes the folder KavrelApp when it is missing
    // (std::runtime_error "Couln't create KavrelApp folder" when that fails).
    static ztk::string defaultSettingsPath();

private:
    struct ByAddress {
        bool operator()(const ztk::auto_ptr<ztk::ref_obj>& a, const ztk::auto_ptr<ztk::ref_obj>& b) const
        {
            return a.get() < b.get();
        }
    };

    // True when the project may be used: the helper found nothing to report, or the user
    // chose to proceed. A failing verification call raises its _com_error.
    static bool verifyChips(IProjectSettings3* settings, IKV_Project* project);
    // The chip verification of a project that is to replace the current one and, with
    // askFrames, the frames' consent to close; the frames are asked only after the chips were
    // accepted. A connected current project is disconnected meanwhile and connected again
    // when the replacement is refused.
    bool acceptReplacement(IProjectSettings3* settings, IKV_Project* replacement, bool askFrames);
    // Nothing changes for the same object; a null project empties the field.
    void setCoreProject(IKV_Project* project);
    void dropCoreProject();
    void initializePrintLogger(IKV_Project* project);
    // Drops the current project and detaches the print logger; event 2.
    void releaseCoreProject();
    // Stores the project and attaches the print logger; event 1.
    void storeCoreProject(IKV_Project* project);
    // Asks the user before a connected project is disconnected for a save; true when it was
    // connected (and is now disconnected, event 3). No: EProject "Saving settings was canceled.".
    static bool disconnectForSave(IKV_Project* project);
    // Connects the project saved while disconnected; event 4.
    static void reconnectAfterSave(IKV_Project* project);
    static void rememberLastProject(const ztk::string& path);
    // Folder and file name for the file dialogs, from "LastProjectPath" unless it names the
    // default file.
    static void lastProjectLocation(const ztk::string& defaultPath, ztk::string& folder, ztk::string& fileName);

    // The component frames to ask and close before the project goes, each once.
    std::set<ztk::auto_ptr<ztk::ref_obj>, ByAddress> frames;
    kcl::GIT_Ptr<IKV_Project> coreProject;
    ConnectionWatch connectionWatch;
    // The watch's last answer that followConnection took in.
    std::optional<bool> followedState;
    kcl::GIT_Ptr<IPrintLogger> printLogger;
};
