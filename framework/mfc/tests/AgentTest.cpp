// The threaded agent: direct actions without a dialog, threaded ones behind the progress dialog
// (read and closed by a second thread), Escape, exceptions of the worker's action.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "DialogSequence.h"
#include "DocumentFixture.h"
#include "Screenshot.h"
#include "Zfw/Mfc/Project.h"
#include "Zfw/Mfc/ProjectTemplate.h"
#include "Zfw/Mfc/ThreadDocProjectAgent.h"
#include "ztk/exception.h"

using namespace zfwmfctest;
using Zfw::Mfc::ThreadDocProjectAgent;
using Step = DialogSequence::Step;

namespace {

constexpr int kActionText = 20013, kPathText = 11010;

std::string dialogText(HWND dialog, int id)
{
    // Zero filled, so a missing control gives an empty string; texts beyond 511 characters are
    // cut.
    char text[512] = {};
    ::GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// An event a worker's action waits for, bounded so that a fault cannot hang the test.
class Gate {
public:
    // A manual reset event that starts closed: once opened it stays open, so it does not matter
    // whether open or waitOpen comes first.
    Gate() : event(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Gate() { ::CloseHandle(event); }
    void open() { ::SetEvent(event); }
    // False after 20 seconds. The tests return this as the action's result, so a missed signal
    // shows up as a failed expectation.
    bool waitOpen() { return ::WaitForSingleObject(event, 20000) == WAIT_OBJECT_0; }

private:
    HANDLE event;
};

// Takes the windows of threads other than the one that made it (the worker's error box, not the
// progress dialog).
std::function<bool(HWND)> notOfThisThread()
{
    // Read here, on the test's thread, and kept in the lambda; read inside it, the ID would be
    // that of whichever thread calls the filter.
    DWORD thisThread = ::GetCurrentThreadId();
    return [thisThread](HWND window) { return ::GetWindowThreadProcessId(window, nullptr) != thisThread; };
}

// Provides one template whose actions run directly and one whose actions run on a worker, so each
// test picks the way by the template it takes its document from.
class Agent : public MdiTest {
protected:
    void SetUp() override
    {
        MdiTest::SetUp();
        folder = tempFolder();
    }

    ztk::auto_ptr<TextTemplate> direct{new TextTemplate(false)};
    ztk::auto_ptr<TextTemplate> threaded{new TextTemplate(true)};
    std::string folder;
};

TEST_F(Agent, ADirectActionRunsOnTheCallingThreadWithTheCoreResult)
{
    TextDocument& document = direct->loaded(folder + "direct.txt");
    DWORD savedOn = 0;
    bool saveResult = true;
    // Captures saveResult by reference, so changing the variable later changes what the next save
    // returns.
    document.saveWork = [&] {
        savedOn = ::GetCurrentThreadId();
        return saveResult;
    };
    EXPECT_TRUE(ThreadDocProjectAgent::saveDocument(document));
    EXPECT_EQ(savedOn, ::GetCurrentThreadId());
    saveResult = false;
    EXPECT_FALSE(ThreadDocProjectAgent::saveDocument(document));
    EXPECT_TRUE(ThreadDocProjectAgent::saveAsDocument(document, ztk::path((folder + "other.txt").c_str())) == false);
    // Two saves and one Save As: all three go through saveWork, and the last also returns false
    // because saveResult still is.
    EXPECT_EQ(document.saves.load(), 3);
}

TEST_F(Agent, AThreadedActionShowsItsTextAndTheShortenedPath)
{
    const std::string path = folder + "a rather long folder name for the progress dialog\\and another long folder "
                                      "below it\\document with a long name.txt";
    TextDocument& document = threaded->loaded(path);
    Gate shown;
    DWORD savedOn = 0;
    document.saveWork = [&] {
        savedOn = ::GetCurrentThreadId();
        // Holds the action until the dialog has been read; otherwise the worker could end the
        // dialog before its texts are fetched.
        return shown.waitOpen();
    };
    std::string action, shownPath;
    {
        DialogSequence progress({Step{0, [&](HWND dialog) {
            action = dialogText(dialog, kActionText);
            shownPath = dialogText(dialog, kPathText);
            kvtest::takeScreenshot(dialog, "mfc-progress");
            // Opening the gate lets the action finish, after which the worker itself posts the
            // IDOK that closes the dialog.
            shown.open();
        }}});
        EXPECT_TRUE(ThreadDocProjectAgent::saveDocument(document));
        EXPECT_EQ(progress.answered(), 1);
    }
    // Unlike in the direct test, the action must have run on another thread.
    EXPECT_NE(savedOn, ::GetCurrentThreadId());
    EXPECT_EQ(action, "saving document...");
    EXPECT_NE(shownPath.find("..."), std::string::npos) << shownPath;
    EXPECT_LT(shownPath.size(), path.size());
    // The ellipsis replaces folders in the middle, so the file name at the end has to survive
    // whole.
    EXPECT_NE(shownPath.find("document with a long name.txt"), std::string::npos) << shownPath;
}

TEST_F(Agent, EscapeReturnsOnlyAfterTheActionAndItsMessagesStillArrive)
{
    TextDocument& document = threaded->loaded(folder + "escape.txt");
    Gate escaped;
    std::atomic<bool> finished{false}, delivered{false};
    HWND guiWindow = main->GetSafeHwnd();
    document.saveWork = [&] {
        // Keeps the action running until Escape has been given, so that the send below happens
        // with the test's thread waiting for the worker.
        escaped.waitOpen();
        // A message the action sends to the GUI thread's windows after the dialog is gone.
        DWORD_PTR answer = 0;
        // The window belongs to the test's thread, which is blocked in waitForWorker. Were sent
        // messages not delivered there, this call would give up after 10 seconds and return 0.
        delivered = ::SendMessageTimeoutA(guiWindow, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer) != 0;
        ::Sleep(300);
        // Set only after a pause, so a saveDocument that returned without waiting for the worker
        // would find it still false.
        finished = true;
        return true;
    };
    bool result = false;
    {
        DialogSequence escape({Step{IDCANCEL, nullptr, [&] { escaped.open(); }}});
        result = ThreadDocProjectAgent::saveDocument(document);
        // Checked directly after the call and before the sequence ends, so it is the call itself
        // that has waited.
        EXPECT_TRUE(finished);
        EXPECT_EQ(escape.answered(), 1);
    }
    // Escape closes only the dialog: the action runs to its end and its own result is returned.
    EXPECT_TRUE(result);
    EXPECT_TRUE(delivered);
}

TEST_F(Agent, ALoadedDocumentIsNotLoadedAgain)
{
    TextDocument& loaded = threaded->loaded(folder + "loaded.txt");
    EXPECT_TRUE(ThreadDocProjectAgent::loadDocument(loaded));
    EXPECT_TRUE(ThreadDocProjectAgent::loadDocumentSilent(loaded));
    // The one load comes from the fixture's preparation; both agent calls above stop at isLoaded
    // and need no dialog.
    EXPECT_EQ(loaded.loads.load(), 1);

    ztk::auto_ptr<Zfw::Document> fresh = threaded->createDocument((folder + "fresh.txt").c_str());
    auto& document = dynamic_cast<TextDocument&>(*fresh);
    Gate shown;
    // The fresh document is not loaded yet, so this time the agent has to show the dialog and run
    // loadWork on the worker.
    document.loadWork = [&] { return shown.waitOpen(); };
    std::string action;
    {
        DialogSequence progress({Step{0, [&](HWND dialog) {
            action = dialogText(dialog, kActionText);
            shown.open();
        }}});
        EXPECT_TRUE(ThreadDocProjectAgent::loadDocument(document));
    }
    EXPECT_EQ(action, "loading document...");
    EXPECT_TRUE(document.isLoaded());
    EXPECT_EQ(document.loads.load(), 1);
}

TEST_F(Agent, AWorkersToolkitExceptionIsShownAndOthersAreSwallowed)
{
    TextDocument& document = threaded->loaded(folder + "failing.txt");
    document.saveWork = []() -> bool { throw ztk::exception("The disk has gone away."); };
    std::string shown;
    {
        // Two windows are up at once: the progress dialog of the test's thread and the error box
        // of the worker. The filter leaves only the box to be read and answered.
        DialogSequence errorBox({Step{IDOK, [&](HWND box) { shown = dialogText(box, 0xFFFF); }, nullptr, notOfThisThread()}});
        EXPECT_FALSE(ThreadDocProjectAgent::saveDocument(document));
        EXPECT_EQ(errorBox.answered(), 1);
    }
    EXPECT_EQ(shown, "The disk has gone away.");

    // An int is no ztk::exception and lands in the catch-all: there is no box to answer, so no
    // sequence is needed, and fail supplies the false.
    document.saveWork = []() -> bool { throw 42; };
    EXPECT_FALSE(ThreadDocProjectAgent::saveDocument(document));
}

class NotesProject : public Zfw::Mfc::Project {
public:
    using Zfw::Mfc::Project::Project;
    // Replaces the outcome of onLoad if set; an empty function means plain success.
    std::function<ActionResult()> loadWork;
    ActionResult onCreate(const char*, const char*, bool) override { return success; }
    ActionResult onLoad() override { return loadWork ? loadWork() : success; }
    ActionResult onSave() override { return success; }
    bool containsFile(const char*) override { return false; }
    bool addFile(const char*) override { return false; }
};

class NotesTemplate : public Zfw::Mfc::ProjectTemplate {
public:
    explicit NotesTemplate(bool threaded) : ProjectTemplate(::GetModuleHandleA(nullptr), threaded) {}

protected:
    ztk::auto_ptr<Zfw::Project> createProjectInstance() override { return new NotesProject(*this); }
};

TEST_F(Agent, ProjectActionsGiveTheCoreResultsAndFailureForAnException)
{
    ztk::auto_ptr<NotesTemplate> projectTemplate(new NotesTemplate(true));
    ztk::auto_ptr<Zfw::Project> created = projectTemplate->createProject((folder + "notes.kvp").c_str());
    auto& project = dynamic_cast<NotesProject&>(*created);
    Gate shown;
    // A gate that times out gives failure, so the expected success also proves that the dialog was
    // shown and read.
    project.loadWork = [&] { return shown.waitOpen() ? Zfw::Project::success : Zfw::Project::failure; };
    std::string action;
    {
        DialogSequence progress({Step{0, [&](HWND dialog) {
            action = dialogText(dialog, kActionText);
            shown.open();
        }}});
        EXPECT_EQ(ThreadDocProjectAgent::loadProject(project), Zfw::Project::success);
    }
    EXPECT_EQ(action, "loading project...");

    // A standard exception, not a toolkit one, so the worker swallows it without a box and the
    // agent returns failure.
    project.loadWork = []() -> Zfw::Project::ActionResult { throw std::runtime_error("lost"); };
    EXPECT_EQ(ThreadDocProjectAgent::loadProject(project), Zfw::Project::failure);

    ztk::auto_ptr<NotesTemplate> directTemplate(new NotesTemplate(false));
    ztk::auto_ptr<Zfw::Project> other = directTemplate->createProject((folder + "direct.kvp").c_str());
    // The template is not threaded, so no dialog has to be answered; success is what onCreate
    // returns.
    EXPECT_EQ(ThreadDocProjectAgent::createProject(dynamic_cast<NotesProject&>(*other), "direct", ztk::path(folder.c_str()), false),
              Zfw::Project::success);
}

} // namespace
