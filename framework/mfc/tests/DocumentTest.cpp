// Documents with their frames in an MDI frame under Xvfb: numbered titles, the save prompts
// answered by a second thread, Save As and the recent files, opening and the file watch.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "DialogSequence.h"
#include "DocumentFixture.h"
#include "Screenshot.h"
#include "ZMsg/Manager.h"
#include "Zfw/FilesWatchThread.h"
#include "Zfw/MRUAgent.h"
#include "Zfw/Mfc/Ids.h"
#include "ztk/exception.h"

using namespace zfwmfctest;
using Zfw::Mfc::DocumentFrame;
using Zfw::Mfc::Ids;
using Step = DialogSequence::Step;

namespace {

// Sent through the main frame, this command gives the active frame's document a second frame.
constexpr UINT kWindowNew = 57648;
// Button ids that the steps post to the framework's prompts.
constexpr UINT kPromptOK = 21000, kPromptCancel = 21001, kPromptYes = 21004;

// Reads a control's text, cut to 511 characters; empty if the dialog has no such control. The
// prompts show their question in control 21003.
std::string dialogText(HWND dialog, int id)
{
    char text[512] = {};
    ::GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Counts how often closing asks the document and leaves the decision to the base class, so a test
// can tell "not asked" from "asked and agreed".
class CountingDocument : public TextDocument {
public:
    using TextDocument::TextDocument;
    int closeQuestions = 0;
    bool canClose() override
    {
        ++closeQuestions;
        return TextDocument::canClose();
    }
};

class CountingTemplate : public TextTemplate {
public:
    using TextTemplate::TextTemplate;

protected:
    // loaded() creates its documents through this override, so a test may cast its result to
    // CountingDocument.
    ztk::auto_ptr<Zfw::Document> createDocumentInstance(const ztk::auto_ptr<Profile>& profile) override
    {
        return new CountingDocument(*this, profile);
    }
};

// A core template whose documents are the framework's MFC documents.
class ForeignTemplate : public Zfw::DocumentTemplate {
public:
    ForeignTemplate() : Zfw::DocumentTemplate(false) {}

protected:
    ztk::auto_ptr<Zfw::Document> createDocumentInstance(const ztk::auto_ptr<Profile>& profile) override
    {
        // The same document class the other tests open, so a refusal to open it comes from the
        // kind of template alone.
        return new TextDocument(*this, profile);
    }
};

class Documents : public MdiTest {
protected:
    void SetUp() override
    {
        // The base goes first because the initializer below takes the main frame it creates.
        MdiTest::SetUp();
        docTemplate->setInitializer(ztk::smart_ptr<Zfw::Mfc::Worksheet::Initializer>(new ChildInitializer(main)));
        // A fresh list for each test, so the recent files start out empty.
        docTemplate->setMRU(new Zfw::MRUAgent);
        folder = tempFolder();
    }
    void TearDown() override
    {
        // Destroying the main frame sends its children no WM_CLOSE, so a document still modified
        // at the end of a test raises no prompt here. The files follow once the windows are gone,
        // and lose their read-only attribute first because DeleteFileA refuses such files.
        MdiTest::TearDown();
        for (const std::string& file : files) {
            ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileA(file.c_str());
        }
    }

    std::string fileOnDisk(const char* name, bool readOnly)
    {
        std::string path = folder + name;
        writeFile(path, "text");
        if (readOnly)
            ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
        // Remembered so that TearDown deletes the file, even if the test stops at a failed
        // assertion.
        files.push_back(path);
        return path;
    }

    // Null if the view at this index is not a DocumentFrame.
    DocumentFrame* frameOf(Zfw::Document& document, unsigned long index)
    {
        return dynamic_cast<DocumentFrame*>(document.getView(index));
    }

    void command(UINT id)
    {
        // SendMessage returns only when the command is done, including any modal dialog it opens,
        // so a DialogSequence must already be running. MFC's MDI frame offers the command to the
        // active child first, whose OnCmdMsg passes it to the worksheet and the document.
        main->SendMessage(WM_COMMAND, id, 0);
        pumpMessages();
    }

    ztk::auto_ptr<CountingTemplate> docTemplate{new CountingTemplate(false)};
    std::string folder;
    std::vector<std::string> files;
};

TEST_F(Documents, FramesOfOneDocumentAreNumberedAndClosingOneOfTwoAsksNothing)
{
    auto& document = dynamic_cast<CountingDocument&>(docTemplate->loaded(folder + "notes.txt"));
    // Keeps the document alive after its last frame has closed, because its counters are read
    // after that.
    const ztk::auto_ptr<Zfw::Document> held(&document);
    ASSERT_TRUE(document.onOpen());
    ASSERT_EQ(document.countFrames(), 1u);
    DocumentFrame* first = frameOf(document, 0);
    EXPECT_EQ(windowTitle(first), "notes.txt");
    EXPECT_TRUE(dynamic_cast<ChildWindow*>(first->getFrame())->iconShared);

    command(kWindowNew);
    ASSERT_EQ(document.countFrames(), 2u);
    DocumentFrame* second = frameOf(document, 1);
    // With a second frame the first one is renumbered too: "notes.txt" becomes "notes.txt:1".
    EXPECT_EQ(windowTitle(first), "notes.txt:1");
    EXPECT_EQ(windowTitle(second), "notes.txt:2");
    // Tiled so that the screenshot shows both frames side by side.
    main->MDITile(MDITILE_VERTICAL);
    pumpMessages();
    EXPECT_FALSE(kvtest::takeScreenshot(main->GetSafeHwnd(), "mfc-document-frame").empty());

    // Opening a shown document activates its first frame.
    ASSERT_TRUE(document.onOpen());
    pumpMessages();
    EXPECT_EQ(document.countFrames(), 2u);
    EXPECT_EQ(main->MDIGetActive(), first->getFrame());

    // Set before the first close, so that the missing question is due to the other frame still
    // being open and not to an unmodified document.
    document.setModifiedFlag(true);
    EXPECT_TRUE(second->close());
    EXPECT_EQ(document.closeQuestions, 0);
    EXPECT_EQ(document.countFrames(), 1u);
    EXPECT_EQ(docTemplate->getDocumentsNumber(), 1u);
    // With one frame left, updating the titles drops the number again.
    first->updateTitles();
    EXPECT_EQ(windowTitle(first), "notes.txt");

    // The last frame asks the document; No lets it go unsaved.
    {
        // 21006 is the No button. The check on the question runs on the second thread, while this
        // thread is inside close() and its modal prompt.
        DialogSequence no({Step{21006, [](HWND dialog) { EXPECT_NE(dialogText(dialog, 21003).find("Save changes to "), std::string::npos); }}});
        EXPECT_TRUE(first->close());
        EXPECT_EQ(no.answered(), 1);
    }
    EXPECT_EQ(document.closeQuestions, 1);
    EXPECT_EQ(document.countFrames(), 0u);
    EXPECT_EQ(document.saves.load(), 0);
    // The document went with its last frame: opening the file again reads it.
    EXPECT_EQ(docTemplate->getDocumentsNumber(), 0u);
}

TEST_F(Documents, TheLastFrameOfAModifiedDocumentAsksToSave)
{
    struct Case {
        const char* name;
        UINT button;
        bool saveSucceeds;
        bool closed;
        int saves;
        // How many dialogs come up: the failing save needs Yes and then OK on the error report,
        // which makes 2.
        int answers;
    } cases[] = {
        {"Yes saves and closes", kPromptYes, true, true, 1, 1},
        // A failed save is reported and keeps the frame.
        {"Yes with a failing save", kPromptYes, false, false, 1, 2},
        {"Cancel keeps it", kPromptCancel, true, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name makes the path, for example "Cancel keeps it.txt", so each case gets a
        // document of its own.
        TextDocument& document = docTemplate->loaded(folder + c.name + ".txt");
        const ztk::auto_ptr<Zfw::Document> held(&document);
        ASSERT_TRUE(document.onOpen());
        document.setModifiedFlag(true);
        document.saveWork = [&c] { return c.saveSucceeds; };
        DocumentFrame* frame = frameOf(document, 0);
        {
            // Step{c.button} leaves the other members empty: nothing is inspected, and the first
            // visible dialog of the process is taken.
            DialogSequence answers(c.answers == 2 ? std::vector<Step>{Step{c.button}, Step{kPromptOK}}
                                                  : std::vector<Step>{Step{c.button}});
            EXPECT_EQ(frame->close(), c.closed);
            EXPECT_EQ(answers.answered(), c.answers);
        }
        EXPECT_EQ(document.saves.load(), c.saves);
        EXPECT_EQ(docTemplate->getDocumentsNumber(), c.closed ? 0u : 1u) << "kept while its frame stays";
        if (!c.closed) {
            // Without the modified flag the frame closes unasked, so the next case starts with no
            // documents in the template.
            document.setModifiedFlag(false);
            EXPECT_TRUE(frame->close());
        }
        EXPECT_EQ(docTemplate->getDocumentsNumber(), 0u);
    }
}

TEST_F(Documents, AModifiedReadOnlyDocumentIsOfferedSaveAs)
{
    // The file has to exist with its attribute set before loading, since the "(Read-Only)" in the
    // title comes from the disk.
    std::string path = fileOnDisk("locked.txt", true);
    TextDocument& document = docTemplate->loaded(path);
    ASSERT_TRUE(document.onOpen());
    DocumentFrame* frame = frameOf(document, 0);
    EXPECT_EQ(windowTitle(frame), "locked.txt (Read-Only)");
    document.setModifiedFlag(true);

    // Filled in by the second thread while this one is blocked in command(), and read after the
    // sequence has been destroyed, which waits for that thread.
    std::string question, saveAsTitle;
    {
        // OK on the read-only notice leads on to the Save As dialog, which is then cancelled; that
        // makes two dialogs for one Save command.
        DialogSequence readOnlyThenCancel({
            Step{kPromptOK, [&](HWND dialog) { question = dialogText(dialog, 21003); }},
            Step{IDCANCEL, [&](HWND dialog) {
                 char title[128] = {};
                 ::GetWindowTextA(dialog, title, sizeof title);
                 saveAsTitle = title;
             }},
        });
        command(Ids::MID_FILE_SAVE);
        EXPECT_EQ(readOnlyThenCancel.answered(), 2);
    }
    EXPECT_EQ(question, path + "\n\nThis file is read-only. You must save to a different file name.");
    EXPECT_EQ(document.saves.load(), 0);

    // Yes to "Save changes?" takes the same way: read-only, so Save As, here cancelled; the
    // frame stays.
    {
        // Three dialogs in a row: Yes to saving, OK to the read-only notice, Cancel in Save As.
        // The cancelled save makes close() answer false.
        DialogSequence yesOkCancel({Step{kPromptYes}, Step{kPromptOK}, Step{IDCANCEL}});
        EXPECT_FALSE(frame->close());
        EXPECT_EQ(yesOkCancel.answered(), 3);
    }
    EXPECT_EQ(document.countFrames(), 1u);
    EXPECT_TRUE(document.getModifiedFlag());
    // Cancel on the read-only question saves nothing and asks no more.
    {
        DialogSequence cancel({Step{kPromptCancel}});
        command(Ids::MID_FILE_SAVE);
        EXPECT_EQ(cancel.answered(), 1);
    }
    EXPECT_EQ(document.saves.load(), 0);
}

TEST_F(Documents, SaveAsAddsToTheRecentFilesOnlyOnSuccess)
{
    TextDocument& document = docTemplate->loaded(fileOnDisk("draft.txt", false));
    ASSERT_TRUE(document.onOpen());
    const std::string target = folder + "copy.txt";
    // Listed before the saving starts, so the target is cleaned up however the test ends; deleting
    // a file that was never written does no harm.
    files.push_back(target);
    // Types the target into the file dialog's name control. SendMessageA waits until the dialog's
    // thread has handled the text, so the name is in place before the step posts IDOK.
    auto typeTarget = [&](HWND dialog) {
        ::SendMessageA(dialog, CDM_SETCONTROLTEXT, 1148, reinterpret_cast<LPARAM>(target.c_str()));
    };

    // The dialog itself succeeds and the document's own save fails, which brings up the error
    // report as the second dialog.
    document.saveWork = [] { return false; };
    std::string failure;
    {
        DialogSequence saveAsFails({Step{IDOK, typeTarget}, Step{kPromptOK, [&](HWND dialog) { failure = dialogText(dialog, 21003); }}});
        command(Ids::MID_FILE_SAVE_AS);
        EXPECT_EQ(saveAsFails.answered(), 2);
    }
    EXPECT_EQ(failure, "Cannot save " + target + ".");
    EXPECT_EQ(docTemplate->getMRU()->getFileMRUSize(), 0u);
    // The failed attempt must not leave the document pointing at the new path.
    EXPECT_STRNE(document.getPath().c_str(), target.c_str());

    // An empty saveWork makes onSave succeed again.
    document.saveWork = nullptr;
    {
        DialogSequence saveAs({Step{IDOK, typeTarget}});
        command(Ids::MID_FILE_SAVE_AS);
        EXPECT_EQ(saveAs.answered(), 1);
    }
    ASSERT_EQ(docTemplate->getMRU()->getFileMRUSize(), 1u);
    // Compared without regard to case, as Windows paths are, so a different spelling of the same
    // path still passes.
    EXPECT_EQ(_stricmp(docTemplate->getMRU()->getFileMRU(0).c_str(), target.c_str()), 0);
    EXPECT_EQ(windowTitle(frameOf(document, 0)), "copy.txt");
}

// Takes the place of a menu item: it keeps what the update handler passes to Enable instead of
// changing a menu.
class SaveState : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on != FALSE; }
    bool enabled = false;
};

TEST_F(Documents, SaveIsEnabledWhileModified)
{
    TextDocument& document = docTemplate->loaded(folder + "state.txt");
    // Both values are tried on one document, to show that Save follows the flag while Save As
    // stays enabled.
    for (bool modified : {false, true}) {
        document.setModifiedFlag(modified);
        SaveState save, saveAs;
        // MFC hands the CCmdUI to the update handler through the extra argument. The document is
        // asked directly, so no frame is needed.
        document.OnCmdMsg(Ids::MID_FILE_SAVE, CN_UPDATE_COMMAND_UI, &save, nullptr);
        document.OnCmdMsg(Ids::MID_FILE_SAVE_AS, CN_UPDATE_COMMAND_UI, &saveAs, nullptr);
        EXPECT_EQ(save.enabled, modified);
        EXPECT_TRUE(saveAs.enabled);
    }
}

TEST_F(Documents, AForeignTemplatesDocumentIsNotOpened)
{
    ztk::auto_ptr<ForeignTemplate> foreign(new ForeignTemplate);
    ztk::auto_ptr<Zfw::Document> document = foreign->createDocument((folder + "x.txt").c_str());
    // The refusal is a false result, not an exception, and no child window is left behind.
    EXPECT_FALSE(dynamic_cast<TextDocument&>(*document).onOpen());
    EXPECT_EQ(main->childCount(), 0);
}

TEST_F(Documents, OpeningWithoutInitializerOrViewFactoryThrows)
{
    ztk::auto_ptr<TextTemplate> bare(new TextTemplate(false));
    // The frame that was made goes with the failure and closes the document it held: the test
    // keeps its own hold to look at the document afterwards.
    const ztk::auto_ptr<Zfw::Document> held(&bare->loaded(folder + "y.txt"));
    TextDocument& document = dynamic_cast<TextDocument&>(*held);
    // This template has a view factory but no initializer to give the new frame a window.
    EXPECT_THROW(bare->openView(document), ztk::memory_exception);
    ztk::auto_ptr<TextTemplate> noFactory(new TextTemplate(false, false));
    // The initializer is supplied here, so the missing view factory is the only thing left to
    // fail.
    noFactory->setInitializer(ztk::smart_ptr<Zfw::Mfc::Worksheet::Initializer>(new ChildInitializer(main)));
    EXPECT_THROW(noFactory->openView(noFactory->loaded(folder + "z.txt")), ztk::memory_exception);
    EXPECT_EQ(document.countFrames(), 0u);
    EXPECT_EQ(main->childCount(), 0);
}

// Records the watch's notices (post filters run on the posting thread).
class NoticeCount : public ZMsg::IFilter {
public:
    // The lock is needed because the watch thread adds entries while the test thread reads them. A
    // message of another type is recorded as a null pointer, so the list still shows that
    // something arrived.
    bool filter(ZMsg::Sender&, const ztk::auto_ptr<ZMsg::Message>& message, ZMsg::ResultRecipient*) override
    {
        auto* notice = dynamic_cast<Zfw::FilesWatchThread::DocumentMessage*>(message.get());
        std::lock_guard<std::mutex> lock(mutex);
        documents.push_back(notice ? notice->getValue().get() : nullptr);
        return true;
    }
    // Returns a copy made under the lock, so the caller can go through it while more notices
    // arrive.
    std::vector<Zfw::Document*> seen()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return documents;
    }

private:
    std::mutex mutex;
    std::vector<Zfw::Document*> documents;
};

TEST_F(Documents, TheFirstFrameHandsTheDocumentToTheWatch)
{
    // Declared before the watch that refers to it, so it is destroyed after it.
    ZMsg::Manager sender;
    ZMsg::UID changed, readOnly;
    changed.createUID();
    readOnly.createUID();
    ztk::auto_ptr<NoticeCount> notices(new NoticeCount);
    sender.registerPostFilter(notices);
    ztk::auto_ptr<Zfw::FilesWatchThread> watch(new Zfw::FilesWatchThread(
        sender, changed, readOnly, new Zfw::ThreadContainer, ztk::auto_ptr<ztk::logger>(), "watch"));
    // Set before the document is opened, because the first frame is what hands the document over.
    docTemplate->setWatchThread(watch);
    watch->startWatching();

    std::string path = fileOnDisk("watched.txt", false);
    TextDocument& document = docTemplate->loaded(path);
    ASSERT_TRUE(document.onOpen());
    ::Sleep(3 * Zfw::FilesWatchThread::kPollMilliseconds);
    // Three poll periods have passed, which gives the watch time to note the original file. The
    // text grows from 4 to 35 bytes, so the size changes as well as the time.
    writeFile(path, "changed outside, longer than before");
    // Waits up to 10 s in steps of 50 ms and stops at the first notice.
    for (int waited = 0; waited < 10000 && notices->seen().empty(); waited += 50)
        ::Sleep(50);
    std::vector<Zfw::Document*> seen = notices->seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0], static_cast<Zfw::Document*>(&document));

    // The thread is stopped first, so it posts nothing more while the template lets go of it and
    // the filter is removed.
    watch->stopWatching();
    docTemplate->setWatchThread(ztk::auto_ptr<Zfw::FilesWatchThread>());
    sender.unregisterPostFilter(notices);
}

TEST(DocumentFrameResources, IconAndAcceleratorsFallBackToTheTemplatesDefaultProfile)
{
    // Two different icons, so the checks can tell which profile an answer came from. LoadIconA
    // returns shared system icons that need no freeing, unlike the accelerator table below.
    HICON ownIcon = ::LoadIconA(nullptr, IDI_APPLICATION), defaultIcon = ::LoadIconA(nullptr, IDI_WARNING);
    ACCEL key{FVIRTKEY, VK_F5, 100};
    HACCEL defaultKeys = ::CreateAcceleratorTableA(&key, 1);
    ztk::auto_ptr<TextTemplate> docTemplate(new TextTemplate(false));
    ztk::auto_ptr<Zfw::TemplateObject::Profile> fallback(
        new Zfw::TemplateObject::Profile("\nDefault\n", defaultIcon, nullptr, defaultKeys, ""));
    docTemplate->setDefaultProfile(fallback);

    // Has an icon but no accelerators. The null expected below shows that the fallback goes by the
    // whole profile: a document with its own profile does not borrow single resources from the
    // default one.
    TextDocument withProfile(*docTemplate, new Zfw::TemplateObject::Profile("\nOwn\n", ownIcon, nullptr, nullptr, ""));
    TextDocument withoutProfile(*docTemplate, ztk::auto_ptr<Zfw::TemplateObject::Profile>());
    ztk::auto_ptr<DocumentFrame> own(new TextFrame(withProfile)), fallingBack(new TextFrame(withoutProfile));
    EXPECT_EQ(own->onGetIcon(), ownIcon);
    EXPECT_EQ(own->onGetAccelTable(), nullptr);
    EXPECT_EQ(fallingBack->onGetIcon(), defaultIcon);
    EXPECT_EQ(fallingBack->onGetAccelTable(), defaultKeys);
    EXPECT_EQ(withProfile.countFrames(), 1u);
    // The frames go while the documents they refer to and the accelerator table still exist.
    own.reset();
    fallingBack.reset();
    ::DestroyAcceleratorTable(defaultKeys);
}

} // namespace
