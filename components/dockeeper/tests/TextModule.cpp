// A component module for the main-frame program: one text template (".txt" files in
// worksheets), one project template (".tprj" files, written when created) and probe commands posted to the main frame, answered with lines in the program's
// log: the documents open, the document manager's recent files, a dialog answerer armed for the
// next modal dialog, documents marked modified.
#include <afxwin.h>

#include <cstdio>
#include <memory>

#include "DialogAnswerer.h"
#include "ShellTestInterfaces.h"
#include "TextModuleProbes.h"
#include "Zcm/Component.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Mfc/ComponentModule.h"
#include "Zfw/Mfc/Document.h"
#include "Zfw/Mfc/DocumentFrame.h"
#include "Zfw/Mfc/DocumentTemplate.h"
#include "Zfw/Msg.h"
#include "Zfw/Project.h"

namespace {

// Set by createTextModule() before the factory exists. log() uses it without a check, so nothing
// here may log earlier.
ztk::auto_ptr<Zcm::CompMgrImp> g_components;
// Holds the one armed answerer between commands, since arming it and asking for its result are
// separate probes.
std::unique_ptr<kvtest::DialogAnswerer> g_answerer;
// The framework prompt's text and its Yes button.
constexpr int kPromptText = 21003;
constexpr UINT kPromptYes = 21004;

// Looks the log up through the component manager on each call. If no component offers ILog, the
// cast gives null and the line is dropped.
void log(const std::string& line)
{
    const ztk::auto_ptr<Zcm::Interface> found = g_components->createInterface(MdiShellTest::ILog::ID);
    if (auto* sink = dynamic_cast<MdiShellTest::ILog*>(found.get()))
        sink->append(line);
}

// Touches no file: loading and saving just log the file name and report success, so the log shows
// what the document manager asked for and in which order.
class TextDocument : public Zfw::Mfc::Document {
public:
    using Zfw::Mfc::Document::Document;
    // Succeeds silently, so a new document leaves no line of its own until it is activated or
    // saved.
    bool onCreate() override { return true; }
    bool onLoad(bool) override
    {
        log(std::string("t load ") + getPath().find_filename());
        return true;
    }
    bool onSave() override
    {
        log(std::string("t save ") + getPath().find_filename());
        return true;
    }
    void onActivate() override { log(std::string("t activate ") + getPath().find_filename()); }
    void onDeactivate() override { log(std::string("t deactivate ") + getPath().find_filename()); }
};

class TextFrame : public Zfw::Mfc::DocumentFrame {
public:
    explicit TextFrame(Zfw::Mfc::Document& document) : DocumentFrame(document) {}
};

class TextTemplate : public Zfw::Mfc::DocumentTemplate {
public:
    TextTemplate() : DocumentTemplate(new ViewCreator<TextFrame>, false)
    {
        // The fields are separated by newlines and the first is empty; counted from 0, field 4 is
        // the extension ".txt".
        appendProfile(new Profile("\nText\nText\nText Files (*.txt)\n.txt\nText.Document\nText", nullptr, nullptr, nullptr,
                                  "dockeepertest_text"));
    }
    // The counts of zero go with the empty results of the getters beside them: this template adds
    // no buttons or bitmaps.
    unsigned long getMenuButtonNumber() override { return 0; }
    ztk::auto_ptr<Zfw::Mfc::MenuItem> getMenuButton(unsigned long) override { return {}; }
    unsigned long getBitmapsNumber() override { return 0; }
    ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> getBitmap(unsigned long) override { return {}; }
    void getMenuItemList(Zfw::Mfc::MenuItemList&, const ztk::string&) override {}

protected:
    ztk::auto_ptr<Zfw::Document> createDocumentInstance(const ztk::auto_ptr<Profile>& profile) override
    {
        return new TextDocument(*this, profile);
    }
};

// Made on first use rather than when the module loads, and then shared: the component hands out
// the same template whose documents the probes count and modify. A second instance would leave the
// probes looking at an empty list.
ztk::auto_ptr<TextTemplate>& theTemplate()
{
    static ztk::auto_ptr<TextTemplate> made(new TextTemplate);
    return made;
}

// A project logs its creation as "t project create <file name>" and writes its file.
class TestProject : public Zfw::Project {
public:
    using Zfw::Project::Project;
    // The line is logged before the file is opened, so it shows that creation was asked for, not
    // that it worked. Mode "wb" leaves an empty file and truncates one already there.
    ActionResult onCreate(const char*, const char*, bool) override
    {
        log(std::string("t project create ") + getPath().find_filename());
        std::FILE* file = std::fopen(getPath().c_str(), "wb");
        if (!file)
            return failure;
        std::fclose(file);
        return success;
    }
    ActionResult onLoad() override { return success; }
    ActionResult onSave() override { return success; }
    // The project keeps no list of files: it denies holding any, and addFile() only logs. Adding
    // the same file twice therefore logs two lines.
    bool containsFile(const char*) override { return false; }
    bool addFile(const char* path) override
    {
        log(std::string("t project add ") + ztk::path(path).find_filename());
        return true;
    }
};

class TestProjectTemplate : public Zfw::ProjectTemplate {
public:
    TestProjectTemplate() : Zfw::ProjectTemplate(nullptr, false)
    {
        // Same layout as the text template's profile string: field 4, counted from 0, is the
        // extension ".tprj".
        setDocString("\nTest Project\nTest Project\nTest Projects (*.tprj)\n.tprj\nTest.Project\nTest Project");
    }

protected:
    ztk::auto_ptr<Zfw::Project> createProjectInstance() override { return new TestProject(*this); }
};

class Projects : public Zfw::IProjectComponent {
public:
    unsigned long getTemplatesNumber() override { return 1; }
    ztk::auto_ptr<Zfw::ProjectTemplate> getTemplate(unsigned long index) override
    {
        // Static because the factory makes a new Projects for each request; all of them must hand
        // out the same template. An index other than 0 gives an empty pointer.
        static ztk::auto_ptr<TestProjectTemplate> made(new TestProjectTemplate);
        return index == 0 ? ztk::auto_ptr<Zfw::ProjectTemplate>(made) : ztk::auto_ptr<Zfw::ProjectTemplate>();
    }
};

class Documents : public Zfw::IDocumentComponent {
public:
    unsigned long getTemplatesNumber() override { return 1; }
    ztk::auto_ptr<Zfw::DocumentTemplate> getTemplate(unsigned long index) override
    {
        return index == 0 ? ztk::auto_ptr<Zfw::DocumentTemplate>(theTemplate()) : ztk::auto_ptr<Zfw::DocumentTemplate>();
    }
};

class Info : public Zcm::IComponentInfo {
public:
    // Must differ from "DocKeeper", the exact name logRecentFiles() searches the components for.
    const char* getName() override { return "DocKeeperTestText"; }
    const char* getDescription() override { return ""; }
    Zcm::Version getVersion() override { return Zcm::Version(1, 0, 0, 0); }
    unsigned long getId() override { return 0x7E572A0; }
    unsigned long getModuleValue() override { return 0; }
    bool initialize() override { return true; }
    bool shutdown() override { return true; }
    bool queryClose() override { return true; }
};

class Recipient : public Zcm::INotifyRecipient {
public:
    // Logs two codes as eight hex digits, for example "t notify CAA1BC41", and ignores the others.
    // That text takes 18 characters with its terminator, well within the buffer.
    bool notify(unsigned long code, const char*) override
    {
        if (code == 0xCAA1BC41 || code == 0xCB21AA45) {
            char text[32];
            std::snprintf(text, sizeof text, "t notify %08lX", code);
            log(text);
        }
        // The same answer whether or not the code was logged, so logging does not change the
        // reply.
        return false;
    }
};

// Covers the documents of this module's own template only. One open document "a.txt" with two
// views gives "t documents 1 a.txt:2".
void logDocuments()
{
    std::string line = "t documents " + std::to_string(theTemplate()->getDocumentsNumber());
    for (unsigned long index = 0; index < theTemplate()->getDocumentsNumber(); ++index) {
        const ztk::auto_ptr<Zfw::Document> document = theTemplate()->getDocument(index);
        line += std::string(" ") + document->getPath().find_filename() + ":" + std::to_string(document->getViewsNumber());
    }
    log(line);
}

// Finds the document manager by name: each component's factory is asked for its info, and those
// without one or with another name are passed over. The menu is then requested from that same
// factory, so entries of other components stay out of the line. Without a match the line is just
// "t recent".
void logRecentFiles()
{
    std::string line = "t recent";
    const ztk::auto_ptr<Zcm::CompMgrImp> components = g_components;
    for (unsigned long index = 0; index < components->getComponentsNumber(); ++index) {
        const ztk::auto_ptr<Zcm::Interface> info = components->getClassFactory(index)->createInterface(Zcm::IComponentInfo::ID);
        auto* identity = dynamic_cast<Zcm::IComponentInfo*>(info.get());
        if (!identity || std::string(identity->getName()) != "DocKeeper")
            continue;
        const ztk::auto_ptr<Zcm::Interface> handler = components->getClassFactory(index)->createInterface(Zfw::Mfc::IMenuHandler::ID);
        Zfw::Mfc::MenuItemList items;
        dynamic_cast<Zfw::Mfc::IMenuHandler&>(*handler).getMenuItemList(items, "Recent &Files");
        // Only buttons have a caption to log; items of other kinds fail the cast and are skipped.
        for (const auto& item : items)
            if (auto* button = dynamic_cast<Zfw::Mfc::MenuItem::Button*>(item.get()))
                line += std::string("|") + button->getTitle().c_str();
    }
    log(line);
}

// A missing document manager and a manager without an open project both end as "t project none",
// so the line does not tell them apart.
void logProject()
{
    const ztk::auto_ptr<Zcm::Interface> found = g_components->createInterface(Zfw::IDocManager::ID);
    auto* documents = dynamic_cast<Zfw::IDocManager*>(found.get());
    const ztk::auto_ptr<Zfw::Project> project = documents ? documents->getProject() : ztk::auto_ptr<Zfw::Project>();
    log(std::string("t project ") + (project ? project->getPath().find_filename() : "none"));
}

// The flag is set directly on each document of this module's template, without any edit, which is
// enough to make a document count as changed or unchanged.
void markModified(bool modified)
{
    for (unsigned long index = 0; index < theTemplate()->getDocumentsNumber(); ++index)
        theTemplate()->getDocument(index)->setModifiedFlag(modified);
    log(std::string("t modified ") + (modified ? "1" : "0"));
}

class Probes : public Zfw::Mfc::IMenuHandler {
public:
    unsigned long getMenuButtonNumber() override { return 0; }
    ztk::auto_ptr<Zfw::Mfc::MenuItem> getMenuButton(unsigned long) override { return {}; }
    unsigned long getBitmapsNumber() override { return 0; }
    ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> getBitmap(unsigned long) override { return {}; }
    void getMenuItemList(Zfw::Mfc::MenuItemList&, const ztk::string&) override {}
    void getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet&) override {}
    void getToolBarList(Zfw::Mfc::ToolBarList&) override {}

    bool onCmdMsg(UINT id, int code, void*, AFX_CMDHANDLERINFO* handlerInfo) override
    {
        // Ids outside the probes' range are declined, so that other handlers still get them.
        if (id < DocKeeperTest::ProbeFirst || id > DocKeeperTest::ProbeLast)
            return false;
        // MFC also sends update requests and handler lookups through this method. They are claimed
        // but not acted on, so a probe runs only for the real command and not once more for each
        // query.
        if (code != CN_COMMAND || handlerInfo)
            return true;
        switch (id) {
        case DocKeeperTest::ProbeAnswerOpen:
            // Destroys the old answerer before the new one is constructed. Assignment alone would
            // build the new one first, and for a moment two would be armed.
            g_answerer.reset();
            // Quoted names separated by a space are how the file dialog takes several files at
            // once. SendMessageA returns only after the dialog has handled the text.
            g_answerer = std::make_unique<kvtest::DialogAnswerer>(IDOK, [](HWND dialog) {
                ::SendMessageA(dialog, CDM_SETCONTROLTEXT, 1148, reinterpret_cast<LPARAM>("\"a.txt\" \"b.txt\""));
            });
            log("t armed open");
            break;
        case DocKeeperTest::ProbeAnswerCancel:
            g_answerer.reset();
            g_answerer = std::make_unique<kvtest::DialogAnswerer>(IDCANCEL);
            log("t armed cancel");
            break;
        // Can be posted repeatedly while waiting: an answerer that has not met its dialog logs 0
        // and stays armed. After a 1 it is released, so asking again gives 0 until another is
        // armed.
        case DocKeeperTest::ProbeAnswered: {
            const bool answered = g_answerer && g_answerer->answered();
            log(std::string("t answered ") + (answered ? "1" : "0"));
            if (answered)
                g_answerer.reset();
            break;
        }
        case DocKeeperTest::ProbeAnswerYes:
            g_answerer.reset();
            g_answerer = std::make_unique<kvtest::DialogAnswerer>(kPromptYes, [](HWND dialog) {
                // A longer prompt is cut to 511 characters and still ends in a zero.
                char text[512] = {};
                ::GetDlgItemTextA(dialog, kPromptText, text, sizeof text);
                std::string line = std::string("t prompt ") + text;
                // A prompt may span several lines; replacing the breaks keeps it one log entry, so
                // "Save?\na.txt" is logged as "t prompt Save?|a.txt".
                for (char& c : line)
                    if (c == '\n')
                        c = '|';
                log(line);
            });
            log("t armed yes");
            break;
        case DocKeeperTest::ProbeSaveAll:
            // Posted, not sent: the command runs from the message loop after this probe has
            // returned. The line below is thus logged before anything the command logs, and a
            // dialog it opens does not hold up the probe.
            AfxGetMainWnd()->PostMessage(WM_COMMAND, Zfw::Msg::requestExistingWindowMessage("MID_FILE_SAVE_ALL"), 0);
            log("t posted save all");
            break;
        case DocKeeperTest::ProbeAddNew:
            // Posted for the same reason as the save command above.
            AfxGetMainWnd()->PostMessage(WM_COMMAND, Zfw::Msg::requestExistingWindowMessage("MID_ADD_TO_PROJECT_NEW"), 0);
            log("t posted add new");
            break;
        case DocKeeperTest::ProbeProject:
            logProject();
            break;
        case DocKeeperTest::ProbeDocuments:
            logDocuments();
            break;
        case DocKeeperTest::ProbeRecentFiles:
            logRecentFiles();
            break;
        case DocKeeperTest::ProbeModify:
            markModified(true);
            break;
        case DocKeeperTest::ProbeUnmodify:
            markModified(false);
            break;
        // Each id up to ProbeLast has a case above. A probe added to the enum without one would
        // end here, claimed as handled but with no line in the log.
        default:
            break;
        }
        return true;
    }
};

// Makes a new object for each request, so these classes keep no state of their own; what must last
// between requests, the templates and the armed answerer, is held in statics and globals.
class Factory : public Zcm::ClassFactory {
public:
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override
    {
        switch (id) {
        case Zcm::IComponentInfo::ID:
            return new Info;
        case Zcm::INotifyRecipient::ID:
            return new Recipient;
        case Zfw::IDocumentComponent::ID:
            return new Documents;
        case Zfw::IProjectComponent::ID:
            return new Projects;
        case Zfw::Mfc::IMenuHandler::ID:
            return new Probes;
        // An empty pointer tells the caller that this module does not offer the interface.
        default:
            return {};
        }
    }
};

ztk::auto_ptr<Zcm::ClassFactory> createTextModule(ztk::auto_ptr<Zcm::CompMgrImp> componentManager)
{
    // Stored before the factory is returned, as the objects it makes log through this pointer.
    g_components = componentManager;
    return ztk::auto_ptr<Zcm::ClassFactory>(new Factory);
}

} // namespace

ZFW_MFC_COMPONENT_MODULE(createTextModule)
