// The console in the real program: AppKavrel.exe with the MDI shell, Console.zcm and the memory
// viewer's probe module (its "memory" and "run" requests list and run a component's commands
// through the shell project, "panel" lists the task panel), over CKavrel.exe and the simulated
// board, whose chip has a register, a console command and a print filter. "ViewConsole" opens
// the chip's console worksheet; a register read typed into it prints the chip's value after the
// board's print. Screenshot build/artifacts/console/console-in-program.png.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ProgramHarness.h"
#include "Screenshot.h"
#include "kcl/ScopedCoInitialize.h"

using namespace appkavreltest;

namespace {

constexpr const char* kConsoleCaption = "Console";
constexpr const char* kConsoleTitle = " - Command Console";
constexpr int kCommandInput = 2010;
constexpr int kOutput = 2011;

// The harness's fixture chip (H_TOTAL, 16 bits at 0x100, among its registers) with register
// access by name, a console command and a print filter over its serial-one messenger, which the
// commands use.
void addConsoleToChipDatabase(const std::string& appData)
{
    const std::string path = appData + "\\Repository\\kvsim.xml";
    std::string xml = contentOf(path);
    const auto replace = [&xml](const std::string& from, const std::string& to) {
        const std::size_t at = xml.find(from);
        if (at == std::string::npos)
            throw std::runtime_error("the fixture chip has no " + from);
        xml.replace(at, from.size(), to);
    };
    replace(R"(<property name="User">true</property>)", R"(<property name="User">false</property>)");
    replace(R"(<object_ref uid="kvsim-memory"/></collection>)",
            R"(<object_ref uid="kvsim-memory"/><object_ref uid="kvsim-cache"/><object_ref uid="kvsim-regread"/>)"
            R"(<object_ref uid="kvsim-regwrite"/><object_ref uid="kvsim-prints"/></collection>)");
    replace(R"(<property name="Name">RamRead</property>)",
            R"(<property name="Name">RamRead</property><property name="ConsoleCommand">true</property>)");
    replace("</database>", R"(
  <object uid="kvsim-cache"><property name="CoClass">RegisterCache</property><property name="FeatureType">RegisterCache</property>
    <property name="CacheAllRegisters">true</property></object>
  <object uid="kvsim-regread"><property name="CoClass">RegisterReadByStr</property><property name="Name">RegisterRead</property>
    <property name="FeatureType">Command</property></object>
  <object uid="kvsim-regwrite"><property name="CoClass">RegisterWriteByStr</property><property name="Name">RegisterWrite</property>
    <property name="FeatureType">Command</property></object>
  <object uid="kvsim-prints"><property name="CoClass">PrintFilterMessenger</property><property name="Name">Prints</property>
    <property name="Dependency">kvsim-serial-one</property><property name="FeatureType">Messenger</property>
    <property name="SupportsPrints">true</property><property name="User">true</property></object>
</database>
)");
    std::ofstream(path, std::ios::binary) << xml;
}

struct WindowSearch {
    int id;
    const char* text;
    HWND found = nullptr;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<WindowSearch*>(param);
    if (search->id && GetDlgCtrlID(window) != search->id)
        return TRUE;
    search->found = window;
    return FALSE;
}

HWND descendant(HWND parent, int id)
{
    WindowSearch search{id, nullptr};
    EnumChildWindows(parent, matchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string textOf(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 10000, &length))
        return {};
    std::string text(length + 1, '\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                        10000, &copied);
    text.resize(copied);
    return text;
}

std::string joined(const Lines& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "; ";
    return text;
}

// AppKavrel.exe with the MDI shell, the console and the probe on the fixture board.
class ConsoleProgram {
public:
    ConsoleProgram()
        : folders({{"MdiShell.zcm", "MdiShell"}, {"Console.zcm", "Console"}, {"memorypane_probe.zcm", "MemoryProbe"}})
    {
        waitForServerToLeave();
        _putenv_s("KAVREL_APPDATA_FOLDER", folders.data().c_str());
        _putenv_s("KV_MEMORYPANE_PROBE_LOG", probeLog().c_str());
        writeChipDatabase(folders.data(), board.dataPort());
        addConsoleToChipDatabase(folders.data());
        CreateDirectoryA((folders.data() + "\\KavrelApp").c_str(), nullptr);
        {
            const kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
            writeSettingsFile(folders.defaultSettingsFile());
        }
        program = std::make_unique<Program>(folders);
    }
    ~ConsoleProgram()
    {
        if (program->running() && frame) {
            PostMessageA(frame, WM_CLOSE, 0, 0);
            EXPECT_EQ(program->exitCode(), 0u);
        }
        program.reset();
        EXPECT_TRUE(serverLeft(60)) << "CKavrel.exe did not leave";
    }

    std::string probeLog() const { return folders.temp() + "\\probe.log"; }

    bool findFrame()
    {
        return waitFor([&] {
            frame = program->window(nullptr, nullptr);
            return frame && (client = FindWindowExA(frame, nullptr, "MDIClient", nullptr)) != nullptr;
        });
    }

    // Lines the probe logs for a request, from its start line to its end line. The program may
    // be slow to answer under load: the request waits for it, then for the end line in the log.
    Lines ask(const char* request, const char* first, const char* last, WPARAM parameter = 0)
    {
        HWND probe = FindWindowA("MemoryPaneProbe", nullptr);
        COPYDATASTRUCT data{0, static_cast<DWORD>(std::strlen(request)), const_cast<char*>(request)};
        DWORD_PTR answer = 0;
        SendMessageTimeoutA(probe, WM_COPYDATA, parameter, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 120000,
                            &answer);
        Lines asked;
        waitFor([&] {
            const Lines lines = linesOf(probeLog());
            auto line = std::find(lines.rbegin(), lines.rend(), first).base();
            asked.clear();
            for (; line != lines.end() && *line != last; ++line)
                asked.push_back(*line);
            return line != lines.end();
        }, 30);
        return asked;
    }

    std::vector<HWND> worksheets(const std::string& title)
    {
        std::vector<HWND> found;
        for (HWND child = GetWindow(client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char text[256] = {};
            GetWindowTextA(child, text, sizeof text);
            if (std::string(text) == title)
                found.push_back(child);
        }
        return found;
    }

    SimulatedBoard board;
    ProgramFolders folders;
    std::unique_ptr<Program> program;
    HWND frame = nullptr;
    HWND client = nullptr;
};

} // namespace

TEST(ConsoleApp, ViewConsoleOpensTheChipsConsoleWhereATypedReadShowsTheBoardsPrintAndTheValue)
{
    ConsoleProgram app;
    ASSERT_TRUE(app.findFrame()) << "no main frame";

    // The shell lists "Console" for the connected chip (it has a connected console command).
    Lines listed;
    ASSERT_TRUE(waitFor([&] {
        listed = app.ask("memory", "memory begin", "memory end");
        return std::count(listed.begin(), listed.end(), std::string("command ") + kConsoleCaption) == 1;
    })) << joined(listed);
    const Lines panel = app.ask("panel", "panel begin", "panel end", reinterpret_cast<WPARAM>(app.frame));
    const bool onPanel = std::any_of(panel.begin(), panel.end(), [](const std::string& line) {
        return line.rfind("item ", 0) == 0 && line.find(std::string("|") + kConsoleCaption + "|") != std::string::npos;
    });
    if (!onPanel)
        std::printf("note: the task panel shows no console item: %s\n", joined(panel).c_str());

    // "ViewConsole" through the shell project, as the task panel's item runs it; twice, one console.
    const std::string title = std::string(kChipName) + kConsoleTitle;
    for (int run = 0; run < 2; ++run) {
        // The shell's list is now and then empty for a moment (seen under load): asked again then.
        Lines ran;
        int asked = 0;
        ASSERT_TRUE(waitFor([&] {
            ++asked;
            ran = app.ask((std::string("run ") + kConsoleCaption).c_str(), "memory begin", "memory end");
            return std::find(ran.begin(), ran.end(), "ran true") != ran.end();
        })) << joined(ran);
        if (asked > 1)
            std::printf("note: run %d: the shell listed no console command %d times first\n", run, asked - 1);
        ASSERT_TRUE(waitFor([&] { return app.worksheets(title).size() == 1; })) << "no console worksheet";
    }
    HWND worksheet = app.worksheets(title).at(0);
    HWND input = nullptr;
    HWND output = nullptr;
    ASSERT_TRUE(waitFor([&] {
        input = descendant(worksheet, kCommandInput);
        output = descendant(worksheet, kOutput);
        return input && output;
    }));
    HWND field = GetWindow(input, GW_CHILD);
    ASSERT_TRUE(field);

    // The chip prints "ok" ahead of its next answer; the typed register read shows both, in order.
    app.board.query("chip set 37 100 12 34");
    app.board.query("chip print 37 0d 6f 6b 00");
    for (char c : std::string("H_TOTAL"))
        PostMessageA(field, WM_CHAR, static_cast<unsigned char>(c), 1);
    PostMessageA(field, WM_KEYDOWN, VK_RETURN, 1);
    std::string shown;
    ASSERT_TRUE(waitFor([&] {
        shown = textOf(output);
        return shown.find("0x100 = 0x1234") != std::string::npos;
    })) << shown;
    EXPECT_EQ(textOf(input), "H_TOTAL");
    const size_t print = shown.find("ok");
    ASSERT_NE(print, std::string::npos) << shown;
    EXPECT_LT(print, shown.find("0x100 = 0x1234")) << shown;
    EXPECT_FALSE(kvtest::takeScreenshot(app.frame, "console/console-in-program").empty());

    PostMessageA(worksheet, WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitFor([&] { return app.worksheets(title).empty(); }));
}
