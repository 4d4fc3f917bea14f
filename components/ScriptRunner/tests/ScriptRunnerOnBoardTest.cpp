// AppKavrel.exe on the simulated board (the GUI board harness's folders, the fixture chip's
// database given scripts) with ScriptRunner.zcm: the task panel's group of the chip offers the
// script whose validity function returns True and none of those returning False, 5 or "x"; an
// endless validity function is given up at the start-up file's limit and the panel still lists;
// a posted click runs MainScript with the chip component of CKavrel.exe.
#include <windows.h>

#include <gtest/gtest.h>

#include "ProgramHarness.h"
#include "Screenshot.h"
#include "kcl/ScopedCoInitialize.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace appkavreltest;

namespace {

struct PanelItem {
    std::string caption;
    POINT centre{};
};

std::vector<PanelItem> panelItems(HWND frame, const ProgramFolders& folders)
{
    static const char request[] = "panel";
    COPYDATASTRUCT data{0, sizeof request - 1, const_cast<char*>(request)};
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 20000, &answer);
    const Lines lines = linesOf(folders.log());
    const auto begin = std::find(lines.rbegin(), lines.rend(), "panel begin").base();
    std::vector<PanelItem> items;
    for (auto line = begin; line != lines.end() && *line != "panel end"; ++line) {
        if (line->rfind("item ", 0) != 0)
            continue;
        std::vector<std::string> parts;
        std::stringstream fields(line->substr(5));
        for (std::string part; std::getline(fields, part, '|');)
            parts.push_back(part);
        if (parts.size() < 4)
            continue;
        items.push_back({parts[1], {std::stol(parts[3]), std::stol(parts[3].substr(parts[3].find(',') + 1))}});
    }
    return items;
}

BOOL CALLBACK panelWindow(HWND window, LPARAM found)
{
    if (GetDlgCtrlID(window) != 1234)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

std::string xmlText(const std::string& text)
{
    std::string out;
    for (const char c : text)
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    return out;
}

// The fixture chip with five database scripts; MainScript of "Valid" writes the component's
// instance id (read from CKavrel.exe) into the file.
void addScriptsToChipDatabase(const std::string& appData, const std::string& output)
{
    const std::string path = appData + "\\Repository\\kvsim.xml";
    std::string xml = contentOf(path);
    const std::string features = "<collection name=\"Features\">";
    xml.replace(xml.find(features), 0,
                "<collection name=\"ScriptCommands\"><object_ref uid=\"sr-endless\"/><object_ref uid=\"sr-false\"/>"
                "<object_ref uid=\"sr-five\"/><object_ref uid=\"sr-text\"/><object_ref uid=\"sr-true\"/></collection>");
    const auto script = [](const char* uid, const char* name, const std::string& validity, const std::string& main) {
        return std::string("<object uid=\"") + uid + "\"><property name=\"ShortName\">" + name +
               "</property><property name=\"ScriptIsValidScript\">" +
               xmlText("Function ScriptIsValidScript(c) : " + validity + " : End Function") +
               "</property><property name=\"MainScript\">" + xmlText(main) + "</property></object>\n";
    };
    const std::string main = "Sub MainScript(c) : Set f = CreateObject(\"Scripting.FileSystemObject\").CreateTextFile(\"" +
                             output + "\", True) : f.Write \"component \" & c.InstanceId : f.Close : End Sub";
    const std::string scripts = script("sr-endless", "Endless", "Do : Loop", main) +
                                script("sr-false", "False", "ScriptIsValidScript = False", main) +
                                script("sr-five", "Five", "ScriptIsValidScript = 5", main) +
                                script("sr-text", "Text", "ScriptIsValidScript = \"x\"", main) +
                                script("sr-true", "Valid", "ScriptIsValidScript = True", main);
    xml.replace(xml.find("</database>"), 0, scripts);
    std::ofstream(path, std::ios::binary) << xml;
}

bool hasCaption(const std::vector<PanelItem>& items, const std::string& caption)
{
    return std::any_of(items.begin(), items.end(), [&](const PanelItem& item) { return item.caption == caption; });
}

} // namespace

TEST(ScriptRunnerOnBoard, TheChipsValidScriptIsOfferedAndAClickRunsItWithTheComponent)
{
    SimulatedBoard board;
    ProgramFolders folders({testFrame(), {"ScriptRunner.zcm", "ScriptRunner"}});
    std::ofstream(folders.program() + "\\AppKavrel.ini", std::ios::app) << "[ScriptRunner]\nValidityTimeLimit=2000\n";
    const std::string output = folders.temp() + "\\main-script.txt";
    waitForServerToLeave();
    _putenv_s("KAVREL_APPDATA_FOLDER", folders.data().c_str());
    writeChipDatabase(folders.data(), board.dataPort());
    addScriptsToChipDatabase(folders.data(), output);
    CreateDirectoryA((folders.data() + "\\KavrelApp").c_str(), nullptr);
    {
        const kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
        writeSettingsFile(folders.defaultSettingsFile());
    }
    {
        Program program(folders);
        HWND frame = nullptr;
        ASSERT_TRUE(waitFor([&] { return (frame = program.window(nullptr, kFrameTitle)) != nullptr; }));
        HWND panel = nullptr;
        std::vector<PanelItem> items;
        ASSERT_TRUE(waitFor([&] {
            if (!panel)
                EnumChildWindows(frame, panelWindow, reinterpret_cast<LPARAM>(&panel));
            items = panelItems(frame, folders);
            return hasCaption(items, "Valid");
        }, 90)) << "no script command in the panel";
        for (const char* hidden : {"Endless", "False", "Five", "Text"})
            EXPECT_FALSE(hasCaption(items, hidden)) << hidden;
        EXPECT_NE(kvtest::takeScreenshot(frame, "scriptrunner/task-panel"), "");

        // A click runs MainScript with the chip component of CKavrel.exe.
        const auto valid = std::find_if(items.begin(), items.end(), [](const PanelItem& item) { return item.caption == "Valid"; });
        const LPARAM where = MAKELPARAM(valid->centre.x, valid->centre.y);
        PostMessageA(panel, WM_MOUSEMOVE, 0, where);
        PostMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, where);
        PostMessageA(panel, WM_LBUTTONUP, 0, where);
        EXPECT_TRUE(waitFor([&] { return contentOf(output).rfind("component ", 0) == 0 && contentOf(output).size() > 10; }, 30))
            << contentOf(output);
        EXPECT_FALSE(program.window("#32770", nullptr)) << "no message box";

        PostMessageA(frame, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.exitCode(), 0u);
    }
    EXPECT_TRUE(serverLeft(60)) << "CKavrel.exe did not leave";
}
