#include "ModuleFakes.h"

namespace sheettest {

namespace {

class FakeSettings : public FrameCommon::IAppSettings {
public:
    explicit FakeSettings(FakeShell& shell) : shell(shell) {}
    void setValue(const ztk::string& name, const ztk::string& value) override { shell.settings[name.c_str()] = value.c_str(); }
    ztk::string getValue(const ztk::string& name) override { return shell.settings.at(name.c_str()).c_str(); }
    bool hasValue(const ztk::string& name) override { return shell.settings.count(name.c_str()) != 0; }
    void removeValue(const ztk::string& name) override { shell.settings.erase(name.c_str()); }
    void clear() override { shell.settings.clear(); }
    void removeValuesWithPrefix(const ztk::string&) override {}
    void getNames(std::vector<ztk::string>& names) override { names.clear(); }
    void getNamesWithPrefix(const ztk::string&, std::vector<ztk::string>& names) override { names.clear(); }
    void loadFromString(const ztk::string&) override {}
    ztk::string saveToString() override { return {}; }
    void save() override {}

private:
    FakeShell& shell;
};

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
    if (id == FrameCommon::IAppSettings::ID && servesSettings)
        return ztk::auto_ptr<Zcm::Interface>(new FakeSettings(*this));
    return {};
}

} // namespace sheettest
