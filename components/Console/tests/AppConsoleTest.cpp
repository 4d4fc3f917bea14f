// The console in the program as shipped: AppKavrel.exe with its shipped "AppKavrel.ini" over
// CKavrel.exe and the simulated board, whose fixture chip has a console command, the print filter
// and (added here) register access by name through the print filter. The chip's "Console" item of
// the workspace panel, clicked, opens the chip's console worksheet (a second click, the same
// one); a register read typed into it prints the chip's value after the board's print, a typed
// write changes the chip. "Log Setting" of the "&Console" popup opens the shell's print logger's
// "Logging" dialog: confirmed with a file and the chip, the chip's prints are appended to that
// file; cancelled, the settings stay. The worksheet closed while that popup is open takes the
// popup with it and the program lives on. Screenshots build/artifacts/console/console-in-program.png
// and log-setting.png.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "PanelItems.h"
#include "ProgramHarness.h"
#include "Screenshot.h"

using namespace appkavreltest;
using guiprobe::descendant;
using guiprobe::RemoteList;
using guiprobe::textOf;
using guiprobe::worksheetsTitled;

namespace {

constexpr const char* kConsoleCaption = "Console";
constexpr const char* kConsoleTitle = " - Command Console";
constexpr int kCommandInput = 2010;
constexpr int kOutput = 2011;
// The print logger's "Logging" dialog.
constexpr const char* kLoggingTitle = "Logging";
constexpr int kEnablePrints = 205;
constexpr int kCaptureList = 206;
constexpr int kLogPath = 208;
constexpr int kBrowseLog = 209;

// The harness's fixture chip (H_TOTAL, 16 bits at 0x100, among its registers) with register
// access by name; its print filter made the user messenger, so that the commands' answers and
// the chip's prints ahead of them part there.
void addConsoleToChipDatabase(const std::string& appData)
{
    addRegistersByName(appData);
    const std::string path = appData + "\\Repository\\kvsim.xml";
    std::string xml = contentOf(path);
    const auto replace = [&xml](const std::string& from, const std::string& to) {
        const std::size_t at = xml.find(from);
        if (at == std::string::npos)
            throw std::runtime_error("the fixture chip has no " + from);
        xml.replace(at, from.size(), to);
    };
    replace(R"(<property name="User">true</property>)", R"(<property name="User">false</property>)");
    replace(R"(<property name="SupportsPrints">true</property><property name="User">false</property>)",
            R"(<property name="SupportsPrints">true</property><property name="User">true</property>)");
    std::ofstream(path, std::ios::binary) << xml;
}

// "<id>|<text>" of the open popup's entries ("-" for a separator).
Lines popupEntries(const guiprobe::Probe& probe)
{
    Lines entries;
    for (const std::string& line : probe.ask("popup"))
        if (line.rfind("entry ", 0) == 0) {
            const std::string entry = line.substr(6);
            entries.push_back(entry.substr(0, entry.find('|', entry.find('|') + 1)));
        }
    return entries;
}

std::string joined(const Lines& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

bool checked(HWND button)
{
    return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// A click on the dialog's button (posted BM_CLICK: the button notifies its dialog as a mouse
// click does).
void clickButton(HWND dialog, int id)
{
    PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

} // namespace

TEST(ConsoleApp, ThePanelsConsoleItemOpensTheChipsConsoleWhereTypedLinesReadAndWriteTheBoardAndLogSettingLogsItsPrints)
{
    BoardProgram app(ShippedProgram{{guiProbe()}, addConsoleToChipDatabase});
    ASSERT_TRUE(app.mainWindow()) << "no main frame";
    HWND panel = workspacePanel(app.mainWindow());
    ASSERT_TRUE(panel) << "no workspace panel";

    // The chip's group lists "Console" once the project connected; clicked twice, one console.
    const std::string title = std::string(kChipName) + kConsoleTitle;
    for (int click = 0; click < 2; ++click) {
        ASSERT_TRUE(clickPanelItemWhenShown(panel, kConsoleCaption, 120, kChipName))
            << "no console item under the chip: " << describedPanel(panel);
        ASSERT_TRUE(waitFor([&] { return worksheetsTitled(app.mainWindow(), title).size() == 1; }))
            << "no console worksheet";
    }
    EXPECT_FALSE(waitFor([&] { return worksheetsTitled(app.mainWindow(), title).size() > 1; }, 2)) << "a second console";
    HWND worksheet = worksheetsTitled(app.mainWindow(), title).at(0);
    HWND input = nullptr;
    HWND output = nullptr;
    ASSERT_TRUE(waitFor([&] {
        input = descendant(worksheet, kCommandInput);
        output = descendant(worksheet, kOutput);
        return input && output;
    }));
    HWND field = GetWindow(input, GW_CHILD);
    ASSERT_TRUE(field);
    const auto type = [&](const std::string& line) { guiprobe::type(field, line, true); };

    // The chip prints "ok" ahead of its next answer; the typed register read shows both, in order.
    app.board().query("chip set 37 100 12 34");
    app.board().query("chip print 37 0d 6f 6b 00");
    type("H_TOTAL");
    std::string shown;
    ASSERT_TRUE(waitFor([&] {
        shown = textOf(output);
        return shown.find("0x100 = 0x1234") != std::string::npos;
    })) << shown;
    EXPECT_EQ(textOf(input), "H_TOTAL");
    const size_t print = shown.find("ok");
    ASSERT_NE(print, std::string::npos) << shown;
    EXPECT_LT(print, shown.find("0x100 = 0x1234")) << shown;

    // A typed write changes the chip's register.
    type("H_TOTAL=0x5678");
    EXPECT_TRUE(waitFor([&] { return app.board().query("chip get 37 100 2") == "56 78"; }, 30))
        << textOf(output);
    EXPECT_FALSE(kvtest::takeScreenshot(app.mainWindow(), "console/console-in-program").empty());
    EXPECT_FALSE(app.program().window("#32770", nullptr)) << "no message box";

    // "Log Setting" from the "&Console" popup (Alt+C) opens the shell's print logger's "Logging".
    const guiprobe::Probe probe = app.probe();
    ASSERT_TRUE(probe.present()) << "no probe";
    const unsigned logSetting = probe.commandId("MID_CONSOLE_LOGSETTING");
    ASSERT_NE(logSetting, 0u);
    const DWORD process = app.program().id();
    // The popup's last entry: Up from its start, then Enter; the dialog, or null.
    const auto openLogSetting = [&]() -> HWND {
        HWND popup = nullptr;
        PostMessageA(app.mainWindow(), WM_SYSCHAR, 'c', 1 << 29);
        if (!waitFor([&] { return (popup = guiprobe::processWindow(process, "#32768", nullptr)) != nullptr; }, 10)) {
            ADD_FAILURE() << "Alt+C opened nothing";
            return nullptr;
        }
        const Lines entries = popupEntries(probe);
        if (entries.empty() || entries.back() != std::to_string(logSetting) + "|Log Setting") {
            ADD_FAILURE() << "no Log Setting last:" << joined(entries);
            PostMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0);
            return nullptr;
        }
        PostMessageA(popup, WM_KEYDOWN, VK_UP, 0);
        PostMessageA(popup, WM_KEYDOWN, VK_RETURN, 0);
        HWND shown = nullptr;
        waitFor([&] { return (shown = app.program().window("#32770", kLoggingTitle)) != nullptr; }, 20);
        EXPECT_FALSE(guiprobe::processWindow(process, "#32768", nullptr)) << "the popup stayed";
        return shown;
    };
    HWND dialog = openLogSetting();
    ASSERT_TRUE(dialog) << "no Logging dialog";

    // A new logger: prints off, no file, the chip listed unticked (the PC component is not); the
    // path, "..." and the list are off with prints, and OK is on.
    const auto control = [&](int id) { return GetDlgItem(dialog, id); };
    EXPECT_EQ(textOf(control(kEnablePrints)), "Enable prints");
    EXPECT_EQ(textOf(control(kBrowseLog)), "...");
    EXPECT_EQ(textOf(control(IDOK)), "OK");
    EXPECT_EQ(textOf(control(IDCANCEL)), "Cancel");
    EXPECT_TRUE(findChildWithText(dialog, "Print to file:"));
    EXPECT_TRUE(findChildWithText(dialog, "Capture prints from:"));
    EXPECT_FALSE(checked(control(kEnablePrints)));
    EXPECT_EQ(textOf(control(kLogPath)), "");
    const RemoteList list(control(kCaptureList));
    ASSERT_TRUE(list.ready());
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.text(0), kChipName);
    EXPECT_FALSE(list.checked(0));
    EXPECT_FALSE(IsWindowEnabled(control(kLogPath)) || IsWindowEnabled(control(kBrowseLog)) ||
                 IsWindowEnabled(control(kCaptureList)));
    EXPECT_TRUE(IsWindowEnabled(control(IDOK)));

    // Prints on: OK waits for a file name and a ticked component.
    clickButton(dialog, kEnablePrints);
    ASSERT_TRUE(waitFor([&] { return checked(control(kEnablePrints)) && IsWindowEnabled(control(kLogPath)); }, 10));
    EXPECT_TRUE(IsWindowEnabled(control(kBrowseLog)) && IsWindowEnabled(control(kCaptureList)));
    EXPECT_FALSE(IsWindowEnabled(control(IDOK)));
    const std::string logPath = app.folders().temp() + "\\prints.txt";
    guiprobe::setText(control(kLogPath), logPath);
    EXPECT_FALSE(waitFor([&] { return IsWindowEnabled(control(IDOK)) != FALSE; }, 1)) << "OK without a component";
    list.setChecked(0, true);
    ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(control(IDOK)) != FALSE; }, 10));
    EXPECT_FALSE(kvtest::takeScreenshot(dialog, "console/log-setting").empty());
    clickButton(dialog, IDOK);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(dialog); }, 20));

    // The chip's next print lands in the file after the start marker, as the board printed it.
    const std::regex started(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4} Print logging started\.\r\n)");
    std::string logged;
    const auto printed = [&](const std::string& bytes, const std::string& text) {
        app.board().query("chip print 37 " + bytes);
        type("H_TOTAL");
        return waitFor([&] { return (logged = contentOf(logPath)).find(text) != std::string::npos; }, 30);
    };
    ASSERT_TRUE(printed("0d 6f 6b 00", "ok")) << logged;
    std::smatch marker;
    ASSERT_TRUE(std::regex_search(logged, marker, started)) << logged;
    EXPECT_EQ(marker.position(0), 0) << logged;
    EXPECT_EQ(logged.compare(marker.length(0), 2, "ok"), 0) << logged;

    // Opened again, the dialog shows the settings; prints turned off and cancelled, they stay:
    // the next print is logged too.
    ASSERT_TRUE(dialog = openLogSetting()) << "no Logging dialog";
    const RemoteList again(control(kCaptureList));
    EXPECT_TRUE(checked(control(kEnablePrints)));
    EXPECT_EQ(textOf(control(kLogPath)), logPath);
    EXPECT_TRUE(again.count() == 1 && again.checked(0));
    clickButton(dialog, kEnablePrints);
    ASSERT_TRUE(waitFor([&] { return !checked(control(kEnablePrints)); }, 10));
    clickButton(dialog, IDCANCEL);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(dialog); }, 20));
    EXPECT_TRUE(printed("0d 68 69 00", "hi")) << logged;
    EXPECT_GT(logged.find("hi"), logged.find("ok")) << logged;
    EXPECT_EQ(logged.find("Print logging ended."), std::string::npos) << logged;
    ASSERT_TRUE(dialog = openLogSetting()) << "no Logging dialog";
    EXPECT_TRUE(checked(control(kEnablePrints)));
    EXPECT_EQ(textOf(control(kLogPath)), logPath);
    clickButton(dialog, IDCANCEL);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(dialog); }, 20));

    // The worksheet closing while its "&Console" popup is open (the project going meanwhile): the
    // popup goes with it, and the program lives on and later ends cleanly.
    PostMessageA(app.mainWindow(), WM_SYSCHAR, 'c', 1 << 29);
    ASSERT_TRUE(waitFor([&] { return guiprobe::processWindow(process, "#32768", nullptr) != nullptr; }, 10))
        << "Alt+C opened nothing";
    PostMessageA(worksheet, WM_CLOSE, 0, 0);
    ASSERT_TRUE(waitFor([&] {
        return !app.program().running() || (worksheetsTitled(app.mainWindow(), title).empty() &&
                                            !guiprobe::processWindow(process, "#32768", nullptr));
    })) << "the worksheet or its popup stayed";
    ASSERT_TRUE(app.program().running()) << "the program ended (crashed) with its popup open";
    EXPECT_NE(SendMessageTimeoutA(app.mainWindow(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr), 0)
        << "the main frame does not answer";
    // Closed while a popup is open (F10 opens the first), the program ends cleanly.
    PostMessageA(app.mainWindow(), WM_SYSKEYDOWN, VK_F10, 1 << 29);
    ASSERT_TRUE(waitFor([&] { return guiprobe::processWindow(process, "#32768", nullptr) != nullptr; }, 10))
        << "F10 opened nothing";
    EXPECT_TRUE(app.close());
    // The shell lets the project go at its end: logging ends with the end marker.
    logged = contentOf(logPath);
    const std::string ended = " Print logging ended.\r\n\r\n";
    EXPECT_TRUE(logged.size() > ended.size() && logged.compare(logged.size() - ended.size(), ended.size(), ended) == 0)
        << logged;
}
