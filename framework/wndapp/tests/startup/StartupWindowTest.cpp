// The start-up program (zfwapp_startup.exe) on the display: its main frame from a fake module,
// its boxes read by a second thread and closed by a posted command.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../AppTestInterfaces.h"

namespace {

using Lines = std::vector<std::string>;

// The caption BoxReader searches for. It equals the name StartupProgram passes to WinApp, so the
// two must change together.
const char* const kBoxTitle = "ZfwApp startup";

std::string binFolder()
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string folder(exe);
    // Drops the last backslash too: "C:\bin\test.exe" gives "C:\bin", and callers add their own
    // separator.
    return folder.substr(0, folder.find_last_of('\\'));
}

std::string logPath(const char* scenario)
{
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    char name[MAX_PATH];
    // GetTempPathA ends its result with a backslash, so the name follows directly. Process id and
    // scenario keep parallel runs and cases apart.
    std::snprintf(name, sizeof name, "%szfwapp-startup-%lu-%s.log", base, GetCurrentProcessId(), scenario);
    // The program appends to its log, so a leftover file with the same name would add old lines to
    // the comparison.
    DeleteFileA(name);
    return name;
}

Lines readLines(const std::string& path)
{
    Lines lines;
    // A log that does not exist yet reads as no lines, which lets a test poll before the program
    // has written anything.
    std::ifstream stream(path);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

bool contains(const Lines& lines, const std::string& line)
{
    for (const std::string& each : lines)
        if (each == line)
            return true;
    return false;
}

template <class Condition>
bool waitFor(Condition condition, int seconds = 60)
{
    // Twenty tries a second, 50 ms apart: the default of 60 seconds makes 1200 tries. Time spent
    // inside the condition comes on top.
    for (int i = 0; i < seconds * 20; ++i) {
        if (condition())
            return true;
        Sleep(50);
    }
    return false;
}

// The program under test, ended at the latest by the destructor.
class Program {
public:
    explicit Program(const std::string& arguments)
    {
        // The path is quoted because it may contain spaces. The string is not const because
        // CreateProcessA takes a writable command line.
        std::string command = "\"" + binFolder() + "\\zfwapp_startup.exe\" " + arguments;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        // EXPECT rather than ASSERT, which cannot be used in a constructor. After a failure m_info
        // stays zero and the destructor skips the handles.
        EXPECT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, binFolder().c_str(),
                                   &startup, &m_info))
            << command;
    }
    ~Program()
    {
        if (m_info.hProcess) {
            // A wait of zero only asks whether the process still runs; a test that failed midway
            // then leaves no program behind.
            if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(m_info.hProcess, 99);
            CloseHandle(m_info.hProcess);
            CloseHandle(m_info.hThread);
        }
    }
    // The exit code, or STILL_ACTIVE when it did not end within a minute.
    DWORD exitCode()
    {
        WaitForSingleObject(m_info.hProcess, 60000);
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(m_info.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION m_info{};
};

// The texts of a box's static controls.
std::string boxText(HWND box)
{
    std::string text;
    // The callback captures nothing, so that it converts to a function pointer; the string travels
    // through the LPARAM. Texts are joined without a separator, and each is cut at 511 characters.
    EnumChildWindows(
        box,
        [](HWND child, LPARAM param) -> BOOL {
            char className[32] = {};
            char buffer[512] = {};
            GetClassNameA(child, className, sizeof className);
            if (lstrcmpiA(className, "Static") == 0 && GetWindowTextA(child, buffer, sizeof buffer) > 0)
                *reinterpret_cast<std::string*>(param) += buffer;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&text));
    return text;
}

// On a thread of its own: waits for each of the program's boxes, keeps its text and closes it
// with a posted OK.
class BoxReader {
public:
    explicit BoxReader(int count)
        : m_thread([this, count] {
              for (int i = 0; i < count; ++i) {
                  HWND box = nullptr;
                  // "#32770" is the window class of standard dialogs and message boxes. When no
                  // box shows in time the thread ends early, and the missing text fails the
                  // comparison in the test.
                  if (!waitFor([&] { return (box = FindWindowA("#32770", kBoxTitle)) != nullptr && IsWindowVisible(box); }))
                      return;
                  Sleep(200); // the box fills its controls before it shows
                  m_texts.push_back(boxText(box));
                  PostMessageA(box, WM_COMMAND, IDOK, 0);
                  // Waits until this box is gone; otherwise the next round could find the same
                  // window and read it twice.
                  waitFor([&] { return !IsWindow(box); });
              }
          })
    {
    }
    Lines texts()
    {
        // m_texts has no lock. Joining first makes it complete and lets the caller read it without
        // a race.
        if (m_thread.joinable())
            m_thread.join();
        return m_texts;
    }
    ~BoxReader()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    Lines m_texts;
    // Must stay declared after m_texts: members are constructed in this order, and the thread uses
    // m_texts as soon as it starts.
    std::thread m_thread;
};

} // namespace

TEST(StartupWindow, TheFrameShowsAndAHandlerExceptionLeavesItRunning)
{
    const std::string log = logPath("frame");
    Program program("-Scenario frame -Log \"" + log + "\" -Document a.txt");
    HWND frame = nullptr;
    ASSERT_TRUE(waitFor([&] { return (frame = FindWindowA(nullptr, ZfwAppTest::kFrameTitle)) && IsWindowVisible(frame); }));
    // The document line is the last one expected, so once it is there the whole log can be
    // compared in order.
    ASSERT_TRUE(waitFor([&] { return contains(readLines(log), "notify frame CBFFFC41 a.txt"); }));
    const Lines lines = readLines(log);
    EXPECT_EQ(lines, (Lines{"load frame", "initialize frame", "createMainFrame with manager", "showMainFrame 1",
                            "notify frame 7B264957", "notify frame 0FD92545", "notify frame CBFFFC41 a.txt"}));

    BoxReader reader(1);
    // Posted, not sent: the handler ends in a modal box, and a sent message would block this
    // thread until the box closed.
    PostMessageA(frame, WM_COMMAND, ZfwAppTest::ThrowZtk, 0);
    EXPECT_EQ(reader.texts(), Lines{"(ztk) Application Error : thrown by a command handler"});
    Sleep(500);
    EXPECT_TRUE(IsWindow(frame)); // the loop went on

    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.exitCode(), 0u);
}

TEST(StartupWindow, RefusedStartsShowWhyAndEnd)
{
    struct Case {
        const char* scenario;
        const char* box;
    } cases[] = {
        {"noframe", "Cannot Initialize FrameWork!"},
        {"badinit", "Application Error: Cannot initialize component 'badinit'"},
    };
    for (const Case& c : cases) {
        // The reader is started first so that it is already waiting when the box appears. Its
        // texts are taken before the exit code because the open box holds the program up until the
        // reader closes it.
        BoxReader reader(1);
        Program program(std::string("-Scenario ") + c.scenario);
        EXPECT_EQ(reader.texts(), Lines{c.box}) << c.scenario;
        EXPECT_EQ(program.exitCode(), 1u) << c.scenario;
    }
}
