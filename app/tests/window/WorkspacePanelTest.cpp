// The workspace task panel of AppKavrel.exe on the simulated board: its groups and items after
// the default project connected, its links (Disconnect, Connect, a recent document) clicked with
// the mouse messages a user's click gives.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "PanelItems.h"
#include "ProgramHarness.h"
#include "Screenshot.h"

using namespace appkavreltest;

namespace {

using Entry = LoggedPanelEntry;

// The panel as the test frame logs it on request: groups and their items, top to bottom.
std::vector<Entry> panelOf(BoardProgram& app)
{
    return app.loggedPanel();
}

std::vector<unsigned> groupIds(const std::vector<Entry>& panel)
{
    std::vector<unsigned> ids;
    for (const Entry& entry : panel)
        if (entry.group)
            ids.push_back(entry.id);
    return ids;
}

// The ids of the group's items in order.
std::vector<unsigned> itemIds(const std::vector<Entry>& panel, unsigned group)
{
    std::vector<unsigned> ids;
    bool inside = false;
    for (const Entry& entry : panel) {
        if (entry.group)
            inside = entry.id == group;
        else if (inside)
            ids.push_back(entry.id);
    }
    return ids;
}

const Entry* find(const std::vector<Entry>& panel, unsigned id, bool group = false)
{
    for (const Entry& entry : panel)
        if (entry.id == id && entry.group == group)
            return &entry;
    return nullptr;
}

using guiprobe::click;

// The panel once the connection group leads with the link and caption the state gives: the frame
// may log an event before the panel has handled it, and a dump asked for while the panel waits on
// CKavrel.exe shows it half updated.
std::vector<Entry> settledPanel(BoardProgram& app, unsigned leadingLink, const std::string& caption)
{
    std::vector<Entry> panel;
    waitFor(
        [&] {
            panel = panelOf(app);
            const Entry* group = find(panel, 1, true);
            const std::vector<unsigned> items = itemIds(panel, 1);
            return group && group->caption == caption && !items.empty() && items.front() == leadingLink &&
                   items.back() == 7;
        },
        30);
    return panel;
}

long countOf(const Lines& lines, const std::string& line)
{
    return std::count(lines.begin(), lines.end(), line);
}

} // namespace

TEST(AppKavrelWorkspacePanel, FollowsTheConnectedProjectAndRunsItsLinks)
{
    BoardProgram app({testFrame()}, {{"RecentDocuments", "c:\\work\\board.csv"}});
    ASSERT_TRUE(app.mainWindow());
    HWND panelHandle = workspacePanel(app.mainWindow());
    ASSERT_TRUE(panelHandle) << "the workspace bar hosts the task panel";

    // Connected: Connection on top, the chip's group (the PC has none), Recent Documents.
    std::vector<Entry> panel = settledPanel(app, 4, "Connection (connected)");
    ASSERT_EQ((std::vector<unsigned>{1, 10000, 8}), groupIds(panel));
    EXPECT_EQ("Connection (connected)", find(panel, 1, true)->caption);
    EXPECT_EQ("Available actions for " + find(panel, 10000, true)->caption, find(panel, 10000, true)->tooltip);
    EXPECT_NE("[Unnamed Component]", find(panel, 10000, true)->caption);
    const std::vector<unsigned> connection = itemIds(panel, 1);
    ASSERT_GE(connection.size(), 5u);
    EXPECT_EQ((std::vector<unsigned>{4, 2, 6, 5}), std::vector<unsigned>(connection.begin(), connection.begin() + 4))
        << "Disconnect first, then the items in the order they were made";
    EXPECT_EQ(7u, connection.back()) << "the connection text closes the group";
    ASSERT_TRUE(find(panel, 2) && find(panel, 4) && find(panel, 7));
    const std::string text = find(panel, 7)->caption;
    // The PC first, each on the bus: "<name> <connector> to <names> <connectors>".
    EXPECT_EQ("Connections:\\n - PC Ethernet to " + std::string(kChipName) + " TCP", text)
        << "the PC and the chip share the TCP bus";
    EXPECT_EQ("create new or attach to existing connection", find(panel, 2)->tooltip);

    // The recent document of the settings: its file name as caption, the whole path as tooltip;
    // a click opens it.
    ASSERT_EQ((std::vector<unsigned>{30000}), itemIds(panel, 8)) << [&] {
        std::string all;
        for (const std::string& line : app.log())
            all += line + "\n";
        return all;
    }();
    ASSERT_TRUE(find(panel, 30000));
    EXPECT_EQ("board.csv", find(panel, 30000)->caption);
    EXPECT_EQ("c:\\work\\board.csv", find(panel, 30000)->tooltip);
    EXPECT_NE("", kvtest::takeScreenshot(GetParent(panelHandle), "appkavrel/workspace"));
    click(panelHandle, find(panel, 30000)->centre);
    EXPECT_TRUE(waitFor([&] { return countOf(app.log(), "openDocument c:\\work\\board.csv 0") == 1; }, 20))
        << "the document manager is asked to open the path";

    // Disconnect, then Connect, by their links: the caption, the links and the chip's commands follow.
    click(panelHandle, find(panel, 4)->centre);
    ASSERT_TRUE(waitFor([&] { return countOf(app.log(), "event 3") == 1; }, 30)) << "the Disconnect link disconnects";
    panel = settledPanel(app, 3, "Connection (disconnected)");
    ASSERT_TRUE(find(panel, 3)) << "Connect leads the disconnected project's links";
    EXPECT_FALSE(find(panel, 4));
    EXPECT_EQ((std::vector<unsigned>{1, 10000, 8}), groupIds(panel)) << "the component group stays";
    click(panelHandle, find(panel, 3)->centre);
    ASSERT_TRUE(waitFor([&] { return countOf(app.log(), "event 4") == 2; }, 60)) << "the Connect link connects";
    panel = settledPanel(app, 4, "Connection (connected)");
    EXPECT_TRUE(find(panel, 4)) << "Disconnect leads the connected project's links";
    EXPECT_FALSE(find(panel, 3));
    EXPECT_FALSE(app.program().window("#32770", nullptr)) << "no message box on the way";
    EXPECT_TRUE(app.close());
}
