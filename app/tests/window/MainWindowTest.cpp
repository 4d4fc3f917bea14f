// The MDI main window of the shipped program (AppKavrel.exe with its shipped "AppKavrel.ini" and
// the GUI probe loaded after the shipped modules) as a user drives it: the toolbars in rows by
// their ids, the toolbar list menu of a right click on the dock bar hiding and showing a
// toolbar and opening the customisation sheet, Alt+F opening the File popup and a hidden popup's
// key opening none, Ctrl+O through the document manager's accelerators, the popup that a register
// listing's activation brings and its maximised buttons in the menu bar. Screenshots under
// build/artifacts/appkavrel/.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "PanelItems.h"
#include "ProgramHarness.h"
#include "Screenshot.h"
#include "guiprobe/Probe.h"

using namespace appkavreltest;
using guiprobe::worksheetsEndingWith;

namespace {

constexpr int kTopDockBar = 0xE81B;
constexpr int kMenuBar = 0xE8FF;  // the kit's menu bar (AFX_IDW_MENUBAR)

std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> out;
    std::stringstream stream(line.substr(line.find(' ') + 1));
    for (std::string field; std::getline(stream, field, '|');)
        out.push_back(field);
    return out;
}

struct Bar {
    HWND window;
    int id;
    std::string name;
    RECT rect;
};

// The visible bars on the top dock bar, in screen coordinates.
std::vector<Bar> topBars(HWND frame)
{
    std::vector<Bar> bars;
    HWND dock = GetDlgItem(frame, kTopDockBar);
    for (HWND child = dock ? GetWindow(dock, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        char text[128] = {};
        GetWindowTextA(child, text, sizeof text);
        Bar bar{child, GetDlgCtrlID(child), text, {}};
        GetWindowRect(child, &bar.rect);
        bars.push_back(bar);
    }
    return bars;
}

std::string described(const std::vector<Bar>& bars)
{
    std::string text;
    for (const Bar& bar : bars)
        text += " " + bar.name + "#" + std::to_string(bar.id) + "@" + std::to_string(bar.rect.left) + "," +
                std::to_string(bar.rect.top) + "-" + std::to_string(bar.rect.right) + "," + std::to_string(bar.rect.bottom);
    return text;
}

std::string joined(const Lines& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

HWND popupOf(DWORD process)
{
    return guiprobe::processWindow(process, "#32768", nullptr);
}

// "<text>|<checked>" of the open popup's entries ("-" for a separator).
Lines entriesOf(const guiprobe::Probe& probe)
{
    Lines entries;
    for (const std::string& line : probe.ask("popup")) {
        const std::vector<std::string> parts = fields(line);
        if (line.rfind("entry ", 0) == 0 && parts.size() == 4)
            entries.push_back(parts[1] == "-" ? "-" : parts[1] + "|" + parts[2]);
    }
    return entries;
}

// The menu bar's buttons: "<text>" of a shown popup, "icon" and "caption" of a maximised
// child's shown buttons.
Lines shownButtons(const guiprobe::Probe& probe, HWND frame)
{
    Lines shown;
    for (const std::string& line : probe.ask("menubar " + std::to_string(reinterpret_cast<uintptr_t>(frame)))) {
        const std::vector<std::string> parts = fields(line);
        if (line.rfind("button ", 0) == 0 && parts.size() == 4 && parts[3] == "0")
            shown.push_back(parts[1] == "menu" ? parts[2] : parts[1]);
    }
    return shown;
}

// A right click at the screen point, on the window under it, as the mouse gives it.
void rightClickAt(POINT screen)
{
    HWND window = WindowFromPoint(screen);
    SetCursorPos(screen.x, screen.y);
    POINT client = screen;
    ScreenToClient(window, &client);
    PostMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(client.x, client.y));
    PostMessageA(window, WM_RBUTTONUP, 0, MAKELPARAM(client.x, client.y));
}

// Keys posted to the open popup (the menu loop reads them), then the popup gone.
bool pick(HWND popup, const std::vector<WPARAM>& keys, DWORD process)
{
    for (const WPARAM key : keys)
        PostMessageA(popup, WM_KEYDOWN, key, 0);
    return waitFor([&] { return popupOf(process) == nullptr; }, 10);
}

// The toolbars (the menu bar aside) in rows by ascending ids beside the menu bar: each starts at
// the previous one's right on its row, or at the dock bar's left below it.
::testing::AssertionResult inRows(HWND frame)
{
    std::vector<Bar> bars = topBars(frame);
    const auto menu = std::find_if(bars.begin(), bars.end(), [](const Bar& bar) { return bar.id == kMenuBar; });
    if (menu == bars.end())
        return ::testing::AssertionFailure() << "no menu bar on the top dock bar:" << described(bars);
    RECT previous = menu->rect;
    bars.erase(menu);
    std::sort(bars.begin(), bars.end(), [](const Bar& left, const Bar& right) { return left.id < right.id; });
    RECT dock{};
    GetWindowRect(GetDlgItem(frame, kTopDockBar), &dock);
    for (const Bar& bar : bars) {
        const bool beside = bar.rect.left == previous.right && bar.rect.top == previous.top;
        const bool below = bar.rect.left == dock.left && bar.rect.top >= previous.bottom;
        if (!beside && !below)
            return ::testing::AssertionFailure() << bar.name << " is not beside or below the bar before it:" << described(bars);
        previous = bar.rect;
    }
    return ::testing::AssertionSuccess() << described(bars);
}

const Bar* barNamed(const std::vector<Bar>& bars, const std::string& name)
{
    const auto found = std::find_if(bars.begin(), bars.end(), [&](const Bar& bar) { return bar.name == name; });
    return found == bars.end() ? nullptr : &*found;
}

// Ctrl and the key pressed and let go, sent as the keyboard gives them to the foreground window.
void pressWithCtrl(HWND frame, WORD key)
{
    SetForegroundWindow(frame);
    INPUT inputs[4] = {};
    const WORD keys[4] = {VK_CONTROL, key, key, VK_CONTROL};
    for (int index = 0; index < 4; ++index) {
        inputs[index].type = INPUT_KEYBOARD;
        inputs[index].ki.wVk = keys[index];
        inputs[index].ki.dwFlags = index >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(4, inputs, sizeof(INPUT));
}

} // namespace

TEST(AppKavrelMainWindow, ToolbarRowsListMenuMenuKeysAcceleratorsAndAMaximisedWorksheet)
{
    BoardProgram app(ShippedProgram{{guiProbe()}}, {{"DontShowNews", "true"}});
    HWND frame = app.mainWindow();
    ASSERT_TRUE(frame) << "no main frame";
    const guiprobe::Probe probe = app.probe();
    const DWORD process = app.program().id();
    ASSERT_TRUE(probe.present()) << "no probe";
    HWND panel = workspacePanel(frame);
    ASSERT_TRUE(panel);
    PanelItem console;
    ASSERT_TRUE(waitFor([&] { return findPanelItem(panel, "Console", console, kChipName); }, 120))
        << "the project did not connect: " << describedPanel(panel);

    // The first start has no saved layout: the default toolbars are arranged in rows by their
    // ids after the menu bar (the editor's own bar shows only with an editor). Without a
    // worksheet the worksheets' popups are hidden. The modules' bars may still be coming while
    // the panel fills: wait for all four.
    const auto allShownInRows = [&] {
        const std::vector<Bar> shown = topBars(frame);
        return barNamed(shown, "Standard") && barNamed(shown, "Script Pad") && barNamed(shown, "Registers") &&
               barNamed(shown, "Console") && inRows(frame);
    };
    EXPECT_TRUE(waitFor(allShownInRows, 30)) << inRows(frame);
    const std::vector<Bar> bars = topBars(frame);
    ASSERT_TRUE(barNamed(bars, "Standard") && barNamed(bars, "Script Pad") && barNamed(bars, "Registers") &&
                barNamed(bars, "Console"))
        << described(bars);
    EXPECT_EQ((Lines{"&File", "&Edit", "&View", "&Tools", "&Window", "&Help"}), shownButtons(probe, frame));

    // A right click on the dock bar beside the toolbars: the toolbar list, every shown toolbar
    // checked, then "&Customize...".
    RECT dock{};
    GetWindowRect(GetDlgItem(frame, kTopDockBar), &dock);
    const POINT besideBars{dock.right - 4, dock.bottom - 4};
    ASSERT_EQ(WindowFromPoint(besideBars), GetDlgItem(frame, kTopDockBar)) << described(bars);
    const Lines listed{"Standard|1", "Script Pad|1", "Registers|1", "Console|1", "Editor|0", "-", "&Customize...|0"};
    rightClickAt(besideBars);
    HWND popup = nullptr;
    ASSERT_TRUE(waitFor([&] { return (popup = popupOf(process)) != nullptr; }, 10)) << "no toolbar list";
    EXPECT_EQ(listed, entriesOf(probe));
    EXPECT_FALSE(kvtest::takeScreenshot(frame, "appkavrel/ToolbarList").empty());

    // "Registers" picked: the toolbar is hidden and the rows close up.
    ASSERT_TRUE(pick(popup, {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, process));
    EXPECT_TRUE(waitFor([&] { return !IsWindowVisible(barNamed(bars, "Registers")->window); }, 10));
    EXPECT_TRUE(inRows(frame));
    const auto rectOf = [&](const char* name) {
        RECT rect{};
        GetWindowRect(barNamed(bars, name)->window, &rect);
        return rect;
    };
    EXPECT_EQ(rectOf("Console").left, rectOf("Script Pad").right) << described(topBars(frame));
    rightClickAt(besideBars);
    ASSERT_TRUE(waitFor([&] { return (popup = popupOf(process)) != nullptr; }, 10)) << "no toolbar list";
    EXPECT_EQ((Lines{"Standard|1", "Script Pad|1", "Registers|0", "Console|1", "Editor|0", "-", "&Customize...|0"}),
              entriesOf(probe));
    ASSERT_TRUE(pick(popup, {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, process));
    EXPECT_TRUE(waitFor([&] { return IsWindowVisible(barNamed(bars, "Registers")->window) != FALSE; }, 10));
    EXPECT_TRUE(inRows(frame));
    EXPECT_EQ(rectOf("Registers").left, rectOf("Script Pad").right) << described(topBars(frame));
    EXPECT_EQ(rectOf("Console").left, rectOf("Registers").right) << described(topBars(frame));

    // "&Customize..." of the list opens the customisation sheet.
    rightClickAt(besideBars);
    ASSERT_TRUE(waitFor([&] { return (popup = popupOf(process)) != nullptr; }, 10)) << "no toolbar list";
    ASSERT_TRUE(pick(popup, {VK_UP, VK_RETURN}, process));
    HWND sheet = nullptr;
    EXPECT_TRUE(waitFor([&] { return (sheet = app.program().window("#32770", "Customize")) != nullptr; }, 20));
    if (sheet) {
        PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(waitFor([&] { return !IsWindow(sheet); }, 20));
    }

    // A right click on a toolbar is no click on the dock bar: no list.
    const RECT standard = barNamed(bars, "Standard")->rect;
    rightClickAt({(standard.left + standard.right) / 2, (standard.top + standard.bottom) / 2});
    EXPECT_FALSE(waitFor([&] { return popupOf(process) != nullptr; }, 2)) << "a list over a toolbar";
    if (HWND stray = popupOf(process))
        pick(stray, {VK_ESCAPE, VK_ESCAPE}, process);

    // Alt+F opens the File popup; Alt+C, the mnemonic of the hidden "&Console" popup, opens none.
    PostMessageA(frame, WM_SYSCHAR, 'f', 1 << 29);
    ASSERT_TRUE(waitFor([&] { return (popup = popupOf(process)) != nullptr; }, 10)) << "Alt+F opened nothing";
    const Lines file = entriesOf(probe);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ("&New...\tCtrl+N|0", file.front());
    EXPECT_EQ("E&xit|0", file.back());
    ASSERT_TRUE(pick(popup, {VK_ESCAPE, VK_ESCAPE}, process));
    PostMessageA(frame, WM_SYSCHAR, 'c', 1 << 29);
    EXPECT_FALSE(waitFor([&] { return popupOf(process) != nullptr; }, 2)) << "Alt+C opened the hidden popup";
    if (HWND stray = popupOf(process))
        pick(stray, {VK_ESCAPE, VK_ESCAPE}, process);
    // Alt+F10 opens the menu bar's first shown popup: File.
    const auto altF10 = [&] {
        PostMessageA(frame, WM_SYSKEYDOWN, VK_F10, 1 | (1 << 29));
        PostMessageA(frame, WM_SYSKEYUP, VK_F10, 1 | (1 << 29) | (1u << 30) | (1u << 31));
        Lines entries;
        if (waitFor([&] { return (popup = popupOf(process)) != nullptr; }, 10))
            entries = entriesOf(probe);
        if (popup)
            pick(popup, {VK_ESCAPE, VK_ESCAPE}, process);
        return entries;
    };
    EXPECT_EQ(file, altF10());

    // Ctrl+O, the document manager's accelerator, reaches the frame through its pretranslator:
    // the Open dialog.
    pressWithCtrl(frame, 'O');
    HWND open = nullptr;
    EXPECT_TRUE(waitFor([&] { return (open = app.program().window("#32770", "Open")) != nullptr; }, 20))
        << "Ctrl+O opened no Open dialog";
    if (open) {
        PostMessageA(open, WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(waitFor([&] { return !IsWindow(open); }, 20));
    }

    // The chip's register listing: its popup shows once it is active (the popups are checked
    // again after the status bar's items are rebuilt).
    if (!clickPanelItemWhenShown(panel, "Registers", 60, kChipName)) {
        kvtest::takeScreenshot(frame, "appkavrel/PanelWithoutRegisters");
        FAIL() << describedPanel(panel);
    }
    std::vector<HWND> listings;
    ASSERT_TRUE(waitFor([&] { return (listings = worksheetsEndingWith(frame, " Registers")).size() == 1; }, 30));
    HWND listing = listings.front();
    Lines shown;
    EXPECT_TRUE(waitFor([&] {
        return (shown = shownButtons(probe, frame)) == Lines{"&File", "&Edit", "&View", "&Tools", "Registers", "&Window", "&Help"};
    }, 10)) << joined(shown);

    // Maximised: the child's icon first and its caption buttons last in the menu bar; Alt+F
    // still opens the File popup.
    PostMessageA(listing, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(waitFor([&] {
        shown = shownButtons(probe, frame);
        return !shown.empty() && shown.front() == "icon" && shown.back() == "caption";
    }, 10)) << joined(shown);
    EXPECT_FALSE(kvtest::takeScreenshot(frame, "appkavrel/MaximisedWorksheet").empty());
    PostMessageA(frame, WM_SYSCHAR, 'f', 1 << 29);
    ASSERT_TRUE(waitFor([&] { return (popup = popupOf(process)) != nullptr; }, 10)) << "Alt+F opened nothing";
    EXPECT_EQ(file, entriesOf(probe));
    ASSERT_TRUE(pick(popup, {VK_ESCAPE, VK_ESCAPE}, process));
    // Alt+F10 passes over the child's icon to File, and the child's buttons stay.
    EXPECT_EQ(file, altF10());
    shown = shownButtons(probe, frame);
    EXPECT_TRUE(!shown.empty() && shown.front() == "icon" && shown.back() == "caption") << joined(shown);

    // Restored: the buttons go.
    PostMessageA(listing, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(waitFor([&] {
        shown = shownButtons(probe, frame);
        return std::find(shown.begin(), shown.end(), "icon") == shown.end() &&
               std::find(shown.begin(), shown.end(), "caption") == shown.end();
    }, 10)) << joined(shown);

    // Closed: the worksheets' popups are hidden again.
    PostMessageA(listing, WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitFor([&] { return worksheetsEndingWith(frame, " Registers").empty(); }, 20));
    EXPECT_TRUE(waitFor([&] { return shownButtons(probe, frame) == Lines{"&File", "&Edit", "&View", "&Tools", "&Window", "&Help"}; }, 10))
        << joined(shownButtons(probe, frame));

    EXPECT_TRUE(app.close());
}
