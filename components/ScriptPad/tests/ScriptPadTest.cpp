// The script editor in process under Xvfb: the profiles folder, the document string, the file
// check and the caret command's forms; the template over profiles of the test's own; a script
// document in a frame of the test's: the line/column pane following posted keys, the caret
// command, F3, Save and reopen, Execute Script through the real script host (a program that
// writes a file, a syntax error's one message box with its line and character).
#include <afxwin.h>

#include <gtest/gtest.h>

#include "CaretCommand.h"
#include "EditorIds.h"
#include "EditorTestSupport.h"
#include "DialogAnswerer.h"
#include "EditorProfiles.h"
#include "ModuleState.h"
#include "Screenshot.h"
#include "ScriptPadChildFrame.h"
#include "ScriptPadDocTempl.h"
#include "ScriptPadDocument.h"
#include "ScriptPadIds.h"
#include "ScriptPadView.h"
#include "TextFileCheck.h"
#include "Zcm/Component.h"
#include "Zfw/Interfaces.h"

#include "kcl/ScopedCoInitialize.h"
#include "ztk/exception.h"

#include <string>

namespace {

using namespace editortest;

// pumpUntil and pumpPending call PreTranslateMessage on AfxGetApp(), so the test program needs an
// application object of its own.
CWinApp theApp("ScriptPadTest");

// Covers the three forms of the start-up value: empty keeps the application folder, a relative one
// is appended to it, and an absolute one replaces it. The last two values lack a trailing
// backslash, which has to be supplied before the sub-folder.
TEST(EditorProfiles, TheProfilesFolderIsTheApplicationFolderOrTheStartUpProfilesValue)
{
    struct Case {
        const char* profiles;
        const char* expected;
    } cases[] = {
        {"", "C:\\Program\\ScriptPad\\"},
        {"Profiles", "C:\\Program\\Profiles\\ScriptPad\\"},
        {"D:\\Shared\\Editors", "D:\\Shared\\Editors\\ScriptPad\\"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(EditPanes::resolveProfilesFolder("C:\\Program\\", c.profiles, "ScriptPad\\").c_str(), c.expected)
            << c.profiles;
}

TEST(EditorProfiles, DocStringPairsBecomeLineFeedsAlsoSideBySide)
{
    // In the source "\\n" stands for two characters, a backslash and an n. Two such pairs in a row
    // must give two line feeds, while the pair with t in the next check stays as it is.
    EXPECT_EQ(EditPanes::unescapeDocString("\\nScript\\n\\nVBScript (*.vbs)"), "\nScript\n\nVBScript (*.vbs)");
    EXPECT_EQ(EditPanes::unescapeDocString("no pairs \\t"), "no pairs \\t");
}

TEST(TextFileCheck, RefusesControlBytesAndLinesTheModelCannotHold)
{
    const cmn::testing::TempFolder folder;
    // The zero byte needs the explicit length 5, as the string would otherwise end after "ab".
    // Bytes 0x0F, 0x15, tab and 0xE9 pass, while 0 and 0x01 are refused. The length limit counts
    // by line and without the line end: two lines of 4095 characters pass, one of 4096 does not.
    struct Case {
        std::string bytes;
        const char* refusal;  // null: accepted
    } cases[] = {
        {"Dim a\r\na = 1\n", nullptr},
        {std::string("a\x0F b\x15\tc\xE9"), nullptr},
        {"", nullptr},
        {std::string("ab\0cd", 5), "Incopatible file type."},
        {"a\x01", "Incopatible file type."},
        {std::string(4095, 'x') + "\r\n" + std::string(4095, 'y'), nullptr},
        {std::string(4096, 'x'), "too long"},
    };
    int index = 0;
    for (const Case& c : cases) {
        // Each case writes a file of its own, case0.vbs to case6.vbs.
        const std::string path = folder.file("case" + std::to_string(index++) + ".vbs");
        write(path, c.bytes);
        try {
            EditPanes::checkTextFile(path.c_str(), "Incopatible file type.", "too long");
            // Reached only when the check did not throw, so the case must be one without a
            // refusal.
            EXPECT_EQ(c.refusal, nullptr) << index;
        } catch (const ztk::exception& refused) {
            ASSERT_NE(c.refusal, nullptr) << index << ": " << refused.get_message().c_str();
            EXPECT_EQ(refused.get_message(), c.refusal) << index;
        }
    }
    // A file that does not exist is not refused here: the check returns without throwing.
    EXPECT_NO_THROW(EditPanes::checkTextFile(folder.file("missing.vbs").c_str(), "x", "y"));
}

TEST(CaretCommand, LineColumnLineAndRangeForms)
{
    using EditPanes::CaretCommand;
    // A leading l with a number selects the line forms, and a c with a second number adds the
    // column; in "l12:rest" no c follows, so the column stays 0. Other texts are read as start and
    // length, where a missing or unreadable number counts as 0: "100" gives 100 and 0, "x yz"
    // gives 0 and 0.
    struct Case {
        const char* text;
        CaretCommand::Kind kind;
        int line, column;
        unsigned long start, length;
    } cases[] = {
        {"l12c5", CaretCommand::LineColumn, 12, 5, 0, 0},
        {"l12:rest", CaretCommand::Line, 12, 0, 0, 0},
        {"100 20", CaretCommand::Range, 0, 0, 100, 20},
        {"100", CaretCommand::Range, 0, 0, 100, 0},
        {"x yz", CaretCommand::Range, 0, 0, 0, 0},
        {"", CaretCommand::Range, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const CaretCommand parsed = EditPanes::parseCaretCommand(c.text);
        EXPECT_EQ(parsed.kind, c.kind) << c.text;
        EXPECT_EQ(parsed.line, c.line) << c.text;
        EXPECT_EQ(parsed.column, c.column) << c.text;
        EXPECT_EQ(parsed.start, c.start) << c.text;
        EXPECT_EQ(parsed.length, c.length) << c.text;
    }
}

TEST(ScriptPadDocTempl, EveryProfileIsOfferedAndTheLastReadLanguageDecides)
{
    ProfilesHere here("ScriptPad");
    // Has to come before the first add(): the folder exists by now but holds no profile yet.
    EXPECT_THROW(ScriptPad::ScriptPadDocTempl(), ztk::exception) << "no profile";
    // This profile names no language file and the next one names b.ini, which is why the language
    // lookup below finds LangB and not LangA.
    here.add("a.ftdf", "LangA", "", ".vbs");
    here.add("b.ftdf", "LangB", "b.ini", ".vbs");
    write("ScriptPad\\b.ini", "[Keywords]\r\nWords1=Dim\r\n");
    ztk::path_list listed;
    // The order in which a folder lists its files is not assumed: the test takes the same kind of
    // listing and expects the language of whichever profile comes last in it.
    ztk::path("ScriptPad\\").get_entries(listed, "*.ftdf", true);
    const std::string last = listed.back()->find_filename();

    const ztk::auto_ptr<ScriptPad::ScriptPadDocTempl> scripts(new ScriptPad::ScriptPadDocTempl);
    EXPECT_EQ(scripts->getNumberOfProfiles(), 2u);
    EXPECT_EQ(scripts->language(), last == "a.ftdf" ? "LangA" : "LangB");
    EXPECT_EQ(scripts->getProfile(0)->getFilterExt(), ".vbs");
    EXPECT_TRUE(scripts->getProfile(0)->getIcon()) << "the fallback icon";
    EXPECT_TRUE(SECEditLangConfig::FindLanguage("LangB")) << "its language file exists";
    EXPECT_FALSE(SECEditLangConfig::FindLanguage("LangA"));
    ztk::string caption;
    unsigned long priority = 0;
    scripts->getOpenAsData(caption, priority);
    EXPECT_EQ(caption, "ScriptPad");
    EXPECT_EQ(priority, 4u);
    // The extension is matched without regard to case: ".VBS" fits the profile's ".vbs".
    EXPECT_TRUE(scripts->matchDocProfile("C:\\x\\test.VBS"));
    EXPECT_FALSE(scripts->matchDocProfile("C:\\x\\test.txt"));
}

// OUTPUT is replaced by a real path before use. The first seven lines are the program; the rest is
// filler that gives the caret commands lines to go to. The last two lines end in a bare LF and the
// others in CR LF, so saving is tested on mixed line ends.
constexpr const char* kScript =
    "' A script that writes what it found\r\n"
    "Option Explicit\r\n"
    "Dim fso, f\r\n"
    "Set fso = CreateObject(\"Scripting.FileSystemObject\")\r\n"
    "Set f = fso.CreateTextFile(\"OUTPUT\", True)\r\n"
    "f.Write \"Needle \" & (6 * 7)\r\n"
    "f.Close\r\n"
    "line 8\r\n"
    "line 9\r\n"
    "line 10\r\n"
    "line 11\r\n"
    "line 12 with some text\n"
    "line 13 ends with LF\n";

// Each test gets a fresh profiles folder, template and host window; open() then adds the document,
// its frame and the view. Tests post commands to that view and pump messages, because there is no
// running program loop to deliver them.
class ScriptPadWindow : public testing::Test {
protected:
    // COM is entered once for the suite, as a single-threaded apartment on the thread that runs
    // the tests.
    static void SetUpTestSuite() { com = new kcl::ScopedCoInitialize(COINIT_APARTMENTTHREADED); }
    static void TearDownTestSuite()
    {
        delete com;
        com = nullptr;
    }

    void SetUp() override
    {
        here.add("VBScript.ftdf", "VBScript", "vbscript.ini", ".vbs");
        // The shipped language file is copied, so the colouring is tested with the real keywords.
        // The target path is relative because the fixture's folder is the current one.
        ASSERT_TRUE(CopyFileA((binFolder() + "\\ScriptPad\\vbscript.ini").c_str(), "ScriptPad\\vbscript.ini", FALSE));
        scripts = new ScriptPad::ScriptPadDocTempl;
        // A CFrameWnd deletes itself once its window is destroyed, so TearDown calls DestroyWindow
        // and nothing deletes the pointer.
        host = new CFrameWnd;
        ASSERT_TRUE(host->Create(nullptr, "ScriptPad test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 400)));
    }

    void TearDown() override
    {
        // The order matters: the host window goes first and takes the view's window with it,
        // messages left over are handled while the frame still exists, and the frame is released
        // before the document it was built on.
        if (host)
            host->DestroyWindow();
        pumpPending();
        frame = nullptr;
        document = nullptr;
    }

    // The document of the file (loaded) shown in a script frame in the host window.
    ScriptPad::ScriptPadView* open(const std::string& path)
    {
        document = scripts->createDocument(path.c_str());
        if (!document || !document->load(true))
            return nullptr;
        auto& mfc = dynamic_cast<Zfw::Mfc::Document&>(*document);
        frame = new ScriptPad::ScriptPadChildFrame(mfc);
        // Null when the view could not be made or is of another class, so callers assert on the
        // result before using it.
        return dynamic_cast<ScriptPad::ScriptPadView*>(showInHost(*frame, host, proxy));
    }

    std::string linePane()
    {
        Zfw::Mfc::StatusBarItem::ItemSet items;
        frame->getStatusBarItemList(items, nullptr);
        // The line and column pane is recognised by its id, 110. Without such an item the answer
        // is "none", which fails a comparison with a readable text.
        for (const auto& item : items)
            if (item->getID() == 110)
                return dynamic_cast<Zfw::Mfc::StatusBarItem::TextItem&>(*item).getText();
        return "none";
    }

    static kcl::ScopedCoInitialize* com;
    // Declared before the template and the document, so it is destroyed after them and its folder
    // stays current for as long as they live.
    ProfilesHere here{"ScriptPad"};
    ztk::auto_ptr<ScriptPad::ScriptPadDocTempl> scripts;
    CFrameWnd* host = nullptr;
    ztk::auto_ptr<Zfw::Document> document;
    ztk::auto_ptr<ScriptPad::ScriptPadChildFrame> frame;
    std::unique_ptr<HostProxy> proxy;
};

kcl::ScopedCoInitialize* ScriptPadWindow::com = nullptr;

TEST_F(ScriptPadWindow, TheEditorFollowsKeysCaretCommandsAndF3AndSavesTheBytesItRead)
{
    std::string script = kScript;
    const std::string output = here.file("out.txt");
    // 6 is the length of "OUTPUT".
    script.replace(script.find("OUTPUT"), 6, output);
    const std::string path = here.file("test.vbs");
    write(path, script);
    ScriptPad::ScriptPadView* view = open(path);
    ASSERT_TRUE(view);
    SECEditController& controller = *view->GetSECEditController();
    EXPECT_EQ(view->GetEditModel()->GetLanguage(), "VBScript");
    EXPECT_FALSE(view->GetEditModel()->GetLineSpans(0).empty());
    EXPECT_FALSE(GetWindowLongA(host->m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);

    // The line pane in the controller's numbering, after posted keys.
    view->SetFocus();
    // Lines and columns count from 0 here, as the script frame's lineBase() returns 0.
    EXPECT_EQ(linePane(), "Ln 0, Col 0");
    postKey(view->m_hWnd, VK_DOWN);
    postKey(view->m_hWnd, VK_RIGHT);
    postKey(view->m_hWnd, VK_RIGHT);
    EXPECT_TRUE(pumpUntil([&] { return linePane() == "Ln 1, Col 2"; }, 10000)) << linePane();

    // The caret command's three forms.
    document->runCommand("l12c5", false);
    EXPECT_EQ(controller.GetCaretPos(), (SECEditLineCol{12, 5}));
    document->runCommand("l12", false);
    EXPECT_EQ(controller.GetCaretPos(), (SECEditLineCol{12, 0}));
    // Start 60 and length 20: the selection begins at offset 60 and the caret stands at its end,
    // 60 + 20 = 80.
    document->runCommand("60 20", false);
    EXPECT_EQ(view->GetEditModel()->OffsetFromLineCol(controller.GetCaretPos()), 80);
    SECEditLineCol start, end;
    ASSERT_TRUE(controller.GetSel(start, end));
    EXPECT_EQ(view->GetEditModel()->OffsetFromLineCol(start), 60);
    // Neither part is a number, so this acts as "0 0": the caret goes to the start and the
    // selection made above is dropped.
    document->runCommand("x yz", false);
    EXPECT_EQ(view->GetEditModel()->OffsetFromLineCol(controller.GetCaretPos()), 0);
    EXPECT_FALSE(controller.HasSelection());

    // F3 finds the find text.
    controller.GetPresentationState()->SetFindText("Needle");
    view->SetFocus();
    // The caret is at offset 0 after the last command, so the search runs over the text from its
    // beginning.
    postKey(view->m_hWnd, VK_F3);
    EXPECT_TRUE(pumpUntil([&] {
        // GetSel refills start and end on each poll, so the text compared is that of the current
        // selection.
        return controller.GetSel(start, end) && view->GetEditModel()->GetText(start, end) == "Needle";
    }, 10000));
    EXPECT_NE(kvtest::takeScreenshot(host->m_hWnd, "scriptpad/coloured-script"), "");

    // Save under another name keeps the bytes read (both line ends); reopened, the same text.
    const std::string copy = here.file("copy.vbs");
    ASSERT_TRUE(document->saveAs(copy.c_str()));
    EXPECT_EQ(contentOf(copy), script);
    // Declared before the document made from it, which keeps a reference to the template and so
    // must be destroyed first.
    const ztk::auto_ptr<ScriptPad::ScriptPadDocTempl> other(new ScriptPad::ScriptPadDocTempl);
    const ztk::auto_ptr<Zfw::Document> again = other->createDocument(copy.c_str());
    ASSERT_TRUE(again->load(true));
    EXPECT_EQ(std::string(dynamic_cast<ScriptPad::ScriptPadDocument&>(*again).model().GetEditText()), script);
}

TEST_F(ScriptPadWindow, ExecuteScriptRunsTheTextOnTheWorkerAndShowsOneMessageForAnError)
{
    std::string script = kScript;
    const std::string output = here.file("out.txt");
    script.replace(script.find("OUTPUT"), 6, output);
    // Cuts the filler off and leaves the seven lines that form a complete program.
    script = script.substr(0, script.find("line 8"));
    const std::string path = here.file("run.vbs");
    write(path, script);
    ScriptPad::ScriptPadView* view = open(path);
    ASSERT_TRUE(view);

    // A successful program shows nothing.
    PostMessageA(view->m_hWnd, WM_COMMAND, ScriptPad::MID_EXECUTE_SCRIPT, 0);
    // The file can be complete before the task has ended, so both conditions are awaited. The
    // script computes 6 * 7, hence "Needle 42"; until the file exists contentOf gives an empty
    // string.
    ASSERT_TRUE(pumpUntil([&] { return contentOf(output) == "Needle 42" && !view->isExecuting(); }, 30000))
        << contentOf(output);
    // The worker's finish message may still be queued when the group turns idle, so it is handled
    // before looking for a message box.
    pumpPending();
    EXPECT_FALSE(FindWindowA("#32770", nullptr));

    // A syntax error: one message box with the line and the character.
    view->GetEditModel()->InsertText(2, 0, "If Then\r\n");
    std::string shown;
    {
        // The message box is modal and holds this thread in its own loop, so the answerer has to
        // be in place before the command is posted. 0xFFFF is the id of a message box's text
        // control.
        const kvtest::DialogAnswerer answer(IDOK, [&](HWND box) {
            char text[2048] = {};
            GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
            shown = text;
        });
        PostMessageA(view->m_hWnd, WM_COMMAND, ScriptPad::MID_EXECUTE_SCRIPT, 0);
        EXPECT_TRUE(pumpUntil([&] { return answer.answered(); }, 30000));
    }
    EXPECT_NE(shown.find("compilation error"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Line: "), std::string::npos) << shown;
    EXPECT_NE(shown.find("Char: "), std::string::npos) << shown;
    EXPECT_NE(shown.find("ScriptCore.ScriptInterpreter"), std::string::npos) << shown;
    // The next step expects an idle view, so the failed run has to be over first.
    EXPECT_TRUE(pumpUntil([&] { return !view->isExecuting(); }, 10000));

    // An empty text runs nothing.
    view->GetEditModel()->NewText();
    PostMessageA(view->m_hWnd, WM_COMMAND, ScriptPad::MID_EXECUTE_SCRIPT, 0);
    pumpPending();
    EXPECT_FALSE(view->isExecuting());
}

TEST_F(ScriptPadWindow, ClosingTheViewOfARunningScriptDoesNotWaitForIt)
{
    const std::string path = here.file("endless.vbs");
    // The loop keeps the script busy for about 8 seconds, well above the 3 seconds allowed below,
    // so a close that waited for the script would fail the test.
    write(path, "Dim t\r\nt = Timer\r\nDo While Timer - t < 8\r\nLoop\r\n");
    ScriptPad::ScriptPadView* view = open(path);
    ASSERT_TRUE(view);
    PostMessageA(view->m_hWnd, WM_COMMAND, ScriptPad::MID_EXECUTE_SCRIPT, 0);
    // The run must have begun before the window goes; with an idle group there would be nothing to
    // wait for.
    ASSERT_TRUE(pumpUntil([&] { return view->isExecuting(); }, 10000));
    const DWORD before = GetTickCount();
    // DestroyWindow returns after OnDestroy has run, so the time measured includes releaseTasks
    // handing the busy group to another thread.
    view->DestroyWindow();
    EXPECT_LT(GetTickCount() - before, 3000u);
}

// The search state that a search-manager component shares among the editors.
class SearchManager : public Zfw::ISearchManager {
public:
    SearchState state;
    SearchState getSearchState() override { return state; }
    void setSearchState(const SearchState& changed) override { state = changed; }
    unsigned long getMenuOrder() override { return 0; }
};

// A component with the search manager as its one interface. It hands out the same object at each
// request, so the state the test sets is the state the editor reads, and other ids get null.
class SearchComponent : public Zcm::ClassFactory {
public:
    const ztk::auto_ptr<SearchManager> search{new SearchManager};
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override
    {
        return id == Zfw::ISearchManager::ID ? ztk::auto_ptr<Zcm::Interface>(search.get()) : nullptr;
    }
};

TEST_F(ScriptPadWindow, FindNextAndPreviousSearchTheSharedTextAndNeedTheSearchManager)
{
    const std::string path = here.file("find.vbs");
    write(path, "' Needle one\r\nDim hay\r\n' Needle two\r\n' Needle three\r\n");
    ScriptPad::ScriptPadView* view = open(path);
    ASSERT_TRUE(view);
    SECEditController& controller = *view->GetSECEditController();
    CCmdTarget& worksheet = *frame;
    // Gives the line of the selection, or -1 when nothing or some other text is selected, so a
    // wrong match cannot pass for a line number.
    const auto selectedLine = [&] {
        SECEditLineCol start, end;
        if (!controller.GetSel(start, end) || view->GetEditModel()->GetText(start, end) != "Needle")
            return -1;
        return start.line;
    };
    // The manager is shared by the whole module, so it is remembered here and put back at the end
    // for the tests that follow.
    const ztk::auto_ptr<Zcm::CompMgrImp> before = ScriptPad::componentManager();

    // Without a search manager nothing is searched.
    ScriptPad::setComponentManager(nullptr);
    // "hay" does occur in the text, so the missing selection shows that the command does not fall
    // back on the editor's own find text.
    controller.GetPresentationState()->SetFindText("hay");
    worksheet.OnCmdMsg(EditPanes::MID_FIND_NEXT, CN_COMMAND, nullptr, nullptr);
    EXPECT_FALSE(controller.HasSelection());

    const ztk::auto_ptr<Zcm::CompMgrImp> manager(new Zcm::CompMgrImp);
    const ztk::auto_ptr<SearchComponent> component(new SearchComponent);
    manager->addFactory(ztk::auto_ptr<Zcm::ClassFactory>(component.get()));
    ScriptPad::setComponentManager(manager);
    // The shared text has to win over "hay", which is still the editor's own find text from the
    // step above.
    component->search->state.text = "Needle";
    ISECEditPresentationState& state = *controller.GetPresentationState();
    const DWORD flags = state.GetFlags();
    // "Needle" goes in between two others, so it is neither missing nor first when the search
    // starts. Adding it again without a check would make two entries, and leaving the list alone
    // would not bring it to the front.
    state.AddFindHistory("other");
    state.AddFindHistory("Needle");
    state.AddFindHistory("third");
    worksheet.OnCmdMsg(EditPanes::MID_FIND_NEXT, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(selectedLine(), 0);
    worksheet.OnCmdMsg(EditPanes::MID_FIND_NEXT, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(selectedLine(), 2);
    worksheet.OnCmdMsg(EditPanes::MID_FIND_NEXT, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(selectedLine(), 3);
    worksheet.OnCmdMsg(EditPanes::MID_FIND_PREV, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(selectedLine(), 2);
    EXPECT_EQ(std::string(state.GetFindText()), "Needle");
    // Searching with the shared state must leave the editor's own flags as they were.
    EXPECT_EQ(state.GetFlags(), flags);
    // The text stands once in the history, first.
    CStringArray& history = state.GetFindHistory();
    int needles = 0;
    for (int i = 0; i < history.GetSize(); ++i)
        needles += history[i] == "Needle";
    EXPECT_EQ(needles, 1);
    ASSERT_GT(history.GetSize(), 0);
    EXPECT_EQ(std::string(history[0]), "Needle");
    ScriptPad::setComponentManager(before);
}

TEST_F(ScriptPadWindow, ThePrintPreviewShowsTheHeaderOverThePages)
{
    std::string many;
    // 150 lines have to fill more than one page, or the step to page 2 below would have nowhere to
    // go.
    for (int i = 0; i < 150; ++i)
        many += "Dim line" + std::to_string(i) + "\r\n";
    const std::string path = here.file("print.vbs");
    write(path, many);
    ScriptPad::ScriptPadView* view = open(path);
    ASSERT_TRUE(view);
    // SendMessage returns after the command has been handled, so the preview can be asked for at
    // once without pumping.
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    CPrintPreviewFrame* preview = view->GetPrintPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetCurrentPage(), 1u);
    preview->UpdateWindow();
    pumpPending();
    EXPECT_NE(kvtest::takeScreenshot(preview->m_hWnd, "scriptpad/print-preview"), "");
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT, 0);
    EXPECT_EQ(preview->GetCurrentPage(), 2u);
    // After closing, the test asks the view again and no longer uses the old pointer.
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
    EXPECT_EQ(view->GetPrintPreview(), nullptr);
}

} // namespace
