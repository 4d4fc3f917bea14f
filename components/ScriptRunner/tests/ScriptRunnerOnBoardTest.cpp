// AppKavrel.exe as shipped (its shipped "AppKavrel.ini", the validity time limit set in a section
// of its own) on the simulated board, the fixture chip's database given register access by name
// and scripts: the workspace panel's group of the chip offers the script whose validity function
// returns True and none of those returning False, 5 or "x"; an endless validity function is given
// up at the profile's limit and the panel still lists; a click on the script's item runs
// MainScript with the chip component of CKavrel.exe, which reads and writes the chip's registers.
#include <windows.h>

#include <gtest/gtest.h>

#include "PanelItems.h"
#include "ProgramHarness.h"
#include "Screenshot.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace appkavreltest;

namespace {

std::string xmlText(const std::string& text)
{
    std::string out;
    for (const char c : text)
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    return out;
}

// The fixture chip with register access by name and five database scripts; MainScript of "Valid"
// writes STATUS, reads CTRL and writes the component's instance id (read from CKavrel.exe) and
// CTRL's read into the file.
void addScriptsToChipDatabase(const std::string& appData, const std::string& output)
{
    addRegistersByName(appData);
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
    // Each step's line written as it is done, so that a failing step shows where.
    const std::string main = "Sub MainScript(c) : Set f = CreateObject(\"Scripting.FileSystemObject\").CreateTextFile(\"" +
                             output + "\", True) : f.WriteLine \"component \" & c.InstanceId : "
                             "c.RegisterWrite \"STATUS\", &H5A : f.WriteLine \"written\" : "
                             "r = c.RegisterRead(\"CTRL\") : "
                             "f.WriteLine \"read \" & c.GetFeature(\"kvsim-regread\").GetResultText(r, 80, 0) : "
                             "f.Close : End Sub";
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
    return std::any_of(items.begin(), items.end(), [&](const PanelItem& item) { return item.tooltip == caption; });
}

} // namespace

TEST(ScriptRunnerOnBoard, TheChipsValidScriptIsOfferedAndAClickRunsItWithTheComponentOnTheBoard)
{
    std::string output;
    ShippedProgram shipped;
    shipped.chipDatabase = [&](const std::string& appData) {
        output = appData + "\\main-script.txt";
        addScriptsToChipDatabase(appData, output);
    };
    shipped.profileLines = "[ScriptRunner]\nValidityTimeLimit=2000\n";
    BoardProgram app(shipped);
    ASSERT_TRUE(app.mainWindow()) << "no main frame";
    HWND panel = workspacePanel(app.mainWindow());
    ASSERT_TRUE(panel) << "no workspace panel";
    app.board().query("chip set 37 1234 ab cd");
    // The script is listed as the project loads, before it connects; the console's item comes
    // with the connection, the last change of the chip's group.
    std::vector<PanelItem> items;
    ASSERT_TRUE(waitFor([&] { return hasCaption(items = panelItems(panel), "Console"); }, 120))
        << "the project did not connect: " << describedPanel(panel);
    ASSERT_TRUE(hasCaption(items, "Valid")) << "no script command in the panel: " << describedPanel(panel);
    for (const char* hidden : {"Endless", "False", "Five", "Text"})
        EXPECT_FALSE(hasCaption(items, hidden)) << hidden;
    EXPECT_NE(kvtest::takeScreenshot(app.mainWindow(), "scriptrunner/task-panel"), "");

    // A click runs MainScript with the chip component of CKavrel.exe: STATUS written on the chip,
    // CTRL read from it.
    const auto valid = std::find_if(items.begin(), items.end(), [](const PanelItem& item) { return item.tooltip == "Valid"; });
    EXPECT_EQ(valid->group, kChipName);
    ASSERT_TRUE(clickPanelItemWhenShown(panel, "Valid", 30, kChipName)) << describedPanel(panel);
    EXPECT_TRUE(waitFor([&] { return contentOf(output).find("read ") != std::string::npos; }, 30)) << contentOf(output);
    EXPECT_EQ(contentOf(output).rfind("component ", 0), 0u) << contentOf(output);
    EXPECT_NE(contentOf(output).find("0xABCD"), std::string::npos) << contentOf(output);
    EXPECT_NE(app.board().query("chip get 37 20 2").find("5a"), std::string::npos) << app.board().query("chip get 37 20 2");
    EXPECT_FALSE(app.program().window("#32770", nullptr)) << "no message box";
    EXPECT_TRUE(app.close());
}
