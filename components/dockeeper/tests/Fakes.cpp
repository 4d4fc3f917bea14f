/*
 * Stands in for the application, its templates, projects, shell and user prompts, so tests can run
 * the document manager without real windows. Application::createInterface is the entry point: it
 * turns an interface id into a fresh object that works on the Application's own profile, threads,
 * sender and template lists. Tests set those fields, the queued answers and the dialog selection
 * first, run the code under test, then read the recorded calls, prompts and filters.
 */
#include "Fakes.h"

#include <windows.h>

#include <algorithm>
#include <fstream>

namespace dockeepertest {

namespace {

// docStringField order: window title, document name, new-file name, filter name, extension.
ztk::string docString(const std::string& name, const std::string& extension)
{
    // The leading newline leaves the window title empty. For "Text" and ".txt" the filter field
    // becomes "Text (*.txt)", the extension ".txt" and the two closing fields "Text.Id" and
    // "Text".
    return ("\n" + name + "\n" + name + "\n" + name + " (*" + extension + ")\n" + extension + "\n" + name + ".Id\n" + name).c_str();
}

// Holds a reference, so the Application must outlive it. Both profile getters that return
// something give the same profile, so a setting written through one is seen through the other.
class ApplicationInterface : public Zfw::IApplication {
public:
    explicit ApplicationInterface(Application& owner) : owner(owner) {}
    ztk::auto_ptr<Zfw::ThreadContainer> getThreadContainer() override { return owner.threads; }
    ztk::string getAppFolderPath() override { return ""; }
    ztk::string getAppUID() override { return "dockeeper-test"; }
    ztk::auto_ptr<ztk::iprofile> getAppProfile() override { return owner.profile; }
    ztk::auto_ptr<ztk::iprofile> getAppStartupProfile() override { return {}; }
    ztk::auto_ptr<ztk::iprofile> getVersionDependentProfile() override { return owner.profile; }
    ztk::auto_ptr<Zfw::ICmdLine> getCommandLine() override { return {}; }
    ZMsg::Sender& getMessageSender() override { return owner.sender; }

private:
    Application& owner;
};

class Logo : public Zfw::IAppLogo {
public:
    explicit Logo(const std::string& name) : name(name) {}
    ztk::string getAppName() override { return name.c_str(); }
    ztk::string getCompanyName() override { return ""; }
    HICON getIcon() override { return nullptr; }
    HBITMAP getLogo() override { return nullptr; }
    ztk::string getWebLink() override { return ""; }
    Zcm::Version getVersion() override { return Zcm::Version(1, 0, 0, 0); }

private:
    std::string name;
};

template <class Base, class Template>
class Templates : public Base {
public:
    // The vector is copied: templates added to the Application afterwards show up only in a
    // component created later.
    explicit Templates(const std::vector<ztk::auto_ptr<Template>>& list) : list(list) {}
    unsigned long getTemplatesNumber() override { return static_cast<unsigned long>(list.size()); }
    ztk::auto_ptr<Template> getTemplate(unsigned long index) override
    {
        // An index at or past the end gives an empty pointer instead of reading outside the
        // vector.
        return index < list.size() ? list[index] : ztk::auto_ptr<Template>();
    }

private:
    std::vector<ztk::auto_ptr<Template>> list;
};

} // namespace

// Static because each request for the shell makes a new FakeShell; the record outlives them and
// carries over between tests in one process unless reset.
std::vector<std::string> FakeShell::parts;
int FakeShell::rebuilds = 0;

TextTemplate::TextTemplate(const std::string& extension, unsigned long openAs, unsigned long type, const std::string& caption)
    : openAs(openAs), caption(caption)
{
    setDocTemplateType(type);
    appendProfile(new Profile(docString("Text", extension), nullptr, nullptr, nullptr, "dockeeper"));
}

void TextTemplate::getOpenAsData(ztk::string& captionOut, unsigned long& priority)
{
    captionOut = caption.c_str();
    priority = openAs;
}

bool FakeProject::containsFile(const char* path)
{
    // Compares the text exactly, so "A.txt" does not find "a.txt"; path must not be null.
    return std::find(files.begin(), files.end(), path) != files.end();
}

bool FakeProject::addFile(const char* path)
{
    // No check for duplicates: a path added twice is listed twice and logged twice.
    files.push_back(path);
    calls.push_back(std::string("add ") + path);
    return true;
}

ProjectTemplate::ProjectTemplate(const std::string& extension, const std::string& name) : Zfw::ProjectTemplate(nullptr, false)
{
    setDocString(docString(name, extension));
}

bool ProjectTemplate::checkImportPath(const char* path)
{
    for (const std::string& extension : imports)
        if (Zfw::extensionMatches(path, extension.c_str()))
            return true;
    return false;
}

ztk::auto_ptr<Zfw::Project> ProjectTemplate::createProjectInstance()
{
    // The results are copied now, so changing them on the template affects the next project, not
    // those already made. The project also goes into made, where a test can reach it.
    ztk::auto_ptr<FakeProject> project(new FakeProject(*this));
    project->createResult = createResult;
    project->loadResult = loadResult;
    project->saveResult = saveResult;
    made.push_back(project);
    return project;
}

// Shows no window: doModal answers at once from cancelDialog, and the paths are read from the
// owner's selection when asked for. Filters and captions are written to the owner, which must
// therefore outlive the dialog, while the templates stay in the dialog.
class FakeUserInterface::Dialog : public DocKeeper::FileDialog {
public:
    explicit Dialog(FakeUserInterface& owner) : owner(owner) {}
    void addFilter(const ztk::string& pattern, const ztk::string& description) override
    {
        owner.filters.emplace_back(pattern.c_str(), description.c_str());
    }
    void addOpenAsDescriptor(const ztk::string& caption, ztk::auto_ptr<Zfw::DocumentTemplate> docTemplate,
                             unsigned long) override
    {
        owner.openAsChoices.push_back(caption.c_str());
        templates.push_back(docTemplate);
    }
    bool doModal() override { return !owner.cancelDialog; }
    ztk::path getResultPath() const override { return owner.selection.empty() ? "" : owner.selection[0].c_str(); }
    unsigned long getSelectedCount() const override { return static_cast<unsigned long>(owner.selection.size()); }
    // Throws std::out_of_range for a bad index, whereas getResultPath gives an empty path when
    // nothing is selected.
    ztk::path getSelectedPath(unsigned long index) const override { return owner.selection.at(index).c_str(); }
    void setFilterIndex(unsigned long) override {}
    ztk::auto_ptr<Zfw::DocumentTemplate> getSelectedTemplate() override { return {}; }
    unsigned long getDocTemplatesCount() const override { return static_cast<unsigned long>(templates.size()); }
    ztk::auto_ptr<Zfw::DocumentTemplate> getDocTemplate(unsigned long index) override { return templates.at(index); }

private:
    FakeUserInterface& owner;
    std::vector<ztk::auto_ptr<Zfw::DocumentTemplate>> templates;
};

DocKeeper::Box::MessageBoxResult FakeUserInterface::prompt(unsigned int stringId, const ztk::string& argument,
                                                           unsigned long)
{
    // Recorded before the answer is chosen, so prompts answered by default are listed too. With
    // only eNo queued, the first prompt gets No and the second Yes.
    prompts.push_back(std::to_string(stringId) + " " + argument.c_str());
    if (answers.empty())
        return DocKeeper::Box::eYes;
    const DocKeeper::Box::MessageBoxResult answer = answers.front();
    answers.pop_front();
    return answer;
}

ztk::auto_ptr<DocKeeper::FileDialog> FakeUserInterface::openDialog(unsigned long, const ztk::string&)
{
    // Emptied here so the lists describe the latest dialog only; prompts and selection are left as
    // they are.
    filters.clear();
    openAsChoices.clear();
    return ztk::auto_ptr<DocKeeper::FileDialog>(new Dialog(*this));
}

ztk::auto_ptr<Zcm::Interface> Application::createInterface(unsigned long id)
{
    switch (id) {
    case Zfw::IApplication::ID:
        return ztk::auto_ptr<Zcm::Interface>(new ApplicationInterface(*this));
    case Zfw::IDocumentComponent::ID:
        return ztk::auto_ptr<Zcm::Interface>(new Templates<Zfw::IDocumentComponent, Zfw::DocumentTemplate>(docTemplates));
    case Zfw::IProjectComponent::ID:
        return ztk::auto_ptr<Zcm::Interface>(new Templates<Zfw::IProjectComponent, Zfw::ProjectTemplate>(projectTemplates));
    case Mdx::IMdiShell::ID:
        return ztk::auto_ptr<Zcm::Interface>(new FakeShell);
    case Zfw::IAppLogo::ID:
        // Both branches spell out the base pointer type because the conditional operator needs a
        // common type.
        return appName.empty() ? ztk::auto_ptr<Zcm::Interface>() : ztk::auto_ptr<Zcm::Interface>(new Logo(appName));
    default:
        return {};
    }
}

std::string tempFolder()
{
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    // The process id keeps runs at the same time apart: process 1234 gets "dockeeper-1234".
    // GetTempPathA ends its path with a backslash, so none is added.
    std::string folder = std::string(base) + "dockeeper-" + std::to_string(GetCurrentProcessId());
    // Fails harmlessly when an earlier call made the folder, so repeated calls return the same
    // path.
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

std::string writeFile(const std::string& name, const std::string& content)
{
    const std::string path = tempFolder() + "\\" + name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is returned. Binary mode keeps "\n" as one byte, and an existing file
    // is overwritten.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

} // namespace dockeepertest
