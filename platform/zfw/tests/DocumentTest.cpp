/*
 * Tests documents, templates, recent lists, accelerators, URLs, projects and the thread container
 * through small fakes. The fakes have results that a test can set, and some record their calls in
 * a vector, so a test can check which hooks ran and in what order as well as what came back. Each
 * test builds its own objects and can run alone.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeDocuments.h"
#include "MemoryProfile.h"
#include "Zfw/AccelTableFactory.h"
#include "Zfw/AppURL.h"
#include "Zfw/Exception.h"
#include "Zfw/MRUAgent.h"
#include "Zfw/Project.h"
#include "Zfw/ThreadContainer.h"

using zfwtest::fake;
using zfwtest::FakeDocument;
using zfwtest::FakeTemplate;
using Profile = Zfw::TemplateObject::Profile;

namespace {

// Split at the newlines this gives an empty field 0, names in 1 and 2, the filter name in 3, the
// extension in 4, an empty field 5 and "Text Files" in 6.
const char* const kTextDocString = "\nText File\nText File\nText Files (.txt)\n.txt\n\nText Files";

// Writes its title updates and closings under its own name into a log that belongs to the test.
// Views sharing one log also show their order relative to each other. The log is held by reference
// and must outlive the view.
class TitleView : public Zfw::DocumentView {
public:
    TitleView(Zfw::Document& document, std::vector<std::string>& log, const char* name)
        : Zfw::DocumentView(document), m_log(log), m_name(name)
    {
    }
    void onUpdate(unsigned long, ztk::ref_obj*) override {}
    void updateTitle(const ztk::string& title) override { m_log.push_back(m_name + "=" + title.c_str()); }
    bool close() override
    {
        // Only records the call: the view stays attached to its document until it is destroyed.
        m_log.push_back(m_name + " closed");
        return true;
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// The tests rely on this order: profile 0, the fallback default, takes ".txt" and profile 1 takes
// ".log".
ztk::auto_ptr<FakeTemplate> textTemplate()
{
    ztk::auto_ptr<FakeTemplate> docTemplate(new FakeTemplate);
    docTemplate->appendProfile(new Profile(kTextDocString, nullptr, nullptr, nullptr, "TextPane"));
    docTemplate->appendProfile(new Profile("\nLog\nLog\nLog Files\n.log", nullptr, nullptr, nullptr, ""));
    return docTemplate;
}

} // namespace

TEST(ZfwProfile, FieldsOfTheDocumentString)
{
    Profile profile(kTextDocString, nullptr, nullptr, nullptr, "TextPane");
    EXPECT_EQ(profile.getDocName(), "Text File");
    EXPECT_EQ(profile.getFileNewName(), "Text File");
    EXPECT_EQ(profile.getFilterName(), "Text Files (.txt)");
    EXPECT_EQ(profile.getFilterExt(), ".txt");
    EXPECT_EQ(profile.getModuleName(), "TextPane");
    EXPECT_EQ(profile.getShellCmdModidifer(), "");
    // Six newlines make seven fields, so 6 is the last one and 7 falls past the end.
    EXPECT_EQ(Zfw::docStringField(kTextDocString, 6), "Text Files");
    EXPECT_EQ(Zfw::docStringField(kTextDocString, 7), "");

    // With no newline at all, the first search already fails and each field after 0 is empty.
    Profile empty("", nullptr, nullptr, nullptr, "");
    EXPECT_EQ(empty.getFilterExt(), "");
    EXPECT_EQ(empty.getDocName(), "");
}

TEST(ZfwTemplate, ProfilesMatchingDefaultAndCommonName)
{
    ztk::auto_ptr<FakeTemplate> docTemplate = textTemplate();
    ASSERT_EQ(docTemplate->getNumberOfProfiles(), 2u);
    EXPECT_EQ(docTemplate->matchDocProfile("C:\\a\\NOTES.TXT"), docTemplate->getProfile(0));
    EXPECT_EQ(docTemplate->matchDocProfile("b.log"), docTemplate->getProfile(1));
    // Only the end of the name counts, so the ".txt" in the middle does not match.
    EXPECT_FALSE(docTemplate->matchDocProfile("b.txt.bak"));
    EXPECT_FALSE(docTemplate->matchDocProfile(nullptr));
    EXPECT_FALSE(docTemplate->getProfile(2));

    EXPECT_EQ(docTemplate->getDefaultProfile(), docTemplate->getProfile(0));
    // As long as the template has no name of its own, the common name follows the default profile
    // to "Log". Once setName has run, the name wins although the default is still the Log profile.
    docTemplate->setDefaultProfile(docTemplate->getProfile(1));
    EXPECT_EQ(docTemplate->getCommonDocTypeName(), "Log");
    docTemplate->setName("Text");
    EXPECT_EQ(docTemplate->getCommonDocTypeName(), "Text");

    EXPECT_EQ(docTemplate->getDocTemplateType(), 0u);
    docTemplate->setDocTemplateType(1);
    EXPECT_EQ(docTemplate->getDocTemplateType(), 1u);
    // Both variables start with values other than the expected ones, which proves that
    // getOpenAsData writes to them.
    ztk::string caption("x");
    unsigned long priority = 7;
    docTemplate->getOpenAsData(caption, priority);
    EXPECT_EQ(caption, "");
    EXPECT_EQ(priority, 0u);

    // The default was set explicitly above, so the null default below shows that it is cleared
    // along with the list and not merely missing from it.
    docTemplate->removeAllProfiles();
    EXPECT_EQ(docTemplate->getNumberOfProfiles(), 0u);
    EXPECT_FALSE(docTemplate->getDefaultProfile());
    // A template without profiles still makes fileless documents, without a profile.
    ztk::auto_ptr<Zfw::Document> document = docTemplate->createDocument("");
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->getProfile());
}

TEST(ZfwDocument, CreatedWithoutAFileAndFoundAgainByPath)
{
    ztk::auto_ptr<FakeTemplate> docTemplate = textTemplate();
    ztk::auto_ptr<Zfw::Document> fileless = docTemplate->createDocument("");
    // Null and "" both mean a document without a file. There is no path to find such a document
    // by, so each call makes a new one.
    ztk::auto_ptr<Zfw::Document> other = docTemplate->createDocument(nullptr);
    EXPECT_TRUE(fileless->getPath().empty());
    EXPECT_NE(fileless, other);
    EXPECT_EQ(&fileless->getTemplate(), docTemplate.get());
    EXPECT_EQ(fileless->getProfile(), docTemplate->getDefaultProfile());
    EXPECT_FALSE(fileless->isReadonly());
    EXPECT_TRUE(fileless->create(true)); // no file to write
    EXPECT_FALSE(fileless->save());     // nowhere to save
    // The refused save left no entry, so it was turned away before it reached the fake's hook.
    EXPECT_EQ(fake(fileless).calls, (std::vector<std::string>{"create"}));

    ztk::auto_ptr<Zfw::Document> log = docTemplate->createDocument("C:\\work\\run.log");
    EXPECT_EQ(log->getProfile(), docTemplate->getProfile(1));
    // Case and slash direction differ from the first call, yet the same document comes back. The
    // count therefore stays at 3: two fileless documents and this one.
    EXPECT_EQ(docTemplate->createDocument("c:/WORK/RUN.LOG"), log);
    EXPECT_EQ(docTemplate->getDocumentsNumber(), 3u);
    EXPECT_EQ(docTemplate->getDocument(2), log);
    EXPECT_FALSE(docTemplate->getDocument(3));
}

TEST(ZfwDocument, ActionsKeepTheFlagsAndThePath)
{
    ztk::auto_ptr<FakeTemplate> docTemplate = textTemplate();
    ztk::auto_ptr<Zfw::Document> document = docTemplate->createDocument("C:\\a.txt");
    FakeDocument& doc = fake(document);

    // Never read: nothing is written over the file.
    EXPECT_FALSE(document->save());
    EXPECT_FALSE(document->saveAs("C:\\b.txt"));
    EXPECT_TRUE(doc.calls.empty());

    // A failed load must leave the document unloaded; otherwise the saves refused above would be
    // let through.
    doc.loadResult = false;
    EXPECT_FALSE(document->load(true));
    EXPECT_FALSE(document->isLoaded());
    doc.loadResult = true;
    EXPECT_TRUE(document->load(false));
    EXPECT_TRUE(document->isLoaded());

    document->setModifiedFlag(true);
    // When the hook fails, both the old path and the modified flag have to survive, so that the
    // user's changes still count as unsaved.
    doc.saveResult = false;
    EXPECT_FALSE(document->saveAs("C:\\b.txt"));
    EXPECT_STREQ(document->getPath().c_str(), "C:\\a.txt");
    EXPECT_TRUE(document->getModifiedFlag());
    doc.saveResult = true;
    EXPECT_TRUE(document->saveAs("C:\\b.txt"));
    EXPECT_STREQ(document->getPath().c_str(), "C:\\b.txt");
    EXPECT_FALSE(document->getModifiedFlag());

    EXPECT_TRUE(document->runCommand("l3c4", false));
    EXPECT_TRUE(document->reload());
    // The two saves before loading are absent, since they never reached the hook. Both later saves
    // name b.txt, the failing one too, because the path is switched before the hook runs and put
    // back afterwards. The closing "load" comes from reload, which is not silent here.
    EXPECT_EQ(doc.calls, (std::vector<std::string>{"load silent", "load", "save C:\\b.txt", "save C:\\b.txt",
                                                   "command l3c4 false", "load"}));
}

TEST(ZfwDocument, ViewsInAttachOrderLeavingOnDestruction)
{
    ztk::auto_ptr<FakeTemplate> docTemplate = textTemplate();
    ztk::auto_ptr<Zfw::Document> document = docTemplate->createDocument("C:\\dir\\notes.txt");
    std::vector<std::string> log;
    {
        // The second view lives on the heap so that it can be destroyed between the other two,
        // leaving a gap in the middle of the list. The others leave at the end of the block, while
        // the document still exists.
        TitleView first(*document, log, "first");
        auto* second = new TitleView(*document, log, "second");
        TitleView third(*document, log, "third");
        ASSERT_EQ(document->getViewsNumber(), 3u);
        EXPECT_EQ(document->getView(1), second);
        delete second;
        ASSERT_EQ(document->getViewsNumber(), 2u);
        EXPECT_EQ(document->getView(0), &first);
        EXPECT_EQ(document->getView(1), &third);
        EXPECT_EQ(document->getView(2), nullptr);
        document->updateTitles();
    }
    EXPECT_EQ(document->getViewsNumber(), 0u);
    // The second view was gone before updateTitles and has no line. The titles hold just the file
    // name without its folder, and no "closed" entry appears because destroying a view does not
    // call close.
    EXPECT_EQ(log, (std::vector<std::string>{"first=notes.txt", "third=notes.txt"}));
}

TEST(ZfwDocument, CloseAllStopsAtARefusal)
{
    // Refuses to close until the test clears the flag.
    class Stubborn : public FakeDocument {
    public:
        using FakeDocument::FakeDocument;
        bool refuse = true;
        bool canClose() override { return !refuse; }
    };
    class MixedTemplate : public FakeTemplate {
    protected:
        ztk::auto_ptr<Zfw::Document> createDocumentInstance(const ztk::auto_ptr<Profile>& profile) override
        {
            // Only the second document made refuses. With one document on either side of it, the
            // test can tell those already closed from those not yet reached.
            if (++m_made == 2)
                return new Stubborn(*this, profile);
            return new FakeDocument(*this, profile);
        }

    private:
        int m_made = 0;
    };
    ztk::auto_ptr<MixedTemplate> docTemplate(new MixedTemplate);
    ztk::auto_ptr<Zfw::Document> first = docTemplate->createDocument("");
    ztk::auto_ptr<Zfw::Document> stubborn = docTemplate->createDocument("");
    docTemplate->createDocument("");
    std::vector<std::string> log;
    // Declared after first, so the view is destroyed before this reference to its document is
    // released.
    TitleView view(*first, log, "view");

    // The first document closes and leaves the list, the stubborn one stops the run, and the third
    // is not reached: two remain, with the stubborn one now at index 0.
    EXPECT_FALSE(docTemplate->closeAllDocuments());
    EXPECT_EQ(docTemplate->getDocumentsNumber(), 2u);
    EXPECT_EQ(docTemplate->getDocument(0), stubborn);
    EXPECT_EQ(log, (std::vector<std::string>{"view closed"}));

    dynamic_cast<Stubborn&>(*stubborn).refuse = false;
    // The second attempt starts from what the first left behind and empties the list.
    EXPECT_TRUE(docTemplate->closeAllDocuments());
    EXPECT_EQ(docTemplate->getDocumentsNumber(), 0u);
}

TEST(ZfwDocument, TryToOpenForgetsADocumentThatDoesNotLoad)
{
    class FailingTemplate : public FakeTemplate {
    protected:
        ztk::auto_ptr<Zfw::Document> createDocumentInstance(const ztk::auto_ptr<Profile>& profile) override
        {
            auto* document = new FakeDocument(*this, profile);
            // Has to be set before the document is returned, because tryToOpenDocument loads it
            // before the test gets hold of it.
            document->loadResult = false;
            return document;
        }
    };
    ztk::auto_ptr<FailingTemplate> failing(new FailingTemplate);
    EXPECT_FALSE(failing->tryToOpenDocument("C:\\x.txt"));
    // A document left in the list would be found by its path at the next attempt, although it was
    // never loaded.
    EXPECT_EQ(failing->getDocumentsNumber(), 0u);

    ztk::auto_ptr<FakeTemplate> docTemplate = textTemplate();
    ztk::auto_ptr<Zfw::Document> opened = docTemplate->tryToOpenDocument("C:\\x.txt");
    ASSERT_TRUE(opened);
    EXPECT_EQ(fake(opened).calls, (std::vector<std::string>{"load silent"}));
    // Opening it again finds the loaded document and does not read it again.
    EXPECT_EQ(docTemplate->tryToOpenDocument("C:\\X.TXT"), opened);
    EXPECT_EQ(fake(opened).calls.size(), 1u);
}

TEST(ZfwMRU, MoveToFrontCapAndRoundTrip)
{
    Zfw::MRUAgent mru;
    // Twelve additions against a limit of ten: f0 and f1 drop off the end, leaving f11 at index 0
    // and f2 at index 9.
    for (int i = 0; i < 12; ++i)
        mru.addFileToMRU(("C:\\f" + std::to_string(i) + ".txt").c_str());
    ASSERT_EQ(mru.getFileMRUSize(), 10u);
    EXPECT_EQ(mru.getFileMRU(0), "C:\\f11.txt");
    EXPECT_EQ(mru.getFileMRU(9), "C:\\f2.txt");
    mru.addFileToMRU("c:\\F5.TXT"); // the same file, other case: moves to the front
    EXPECT_EQ(mru.getFileMRUSize(), 10u);
    EXPECT_EQ(mru.getFileMRU(0), "c:\\F5.TXT");
    // f5 was at index 6. Moving it to the front shifts f11 to f6 down by one into its gap, while
    // f4 behind it stays at index 7.
    EXPECT_EQ(mru.getFileMRU(7), "C:\\f4.txt");
    mru.removeFileFromMRU("C:\\f11.txt");
    // An empty path is ignored, so the size stays at the 9 left by the removal, and index 9 is now
    // past the end.
    mru.addFileToMRU("");
    EXPECT_EQ(mru.getFileMRUSize(), 9u);
    EXPECT_EQ(mru.getFileMRU(9), "");
    mru.addProjectToMRU("C:\\p.kprj");
    mru.addProjectToMRU("C:\\q.kprj");
    // Removing a path that is not listed leaves both projects in place.
    mru.removeProjectFromMRU("C:\\nothing.kprj");

    ztk::auto_ptr<zfwtest::MemoryProfile> profile(new zfwtest::MemoryProfile);
    mru.save(profile);
    Zfw::MRUAgent loaded;
    // An entry that was never saved shows that load replaces the list: merging would give 10
    // entries instead of 9.
    loaded.addFileToMRU("C:\\stale.txt");
    loaded.load(profile);
    ASSERT_EQ(loaded.getFileMRUSize(), 9u);
    for (unsigned long i = 0; i < 9; ++i)
        EXPECT_EQ(loaded.getFileMRU(i), mru.getFileMRU(i));
    ASSERT_EQ(loaded.getProjectMRUSize(), 2u);
    EXPECT_EQ(loaded.getProjectMRU(0), "C:\\q.kprj");

    // Stored lists that are too long, hold gaps or duplicates are cleaned on load.
    profile->values["RecentLists|ProjectCount"] = "40";
    profile->values["RecentLists|Project1"] = "";
    profile->values["RecentLists|Project2"] = "C:\\Q.KPRJ";
    loaded.load(profile);
    EXPECT_EQ(loaded.getProjectMRUSize(), 1u);
    // A null profile changes nothing.
    loaded.load(ztk::auto_ptr<ztk::iprofile>());
    EXPECT_EQ(loaded.getFileMRUSize(), 9u);
}

TEST(ZfwAccelerators, FactoryMakesTheTable)
{
    Zfw::AccelTableFactory empty;
    // Without entries the factory gives null and not an empty table.
    EXPECT_EQ(empty.createAcceleratorHandle(), nullptr);

    Zfw::AccelTableFactory factory;
    factory.addAccelerator(FVIRTKEY | FCONTROL, 'N', 0x9001);
    factory.addAccelerator(FVIRTKEY | FCONTROL | FSHIFT, 'S', 0x9002);
    HACCEL table = factory.createAcceleratorHandle();
    ASSERT_NE(table, nullptr);
    ACCEL entries[4];
    // The buffer has room for four entries, so a surplus one would show up in the returned count.
    ASSERT_EQ(CopyAcceleratorTableA(table, entries, 4), 2);
    // The mask limits the comparison to the three flags under test.
    EXPECT_EQ(entries[1].fVirt & (FVIRTKEY | FCONTROL | FSHIFT), FVIRTKEY | FCONTROL | FSHIFT);
    EXPECT_EQ(entries[1].key, 'S');
    EXPECT_EQ(entries[1].cmd, 0x9002);
    // The caller holds the handle, so the test destroys the table itself.
    EXPECT_TRUE(DestroyAcceleratorTable(table));
}

TEST(ZfwAppURL, PathAndRelativePart)
{
    // The first question mark separates the path from the rest, and a later one belongs to the
    // relative part, as in "x?y". The file prefix is dropped in either case and with two or three
    // slashes. Null gives the same result as an empty string.
    struct Case {
        const char* text;
        const char* path;
        const char* rel;
    } cases[] = {
        {"C:\\s\\a.vbs?l12c3", "C:\\s\\a.vbs", "l12c3"},
        {"file:///C:\\s\\a.vbs?120 4", "C:\\s\\a.vbs", "120 4"},
        {"FILE://C:\\a.txt", "C:\\a.txt", ""},
        {"C:\\a.txt", "C:\\a.txt", ""},
        {"C:\\a.txt?x?y", "C:\\a.txt", "x?y"},
        {"", "", ""},
        {nullptr, "", ""},
    };
    for (const Case& c : cases) {
        Zfw::AppURL url(c.text);
        // The cases share these lines, so the input is added to the message to tell which one
        // failed.
        EXPECT_EQ(url.getPath(), c.path) << (c.text ? c.text : "null");
        EXPECT_EQ(url.getRelUrl(), c.rel) << (c.text ? c.text : "null");
    }
}

namespace {

// One result serves all three hooks, so a test sets it just before the action whose outcome it
// wants to choose.
class FakeProject : public Zfw::Project {
public:
    using Zfw::Project::Project;
    ActionResult result = success;
    std::vector<std::string> files;
    ActionResult onCreate(const char*, const char*, bool) override { return result; }
    ActionResult onLoad() override { return result; }
    ActionResult onSave() override { return result; }
    bool containsFile(const char* path) override
    {
        for (const std::string& file : files)
            if (lstrcmpiA(file.c_str(), path) == 0)
                return true;
        return false;
    }
    bool addFile(const char* path) override
    {
        files.push_back(path);
        return true;
    }
};

class FakeProjectTemplate : public Zfw::ProjectTemplate {
public:
    // Field 4 is the extension that matchDocType compares with the end of a file name.
    FakeProjectTemplate() : Zfw::ProjectTemplate(nullptr, false) { setDocString("\nProject\nProject\nProjects\n.kprj\n\nKavrel Project"); }

protected:
    ztk::auto_ptr<Zfw::Project> createProjectInstance() override { return new FakeProject(*this); }
};

} // namespace

TEST(ZfwProject, TemplateAndActions)
{
    ztk::auto_ptr<FakeProjectTemplate> projectTemplate(new FakeProjectTemplate);
    EXPECT_EQ(projectTemplate->getDocString(4), ".kprj");
    EXPECT_EQ(projectTemplate->getDocString(6), "Kavrel Project");
    EXPECT_NE(projectTemplate->matchDocType("C:\\B.KPRJ"), 0);
    EXPECT_EQ(projectTemplate->matchDocType("C:\\b.txt"), 0);

    ztk::auto_ptr<Zfw::Project> project = projectTemplate->createProject("C:\\b.kprj");
    auto& fakeProject = dynamic_cast<FakeProject&>(*project);
    EXPECT_STREQ(project->getPath().c_str(), "C:\\b.kprj");
    // The fake's result is still success at this point, so the failure comes from save itself and
    // not from the hook.
    EXPECT_EQ(project->save(), Zfw::Project::failure); // neither created nor loaded
    fakeProject.result = Zfw::Project::failure;
    EXPECT_EQ(project->load(), Zfw::Project::failure);
    fakeProject.result = Zfw::Project::success;
    // This success marks the project as loaded, which the saveAs calls below depend on.
    EXPECT_EQ(project->create("b", "C:\\", true), Zfw::Project::success);

    project->setModifiedFlag(true);
    // The modified flag alone causes the refusal, through the default canClose.
    EXPECT_EQ(project->close(), Zfw::Project::refused);
    fakeProject.result = Zfw::Project::failure;
    // The failed hook restores the old path and leaves the modified flag set.
    EXPECT_EQ(project->saveAs("C:\\c.kprj"), Zfw::Project::failure);
    EXPECT_STREQ(project->getPath().c_str(), "C:\\b.kprj");
    fakeProject.result = Zfw::Project::success;
    // Success clears the modified flag, and that is what allows the close below to go through.
    EXPECT_EQ(project->saveAs("C:\\c.kprj"), Zfw::Project::success);
    EXPECT_FALSE(project->getModifiedFlag());
    EXPECT_EQ(project->close(), Zfw::Project::success);
}

TEST(ZfwThreads, ContainerAndException)
{
    class Named : public ztk::kernel_obj {
    public:
        Named() : ztk::kernel_obj("Saving") {}
    };
    ztk::auto_ptr<Zfw::ThreadContainer> threads(new Zfw::ThreadContainer);
    ztk::auto_ptr<ztk::kernel_obj> thread(new Named);
    threads->addThread(thread);
    EXPECT_EQ(threads->getThreadNumber(), 1u);
    EXPECT_EQ(threads->getThread(0)->get_name(), "Saving");
    EXPECT_FALSE(threads->getThread(1));
    // The container is asked to drop its entry by raw pointer; the local reference keeps the
    // object alive through the call.
    threads->removeThread(thread.get());
    EXPECT_EQ(threads->getThreadNumber(), 0u);

    try {
        throw Zfw::Exception(Zfw::Exception::openFailed, "C:\\missing.txt");
    } catch (const ztk::exception& error) {
        EXPECT_EQ(error.get_exc_type(), 1u);
        EXPECT_EQ(error.get_message(), "C:\\missing.txt");
    }
}
