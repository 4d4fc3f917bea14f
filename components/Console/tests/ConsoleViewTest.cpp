// The console view in a hidden host window, driven by its own calls and sent messages: the
// print bursts, the trimming of the output, the history in the control and the profile,
// completion as the user types, the component choice and its print listener, and a print that
// comes after the view is gone; the menus over a core without projects.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "ApartmentCall.h"
#include "ConsoleIds.h"
#include "ConsoleMenus.h"
#include "ConsoleResources.h"
#include "CoreRepository.h"
#include "ServerTestSupport.h"
#include "PrintListener.h"
#include "TerminalCtrlView.h"
#include "TestObjects.h"

#include "kcl/ScopedCoInitialize.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using Console::TerminalCtrlView;

namespace {

CWinApp theApp("ConsoleViewTest");

// Counts the texts the output edit is given (EM_REPLACESEL with a non-empty text).
struct AppendCounter {
    static inline WNDPROC previous = nullptr;
    static inline int appends = 0;
    static inline int cuts = 0;
    static inline std::chrono::steady_clock::time_point lastAppend;
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == EM_REPLACESEL && lParam && *reinterpret_cast<const char*>(lParam)) {
            ++appends;
            lastAppend = std::chrono::steady_clock::now();
        }
        if (message == EM_REPLACESEL && lParam && !*reinterpret_cast<const char*>(lParam))
            ++cuts;
        return CallWindowProcA(previous, window, message, wParam, lParam);
    }
    static void install(HWND edit)
    {
        appends = cuts = 0;
        previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AppendCounter::procedure)));
    }
};

// A component of the test's own: no properties, no features.
using FakeComponent = consoletest::EmptyComponent;

class RecordingSink : public Console::PrintSink {
public:
    void queuePrint(const _bstr_t& text) override { texts.push_back(static_cast<const char*>(text)); }
    std::vector<std::string> texts;
};

std::string windowText(CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return static_cast<const char*>(text);
}

std::string lineOf(CEdit& edit, int line)
{
    const int start = edit.LineIndex(line);
    const int length = static_cast<int>(edit.SendMessage(EM_LINELENGTH, start));
    return windowText(edit).substr(start, length);
}

// The caret is at the end of the output and its last line is in view.
testing::AssertionResult followsTheEnd(CEdit& edit)
{
    int start = 0;
    int end = 0;
    edit.GetSel(start, end);
    if (start != end || end != edit.GetWindowTextLength())
        return testing::AssertionFailure() << "selection " << start << ".." << end << " of " << edit.GetWindowTextLength();
    // The empty line after a last line break has no position of its own: the line above it.
    int line = edit.GetLineCount() - 1;
    if (line > 0 && edit.LineIndex(line) == end)
        --line;
    const CPoint last = edit.PosFromChar(edit.LineIndex(line));
    CRect client;
    edit.GetClientRect(&client);
    if (!client.PtInRect(last))
        return testing::AssertionFailure() << "last line at y " << last.y << ", first visible line "
                                           << edit.SendMessage(EM_GETFIRSTVISIBLELINE) << " of " << edit.GetLineCount();
    return testing::AssertionSuccess();
}

std::vector<std::string> historyOf(CComboBox& combo)
{
    std::vector<std::string> entries;
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString entry;
        combo.GetLBText(i, entry);
        entries.emplace_back(entry);
    }
    return entries;
}

class ConsoleViewTest : public testing::Test {
protected:
    static void SetUpTestSuite() { com = new kcl::ScopedCoInitialize(COINIT_APARTMENTTHREADED); }
    static void TearDownTestSuite()
    {
        delete com;
        com = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Console host", WS_POPUP, 0, 0, 640, 400, nullptr, nullptr));
        // Every view starts with an empty history (an earlier view saved its own).
        theApp.WriteProfileInt("Command History", "Total Commands", 0);
        view = makeView();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        if (view)
            view->destroyView();
        host.DestroyWindow();
    }

    TerminalCtrlView* makeView()
    {
        auto* made = new TerminalCtrlView;
        if (!made->createView(&host)) {
            delete made;
            return nullptr;
        }
        made->MoveWindow(0, 0, 640, 400);
        return made;
    }

    // Handles messages until the output holds text (the flush timer fired).
    bool waitForOutput()
    {
        return consoletest::handleMessagesUntil([&] { return view->output().GetWindowTextLength() > 0; }, 20000);
    }

    static kcl::ScopedCoInitialize* com;
    CWnd host;
    TerminalCtrlView* view = nullptr;
};

kcl::ScopedCoInitialize* ConsoleViewTest::com = nullptr;

} // namespace

TEST_F(ConsoleViewTest, ABurstOfPrintsIsOneAppendOfTheNewest4001)
{
    AppendCounter::install(view->output().GetSafeHwnd());
    for (int i = 0; i < 5000; ++i)
        view->queuePrint(_bstr_t(("p" + std::to_string(i) + "\r\n").c_str()));
    ASSERT_TRUE(waitForOutput());
    EXPECT_EQ(AppendCounter::appends, 1);
    EXPECT_EQ(view->output().GetLineCount(), 4002);
    EXPECT_EQ(lineOf(view->output(), 0), "p999");
    EXPECT_EQ(lineOf(view->output(), 4000), "p4999");

    // Clear leaves the pending prints to the next flush.
    view->queuePrint(_bstr_t("after\r\n"));
    view->OnClearLog();
    EXPECT_EQ(view->output().GetWindowTextLength(), 0);
    ASSERT_TRUE(waitForOutput());
    EXPECT_EQ(windowText(view->output()), "after\r\n");
}

// A flush changes the output once: when the prints would pass the trim mark, it cuts the oldest
// lines (the last ones stay as they are) and the prints follow in the next flush.
TEST_F(ConsoleViewTest, AFlushThatTrimsLeavesThePrintsToTheNextFlush)
{
    std::string filler;
    for (int i = 0; i < 4300; ++i)
        filler += "f" + std::to_string(i) + "\r\n";
    view->output().SetWindowText(filler.c_str());
    AppendCounter::install(view->output().GetSafeHwnd());
    for (int i = 0; i < 500; ++i)
        view->queuePrint(_bstr_t(("p" + std::to_string(i) + "\r\n").c_str()));
    ASSERT_TRUE(consoletest::handleMessagesUntil([&] { return AppendCounter::cuts > 0; }, 20000));
    EXPECT_EQ(AppendCounter::appends, 0);
    // 4301 lines with the empty one after the last break: 801 cut for 4000 after the prints.
    EXPECT_EQ(view->output().GetLineCount(), 3500);
    EXPECT_EQ(lineOf(view->output(), 0), "f801");
    EXPECT_EQ(lineOf(view->output(), 3498), "f4299");
    EXPECT_TRUE(followsTheEnd(view->output()));
    ASSERT_TRUE(consoletest::handleMessagesUntil([&] { return AppendCounter::appends > 0; }, 20000));
    EXPECT_EQ(AppendCounter::cuts, 1);
    EXPECT_EQ(AppendCounter::appends, 1);
    EXPECT_EQ(view->output().GetLineCount(), 4000);
    EXPECT_EQ(lineOf(view->output(), 3499), "p0");
    EXPECT_EQ(lineOf(view->output(), 3998), "p499");
    EXPECT_TRUE(followsTheEnd(view->output()));
}

// The output changes at most once a frame: prints that come sooner wait for the frame's end and
// go in with the ones that come meanwhile, in one append.
TEST_F(ConsoleViewTest, PrintsWithinAFrameOfAChangeWaitAndGoInTogether)
{
    using std::chrono::steady_clock;
    AppendCounter::install(view->output().GetSafeHwnd());
    view->queuePrint(_bstr_t("a\r\n"));
    ASSERT_TRUE(consoletest::handleMessagesUntil([&] { return AppendCounter::appends == 1; }, 20000));
    const steady_clock::time_point first = AppendCounter::lastAppend;
    view->queuePrint(_bstr_t("b\r\n"));
    // The flush timer as it fires: within the frame it leaves the output as it is.
    view->SendMessage(WM_TIMER, TerminalCtrlView::kFlushTimer);
    // (A thread held up past the frame sees the prints go in at once.)
    const bool withinTheFrame = steady_clock::now() - first < std::chrono::milliseconds(15);
    if (withinTheFrame) {
        EXPECT_EQ(AppendCounter::appends, 1);
        EXPECT_EQ(view->pendingPrintCount(), 1u);
    }
    view->queuePrint(_bstr_t("c\r\n"));
    ASSERT_TRUE(consoletest::handleMessagesUntil([&] { return view->pendingPrintCount() == 0; }, 20000));
    if (withinTheFrame)
        EXPECT_EQ(AppendCounter::appends, 2);
    EXPECT_GE(AppendCounter::lastAppend - first, std::chrono::milliseconds(15));
    EXPECT_EQ(windowText(view->output()), "a\r\nb\r\nc\r\n");
    EXPECT_TRUE(followsTheEnd(view->output()));
}

TEST_F(ConsoleViewTest, PrintsFromAnotherThreadAreTakenWithoutACallIntoTheGuiThread)
{
    AppendCounter::install(view->output().GetSafeHwnd());
    ATL::CComPtr<Console::PrintListener> listener = Console::PrintListener::create(view);
    ASSERT_TRUE(listener);
    Console::MarshalledInterface there(listener->asListener(), IID_IKV_PrintListener);
    std::atomic<int> answered{0};
    const HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread feeder([&] {
        const kcl::ScopedCoInitialize mta(COINIT_MULTITHREADED);
        {
            IKV_PrintListenerPtr called;
            called.Attach(static_cast<IKV_PrintListener*>(there.take()));
            for (int i = 0; i < 300; ++i)
                answered += called->OnPrint(_bstr_t(("t" + std::to_string(i) + "\r\n").c_str())) == S_OK;
        }
        SetEvent(done);
    });
    // This thread handles no message meanwhile: a call that needed it would not return.
    const DWORD waited = WaitForSingleObject(done, 20000);
    EXPECT_EQ(waited, WAIT_OBJECT_0);
    if (waited != WAIT_OBJECT_0)
        consoletest::handleMessagesUntil([&] { return WaitForSingleObject(done, 0) == WAIT_OBJECT_0; });
    feeder.join();
    CloseHandle(done);
    EXPECT_EQ(answered, 300);
    ASSERT_TRUE(consoletest::handleMessagesUntil([&] { return view->output().GetLineCount() == 301; }, 20000))
        << view->output().GetLineCount();
    EXPECT_EQ(lineOf(view->output(), 0), "t0");
    EXPECT_EQ(lineOf(view->output(), 299), "t299");
    // The burst went in while this thread was away: one append.
    EXPECT_EQ(AppendCounter::appends, 1);
    listener->detachView();
}

TEST_F(ConsoleViewTest, OutputIsTrimmedToItsNewestLinesAndKeepsTheSelection)
{
    std::string text;
    for (int i = 0; i < 4390; ++i)
        text += (i ? "\r\nl" : "l") + std::to_string(i);
    view->output().SetWindowText(text.c_str());
    ASSERT_EQ(view->output().GetLineCount(), 4390);
    const int selected = view->output().LineIndex(500);
    view->output().SetSel(selected, selected + 4);

    std::string added;
    for (int i = 0; i < 20; ++i)
        added += "\r\nn" + std::to_string(i);
    view->appendOutput(added.c_str());

    EXPECT_EQ(lineOf(view->output(), 0), "l410");
    int start = 0;
    int end = 0;
    view->output().GetSel(start, end);
    EXPECT_EQ(windowText(view->output()).substr(start, end - start), "l500");
    EXPECT_EQ(lineOf(view->output(), view->output().GetLineCount() - 1), "n19");

    // Without a selection the caret follows the end.
    view->output().SetSel(-1, 0);
    view->appendOutput("\r\nlast");
    view->output().GetSel(start, end);
    EXPECT_EQ(start, end);
    EXPECT_EQ(start, view->output().GetWindowTextLength());
}

// The output has no scroll bars: the wheel and the keys scroll it.
TEST_F(ConsoleViewTest, TheOutputScrollsWithTheWheelAndTheKeys)
{
    CEdit& output = view->output();
    EXPECT_EQ(output.GetStyle() & (WS_VSCROLL | WS_HSCROLL), 0u);
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    view->appendOutput(text.c_str());
    ASSERT_TRUE(followsTheEnd(output));
    const auto firstVisible = [&] { return static_cast<int>(output.SendMessage(EM_GETFIRSTVISIBLELINE)); };
    const int atTheEnd = firstVisible();
    ASSERT_GT(atTheEnd, 0);
    output.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    const int wheeled = firstVisible();
    EXPECT_LT(wheeled, atTheEnd);
    output.SendMessage(WM_KEYDOWN, VK_PRIOR, 0);
    output.SendMessage(WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_LT(firstVisible(), wheeled);
}

TEST_F(ConsoleViewTest, HistoryKeepsEachLineOnceNewestFirstAndAtMost100)
{
    CComboBox& input = view->commandCombo();
    for (const char* nothing : {"", "   ", "// a comment"})
        view->executeCommandLine(nothing);
    EXPECT_EQ(input.GetCount(), 0);

    view->executeCommandLine("echo one");
    view->executeCommandLine("echo two");
    view->executeCommandLine("ECHO ONE");
    EXPECT_EQ(historyOf(input), (std::vector<std::string>{"ECHO ONE", "echo two"}));
    EXPECT_EQ(windowText(input), "ECHO ONE");

    for (int i = 0; i < 99; ++i)
        view->executeCommandLine(("line " + std::to_string(i)).c_str());
    ASSERT_EQ(input.GetCount(), 100);
    EXPECT_EQ(historyOf(input).front(), "line 98");
    // "echo two", the oldest once "ECHO ONE" moved to the top, went as the 101st came.
    EXPECT_EQ(historyOf(input).back(), "ECHO ONE");
}

TEST_F(ConsoleViewTest, HistoryComesFromTheProfileAndGoesBackToIt)
{
    view->destroyView();
    view = nullptr;
    theApp.WriteProfileInt("Command History", "Total Commands", 3);
    theApp.WriteProfileString("Command History", "Command 0", "first");
    theApp.WriteProfileString("Command History", "Command 1", "");
    theApp.WriteProfileString("Command History", "Command 2", "third");
    view = makeView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(historyOf(view->commandCombo()), (std::vector<std::string>{"first", "third"}));

    view->addToHistory("newest");
    view->destroyView();
    view = nullptr;
    EXPECT_EQ(theApp.GetProfileInt("Command History", "Total Commands", 0), 3u);
    EXPECT_EQ(std::string(theApp.GetProfileString("Command History", "Command 0", "")), "newest");
    EXPECT_EQ(std::string(theApp.GetProfileString("Command History", "Command 2", "")), "third");
    view = makeView();
    ASSERT_NE(view, nullptr);
}

TEST_F(ConsoleViewTest, TypingCompletesTheCommandWordAndBackspaceDoesNot)
{
    for (const char* word : {"Batch", "Echo", "SetProperty", "GetProperty", "AddProperty", "GetAllProperties"})
        view->terminalData().addWord(_bstr_t(word));
    CWnd* field = view->commandCombo().GetWindow(GW_CHILD);
    ASSERT_NE(field, nullptr);
    field->SendMessage(WM_CHAR, 'g', 0);
    EXPECT_EQ(windowText(view->commandCombo()), "GetProperty");
    DWORD start = 0;
    DWORD end = 0;
    view->commandCombo().SendMessage(CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 11u);

    // The completed text takes its letters from the word.
    field->SendMessage(WM_KEYDOWN, VK_BACK, 0);
    field->SendMessage(WM_CHAR, VK_BACK, 0);
    EXPECT_EQ(windowText(view->commandCombo()), "G");

    field->SendMessage(WM_KEYDOWN, 'Z', 0);
    field->SendMessage(WM_CHAR, 'z', 0);
    EXPECT_EQ(windowText(view->commandCombo()), "Gz");
}

TEST_F(ConsoleViewTest, ChoosingAComponentGivesANewListenerThatDropsPrintsOnceTheViewIsGone)
{
    FakeComponent component;
    view->OnReceivePrint(); // off: nothing is attached to a core
    EXPECT_FALSE(view->receivesPrints());
    view->terminalData().components()[_bstr_t(L"Chip")] = IKV_ElectronicComponentPtr(&component);

    // A position the map does not hold changes nothing.
    view->OnComponentCommand(Console::MID_MENU_COMPONENT_START + 1);
    EXPECT_FALSE(view->terminalData().listener());
    EXPECT_EQ(view->consoleTitle(), "Command Console");

    view->OnComponentCommand(Console::MID_MENU_COMPONENT_START);
    EXPECT_EQ(view->consoleTitle(), "Chip - Command Console");
    const IKV_PrintListenerPtr listener = view->terminalData().listener();
    ASSERT_TRUE(listener);
    EXPECT_EQ(listener->OnPrint(_bstr_t(L"from the board\r\n")), S_OK);
    ASSERT_TRUE(waitForOutput());
    EXPECT_EQ(windowText(view->output()), "from the board\r\n");

    view->terminalData().components().clear();
    view->destroyView();
    view = nullptr;
    EXPECT_EQ(listener->OnPrint(_bstr_t(L"late\r\n")), S_OK);
    view = makeView();
    ASSERT_NE(view, nullptr);
}

TEST(ConsolePrintListenerTest, HandsTextsOverUntilTheViewIsDetached)
{
    const kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
    RecordingSink sink;
    ATL::CComPtr<Console::PrintListener> listener = Console::PrintListener::create(&sink);
    ASSERT_TRUE(listener);
    const IKV_PrintListenerPtr asListener = listener->asListener();
    EXPECT_EQ(asListener->OnPrint(_bstr_t(L"one")), S_OK);
    listener->detachView();
    EXPECT_EQ(asListener->OnPrint(_bstr_t(L"two")), S_OK);
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"one"}));
}

TEST_F(ConsoleViewTest, WithoutProjectsInTheCoreTheMenusOfferTheirThreeCommandsOnly)
{
    IKV_ProjectRepositoryPtr repository = Console::getCoreRepository();
    ASSERT_TRUE(repository) << "no core";
    ASSERT_TRUE(Console::TerminalData::listProjects(repository).empty());
    Zfw::Mfc::MenuItemList items;
    Console::consoleMenuItems(view->terminalData(), repository, "&Console", items);
    std::vector<std::pair<int, unsigned long>> kinds;
    for (const auto& item : items)
        kinds.emplace_back(int(item->getType()), item->getPriority());
    using Zfw::Mfc::MenuItem;
    EXPECT_EQ(kinds, (std::vector<std::pair<int, unsigned long>>{
                         {MenuItem::separator, 9001}, {MenuItem::command, 4}, {MenuItem::command, 5}, {MenuItem::command, 6}}));

    // The Options popup, read while it is open and closed with Escape.
    host.ShowWindow(SW_SHOWNA);
    const DWORD thread = GetCurrentThreadId();
    std::vector<std::string> captions;
    std::thread reader([&] {
        HWND popup = nullptr;
        for (int i = 0; i < 400 && !popup; ++i) {
            popup = FindWindowA("#32768", nullptr);
            if (popup && (!IsWindowVisible(popup) || GetWindowThreadProcessId(popup, nullptr) != thread))
                popup = nullptr;
            if (!popup)
                Sleep(50);
        }
        if (!popup)
            return;
        const HMENU menu = reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0));
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            char text[128] = {};
            GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
            captions.emplace_back(text);
        }
        PostMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONSOLE_OPTIONS, BN_CLICKED),
                      LPARAM(view->GetDlgItem(IDC_CONSOLE_OPTIONS)->GetSafeHwnd()));
    reader.join();
    EXPECT_EQ(captions, (std::vector<std::string>{"Receive Print", "Clear Log", "Log Setting"}));
    repository = nullptr;
    servertest::waitUntilNoServerRuns();
}
