// The console view in a visible window over CKavrel.exe and the test's own boardsim.exe: lines
// typed as characters and Enter, the simulated chip's values and the print filter's texts in the
// output in order, a failing line, Clear Log, the core's prints taken while the view's thread is
// busy, and the Options popup walked by keys to a parameter dialog whose command runs; the
// console frame's menus and their commands sent to the view, the edit commands, Browse and the
// Batch dialog. Screenshots under build/artifacts/console/.
#include <winsock2.h>

#include <afxwin.h>

#include <gtest/gtest.h>

#include "ApartmentCall.h"
#include "BoardConsole.h"
#include "ConsoleIds.h"
#include "ConsoleMenus.h"
#include "ConsoleResources.h"
#include "CoreRepository.h"
#include "TerminalCtrlView.h"
#include "TestObjects.h"

#include "Screenshot.h"

#include <afxdlgs.h>
#include <dlgs.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

// A command's state as a menu or toolbar of the framework asks the view for it.
struct CommandState : CCmdUI {
    bool enabled = false;
    int checked = -1;
    void Enable(BOOL on) override
    {
        enabled = on != FALSE;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int check) override { checked = check; }
    void SetText(LPCTSTR) override {}
};

CommandState stateOf(CCmdTarget& target, UINT id)
{
    CommandState state;
    state.m_nID = id;
    state.DoUpdate(&target, FALSE);
    return state;
}

// A menu command as the frame routes it to the active view.
void choose(CWnd& view, UINT id)
{
    view.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

struct Entry {
    int type;
    std::string caption;
    unsigned id;
    unsigned long order;
    bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& entry)
{
    return out << "{" << entry.type << ", \"" << entry.caption << "\", " << entry.id << ", " << entry.order << "}";
}

// The console frame's entries for the popup, as the framework builds them.
std::vector<Entry> menuEntries(Console::TerminalData& data, const std::string& popup)
{
    Zfw::Mfc::MenuItemList list;
    Console::consoleMenuItems(data, Console::getCoreRepository(), popup, list);
    std::vector<Entry> entries;
    for (const auto& item : list) {
        Entry entry{int(item->getType()), {}, 0, item->getPriority()};
        if (const auto* text = dynamic_cast<const Zfw::Mfc::MenuItem::ButtonText*>(item.get()))
            entry.caption = text->getTitle().c_str();
        if (const auto* button = dynamic_cast<const Zfw::Mfc::MenuItem::Button*>(item.get()))
            entry.id = button->getMessID();
        entries.push_back(entry);
    }
    return entries;
}

unsigned idOf(const std::vector<Entry>& entries, const std::string& caption)
{
    for (const Entry& entry : entries)
        if (entry.caption == caption)
            return entry.id;
    return 0;
}

std::string clipboardText()
{
    std::string text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const auto* chars = static_cast<const char*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// Runs the modal part on this thread while a second thread waits for its dialog and answers it;
// false when no dialog came.
bool answeringDialog(const std::function<void()>& modal, const std::function<void(HWND)>& answer)
{
    const DWORD thread = GetCurrentThreadId();
    std::atomic<bool> answered{false};
    std::thread answering([&] {
        HWND dialog = nullptr;
        for (int i = 0; i < 400 && !(dialog = findVisibleWindow("#32770", thread)); ++i)
            Sleep(50);
        if (!dialog)
            return;
        answer(dialog);
        answered = true;
    });
    modal();
    answering.join();
    return answered;
}

// The open-file dialog: the name typed into its file name box, then OK.
void chooseFile(HWND dialog, const std::string& path)
{
    for (int i = 0; i < 200 && !GetDlgItem(dialog, cmb13) && !GetDlgItem(dialog, edt1); ++i)
        Sleep(50);
    SendMessageA(dialog, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(path.c_str()));
    SendMessageA(dialog, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(path.c_str()));
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

std::string windowText(HWND window)
{
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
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

    std::string inputText() { return textOf(view->commandCombo()); }
    std::string historyTop()
    {
        CString top;
        if (view->commandCombo().GetCount() > 0)
            view->commandCombo().GetLBText(0, top);
        return static_cast<const char*>(top);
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

TEST_F(ConsoleViewOnBoard, ConsoleMenuListsTheCoresObjectsAndItsEntriesReachTheView)
{
    using Console::MID_MENU_COMMAND_START;
    using Console::MID_MENU_PROJECT_START;
    using Zfw::Mfc::MenuItem;
    Console::TerminalData& data = view->terminalData();
    // A second project of the core, named to sort before the chip's.
    IKV_ProjectRepositoryPtr repository;
    ASSERT_EQ(board->chip().app->GetRepository(0x06030000, &repository), S_OK);
    IKV_ProjectPtr other;
    ASSERT_EQ(repository->CreateProject(&other), S_OK);
    ASSERT_EQ(IKV_PropertiesPtr(other)->SetProperty(_bstr_t(L"ProjectName"), _bstr_t(L"!Other")), S_OK);
    const std::string chipProject = static_cast<const char*>(data.currentProjectName());

    EXPECT_EQ(menuEntries(data, "&Console"),
              (std::vector<Entry>{{MenuItem::separator, "", 0, 9001},
                                  {MenuItem::popup, "Projects", 0, 1},
                                  {MenuItem::popup, "Components", 0, 2},
                                  {MenuItem::popup, "Commands", 0, 3},
                                  {MenuItem::command, "Receive Print", Console::MID_CONSOLE_RECEIVEPRINT, 4},
                                  {MenuItem::command, "Clear Log", Console::MID_CONSOLE_CLEARLOG, 5},
                                  {MenuItem::command, "Log Setting", Console::MID_CONSOLE_LOGSETTING, 6}}));
    EXPECT_EQ(menuEntries(data, "Other"), std::vector<Entry>{});
    EXPECT_EQ(menuEntries(data, "Components"),
              (std::vector<Entry>{{MenuItem::command, "ConsoleChip", Console::MID_MENU_COMPONENT_START, 4},
                                  {MenuItem::command, "PC", Console::MID_MENU_COMPONENT_START + 1, 4}}));
    const std::vector<Entry> projects = menuEntries(data, "Projects");
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[0], (Entry{MenuItem::command, "!Other", MID_MENU_PROJECT_START, 4}));
    EXPECT_EQ(projects[1], (Entry{MenuItem::command, chipProject, MID_MENU_PROJECT_START + 1, 4}));
    EXPECT_EQ(stateOf(*view, MID_MENU_PROJECT_START + 1).checked, 1);
    EXPECT_EQ(stateOf(*view, MID_MENU_PROJECT_START).checked, 0);

    // The component's console commands among the built-in entries, in ordinal order.
    const std::vector<Entry> commands = menuEntries(data, "Commands");
    std::vector<std::string> captions;
    for (const Entry& entry : commands) {
        EXPECT_EQ(entry.id, MID_MENU_COMMAND_START + captions.size()) << entry;
        captions.push_back(entry.caption);
    }
    ASSERT_EQ(captions.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(captions.begin(), captions.begin() + 5),
              (std::vector<std::string>{"AddProperty PropertyName PropertyValue", "Batch Filename", "Echo On/Off",
                                        "GetALLProperties [PropertyOwner]", "GetProperty PropertyName"}));
    EXPECT_EQ(captions[5].rfind("RamRead ", 0), 0u) << captions[5];
    EXPECT_EQ(captions[6].rfind("RamWrite ", 0), 0u) << captions[6];
    EXPECT_EQ(captions[7], "SetProperty PropertyName PropertyValue");
    // A build of "Commands" adds no word the binding gave already.
    EXPECT_EQ(view->completionWords(), (std::vector<std::string>{"RamWrite", "RamRead", "Batch", "Echo", "SetProperty",
                                                                 "GetProperty", "AddProperty", "GetAllProperties"}));

    // A built-in entry puts its word into the input without running it.
    choose(*view, idOf(commands, "Echo On/Off"));
    EXPECT_EQ(inputText(), "Echo");
    EXPECT_NE(historyTop(), "Echo");

    // Choosing the other project makes it current; the component name stays.
    choose(*view, MID_MENU_PROJECT_START);
    EXPECT_EQ(std::string(static_cast<const char*>(data.currentProjectName())), "!Other");
    EXPECT_EQ(std::string(static_cast<const char*>(data.currentComponentName())), "ConsoleChip");
    EXPECT_EQ(stateOf(*view, MID_MENU_PROJECT_START).checked, 1);
    choose(*view, MID_MENU_PROJECT_START + 50);
    EXPECT_EQ(std::string(static_cast<const char*>(data.currentProjectName())), "!Other");
    // The other project has its PC only, without console commands: "&Console" offers no "Commands".
    std::vector<std::string> popups;
    for (const Entry& entry : menuEntries(data, "&Console"))
        if (entry.type == MenuItem::popup)
            popups.push_back(entry.caption);
    EXPECT_EQ(popups, (std::vector<std::string>{"Projects", "Components"}));
    choose(*view, MID_MENU_PROJECT_START + 1);
    EXPECT_EQ(std::string(static_cast<const char*>(data.currentProjectName())), chipProject);

    // Receive Print off: a print of the chip is not shown; on again: the next one is.
    EXPECT_EQ(stateOf(*view, Console::MID_CONSOLE_RECEIVEPRINT).checked, 1);
    choose(*view, Console::MID_CONSOLE_RECEIVEPRINT);
    EXPECT_FALSE(view->receivesPrints());
    EXPECT_EQ(stateOf(*view, Console::MID_CONSOLE_RECEIVEPRINT).checked, 0);
    const IKV_PrintFilterPtr filter(board->chip().feature(L"prints"));
    ASSERT_EQ(filter->Print(_bstr_t(L"unseen\r\n")), S_OK);
    choose(*view, Console::MID_CONSOLE_RECEIVEPRINT);
    ASSERT_EQ(filter->Print(_bstr_t(L"seen\r\n")), S_OK);
    ASSERT_TRUE(outputHas("seen\r\n"));
    EXPECT_EQ(textOf(view->output()).find("unseen"), std::string::npos);

    // Clear Log from the menu; Log Setting without the shell's project shows nothing.
    choose(*view, Console::MID_CONSOLE_CLEARLOG);
    EXPECT_EQ(view->output().GetWindowTextLength(), 0);
    EXPECT_TRUE(stateOf(*view, Console::MID_CONSOLE_LOGSETTING).enabled);
    choose(*view, Console::MID_CONSOLE_LOGSETTING);
    EXPECT_FALSE(findVisibleWindow("#32770", GetCurrentThreadId()));
}

TEST_F(ConsoleViewOnBoard, EditCommandsWorkOnTheFocusedInputOrOutput)
{
    constexpr UINT copy = 57634, paste = 57637, cut = 57635, undo = 57643;
    view->appendOutput("first line\r\nsecond line\r\n");
    view->output().SetFocus();
    view->output().SetSel(0, 5);
    EXPECT_TRUE(stateOf(*view, copy).enabled);
    EXPECT_FALSE(stateOf(*view, cut).enabled);
    EXPECT_FALSE(stateOf(*view, paste).enabled);
    choose(*view, copy);
    EXPECT_EQ(clipboardText(), "first");
    view->output().SetSel(3, 3);
    EXPECT_FALSE(stateOf(*view, copy).enabled);

    // In the input: cut the selection, paste it back, undo the paste.
    view->putCommandText("REG_A REG_B");
    CEdit* field = static_cast<CEdit*>(view->commandCombo().GetWindow(GW_CHILD));
    ASSERT_NE(field, nullptr);
    field->SetSel(0, 6);
    EXPECT_TRUE(stateOf(*view, cut).enabled);
    choose(*view, cut);
    EXPECT_EQ(inputText(), "REG_B");
    EXPECT_EQ(clipboardText(), "REG_A ");
    EXPECT_TRUE(stateOf(*view, paste).enabled);
    field->SetSel(5, 5);
    choose(*view, paste);
    EXPECT_EQ(inputText(), "REG_BREG_A ");
    // Backspace completes nothing, so the edit keeps what it deleted for Undo.
    field->SetSel(11, 11);
    field->SendMessage(WM_KEYDOWN, VK_BACK, 1);
    field->SendMessage(WM_CHAR, VK_BACK, 1);
    EXPECT_EQ(inputText(), "REG_BREG_A");
    EXPECT_TRUE(stateOf(*view, undo).enabled);
    choose(*view, undo);
    EXPECT_EQ(inputText(), "REG_BREG_A ");
    EXPECT_EQ(view->output().GetWindowTextLength(), int(strlen("first line\r\nsecond line\r\n")));
}

TEST_F(ConsoleViewOnBoard, BrowseAppendsTheChosenFileQuotedToTheInputWithoutRunningIt)
{
    const std::string path = board->file("browse.hex");
    board->writeText(path, ":00000001FF\r\n");
    view->putCommandText("RamWrite");
    ASSERT_TRUE(answeringDialog([&] { view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONSOLE_BROWSE, BN_CLICKED),
                                                        LPARAM(view->GetDlgItem(IDC_CONSOLE_BROWSE)->m_hWnd)); },
                                [&](HWND dialog) { chooseFile(dialog, path); }));
    EXPECT_EQ(inputText(), "RamWrite \"" + path + "\" ");
    EXPECT_NE(historyTop(), inputText());

    // Cancelled, the input stays.
    ASSERT_TRUE(answeringDialog([&] { view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONSOLE_BROWSE, BN_CLICKED),
                                                        LPARAM(view->GetDlgItem(IDC_CONSOLE_BROWSE)->m_hWnd)); },
                                [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); }));
    EXPECT_EQ(inputText(), "RamWrite \"" + path + "\" ");
}

TEST_F(ConsoleViewOnBoard, BatchDialogRunsTheChosenFileAndItsCancelRunsNothing)
{
    const std::string path = board->file("menu-batch.txt");
    board->writeText(path, "REG_B=0x77\r\n");
    // The chip's own command named "Batch" would take the line: renamed for the case.
    const IKV_PropertiesPtr shadow(board->chip().feature(L"batch-named"));
    ASSERT_EQ(shadow->SetProperty(_bstr_t(L"Name"), _bstr_t(L"ShadowedBatch")), S_OK);
    board->board("chip set 37 102 00 00");
    const unsigned batch = idOf(menuEntries(view->terminalData(), "Commands"), "Batch Filename");
    ASSERT_NE(batch, 0u);
    view->putCommandText("untouched");
    const int history = view->commandCombo().GetCount();

    std::string caption;
    ASSERT_TRUE(answeringDialog([&] { choose(*view, batch); }, [&](HWND dialog) {
        caption = windowText(dialog);
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }));
    EXPECT_EQ(caption, "Batch");
    EXPECT_EQ(inputText(), "untouched");
    EXPECT_EQ(view->commandCombo().GetCount(), history);

    ASSERT_TRUE(answeringDialog([&] { choose(*view, batch); }, [&](HWND dialog) {
        SetDlgItemTextA(dialog, IDC_INPUT_FILE, (" " + path + " ").c_str());
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    }));
    const std::string line = "Batch  \"" + path + "\"";
    EXPECT_EQ(historyTop(), line);
    EXPECT_TRUE(pumpUntil([&] { return board->board("chip get 37 102 2") == "00 77"; }, 30000))
        << textOf(view->output());
    EXPECT_TRUE(outputHas("Batch: Command Successful.")) << textOf(view->output());
    ASSERT_EQ(shadow->SetProperty(_bstr_t(L"Name"), _bstr_t(L"Batch")), S_OK);
}
