// AppKavrel.exe as a user starts it: from the bin folder with its shipped start-up profile, no
// arguments, the default connection settings of the test's board and the update server set to
// a local HTTP server publishing a newer version. The update dialog, the main window, the
// status bar's transaction pane, its count, cancel strip and popup over transactions the test
// makes in the program's project, the count after the panel's Disconnect, File > Exit. The
// update dialogs' other texts in process. A current program with an outdated chip database (the
// database update dialog) and published versions the check cannot compare (its error box).
#include <afxwin.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CKavrel7Pointers.h"
#include "DialogAnswerer.h"
#include "HttpListener.h"
#include "PanelItems.h"
#include "ProgramHarness.h"
#include "Screenshot.h"
#include "UpdateCheck.h"
#include "UpdateDlg.h"
#include "kcl/ScopedCoInitialize.h"

using namespace appkavreltest;

namespace {

constexpr DWORD kOpen = 1;

using guiprobe::classOf;
using guiprobe::descendantOfClass;

std::vector<HWND> childrenWithId(HWND parent, int id)
{
    std::vector<HWND> found;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgCtrlID(child) == id)
            found.push_back(child);
    return found;
}

// A status bar of another process asked through a buffer in that process.
class RemoteStatusBar {
public:
    RemoteStatusBar(HWND bar, DWORD processId)
        : bar(bar), process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId))
    {
        buffer = process ? VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE) : nullptr;
    }
    ~RemoteStatusBar()
    {
        if (buffer)
            VirtualFreeEx(process, buffer, 0, MEM_RELEASE);
        if (process)
            CloseHandle(process);
    }
    int parts() const { return static_cast<int>(SendMessageA(bar, SB_GETPARTS, 0, 0)); }
    bool ownerDrawn(int part) const
    {
        return (HIWORD(SendMessageA(bar, SB_GETTEXTLENGTHA, part, 0)) & (SBT_OWNERDRAW >> 8)) != 0 ||
               (SendMessageA(bar, SB_GETTEXTLENGTHA, part, 0) & (SBT_OWNERDRAW << 16)) != 0;
    }
    std::string text(int part) const
    {
        char local[256] = {};
        DWORD_PTR answer = 0;
        SendMessageTimeoutA(bar, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000, &answer);
        ReadProcessMemory(process, buffer, local, sizeof local - 1, nullptr);
        return local;
    }
    // In screen coordinates.
    RECT rect(int part) const
    {
        RECT local{};
        DWORD_PTR answer = 0;
        SendMessageTimeoutA(bar, SB_GETRECT, part, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000, &answer);
        ReadProcessMemory(process, buffer, &local, sizeof local, nullptr);
        MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&local), 2);
        return local;
    }

private:
    HWND bar;
    HANDLE process;
    void* buffer = nullptr;
};

// A click where the cursor is put: the pane reads the cursor position, the bar the message's.
void clickAt(HWND window, POINT screen)
{
    SetCursorPos(screen.x, screen.y);
    POINT client = screen;
    ScreenToClient(window, &client);
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
}

long statusOf(const IKV_TransactionPtr& transaction)
{
    long status = -1;
    transaction->get_Status(&status);
    return status;
}

int g_projects = 0;

// The program's project, from the server's repository: the connected one.
IKV_ProjectPtr programProject()
{
    IKV_CKavrelPtr app;
    if (FAILED(app.CreateInstance(L"CKavrel7.CKavrelApp")))
        return nullptr;
    long version = 0;
    app->get_Version(&version);
    IKV_ProjectRepositoryPtr repository;
    if (FAILED(app->GetRepository(version, &repository)) || !repository)
        return nullptr;
    SAFEARRAY* projects = nullptr;
    if (FAILED(repository->GetProjects(&projects)) || !projects)
        return nullptr;
    IKV_ProjectPtr found;
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(projects, 1, &lower);
    SafeArrayGetUBound(projects, 1, &upper);
    g_projects = upper - lower + 1;
    for (LONG index = lower; index <= upper && !found; ++index) {
        _variant_t element;
        SafeArrayGetElement(projects, &index, &element);
        IKV_ProjectPtr project(element);
        VARIANT_BOOL connected = VARIANT_FALSE;
        if (project && SUCCEEDED(project->IsConnected(&connected)) && connected == VARIANT_TRUE)
            found = project;
    }
    SafeArrayDestroy(projects);
    return found;
}

// A named open transaction of the project; null when the project refuses it.
IKV_TransactionPtr createdIn(const IKV_ProjectPtr& project, const char* name, double progress)
{
    IKV_TransactionManagerPtr manager(project);
    IKV_TransactionPtr transaction;
    if (!manager || FAILED(manager->CreateTransaction(120000, &transaction)) || !transaction)
        return nullptr;
    transaction->put_Name(_bstr_t(name));
    transaction->put_Progress(progress);
    return transaction;
}

IKV_TransactionPtr transactionIn(const IKV_ProjectPtr& project, const char* name, double progress)
{
    IKV_TransactionPtr transaction = createdIn(project, name, progress);
    EXPECT_TRUE(transaction) << name;
    return transaction;
}

std::string settingIn(const std::string& xml, const std::string& name)
{
    const std::string key = "name=\"" + name + "\" value=\"";
    const size_t at = xml.find(key);
    return at == std::string::npos ? "(absent)" : xml.substr(at + key.size(), xml.find('"', at + key.size()) - at - key.size());
}

} // namespace

namespace {

// True when the static control's text, broken into words as the control draws it, fits its
// client area.
bool fitsItsControl(HWND control)
{
    char text[512] = {};
    GetWindowTextA(control, text, sizeof text);
    RECT client{};
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    RECT needed = client;
    DrawTextA(dc, text, -1, &needed, DT_CALCRECT | DT_WORDBREAK);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return needed.bottom <= client.bottom && needed.right <= client.right;
}

} // namespace

TEST(UpdateDialogs, DowngradeAndPreReleaseTextsInProcess)
{
    struct Case {
        bool downgrade;
        const char* published;
        const char* link;
        const char* shot;
    } cases[] = {
        {true, "Please downgrade your software to version 7.3 from:", "https://www.halvex.com/kavrel", "appkavrel/UpdateDowngrade"},
        {false, "You are using an pre-release of Kavrel. The lastest official release is 7.3.", "", "appkavrel/UpdatePreRelease"},
    };
    for (const Case& c : cases) {
        std::string installed, published, link, screenshot;
        bool whole = false;
        kvtest::DialogAnswerer answerer(IDOK, [&](HWND box) {
            char text[256] = {};
            GetDlgItemTextA(box, 1001, text, sizeof text);
            installed = text;
            GetDlgItemTextA(box, 1003, text, sizeof text);
            published = text;
            whole = fitsItsControl(GetDlgItem(box, 1003));
            GetDlgItemTextA(box, 1002, text, sizeof text);
            link = text;
            screenshot = kvtest::takeScreenshot(box, c.shot);
        });
        UpdateDlg dialog("7.4", "7.3", "https://www.halvex.com/kavrel", true, c.downgrade);
        dialog.DoModal();
        EXPECT_EQ(installed, "Currently installed version of Kavrel is 7.4.");
        EXPECT_EQ(published, c.published);
        EXPECT_TRUE(whole) << "the text is shown whole: " << c.published;
        EXPECT_EQ(link, c.link);
        EXPECT_FALSE(screenshot.empty());
    }
}

namespace {

// The program as a user starts it, up to its connected main window with the status bar's
// transaction and count panes; the transactions are the test's when `transactions` is set.
void runProgram(bool transactions)
{
    SimulatedBoard board;
    ProgramFolders folders(std::vector<Module>{});
    HttpListener update(UpdateCheck::kVersionFilePath,
                        "[kavrel]\r\nversion=7.5.0.0\r\nInfoURL=https://www.halvex.com/kavrel\r\n");
    prepareBoardData(folders, board, {{UpdateCheck::kServerSetting, update.server()}});
    Program program(folders, binFolder());

    // The update dialog, answered with "don't show" ticked.
    HWND box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = program.window("#32770", "Update available")) != nullptr; }, 90))
        << "no update dialog; running " << program.running() << ", update requests " << update.requests()
        << ", windows:" << program.shownWindows() << "\nsettings: " << contentOf(folders.settingsFile());
    EXPECT_TRUE(findChildWithText(box, "Version 7.5 of Kavrel is available at:"));
    EXPECT_TRUE(findChildWithText(box, "Currently installed version of Kavrel is 7.4."));
    EXPECT_TRUE(findChildWithText(box, "https://www.halvex.com/kavrel"));
    EXPECT_FALSE(kvtest::takeScreenshot(box, "appkavrel/UpdateDialog").empty());
    SendMessageA(GetDlgItem(box, 1000), BM_CLICK, 0, 0);
    PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(waitFor([&] { return settingIn(contentOf(folders.settingsFile()), "DontShowUpdate") == "true"; }, 20));
    EXPECT_EQ(settingIn(contentOf(folders.settingsFile()), "UpdateVersion"), "7.5.0.0");

    // The main window, connected, with the workspace and the status bar.
    HWND frame = program.mainFrame();
    ASSERT_TRUE(frame);
    const kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
    IKV_ProjectPtr project;
    ASSERT_TRUE(waitFor([&] { return (project = programProject()) != nullptr; }, 90)) << "the default project is not connected";
    HWND bar = descendantOfClass(frame, "msctls_statusbar32");
    ASSERT_TRUE(bar);
    RemoteStatusBar status(bar, program.id());
    int pane = -1;
    ASSERT_TRUE(waitFor([&] {
        for (int part = 1; part < status.parts(); ++part)
            if (status.ownerDrawn(part))
                pane = part;
        return pane > 0;
    }));
    const int count = pane + 1;
    EXPECT_TRUE(waitFor([&] { return status.text(count) == "0"; }));
    const RECT rect = status.rect(pane);
    EXPECT_EQ(rect.right - rect.left, 250 + 6) << "250 pixels and the bar's pane border";
    EXPECT_FALSE(kvtest::takeScreenshot(frame, "appkavrel/MainWindow").empty());

    // A running transaction: shown with its progress, counted, cancelled by the strip.
    if (transactions) {
        // The first idle's load verifies the chip by connecting the project and disconnecting it
        // before it connects it for good, and only then does the pane watch it: a transaction made
        // meanwhile is refused or cancelled, so it is made again until one stays open and counted.
        IKV_TransactionPtr running;
        const bool counted = waitFor([&] {
            if (!running || statusOf(running) != kOpen)
                running = createdIn(project, "Flash write", 0.5);
            return running && statusOf(running) == kOpen && status.text(count) == "1";
        }, 60);
        if (!counted)
            kvtest::takeScreenshot(frame, "appkavrel/NotCounted");
        ASSERT_TRUE(counted) << "projects in the server: " << g_projects << ", count pane: " << status.text(count)
            << ", panes: " << status.parts() << ", transaction status " << (running ? statusOf(running) : -1);
        HDC screen = GetDC(nullptr);
        EXPECT_TRUE(waitFor([&] { return GetPixel(screen, rect.left + 30, (rect.top + rect.bottom) / 2) == RGB(0, 255, 0); }, 5))
            << "the green half of the pane";
        ReleaseDC(nullptr, screen);
        EXPECT_FALSE(kvtest::takeScreenshot(frame, "appkavrel/MainWindowTransaction").empty());
        clickAt(bar, {rect.left + 8, rect.top + 7});
        EXPECT_TRUE(waitFor([&] { return statusOf(running) != kOpen; }, 10)) << "the cancel strip cancels it";
        EXPECT_TRUE(waitFor([&] { return status.text(count) == "0"; }, 10));

        // Three transactions: the popup above the pane, a row of 22 pixels each, its stop icon.
        std::vector<IKV_TransactionPtr> three{transactionIn(project, "Read registers", 0.2),
                                              transactionIn(project, "Write memory", 0.6),
                                              transactionIn(project, "Script step", 0.9)};
        ASSERT_TRUE(waitFor([&] { return status.text(count) == "3"; }, 10));
        HWND popup = nullptr;
        const auto findPopup = [&] {
            for (HWND window = nullptr; (window = FindWindowExA(nullptr, window, nullptr, nullptr)) != nullptr;) {
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner == program.id() && IsWindowVisible(window) && (GetWindowLongA(window, GWL_STYLE) & WS_THICKFRAME) &&
                    !childrenWithId(window, 1400).empty())
                    return popup = window;
            }
            return popup = nullptr;
        };
        clickAt(bar, {rect.left + 120, rect.top + 7});
        // The popup shows as its first row is made: taken once it holds all three.
        ASSERT_TRUE(waitFor([&] { return findPopup() != nullptr && childrenWithId(popup, 1400).size() == 3u; }, 10))
            << "no popup with three rows";
        RECT popupRect{};
        GetWindowRect(popup, &popupRect);
        const int paneHeight = rect.bottom - rect.top;
        EXPECT_EQ(popupRect.bottom - popupRect.top, 3 * (paneHeight + 2) + 6);
        EXPECT_EQ(popupRect.bottom, rect.bottom);
        EXPECT_EQ(popupRect.left, rect.left);
        const std::vector<HWND> rows = childrenWithId(popup, 1400);
        ASSERT_EQ(rows.size(), 3u);
        RECT row{};
        GetWindowRect(rows.front(), &row);
        EXPECT_EQ(row.bottom - row.top, paneHeight + 2);
        EXPECT_FALSE(kvtest::takeScreenshot(popup, "appkavrel/TransactionPopup").empty());
        clickAt(rows.front(), {row.left + 8, row.top + 8});
        EXPECT_TRUE(waitFor([&] {
            return std::count_if(three.begin(), three.end(), [](const auto& t) { return statusOf(t) != kOpen; }) == 1;
        }, 10)) << "the row's stop icon cancels its transaction";
        for (const auto& transaction : three)
            transaction->Close();
        three.clear();
        running = nullptr;

        // Disconnected from the workspace panel's "Disconnect": the transaction left open ends
        // with the connection, the disconnected project takes no new one, the count shows none.
        IKV_TransactionPtr open = transactionIn(project, "Left open", 0.3);
        ASSERT_TRUE(waitFor([&] { return status.text(count) == "1"; }, 10));
        HWND panel = workspacePanel(frame);
        ASSERT_TRUE(panel);
        ASSERT_TRUE(clickPanelItemWhenShown(panel, "Disconnect", 30)) << describedPanel(panel);
        EXPECT_TRUE(waitFor([&] {
            VARIANT_BOOL connected = VARIANT_TRUE;
            return SUCCEEDED(project->IsConnected(&connected)) && connected == VARIANT_FALSE;
        }, 30)) << "Disconnect left the project connected";
        EXPECT_TRUE(waitFor([&] { return status.text(count) == "0"; }, 10)) << status.text(count);
        EXPECT_NE(statusOf(open), kOpen);
        EXPECT_FALSE(createdIn(project, "While disconnected", 0.4));
        EXPECT_FALSE(waitFor([&] { return status.text(count) != "0"; }, 3)) << status.text(count);
        open = nullptr;
        project = nullptr;
    }
    project = nullptr;

    // File > Exit: the program ends and CKavrel.exe leaves on idle.
    PostMessageA(frame, WM_COMMAND, ID_APP_EXIT, 0);
    EXPECT_EQ(program.exitCode(), 0u);
    EXPECT_TRUE(serverLeft(60)) << "CKavrel.exe did not leave";
}

} // namespace

TEST(AppKavrel, AsAUserStartsItUpdateDialogMainWindowStatusPanesAndExit)
{
    runProgram(false);
}

TEST(AppKavrel, TransactionsInTheMainWindowPaneCountCancelStripAndPopup)
{
    runProgram(true);
}

// The program current and its chip database published with a newer number: the database update
// dialog names the chip database's file, its text broken into lines that the edit shows whole,
// its link; its box ticked, the settings keep the silence and the number seen.
TEST(AppKavrel, ACurrentProgramListsItsOutdatedChipDatabaseAndTheBoxSilencesIt)
{
    SimulatedBoard board;
    ProgramFolders folders(std::vector<Module>{});
    HttpListener update(UpdateCheck::kVersionFilePath,
                        "[kavrel]\r\nversion=7.4.0.0\r\nInfoURL=https://www.halvex.com/kavrel\r\n"
                        "[databases]\r\nInfoURL=https://www.halvex.com/kavrel/databases\r\nDbKvSim=2\r\n");
    prepareBoardData(folders, board, {{UpdateCheck::kServerSetting, update.server()}});
    Program program(folders, binFolder());

    HWND box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = program.window("#32770", "Kavrel database update")) != nullptr; }, 90))
        << "no database update dialog; update requests " << update.requests() << ", windows:" << program.shownWindows();
    EXPECT_FALSE(program.window("#32770", "Update available")) << "the program is current";
    HWND edit = GetDlgItem(box, 1004);
    ASSERT_TRUE(edit);
    char buffer[1024] = {};
    SendMessageA(edit, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
    const std::string text = buffer;
    std::string unbroken;
    int hardLines = 1;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text.compare(at, 2, "\r\n") == 0) {
            ++hardLines;
            ++at;
            continue;
        }
        unbroken += text[at];
    }
    EXPECT_EQ(unbroken, "Database for chip kvsim is out of sync with current Kavrel vesrion 7.4."
                        "Please follow this link to update database:")
        << text;
    // The program's own line breaks: the edit wraps no line further and shows the last one.
    EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), hardLines) << text;
    const LRESULT lastLine = SendMessageA(edit, EM_LINEINDEX, hardLines - 1, 0);
    const LRESULT lastTop = static_cast<short>(HIWORD(SendMessageA(edit, EM_POSFROMCHAR, lastLine, 0)));
    const LRESULT firstTop = static_cast<short>(HIWORD(SendMessageA(edit, EM_POSFROMCHAR, 0, 0)));
    RECT client{};
    GetClientRect(edit, &client);
    EXPECT_LE(lastTop + (hardLines > 1 ? (lastTop - firstTop) / (hardLines - 1) : 8), client.bottom) << text;
    EXPECT_TRUE(findChildWithText(box, "https://www.halvex.com/kavrel/databases"));
    EXPECT_FALSE(kvtest::takeScreenshot(box, "appkavrel/DatabaseUpdateDialog").empty());

    SendMessageA(GetDlgItem(box, 1000), BM_CLICK, 0, 0);
    PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(waitFor([&] { return settingIn(contentOf(folders.settingsFile()), "DontShowDbUpdate") == "true"; }, 20))
        << contentOf(folders.settingsFile());
    EXPECT_EQ(settingIn(contentOf(folders.settingsFile()), "DbKvSim"), "2");
    EXPECT_EQ(settingIn(contentOf(folders.settingsFile()), "UpdateVersion"), "7.4.0.0");

    HWND frame = program.mainFrame();
    ASSERT_TRUE(frame);
    PostMessageA(frame, WM_COMMAND, ID_APP_EXIT, 0);
    EXPECT_EQ(program.exitCode(), 0u);
    EXPECT_TRUE(serverLeft(60)) << "CKavrel.exe did not leave";
}

// A published version the check cannot compare: one error box, with only OK, that says why; the
// program goes on to its main window.
TEST(AppKavrel, AnUnreadablePublishedVersionEndsTheCheckInAnErrorBox)
{
    const struct {
        const char* version;
        const char* shown;
    } cases[] = {
        {"7.4", "Error while checking for Kavrel software update.\nVersion strings must have the same number of dots for comparison"},
        {"7.x.0.0", "Error while checking for Kavrel software update.\n"
                    "bad lexical cast: source type value could not be interpreted as target"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        SimulatedBoard board;
        ProgramFolders folders(std::vector<Module>{});
        HttpListener update(UpdateCheck::kVersionFilePath, std::string("[kavrel]\r\nversion=") + c.version + "\r\n");
        prepareBoardData(folders, board, {{UpdateCheck::kServerSetting, update.server()}});
        Program program(folders, binFolder());
        HWND box = nullptr;
        ASSERT_TRUE(waitFor([&] {
            box = program.window("#32770", nullptr);
            return box && findChildWithText(box, c.shown);
        }, 90)) << "no error box; update requests " << update.requests() << ", windows:" << program.shownWindows();
        EXPECT_TRUE(GetDlgItem(box, IDOK));
        EXPECT_FALSE(GetDlgItem(box, IDCANCEL));
        PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        EXPECT_TRUE(waitFor([&] { return !IsWindow(box); }, 20));
        HWND frame = program.mainFrame();
        ASSERT_TRUE(frame);
        PostMessageA(frame, WM_COMMAND, ID_APP_EXIT, 0);
        EXPECT_EQ(program.exitCode(), 0u);
        EXPECT_TRUE(serverLeft(60)) << "CKavrel.exe did not leave";
    }
}

namespace {

// The chip database's class name made to name a class nobody serves, in the registration of
// the test's prefix, and given back at the end.
class DatabaseClassNameBroken {
public:
    DatabaseClassNameBroken()
    {
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
            key = nullptr;
            return;
        }
        char value[128] = {};
        DWORD size = sizeof value;
        if (RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS)
            previous = value;
        const char bogus[] = "{0BADC1A5-0000-4000-8000-00000000DB00}";
        broken = !previous.empty() &&
                 RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(bogus), sizeof bogus) == ERROR_SUCCESS;
    }
    ~DatabaseClassNameBroken()
    {
        if (broken)
            RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(previous.c_str()),
                           static_cast<DWORD>(previous.size() + 1));
        if (key)
            RegCloseKey(key);
    }
    DatabaseClassNameBroken(const DatabaseClassNameBroken&) = delete;
    DatabaseClassNameBroken& operator=(const DatabaseClassNameBroken&) = delete;

    bool broken = false;

private:
    static constexpr const char* kKey = "CKavrelDatabase7.Database\\CLSID";
    HKEY key = nullptr;
    std::string previous;
};

} // namespace

// The program current, its chip database published, and the database component missing: the
// check's COM error (a null database, E_POINTER, with no description) ends in one OK box with
// the system's text for the code, exactly; the program goes on to its main window.
TEST(AppKavrel, AMissingChipDatabaseComponentEndsTheCheckInTheCodesTextBox)
{
    SimulatedBoard board;
    ProgramFolders folders(std::vector<Module>{});
    HttpListener update(UpdateCheck::kVersionFilePath, "[kavrel]\r\nversion=7.4.0.0\r\n[databases]\r\nDbKvSim=2\r\n");
    prepareBoardData(folders, board, {{UpdateCheck::kServerSetting, update.server()}});
    std::string expected = "Error while checking for Kavrel software update.\n";
    {
        char* text = nullptr;
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(E_POINTER), 0, reinterpret_cast<char*>(&text), 0, nullptr);
        std::string code = text ? text : "";
        if (text)
            LocalFree(text);
        while (!code.empty() && (code.back() == '\n' || code.back() == '\r' || code.back() == ' '))
            code.pop_back();
        expected += code;  // none under Wine: the head alone
    }
    const DatabaseClassNameBroken missing;
    ASSERT_TRUE(missing.broken);
    Program program(folders, binFolder());
    // Among the boxes of the program (its project cannot connect without the database either).
    const auto boxWithText = [&](const std::string& text) -> HWND {
        for (HWND window = nullptr; (window = FindWindowExA(nullptr, window, "#32770", nullptr)) != nullptr;) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == program.id() && IsWindowVisible(window) && findChildWithText(window, text.c_str()))
                return window;
        }
        return nullptr;
    };
    HWND box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = boxWithText(expected)) != nullptr; }, 90))
        << "no error box; update requests " << update.requests() << ", windows:" << program.shownWindows();
    EXPECT_TRUE(GetDlgItem(box, IDOK));
    EXPECT_FALSE(GetDlgItem(box, IDCANCEL));
    EXPECT_FALSE(program.window("#32770", "Kavrel database update"));
    kvtest::takeScreenshot(box, "appkavrel/UpdateCheckComErrorBox");
    PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(box); }, 20));
    HWND frame = nullptr;
    ASSERT_TRUE(waitFor([&] {
        frame = program.window(nullptr, nullptr);
        return frame && FindWindowExA(frame, nullptr, "MDIClient", nullptr);
    })) << program.shownWindows();
    PostMessageA(frame, WM_COMMAND, ID_APP_EXIT, 0);
    EXPECT_EQ(program.exitCode(), 0u) << program.shownWindows();
    EXPECT_TRUE(serverLeft(60)) << "CKavrel.exe did not leave";
}
