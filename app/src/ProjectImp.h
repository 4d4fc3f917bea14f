// The shell project: the one FrameCommon::IProject of the process (interface 0xD4E2833B),
// standing between the component modules and the core server's project.
#pragma once

#include <set>

#include "FrameCommon/Project.h"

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

private:
    struct ByAddress {
        bool operator()(const ztk::auto_ptr<ztk::ref_obj>& a, const ztk::auto_ptr<ztk::ref_obj>& b) const
        {
            return a.get() < b.get();
        }
    };

    // The component frames to ask and close before the project goes, each once.
    std::set<ztk::auto_ptr<ztk::ref_obj>, ByAddress> frames;
};
