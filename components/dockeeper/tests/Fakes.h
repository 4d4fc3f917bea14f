// Fake components around the document manager: the application (interface 69 over a message
// manager and a memory profile), document and project templates that record what reaches them,
// the MDI shell's title and the user's answers to prompts and file dialogs.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "FakeDocuments.h"
#include "Mdx/IMdiShell.h"
#include "MemoryProfile.h"
#include "UserInterface.h"
#include "ZMsg/Manager.h"
#include "Zcm/CompMgrImp.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Project.h"
#include "Zfw/ThreadContainer.h"

namespace dockeepertest {

// A document template of one extension, with an open-as value and a template type.
class TextTemplate : public zfwtest::FakeTemplate {
public:
    TextTemplate(const std::string& extension, unsigned long openAs = 0, unsigned long type = 0,
                 const std::string& caption = "");
    void getOpenAsData(ztk::string& caption, unsigned long& priority) override;
    unsigned long openAs;
    std::string caption;
};

class FakeProject : public Zfw::Project {
public:
    using Zfw::Project::Project;
    ActionResult createResult = success;
    ActionResult loadResult = success;
    ActionResult saveResult = success;
    std::vector<std::string> files;
    std::vector<std::string> calls;

    // The save prompt is the document manager's: a modified project closes once it has asked.
    bool canClose() override { return true; }
    ActionResult onCreate(const char*, const char*, bool) override { return note("create", createResult); }
    ActionResult onLoad() override { return note("load", loadResult); }
    ActionResult onSave() override { return note("save", saveResult); }
    bool containsFile(const char* path) override;
    bool addFile(const char* path) override;
    bool onOpen() override { return note("open", success) == success; }
    bool onClose() override { return note("close", success) == success; }
    bool onCommand(const char* text, bool) override { return note(std::string("command ") + text, success) == success; }

private:
    ActionResult note(const std::string& call, ActionResult result)
    {
        calls.push_back(call);
        return result;
    }
};

class ProjectTemplate : public Zfw::ProjectTemplate {
public:
    // Projects of the extension (".kvp"), named name in dialogs.
    ProjectTemplate(const std::string& extension, const std::string& name);
    // Project files of other formats it imports (".old"), by extension.
    std::vector<std::string> imports;
    unsigned long getNumberOfImportExtensions() const override { return static_cast<unsigned long>(imports.size()); }
    ztk::string getImportExtension(unsigned long index) const override { return imports.at(index).c_str(); }
    bool checkImportPath(const char* path) override;
    ztk::string getModuleName() const override { return "dockeeper-projects"; }
    // Its profiles: name, screen name, description.
    struct ProfileTexts {
        std::string name, screenName, description;
    };
    std::vector<ProfileTexts> profiles;
    bool regular = true;
    unsigned long getNumberOfProfiles() const override { return static_cast<unsigned long>(profiles.size()); }
    ztk::string getProfileName(unsigned long index) const override { return profiles.at(index).name.c_str(); }
    ztk::string getProfileScreenName(unsigned long index) const override { return profiles.at(index).screenName.c_str(); }
    ztk::string getProfileDesc(unsigned long index) const override { return profiles.at(index).description.c_str(); }
    bool isRegularProject() const override { return regular; }
    // What the next project it makes answers.
    Zfw::Project::ActionResult createResult = Zfw::Project::success;
    Zfw::Project::ActionResult loadResult = Zfw::Project::success;
    Zfw::Project::ActionResult saveResult = Zfw::Project::success;
    std::vector<ztk::auto_ptr<FakeProject>> made;

protected:
    ztk::auto_ptr<Zfw::Project> createProjectInstance() override;
};

// Answers prompts from a queue (Yes when empty) and records them as "<string id> <argument>";
// hands out file dialogs with the selection set beforehand.
class FakeUserInterface : public DocKeeper::UserInterface {
public:
    class Dialog;

    std::vector<std::string> prompts;
    std::deque<DocKeeper::Box::MessageBoxResult> answers;
    std::vector<std::string> selection;
    bool cancelDialog = false;
    std::vector<std::pair<std::string, std::string>> filters;
    std::vector<std::string> openAsChoices;

    // Plain messages, recorded as "message <text>".
    std::vector<std::string> messages;
    int associationSheets = 0;

    DocKeeper::Box::MessageBoxResult prompt(unsigned int stringId, const ztk::string& argument, unsigned long flags) override;
    DocKeeper::Box::MessageBoxResult message(const ztk::string& text, unsigned long) override
    {
        messages.push_back(std::string("message ") + text.c_str());
        return DocKeeper::Box::eOK;
    }
    ztk::auto_ptr<DocKeeper::FileDialog> openDialog(unsigned long flags, const ztk::string& initialPath) override;
    void showNewSheet(NewSheetMode) override {}
    void showAssociationsSheet(const ztk::auto_ptr<DocKeeper::FileAssociationManager::FileExtensionManager>&) override
    {
        ++associationSheets;
    }
};

// The MDI shell's title: the parts added since the last rebuild.
class FakeShell : public Mdx::IMdiShell {
public:
    static std::vector<std::string> parts;
    static int rebuilds;
    Zfw::Mfc::Worksheet* getActiveWorksheet() override { return nullptr; }
    void activateWorksheet(Zfw::Mfc::Worksheet*) override {}
    void rebuildTitle() override { ++rebuilds; }
    void addTitlePart(unsigned long order, const ztk::string& text) override
    {
        parts.push_back(std::to_string(order) + " " + text.c_str());
    }
    bool openWorksheet(const ztk::auto_ptr<Zfw::Mfc::Worksheet>&, unsigned long) override { return false; }
    bool reopenWorksheet(const ztk::auto_ptr<Zfw::Mfc::Worksheet>&, unsigned long) override { return false; }
    void showWorksheet(Zfw::Mfc::Worksheet*) override {}
    void hideWorksheet(Zfw::Mfc::Worksheet*) override {}
};

// The application and the components serving the templates, in one factory.
class Application : public Zcm::ClassFactory {
public:
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override;

    ZMsg::Manager sender;
    ztk::auto_ptr<zfwtest::MemoryProfile> profile{new zfwtest::MemoryProfile};
    ztk::auto_ptr<Zfw::ThreadContainer> threads{new Zfw::ThreadContainer};
    std::vector<ztk::auto_ptr<Zfw::DocumentTemplate>> docTemplates;
    std::vector<ztk::auto_ptr<Zfw::ProjectTemplate>> projectTemplates;
    // The application's name (interface 309); "" serves no logo.
    std::string appName = "Kavrel Bench";
};

std::string tempFolder();
// Writes the file (in the temporary folder) and returns its path.
std::string writeFile(const std::string& name, const std::string& content = "text");

} // namespace dockeepertest
