/*
 * Answers a component manager's requests for the shell's project and the application settings with
 * fakes made anew for each request. A FakeProject has no state of its own: it holds a reference to
 * the shell that made it and counts there, so calls through different project objects add up, and
 * the shell must outlive them all.
 */
#include "ModuleFakes.h"

#include "FakeAppSettings.h"

namespace sheettest {

namespace {

class FakeProject : public FrameCommon::IProject {
public:
    explicit FakeProject(FakeShell& shell) : shell(shell) {}
    void getCommands(ztk::auto_ptr<FrameCommon::CommandTarget>, FrameCommon::CommandDescriptors&) override {}
    bool executeCommand(ztk::auto_ptr<FrameCommon::CommandDescriptor>) override { return false; }
    void loadLastProject() override {}
    void loadSettingsFile(ztk::string) override {}
    void loadSettings() override {}
    void saveSettingsFile(ztk::string) override {}
    void saveSettingsAs() override {}
    void showConnectionSettings(long) override {}
    IKV_ProjectPtr getCoreProject() override
    {
        ++shell.coreProjectCalls;
        // The foreign calls are a subset of the total above; the thread that built the shell is
        // the one compared with.
        if (GetCurrentThreadId() != shell.guiThread)
            ++shell.foreignThreadCalls;
        return nullptr;
    }
    IPrintLoggerPtr getPrintLogger() override { return nullptr; }
    void registerFrame(ztk::auto_ptr<ztk::ref_obj>) override {}
    void unregisterFrame(ztk::auto_ptr<ztk::ref_obj>) override {}
    bool queryCloseFrames() override { return true; }
    bool closeFrames() override { return true; }
    void addRecentDocument(ztk::string, bool) override {}
    void getRecentDocuments(std::vector<ztk::string>&) override {}

private:
    FakeShell& shell;
};

} // namespace

ztk::auto_ptr<Zcm::Interface> FakeShell::createInterface(unsigned long id)
{
    if (id == FrameCommon::IProject::ID)
        return ztk::auto_ptr<Zcm::Interface>(new FakeProject(*this));
    // With servesSettings off the request falls through to the empty pointer, as an unknown id
    // does.
    if (id == FrameCommon::IAppSettings::ID && servesSettings)
        return ztk::auto_ptr<Zcm::Interface>(new kvtest::FakeAppSettings(settings));
    return {};
}

} // namespace sheettest
