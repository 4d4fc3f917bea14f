// The console view in a visible window over CKavrel.exe and the test's own boardsim.exe: lines
// typed as characters and Enter, the simulated chip's values and the print filter's texts in the
// output in order, a failing line, Clear Log, the core's prints taken while the view's thread is
// busy, and the Options popup walked by keys to a parameter dialog whose command runs.
// Screenshots under build/artifacts/console/.
#include <winsock2.h>

#include <afxwin.h>

#include <gtest/gtest.h>

#include "ApartmentCall.h"
#include "BoardConsole.h"
#include "ConsoleResources.h"
#include "TerminalCtrlView.h"
#include "TestObjects.h"

#include "Screenshot.h"

#include <atomic>
#include <string>
#include <thread>

using Console::TerminalCtrlView;
using consoletest::BoardConsole;

namespace {

std::string textOf(CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return static_cast<const char*>(text);
}

// Handles this thread's messages, with the view's Enter key, until the condition holds.
template <class Condition>
bool pumpUntil(Condition done, DWORD limitMs = 60000)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > limitMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (CWnd::WalkPreTranslateTree(nullptr, &message))
                continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return true;
}

HWND findVisibleWindow(const char* className, DWORD thread)
{
    struct Search {
        const char* className;
        DWORD thread;
        HWND found;
    } search{className, thread, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            char name[64] = {};
            GetClassNameA(window, name, sizeof name);
            if (IsWindowVisible(window) && std::string(name) == s->className &&
                GetWindowThreadProcessId(window, nullptr) == s->thread) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

class ConsoleViewOnBoard : public testing::Test {
protected:
    static void SetUpTestSuite() { board = new BoardConsole; }
    static void TearDownTestSuite()
    {
        delete board;
        board = nullptr;
    }

    void SetUp() override
    {
        const IKV_PropertiesPtr prints(board->chip().feature(L"prints"));
        ASSERT_EQ(prints->SetProperty(_bstr_t(L"SupportsPrints"), _bstr_t(L"true")), S_OK);
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, nullptr, HBRUSH(COLOR_BTNFACE + 1)), "ConsoleChip",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30, 760, 420, nullptr, nullptr));
        view = new TerminalCtrlView;
        ASSERT_TRUE(view->createView(&host));
        CRect client;
        host.GetClientRect(&client);
        view->MoveWindow(&client);
        view->attachComponent(board->chip().component);
    }
    void TearDown() override
    {
        if (view)
            view->destroyView();
        host.DestroyWindow();
    }

    // Types the line into the input as characters and presses Enter there.
    void typeLine(const std::string& line)
    {
        CWnd* field = view->commandCombo().GetWindow(GW_CHILD);
        ASSERT_NE(field, nullptr);
        field->SetFocus();
        view->commandCombo().SetWindowText("");
        for (char c : line)
            field->PostMessage(WM_CHAR, static_cast<unsigned char>(c), 0);
        field->PostMessage(WM_KEYDOWN, VK_RETURN, 0);
    }
    bool outputHas(const std::string& text)
    {
        return pumpUntil([&] { return textOf(view->output()).find(text) != std::string::npos; });
    }

    static BoardConsole* board;
    CWnd host;
    TerminalCtrlView* view = nullptr;
};

BoardConsole* ConsoleViewOnBoard::board = nullptr;

} // namespace

TEST_F(ConsoleViewOnBoard, TypedLinesReadAndWriteTheChipAndItsPrintsComeInOrder)
{
    EXPECT_EQ(view->consoleTitle(), "ConsoleChip - Command Console");
    ASSERT_TRUE(view->receivesPrints());

    // A print reaching the chip's print filter ahead of the line goes to every listener first.
    const IKV_PrintFilterPtr filter(board->chip().feature(L"prints"));
    ASSERT_TRUE(filter);
    ASSERT_EQ(filter->Print(_bstr_t(L"hello\r\n")), S_OK);
    typeLine("REG_A");
    ASSERT_TRUE(outputHas("0x100 = 0x1234")) << textOf(view->output());
    const std::string shown = textOf(view->output());
    ASSERT_NE(shown.find("hello"), std::string::npos) << shown;
    EXPECT_LT(shown.find("hello"), shown.find("0x100 = 0x1234"));
    EXPECT_EQ(textOf(view->commandCombo()), "REG_A");

    typeLine("REG_B=0x5A");
    ASSERT_TRUE(outputHas("Command successfully executed")) << textOf(view->output());
    EXPECT_EQ(board->board("chip get 37 102 2"), "00 5a");

    typeLine("NO_SUCH_REG");
    ASSERT_TRUE(outputHas("No command or register with this name is found.")) << textOf(view->output());
    EXPECT_FALSE(kvtest::takeScreenshot(host.GetSafeHwnd(), "console/console-board").empty());

    view->OnClearLog();
    EXPECT_EQ(view->output().GetWindowTextLength(), 0);
}

TEST_F(ConsoleViewOnBoard, BoardPrintsReachTheViewWhileItsThreadIsBusy)
{
    const IKV_PrintFilterPtr filter(board->chip().feature(L"prints"));
    ASSERT_TRUE(filter);
    Console::MarshalledInterface there(filter, IID_IKV_PrintFilter);
    const HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread printer([&] {
        const kcl::ScopedCoInitialize mta(COINIT_MULTITHREADED);
        {
            IKV_PrintFilterPtr printing;
            printing.Attach(static_cast<IKV_PrintFilter*>(there.take()));
            for (int i = 0; i < 20; ++i)
                printing->Print(_bstr_t(("busy " + std::to_string(i) + "\r\n").c_str()));
        }
        SetEvent(done);
    });
    // The view's thread handles no message until the core has handed every print to the view.
    const DWORD start = GetTickCount();
    while (view->pendingPrintCount() < 20 && GetTickCount() - start < 20000)
        WaitForSingleObject(done, 10);
    EXPECT_EQ(view->pendingPrintCount(), 20u);
    pumpUntil([&] { return WaitForSingleObject(done, 0) == WAIT_OBJECT_0; });
    printer.join();
    CloseHandle(done);
    EXPECT_TRUE(outputHas("busy 0\r\nbusy 1\r\n")) << textOf(view->output());
    EXPECT_TRUE(outputHas("busy 19\r\n")) << textOf(view->output());
}

TEST_F(ConsoleViewOnBoard, OptionsPopupLeadsToAParameterDialogWhoseCommandRuns)
{
    const DWORD thread = GetCurrentThreadId();
    std::atomic<bool> popupShot{false};
    std::atomic<bool> dialogShot{false};
    // The popup's menu loop and the dialog's modal loop run on this thread; a second thread
    // photographs them and posts the keys and the fields.
    std::thread walker([&] {
        HWND menu = nullptr;
        for (int i = 0; i < 400 && !(menu = findVisibleWindow("#32768", thread)); ++i)
            Sleep(50);
        if (!menu)
            return;
        popupShot = !kvtest::takeScreenshot(menu, "console/options-popup").empty();
        for (UINT key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT}) {
            PostMessageA(menu, WM_KEYDOWN, key, 0);
            Sleep(100);
        }
        // "RamRead address size [filename]": the sixth of the commands in key order.
        for (int i = 0; i < 5; ++i) {
            PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
            Sleep(100);
        }
        PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
        HWND dialog = nullptr;
        for (int i = 0; i < 400 && !(dialog = findVisibleWindow("#32770", thread)); ++i)
            Sleep(50);
        if (!dialog)
            return;
        SetDlgItemTextA(dialog, IDC_INPUT_ADDRESS, " 0x100 ");
        SetDlgItemTextA(dialog, IDC_INPUT_LENGTH, "2");
        dialogShot = !kvtest::takeScreenshot(dialog, "console/ramread-dialog").empty();
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    view->OnOptions();
    walker.join();
    EXPECT_TRUE(popupShot);
    EXPECT_TRUE(dialogShot);
    CString top;
    ASSERT_GT(view->commandCombo().GetCount(), 0);
    view->commandCombo().GetLBText(0, top);
    EXPECT_EQ(std::string(top), "RamRead 0x100 2");
    // The line ran: its result or its failure is shown.
    EXPECT_TRUE(pumpUntil([&] { return view->output().GetWindowTextLength() > 0; }));
}
