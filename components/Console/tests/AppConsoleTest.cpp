// The console in the program as shipped: AppKavrel.exe with its shipped "AppKavrel.ini" over
// CKavrel.exe and the simulated board, whose fixture chip has a console command, the print filter
// and (added here) register access by name through the print filter. The chip's "Console" item of
// the workspace panel, clicked, opens the chip's console worksheet (a second click, the same
// one); a register read typed into it prints the chip's value after the board's print, a typed
// write changes the chip. Screenshot build/artifacts/console/console-in-program.png.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "PanelItems.h"
#include "ProgramHarness.h"
#include "Screenshot.h"

using namespace appkavreltest;
using guiprobe::descendant;
using guiprobe::textOf;
using guiprobe::worksheetsTitled;

namespace {

constexpr const char* kConsoleCaption = "Console";
constexpr const char* kConsoleTitle = " - Command Console";
constexpr int kCommandInput = 2010;
constexpr int kOutput = 2011;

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

} // namespace

TEST(ConsoleApp, ThePanelsConsoleItemOpensTheChipsConsoleWhereTypedLinesReadAndWriteTheBoard)
{
    BoardProgram app(ShippedProgram{{}, addConsoleToChipDatabase});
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

    PostMessageA(worksheet, WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitFor([&] { return worksheetsTitled(app.mainWindow(), title).empty(); }));
    EXPECT_TRUE(app.close());
}
