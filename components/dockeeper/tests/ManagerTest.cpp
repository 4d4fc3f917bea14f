// The document manager component without windows: its factory and notifications, the template
// search, the open, save and close operations with their prompts and dialogs, the watch
// notices, and the menu tables, over fake components in a real component manager.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "../res/DocKeeperResources.h"
#include "CommandIds.h"
#include "DocManClassFactory.h"
#include "DocumentManager.h"
#include "ManagerFixture.h"
#include "ModuleState.h"
#include "Zfw/Exception.h"

using namespace dockeepertest;
using DocKeeper::Box;

namespace {

// Builds an expected prompt in the form in which the fake user interface records it: the string's
// number, a space, then the argument. id(12, "a.txt") gives "12 a.txt". Tests can so compare which
// message was shown and for what file without its wording.
std::string id(unsigned int stringId, const std::string& argument)
{
    return std::to_string(stringId) + " " + argument;
}

} // namespace

TEST_F(DocKeeperTest, FactoryServesItsSevenInterfacesOverOneManager)
{
    addProjects();
    start();
    for (unsigned long served : {3ul, 6ul, 101ul, 581ul, 1397ul, 65538ul, 0x083F0245ul})
        EXPECT_TRUE(factory->createInterface(served)) << served;
    // An id the factory does not serve must give an empty pointer, not an exception.
    for (unsigned long other : {5ul, 21ul, 69ul, 53ul, 0xA00015ul})
        EXPECT_FALSE(factory->createInterface(other)) << other;

    const ztk::auto_ptr<Zcm::IComponentInfo> identity = info();
    EXPECT_STREQ("DocKeeper", identity->getName());
    EXPECT_STREQ("Manages Projects and Documents.", identity->getDescription());
    EXPECT_EQ(Zcm::Version(4, 3, 9, 0), identity->getVersion());
    EXPECT_EQ(0xABCD0011ul, identity->getId());
    EXPECT_TRUE(identity->queryClose());

    // Two document-manager objects act on the same manager.
    const std::string project = writeFile("shared.kvp");
    ASSERT_TRUE(as<Zfw::IDocManager>(factory->createInterface(1397))->openProject(project.c_str()));
    const ztk::auto_ptr<Zfw::Project> seen = as<Zfw::IDocManager>(factory->createInterface(1397))->getProject();
    ASSERT_TRUE(seen);
    EXPECT_STREQ(project.c_str(), seen->getPath().c_str());
}

TEST_F(DocKeeperTest, NotificationsOpenFilesOrRaiseWithTheTextAndIgnoreTheUnknown)
{
    const auto text = addText(".txt");
    addProjects();
    start();
    const ztk::auto_ptr<Zcm::INotifyRecipient> recipient = as<Zcm::INotifyRecipient>(factory->createInterface(6));
    // An unknown notification is answered with false and must leave the title parts untouched.
    EXPECT_FALSE(recipient->notify(0x0FD92545, nullptr));
    EXPECT_TRUE(FakeShell::parts.empty());

    const std::string unknown = tempFolder() + "\\notes.xyz";
    try {
        // The exception is caught by hand because both its type and its text are checked: the text
        // is the bare path of the file. ADD_FAILURE reports the case where nothing was thrown.
        recipient->notify(0xCBFFFC41, unknown.c_str());
        ADD_FAILURE() << "no exception";
    } catch (const Zfw::Exception& error) {
        EXPECT_EQ(Zfw::Exception::openFailed, error.get_type());
        EXPECT_EQ(unknown, error.get_message().c_str());
    }
    // This notification raises even though plain.txt has just been written and a .txt template is
    // registered, so the exception does not depend on a missing template.
    EXPECT_THROW(recipient->notify(0x6AD51E14, writeFile("plain.txt").c_str()), Zfw::Exception);

    // A document by its template, a project by its own.
    EXPECT_TRUE(recipient->notify(0xCBFFFC41, writeFile("one.txt").c_str()));
    EXPECT_EQ(1ul, text->getDocumentsNumber());
    EXPECT_TRUE(recipient->notify(0xCBFFFC41, writeFile("bench.kvp").c_str()));
    ASSERT_TRUE(manager().getProject());

    // The title part: the project's name without folder and extension, at 300.
    EXPECT_TRUE(recipient->notify(0xB9624654, nullptr));
    EXPECT_EQ((Lines{"300 bench"}), FakeShell::parts);
}

TEST_F(DocKeeperTest, WithoutAManagerTheHandlersAnswerNothing)
{
    // start() is left out on purpose: the factory exists but initialize() was never called, so
    // there is no document manager behind the handlers.
    components = new Zcm::CompMgrImp;
    factory = DocKeeper::createComponentInstance(components);
    const ztk::auto_ptr<Zfw::Mfc::IMenuHandler> handler = as<Zfw::Mfc::IMenuHandler>(factory->createInterface(101));
    EXPECT_EQ(0ul, handler->getMenuButtonNumber());
    EXPECT_FALSE(handler->getMenuButton(0));
    EXPECT_EQ(0ul, handler->getBitmapsNumber());
    Zfw::Mfc::ToolBarList toolBars;
    handler->getToolBarList(toolBars);
    // The toolbar list does not depend on the manager: its one "Standard" entry is there even now,
    // while the counts of menu buttons and bitmaps are zero.
    ASSERT_EQ(1u, toolBars.size());
    EXPECT_EQ("Standard", std::string(toolBars[0]->getName().c_str()));
    MSG message{};
    EXPECT_FALSE(as<Zfw::Mfc::IMessagePretranslator>(factory->createInterface(0x083F0245))->pretranslate(&message));
    // The title notification still counts as handled without a manager; a caller cannot tell from
    // the result that no part was added.
    EXPECT_TRUE(as<Zcm::INotifyRecipient>(factory->createInterface(6))->notify(0xB9624654, nullptr));
    // Unlike the handlers above, the document-manager interface has no neutral answer to give and
    // throws.
    EXPECT_THROW(as<Zfw::IDocManager>(factory->createInterface(1397))->getProject(), ztk::memory_exception);
}

TEST_F(DocKeeperTest, TheTemplateForAFileFollowsOpenAsValuesAndTypes)
{
    // One row describes two templates for the same extension, registered in this order, and which
    // of them the search must return.
    struct Case {
        const char* what;
        unsigned long firstValue, firstType, secondValue, secondType;
        bool allTypes;
        int expected;  // 0 none, 1 first, 2 second
    };
    // In the first row 7 beats 5, so the second template wins; with 5 against 5 the first stays,
    // since only a greater value replaces it. In the fourth row the values are equal too, yet the
    // second wins because its type 0 goes before type 1. The last two rows differ only in
    // allTypes: with false both type 1 templates are passed over, with true 9 beats 5.
    const Case cases[] = {
        {"the greater open-as value wins", 5, 0, 7, 0, false, 2},
        {"a smaller one does not", 7, 0, 5, 0, false, 1},
        {"equal values keep the first", 5, 0, 5, 0, false, 1},
        {"a fall-back first gives way to an ordinary one", 5, 1, 5, 0, true, 2},
        {"fall-back templates skipped", 5, 1, 9, 1, false, 0},
        {"unless all types are asked for", 5, 1, 9, 1, true, 2},
    };
    for (const Case& c : cases) {
        // Each row needs its own template list, so the old one is emptied before start() and the
        // manager is shut down at the end of the loop body.
        app->docTemplates.clear();
        const auto first = addText(".log", c.firstValue, c.firstType);
        const auto second = addText(".log", c.secondValue, c.secondType);
        // This template has by far the greatest value but the wrong extension, so a search that
        // compared values before extensions would fail every row.
        addText(".txt", 99);
        start();
        // The file ends in .LOG and the templates are for .log, so the match must ignore case.
        const ztk::auto_ptr<Zfw::DocumentTemplate> found = manager().findDocTemplate("C:\\logs\\run.LOG", c.allTypes);
        const Zfw::DocumentTemplate* expected = c.expected == 1 ? first.get() : c.expected == 2 ? second.get() : nullptr;
        EXPECT_EQ(expected, found.get()) << c.what;
        info()->shutdown();
    }
}

TEST_F(DocKeeperTest, ASelectionOpensInOrderAndStopsAtTheFirstFileNoTemplateTakes)
{
    const auto text = addText(".txt");
    start();
    const std::string first = writeFile("first.txt"), second = writeFile("second.xyz"), third = writeFile("third.txt");
    // Only the middle file has no template. The first is opened and stays open, the second causes
    // the prompt, and the third is never tried, which is why the document count below is 1 and not
    // 2.
    ui->selection = {first, second, third};
    EXPECT_FALSE(manager().openDocumentDialog(false, ""));
    EXPECT_EQ((Lines{id(IDS_CANNOT_OPEN_FILE, second)}), ui->prompts);
    ASSERT_EQ(1ul, text->getDocumentsNumber());
    EXPECT_STREQ(first.c_str(), text->getDocument(0)->getPath().c_str());
    EXPECT_EQ(first, manager().getRecentLists()->getFileMRU(0).c_str());

    // Offered as an open-as choice, a template takes what no template matches.
    const auto anything = addText(".any", 3, 1, "Plain text");
    info()->shutdown();
    start();
    ui->prompts.clear();
    // The same three files are selected again. The choice is offered once, for second.xyz, which
    // goes to the open-as template; first.txt and third.txt go to the .txt template, hence the
    // counts 1 and 2.
    EXPECT_TRUE(manager().openDocumentDialog(false, ""));
    EXPECT_EQ((Lines{"Plain text"}), ui->openAsChoices);
    EXPECT_TRUE(ui->prompts.empty());
    EXPECT_EQ(1ul, anything->getDocumentsNumber());
    EXPECT_EQ(2ul, text->getDocumentsNumber());
}

TEST_F(DocKeeperTest, AProjectInTheSelectionTakesTheDocumentsAfterIt)
{
    addText(".txt");
    const auto projects = addProjects();
    start();
    const std::string project = writeFile("bench.kvp"), a = writeFile("a.txt"), b = writeFile("b.txt");

    // The order of the selection decides: the project comes first, so a.txt and b.txt are added to
    // it as they follow.
    ui->selection = {project, a, b};
    ASSERT_TRUE(manager().openDocumentDialog(false, ""));
    ASSERT_EQ(1u, projects->made.size());
    EXPECT_EQ((Lines{a, b}), projects->made[0]->files);

    // The first project has to be closed, or a and b in the next selection would find a project
    // already open.
    ASSERT_TRUE(manager().closeProject());
    const std::string later = writeFile("later.kvp");
    // Now the project comes last. The two documents are handled before it exists, and it must not
    // collect them afterwards, so its file list stays empty.
    ui->selection = {a, b, later};
    ASSERT_TRUE(manager().openDocumentDialog(false, ""));
    ASSERT_EQ(2u, projects->made.size());
    EXPECT_TRUE(projects->made[1]->files.empty());
}

TEST_F(DocKeeperTest, ProjectsOpenOnceCloseWithTheirPromptAndDropWhatDidNotOpen)
{
    const auto projects = addProjects();
    start();
    const std::string path = writeFile("Bench.kvp");
    ASSERT_TRUE(manager().openProject(path.c_str()));
    ASSERT_TRUE(manager().openProject(path.c_str()));  // already open: not loaded again
    ASSERT_EQ(1u, projects->made.size());
    // One "load" and one "open" after two calls show that the second openProject() returned true
    // without touching the project again.
    EXPECT_EQ((Lines{"load", "open"}), projects->made[0]->calls);
    EXPECT_EQ(path, manager().getRecentLists()->getProjectMRU(0).c_str());

    // A modified project asks by its file name; Cancel keeps it and every document open.
    projects->made[0]->setModifiedFlag(true);
    // Answers are set before the call that asks, because the fake dialog replies at once from this
    // list.
    ui->answers = {Box::eCancel};
    EXPECT_FALSE(manager().closeAllDocuments());
    EXPECT_EQ((Lines{id(IDS_SAVE_PROJECT_CHANGES, "Bench.kvp")}), ui->prompts);
    EXPECT_TRUE(manager().getProject());

    // Yes saves; a failing save names the full path and keeps the project.
    projects->made[0]->saveResult = Zfw::Project::failure;
    ui->prompts.clear();
    ui->answers = {Box::eYes};
    EXPECT_FALSE(manager().closeProject());
    // Two prompts in order: the question names just the file, the failure names the whole path.
    EXPECT_EQ((Lines{id(IDS_SAVE_PROJECT_CHANGES, "Bench.kvp"), id(IDS_CANNOT_WRITE_FILE, path)}), ui->prompts);
    ui->answers = {Box::eNo};
    EXPECT_TRUE(manager().closeProject());
    EXPECT_FALSE(manager().getProject());

    // A load that fails is reported and forgotten; one that is refused leaves nothing open.
    projects->loadResult = Zfw::Project::failure;
    ui->prompts.clear();
    EXPECT_FALSE(manager().openProject(path.c_str()));
    EXPECT_EQ((Lines{id(IDS_CANNOT_OPEN_FILE, path)}), ui->prompts);
    // The path was put in the recent list by the successful opening above, so a size of 0 proves
    // that the failed load removed it.
    EXPECT_EQ(0ul, manager().getRecentLists()->getProjectMRUSize());
    projects->loadResult = Zfw::Project::refused;
    EXPECT_FALSE(manager().openProject(path.c_str()));
    EXPECT_FALSE(manager().getProject());
    // The refused project was loaded but never opened: "open" is called only after a load that
    // succeeds.
    EXPECT_EQ((Lines{"load"}), projects->made.back()->calls);
}

TEST_F(DocKeeperTest, CreatingAProjectAsksBeforeOverwritingAndKeepsOnlyOneThatWasMade)
{
    const auto projects = addProjects();
    start();
    const std::string folder = tempFolder();
    const std::string existing = writeFile("made.kvp");
    // With No as the answer, createProject() must stop before it reaches the template, so no
    // project object is made.
    ui->answers = {Box::eNo};
    EXPECT_FALSE(manager().createProject(existing.c_str(), folder.c_str(), "made"));
    EXPECT_EQ((Lines{id(IDS_FILE_EXISTS, existing)}), ui->prompts);
    EXPECT_TRUE(projects->made.empty());

    // Refused or failed, nothing of the new project stays; only a failure is reported.
    const std::string fresh = folder + "\\fresh.kvp";
    // The temporary folder can still hold this file from an earlier run, and then the overwrite
    // question would appear among the prompts.
    DeleteFileA(fresh.c_str());
    ui->prompts.clear();
    projects->createResult = Zfw::Project::refused;
    EXPECT_FALSE(manager().createProject(fresh.c_str(), folder.c_str(), "fresh"));
    projects->createResult = Zfw::Project::failure;
    EXPECT_FALSE(manager().createProject(fresh.c_str(), folder.c_str(), "fresh"));
    // Two attempts were made but only one prompt is expected: the refused one is silent and the
    // failed one is reported.
    EXPECT_EQ((Lines{id(IDS_CANNOT_CREATE_PROJECT, fresh)}), ui->prompts);
    EXPECT_FALSE(manager().getProject());
    EXPECT_EQ(0ul, manager().getRecentLists()->getProjectMRUSize());

    projects->createResult = Zfw::Project::success;
    EXPECT_TRUE(manager().createProject(fresh.c_str(), folder.c_str(), "fresh"));
    // The refused and the failed attempt each made an object too, so the successful project is the
    // third, at index 2. It is created and then opened, with no "load" between.
    ASSERT_EQ(3u, projects->made.size());
    EXPECT_EQ((Lines{"create", "open"}), projects->made[2]->calls);
    EXPECT_EQ(projects->made[2].get(), manager().getProject().get());
    EXPECT_EQ(fresh, manager().getRecentLists()->getProjectMRU(0).c_str());
}

TEST_F(DocKeeperTest, SaveAllStopsAtAProjectThatDoesNotSave)
{
    const auto text = addText(".txt");
    const auto projects = addProjects();
    start();
    ASSERT_TRUE(manager().openDocument(writeFile("kept.txt").c_str(), false, ""));
    ASSERT_TRUE(manager().openProject(writeFile("failing.kvp").c_str()));
    // The project is saved before the documents, and its failure ends the whole operation, so the
    // open document must not be saved either.
    projects->made[0]->saveResult = Zfw::Project::failure;
    manager().saveAll(true);
    const Lines calls = zfwtest::fake(text->getDocument(0)).calls;
    // rfind with position 0 can match only at the start of the text, so this looks for a call that
    // begins with "save", whatever path follows.
    EXPECT_EQ(calls.end(), std::find_if(calls.begin(), calls.end(), [](const std::string& call) { return call.rfind("save", 0) == 0; }));
    projects->made[0]->saveResult = Zfw::Project::success;
    manager().saveAll(true);
    // With the project saving again, the same call reaches the document, whose last recorded call
    // is the save to its own path.
    EXPECT_EQ("save " + tempFolder() + "\\kept.txt", zfwtest::fake(text->getDocument(0)).calls.back());
}

TEST_F(DocKeeperTest, CreatingADocumentAlreadyInTheProjectWarnsWithoutAskingToOverwrite)
{
    addText(".txt");
    addProjects();
    start();
    const std::string existing = writeFile("in.txt");
    ASSERT_TRUE(manager().openProject(writeFile("p.kvp").c_str()));
    manager().addFileToProject(existing.c_str());
    // The file exists on disk as well, so the overwrite question would also apply. The single
    // prompt shows that membership in the project is tested first and ends the call.
    EXPECT_FALSE(manager().createDocument(existing.c_str(), true));
    EXPECT_EQ((Lines{id(IDS_FILE_IN_PROJECT, existing)}), ui->prompts);
}

TEST_F(DocKeeperTest, FiltersListTheTemplatesAndJoinOnlyMoreThanOne)
{
    addText(".txt");
    start();
    // The dialog is cancelled each time: the test needs only the filters that were handed to it,
    // so the results of the calls are not looked at.
    ui->cancelDialog = true;
    manager().openDocumentDialog(false, "");
    // A single template needs no joined entry, so the list is that template followed by all files.
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"*.txt", "Text (*.txt)"}, {"*.*", "All Files (*.*)"}}),
              ui->filters);
    info()->shutdown();

    addText(".log");
    addProjects(".kvp", "Bench");
    addProjects(".kvq", "Other");
    start();
    manager().openDocumentDialog(false, "");
    ASSERT_FALSE(ui->filters.empty());
    // With four templates the joined entry takes index 0 and the others follow, documents before
    // projects: .txt at 1, .log at 2, .kvp at 3 and .kvq at 4.
    EXPECT_EQ("*.txt;*.log;*.kvp;*.kvq", ui->filters[0].first);
    EXPECT_EQ("All Supported Files (*.txt;*.log;*.kvp;*.kvq)", ui->filters[0].second);
    EXPECT_EQ(std::make_pair(std::string("*.kvq"), std::string("Other (*.kvq)")), ui->filters[4]);
    // The project dialog is built from the project templates alone, so its joined entry covers two
    // patterns and the document templates are absent.
    manager().openProject("");
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"*.kvp;*.kvq", "All Supported Projecs (*.kvp;*.kvq)"},
                                                                {"*.kvp", "Bench (*.kvp)"},
                                                                {"*.kvq", "Other (*.kvq)"},
                                                                {"*.*", "All Files (*.*)"}}),
              ui->filters);
}

TEST_F(DocKeeperTest, ACommandUrlOpensOnlyAnExistingFileOfAKnownTemplate)
{
    const auto text = addText(".txt");
    start();
    const std::string file = writeFile("run.txt");
    const ztk::auto_ptr<Zfw::ITemplateContainer> container = as<Zfw::ITemplateContainer>(factory->createInterface(65538));
    // Among the refused ones are a name without a folder, a file that does not exist, a folder and
    // a web address. Each must be ignored quietly, and so must the null pointer after the loop.
    for (const std::string& refused : {std::string("run.txt?go"), tempFolder() + "\\missing.txt?go",
                                       tempFolder() + "?go", std::string("http://host/run.txt?go"), std::string("")})
        container->runURL(refused.c_str());
    container->runURL(nullptr);
    EXPECT_EQ(0ul, text->getDocumentsNumber());
    container->runURL((file + "?select=1").c_str());
    ASSERT_EQ(1ul, text->getDocumentsNumber());
    // The text after the question mark is cut from the path and passed to the opened document as
    // its command: "run.txt?select=1" opens run.txt and sends "select=1".
    EXPECT_EQ("command select=1 false", zfwtest::fake(text->getDocument(0)).calls.back());
}

TEST_F(DocKeeperTest, ASecondWatchNoticeWaitingForTheSameDocumentIsDropped)
{
    const auto text = addText(".txt");
    start();
    ZMsg::Manager sender;
    ZMsg::UID a, b, other;
    a.createUID();
    b.createUID();
    other.createUID();
    // The filter is given both watch ids, so notices with either one are compared with each other
    // by document; messages with another id pass through.
    sender.registerPostFilter(new DocKeeper::DocumentManager::FilesWatchMsgFilter(a, b));
    const ztk::auto_ptr<Zfw::Document> one = text->createDocument(writeFile("w1.txt").c_str());
    const ztk::auto_ptr<Zfw::Document> two = text->createDocument(writeFile("w2.txt").c_str());
    typedef Zfw::FilesWatchThread::DocumentMessage Notice;
    sender.post(new Notice(a, one), nullptr);
    sender.post(new Notice(b, one), nullptr);  // same document, other id: dropped
    sender.post(new Notice(a, two), nullptr);
    sender.post(new Notice(other, one), nullptr);  // not a watch notice
    // Four were posted and three wait: a for one, a for two, and the unrelated message for one.
    // Only b for one was dropped, since a notice for that document was already in the queue.
    EXPECT_EQ(3, std::distance(sender.beginQueue(), sender.endQueue()));
    sender.flushQueue();
    // After the flush nothing is waiting, so the same notice is accepted again. The filter looks
    // at the queue, not at what was sent before; otherwise later changes to a file would be lost.
    sender.post(new Notice(a, one), nullptr);
    EXPECT_EQ(1, std::distance(sender.beginQueue(), sender.endQueue()));
}

TEST_F(DocKeeperTest, AFileChangedOnDiskAsksOnceToReload)
{
    const auto text = addText(".txt");
    start();
    const std::string path = writeFile("watched.txt", "first");
    ASSERT_TRUE(manager().openDocument(path.c_str(), false, ""));
    // A document of any kind (this one is no MFC document) is watched once it is open.
    ASSERT_TRUE(text->getWatchThread());
    // The answer has to be in place before the file changes, because the question comes up inside
    // flushQueue() in the loop below.
    ui->answers = {Box::eYes};
    writeFile("watched.txt", "second, longer");
    // The watch works in the background, so the test polls: at most 200 rounds of 50 ms, about 10
    // seconds, ending at the first prompt. Its notice only waits in the sender's queue until
    // flushQueue() delivers it on this thread.
    for (int i = 0; i < 200 && ui->prompts.empty(); ++i) {
        Sleep(50);
        app->sender.flushQueue();
    }
    EXPECT_EQ((Lines{id(IDS_RELOAD_CHANGED_FILE, path)}), ui->prompts);
    const Lines calls = zfwtest::fake(text->getDocument(0)).calls;
    EXPECT_EQ("load", calls.back());  // reloaded
    // The first load belongs to openDocument(), the second to the reload after Yes.
    EXPECT_EQ(2, std::count(calls.begin(), calls.end(), "load"));
}

TEST_F(DocKeeperTest, MenuTablesFollowTheTemplatesAndTheRecentLists)
{
    using DocKeeper::CommandIds;
    start();
    // Without templates: the three separators, and the View entries all the same.
    EXPECT_EQ((Lines{"-3", "-7", "-9500"}), menu("&File"));
    EXPECT_EQ((Lines{"-50", "-4999", std::to_string(CommandIds::MID_VIEW_PROPERTIES) + ":Pr&operties"}), menu("&View"));
    // Menu names are matched exactly, including case, so "&file" finds nothing.
    EXPECT_TRUE(menu("&file").empty());
    info()->shutdown();

    addText(".txt");
    addProjects();
    start();
    EXPECT_EQ((Lines{"57600:&New...\tCtrl+N", "57601:&Open...\tCtrl+O", "57602:&Close", "-3",
                     std::to_string(CommandIds::MID_PROJECT_OPEN) + ":Open Pro&ject...",
                     std::to_string(CommandIds::MID_PROJECT_SAVE) + ":Save Projec&t",
                     std::to_string(CommandIds::MID_PROJECT_CLOSE) + ":Clos&e Project", "-7", "57603:&Save\tCtrl+S",
                     "57604:Save &As...", std::to_string(CommandIds::MID_FILE_SAVE_ALL) + ":Save A&ll", "-9500",
                     "popup Recent &Files", "popup Recent P&rojects"}),
              menu("&File"));
    // An empty recent list still has one entry, "None", which uses the first id of the range.
    EXPECT_EQ((Lines{std::to_string(CommandIds::MID_FIRST_FILE_MRUMESSAGE) + ":None"}), menu("Recent &Files"));
    EXPECT_TRUE(menu("&Project").empty());  // no project open

    const ztk::auto_ptr<Zfw::MRUAgent> recent = manager().getRecentLists();
    // The newest file goes to the front of the list, so adding from 10 down to 1 leaves f1.txt
    // first and f10.txt last.
    for (int index = 10; index >= 1; --index)
        recent->addFileToMRU(("C:\\f" + std::to_string(index) + ".txt").c_str());
    const Lines files = menu("Recent &Files");
    ASSERT_EQ(10u, files.size());
    EXPECT_EQ(std::to_string(CommandIds::MID_FIRST_FILE_MRUMESSAGE) + ":&1 C:\\f1.txt", files[0]);
    EXPECT_EQ(std::to_string(CommandIds::MID_FIRST_FILE_MRUMESSAGE + 8) + ":&9 C:\\f9.txt", files[8]);
    // The access key is the last digit of the position, so the tenth entry gets 0, while its id
    // goes on counting: the first id plus 9.
    EXPECT_EQ(std::to_string(CommandIds::MID_FIRST_FILE_MRUMESSAGE + 9) + ":&0 C:\\f10.txt", files[9]);

    ASSERT_TRUE(manager().openProject(writeFile("menus.kvp").c_str()));
    // The same menu was empty above; its submenu appears once a project is open.
    EXPECT_EQ((Lines{"popup &Add To Project"}), menu("&Project"));
    EXPECT_EQ((Lines{std::to_string(CommandIds::MID_ADD_TO_PROJECT_NEW) + ":&New...",
                     std::to_string(CommandIds::MID_ADD_TO_PROJECT_FILES) + ":&Files..."}),
              menu("&Add To Project"));
}

TEST_F(DocKeeperTest, SaveAllIsEnabledWithAProjectOrAnActiveDocumentOnly)
{
    using DocKeeper::CommandIds;
    addProjects();
    start();
    class Recorder : public CCmdUI {
    public:
        void Enable(BOOL on) override { enabled = on; }
        // The value -1 means that Enable() was never called, so a command the handler ignores
        // cannot be mistaken for a disabled one (0).
        int enabled = -1;
    };
    const ztk::auto_ptr<Zfw::Mfc::IMenuHandler> handler = as<Zfw::Mfc::IMenuHandler>(factory->createInterface(101));
    // Asks for a command's state as MFC does before showing it: an update notification goes to the
    // handler with an object that carries the id, and the handler answers by calling Enable() on
    // it.
    auto state = [&](unsigned int command) {
        Recorder item;
        item.m_nID = command;
        handler->onCmdMsg(command, CN_UPDATE_COMMAND_UI, &item, nullptr);
        return item.enabled;
    };
    EXPECT_EQ(0, state(CommandIds::MID_FILE_SAVE_ALL));
    EXPECT_EQ(0, state(CommandIds::MID_PROJECT_CLOSE));
    EXPECT_EQ(0, state(CommandIds::MID_FIRST_FILE_MRUMESSAGE));
    ASSERT_TRUE(manager().openProject(writeFile("enabled.kvp").c_str()));
    EXPECT_EQ(1, state(CommandIds::MID_FILE_SAVE_ALL));
    EXPECT_EQ(1, state(CommandIds::MID_PROJECT_CLOSE));
    // Opening a project adds to the recent projects only, so the first recent file stays disabled
    // while the first recent project becomes available.
    EXPECT_EQ(0, state(CommandIds::MID_FIRST_FILE_MRUMESSAGE));
    EXPECT_EQ(1, state(CommandIds::MID_FIRST_PROJECT_MRUMESSAGE));
}
