// The memory viewer in the program as shipped: AppKavrel.exe with the modules of its shipped
// "AppKavrel.ini" and the GUI probe after them, CKavrel.exe and the
// simulated board, whose chip has a "MemoryAccessor" over the simulator's RAM. The chip's memory
// item of the workspace panel, clicked, opens the worksheet; the test types into it with posted
// messages, reads what it shows through its copy command and checks the chip's RAM through the
// simulator's control channel; then a page's read cancelled while the chip takes it slowly, an
// upload of a HEX file and downloads, one of them stopped. Screenshots under
// build/artifacts/memorypane/.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "PanelItems.h"
#include "ProgramHarness.h"
#include "guiprobe/Windows.h"
#include "Screenshot.h"

using namespace appkavreltest;

namespace {

constexpr const char* kMemoryCommand = "Memory (0x0-0x10000)";
constexpr int kViewId = 2028;
constexpr int kAddressBoxId = 32794;
constexpr int kRefreshId = 32799;
constexpr int kWriteImmediatelyId = 32800;
constexpr int kWriteDataId = 32801;
constexpr int kHexEditorId = 2013;
constexpr int kCopyTextCommand = 1025;
constexpr int kSelectAllCommand = 57642;
constexpr int kPathEdit = 2020;
constexpr int kOffsetEdit = 2021;
constexpr int kSizeEdit = 2022;
constexpr int kStatusLine = 2029;

using guiprobe::clipboardText;
using guiprobe::descendant;
using guiprobe::sendCommand;
using guiprobe::setText;
using guiprobe::textOf;

void command(HWND window, int id)
{
    guiprobe::postCommand(window, static_cast<unsigned>(id));
}

// The hex editor's lines as its copy command gives them, the whole range selected.
std::string shownLines(HWND editor)
{
    sendCommand(editor, kSelectAllCommand);
    sendCommand(editor, kCopyTextCommand);
    return clipboardText();
}

// The copied line of the address, lower case, as the hex editor copies it ("00001230  41 42 ...").
std::string copiedLine(const std::string& copied, unsigned address)
{
    char head[16];
    std::snprintf(head, sizeof head, "%08x", address);
    const size_t at = copied.find(head);
    return at == std::string::npos ? std::string() : copied.substr(at, copied.find("\r\n", at) - at);
}

// The file name box of a file dialog: its one edit (its other boxes are drop-down lists).
HWND fileNameBox(HWND dialog)
{
    return guiprobe::descendantWhere(dialog, [](HWND child) {
        return lstrcmpiA(guiprobe::classOf(child).c_str(), "Edit") == 0 && IsWindowVisible(child);
    });
}

std::vector<unsigned char> fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The simulator's "ok 01 02 ..." as bytes.
std::vector<unsigned char> ramBytes(SimulatedBoard& board, unsigned address, unsigned count)
{
    char request[64];
    std::snprintf(request, sizeof request, "ram-get 37 %x %u", address, count);
    std::istringstream words(board.query(request));
    std::vector<unsigned char> bytes;
    std::string word;
    while (words >> word)
        if (word != "ok")
            bytes.push_back(static_cast<unsigned char>(std::stoul(word, nullptr, 16)));
    return bytes;
}

// AppKavrel.exe as shipped, with the probe, on the fixture board.
class MemoryProgram : public BoardProgram {
public:
    MemoryProgram() : BoardProgram(ShippedProgram{{guiProbe()}}) {}

    // The MDI children titled like the memory worksheet.
    std::vector<HWND> worksheets(const char* title) const
    {
        std::vector<HWND> found;
        for (HWND child : guiprobe::mdiChildren(mainWindow()))
            if (guiprobe::titleOf(child).find(title) != std::string::npos)
                found.push_back(child);
        return found;
    }
};

std::string joined(const Lines& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "; ";
    return text;
}

} // namespace

TEST(MemoryPaneApp, TaskPanelWorksheetEditsUploadAndDownloadOnTheSimulatedChip)
{
    MemoryProgram app;
    ASSERT_TRUE(app.mainWindow()) << "no main frame";
    HWND frame = app.mainWindow();
    const guiprobe::Probe probe = app.probe();

    // The shell lists the connected chip's accessor once, and the panel shows its command under
    // the chip; a click opens one worksheet, a second click the same one.
    Lines listed;
    ASSERT_TRUE(waitFor([&] {
        listed = probe.ask("memory");
        return std::find(listed.begin(), listed.end(), std::string("command ") + kMemoryCommand) != listed.end();
    })) << joined(listed);
    // The chip's second accessor never connects: it is there, but no command is listed for it.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "accessor true"), 1) << joined(listed);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "accessor false"), 1) << joined(listed);
    EXPECT_EQ(std::count_if(listed.begin(), listed.end(), [](const std::string& line) { return line.rfind("command Memory", 0) == 0; }), 1)
        << joined(listed);
    const std::string title = kMemoryCommand;
    HWND panel = workspacePanel(frame);
    ASSERT_TRUE(panel) << "no workspace panel";
    app.board().query("ram-set 37 0 de ad be ef");
    const unsigned long before = std::stoul(app.board().query("pipe total"));
    for (int click = 0; click < 2; ++click) {
        ASSERT_TRUE(clickPanelItemWhenShown(panel, kMemoryCommand, 60, kChipName))
            << "no memory item under the chip: " << describedPanel(panel);
        ASSERT_TRUE(waitFor([&] { return app.worksheets(title.c_str()).size() == 1; })) << "no worksheet";
    }
    EXPECT_FALSE(waitFor([&] { return app.worksheets(title.c_str()).size() > 1; }, 2)) << "a second worksheet";
    HWND worksheet = app.worksheets(title.c_str()).at(0);
    HWND view = nullptr;
    ASSERT_TRUE(waitFor([&] {
        view = GetParent(descendant(worksheet, kRefreshId));
        return view != nullptr;
    }));
    HWND editor = descendant(view, kHexEditorId);
    HWND addressBox = descendant(view, kAddressBoxId);
    ASSERT_TRUE(editor && addressBox);
    EXPECT_EQ(GetDlgCtrlID(view), kViewId);
    EXPECT_EQ(app.worksheets(title.c_str()).size(), 1u);
    // The opened view reads its first page from the chip: its bytes, never "xx", after traffic.
    std::string first;
    EXPECT_TRUE(waitFor([&] { return (first = copiedLine(shownLines(editor), 0)).find("de ad be ef") != std::string::npos; }))
        << first;
    EXPECT_GT(std::stoul(app.board().query("pipe total")), before) << "the page's read put nothing on the wire";

    // An address typed into the box and Enter, then Refresh: the page shows the chip's bytes.
    app.board().query("ram-set 37 1230 4b 61 76 72 65 6c 21 00 10 20 30 40 50 60 70 80");
    setText(addressBox, "0x1230");
    HWND addressEdit = GetWindow(addressBox, GW_CHILD);
    ASSERT_TRUE(addressEdit);
    PostMessageA(addressEdit, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(descendant(view, kRefreshId), BM_CLICK, 0, 0);
    std::string line;
    ASSERT_TRUE(waitFor([&] {
        line = copiedLine(shownLines(editor), 0x1230);
        return line.find("4b 61 76 72 65 6c 21 00") != std::string::npos;
    })) << line;
    EXPECT_NE(line.find("10 20 30 40 50 60 70 80"), std::string::npos) << line;
    EXPECT_FALSE(kvtest::takeScreenshot(frame, "memorypane/worksheet").empty());

    // Write Immediately on: two digits typed at the caret (the range's first byte, where the
    // view put it) change the chip at once.
    app.board().query("ram-set 37 0 11 22 33");
    PostMessageA(editor, WM_CHAR, 'a', 1);
    PostMessageA(editor, WM_CHAR, '5', 1);
    EXPECT_TRUE(waitFor([&] { return ramBytes(app.board(), 0, 1) == std::vector<unsigned char>{0xA5}; }, 30));

    // Off: what is typed stays pending until Write Data.
    PostMessageA(descendant(view, kWriteImmediatelyId), BM_CLICK, 0, 0);
    HWND writeData = descendant(view, kWriteDataId);
    ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(writeData) != FALSE; }));
    for (char typed : {'3', 'c', 'd', '4'})
        PostMessageA(editor, WM_CHAR, typed, 1);
    ASSERT_TRUE(waitFor([&] { return copiedLine(shownLines(editor), 0).find("a5 3c d4") != std::string::npos; }))
        << copiedLine(shownLines(editor), 0);
    EXPECT_EQ(ramBytes(app.board(), 1, 2), (std::vector<unsigned char>{0x22, 0x33}));
    PostMessageA(writeData, BM_CLICK, 0, 0);
    EXPECT_TRUE(waitFor([&] { return ramBytes(app.board(), 1, 2) == std::vector<unsigned char>{0x3C, 0xD4}; }, 30));
    PostMessageA(descendant(view, kWriteImmediatelyId), BM_CLICK, 0, 0);
    ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(writeData) == FALSE; }));

    // Cancel while the chip takes the page's read slowly. Typing moved the page to the caret at
    // 0: back to 0x1230 and Refresh. The page's last line changed on the chip first, so when it
    // shows the new bytes, the page has been read and no transfer is left before the pipe is paced.
    app.board().query("ram-set 37 13c0 9a 9b 9c 9d");
    setText(addressBox, "0x1230");
    PostMessageA(addressEdit, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(descendant(view, kRefreshId), BM_CLICK, 0, 0);
    ASSERT_TRUE(waitFor([&] {
        const std::string lines = shownLines(editor);
        line = copiedLine(lines, 0x13c0);
        return line.find("9a 9b 9c 9d") != std::string::npos &&
               copiedLine(lines, 0x1230).find("4b 61 76 72 65 6c 21 00") != std::string::npos;
    })) << line;
    // The bytes one read of the page sends to the board, from a Refresh of its own.
    const auto total = [&] { return std::stoul(app.board().query("pipe total")); };
    app.board().query("ram-set 37 13c0 9e 9f");
    unsigned long sent = total();
    sendCommand(view, kRefreshId);
    ASSERT_TRUE(waitFor([&] { return copiedLine(shownLines(editor), 0x13c0).find("9e 9f 9c 9d") != std::string::npos; }));
    const unsigned long request = total() - sent;
    ASSERT_GT(request, 1u);

    // Paced, the board takes that request byte by byte; the cancel comes after its first byte.
    const unsigned cancel = probe.commandId("MID_ACTIVE_TASK_CANCEL_CANCEL");
    ASSERT_TRUE(cancel);
    app.board().query("pipe rate 5");
    sent = total();
    sendCommand(view, kRefreshId);
    ASSERT_TRUE(waitFor([&] { return total() > sent; }));
    line = copiedLine(shownLines(editor), 0x1230);
    EXPECT_NE(line.find("?? ?? ??"), std::string::npos) << "the read ended before the cancel: " << line;
    // The open transactions, as the probe reads them in the program.
    const auto openTransactions = [&] {
        const std::optional<Lines> answer = probe.answer("transactions");
        if (!answer)
            return Lines{"no answer"};
        Lines open;
        for (const std::string& line : *answer)
            if (line.rfind("transaction 1 ", 0) == 0 || line.rfind("failed", 0) == 0)
                open.push_back(line);
        return open;
    };
    // The page's read is the one transaction open, named after it ("Reading 416 Bytes at ...").
    Lines open = openTransactions();
    const std::string reading = "transaction 1 Reading ";
    const std::string at = " Bytes at address 0x1230";
    EXPECT_TRUE(open.size() == 1 && open[0].rfind(reading, 0) == 0 && open[0].size() > at.size() &&
                open[0].compare(open[0].size() - at.size(), at.size(), at) == 0)
        << joined(open);
    // Posted, as a click gives it: a command sent from this process could make no call to the
    // core while the program had not replied.
    PostMessageA(view, WM_COMMAND, MAKEWPARAM(cancel, 0), 0);
    EXPECT_LT(total() - sent, request) << "the cancel came after the request";
    // The core's read goes on; once the board takes no more bytes it has ended: its cells
    // unreadable (painted "xx"; copied, as any byte not at hand, "??") when the core gave up, or
    // the chip's bytes when its answer made it back.
    unsigned long seen = total();
    DWORD since = GetTickCount();
    ASSERT_TRUE(waitFor([&] {
        const unsigned long now = total();
        if (now != seen) {
            seen = now;
            since = GetTickCount();
        }
        return GetTickCount() - since > 600; // three of the pace's byte times
    }));
    EXPECT_FALSE(kvtest::takeScreenshot(frame, "memorypane/cancelled").empty());
    std::printf("note: the page after the cancel: %s\n", copiedLine(shownLines(editor), 0x1230).c_str());
    app.board().query("pipe rate 0");
    // Then the chip changes, and Refresh shows its new bytes, never the cancelled read's answer.
    app.board().query("ram-set 37 1230 c0 ff ee");
    PostMessageA(descendant(view, kRefreshId), BM_CLICK, 0, 0);
    EXPECT_TRUE(waitFor([&] {
        line = copiedLine(shownLines(editor), 0x1230);
        return line.find("c0 ff ee 72 65 6c 21 00") != std::string::npos;
    }, 20)) << line;
    // No transfer of the view is left open in the core.
    EXPECT_TRUE(waitFor([&] { return (open = openTransactions()).empty(); }, 10)) << joined(open);

    // Upload: a HEX file with data at 0x100 and a hole, offset 0x1000, lands at 0x1100 and
    // leaves the hole's bytes alone.
    app.board().query("ram-set 37 1100 ee ee ee ee ee ee ee ee");
    const std::string image = app.folders().temp() + "\\image.hex";
    std::ofstream(image, std::ios::binary) << ":040100001122334451\r\n:0201060055663C\r\n:00000001FF\r\n";
    const unsigned upload = probe.commandId("MID_MEMORY_UPLOAD");
    const unsigned download = probe.commandId("MID_MEMORY_DOWNLOAD");
    ASSERT_TRUE(upload && download);
    command(view, static_cast<int>(upload));
    HWND dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = app.program().window("#32770", "Upload file to memory")) != nullptr; }));
    HWND start = GetDlgItem(dialog, IDOK);
    EXPECT_EQ(textOf(start), "Upload");
    EXPECT_FALSE(IsWindowEnabled(start));
    setText(GetDlgItem(dialog, kPathEdit), image);
    setText(GetDlgItem(dialog, kOffsetEdit), "0x1000");
    ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(start) != FALSE; }));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kSizeEdit)));
    EXPECT_FALSE(kvtest::takeScreenshot(dialog, "memorypane/upload").empty());
    PostMessageA(start, BM_CLICK, 0, 0);
    EXPECT_TRUE(waitFor([&] { return textOf(GetDlgItem(dialog, kStatusLine)) == "Upload succeeded."; }))
        << textOf(GetDlgItem(dialog, kStatusLine));
    EXPECT_EQ(ramBytes(app.board(), 0x1100, 8),
              (std::vector<unsigned char>{0x11, 0x22, 0x33, 0x44, 0xEE, 0xEE, 0x55, 0x66}));
    PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(dialog); }));

    // Write Immediately off: the upload's bytes wait in the view and are written when it ends.
    app.board().query("ram-set 37 2100 ee ee ee ee");
    PostMessageA(descendant(view, kWriteImmediatelyId), BM_CLICK, 0, 0);
    ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(descendant(view, kWriteDataId)) != FALSE; }));
    command(view, static_cast<int>(upload));
    ASSERT_TRUE(waitFor([&] { return (dialog = app.program().window("#32770", "Upload file to memory")) != nullptr; }));
    start = GetDlgItem(dialog, IDOK);
    setText(GetDlgItem(dialog, kPathEdit), image);
    setText(GetDlgItem(dialog, kOffsetEdit), "0x2000");
    ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(start) != FALSE; }));
    PostMessageA(start, BM_CLICK, 0, 0);
    EXPECT_TRUE(waitFor([&] { return textOf(GetDlgItem(dialog, kStatusLine)) == "Upload succeeded."; }))
        << textOf(GetDlgItem(dialog, kStatusLine));
    EXPECT_TRUE(waitFor([&] { return ramBytes(app.board(), 0x2100, 4) == std::vector<unsigned char>{0x11, 0x22, 0x33, 0x44}; }, 30))
        << "the pending upload was not written";
    EXPECT_EQ(textOf(GetDlgItem(dialog, kStatusLine)), "Upload succeeded.");
    PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(dialog); }));
    PostMessageA(descendant(view, kWriteImmediatelyId), BM_CLICK, 0, 0);
    ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(descendant(view, kWriteDataId)) == FALSE; }));

    // Download of a range: the file holds the chip's bytes.
    const std::string saved = app.folders().temp() + "\\range.bin";
    command(view, static_cast<int>(download));
    ASSERT_TRUE(waitFor([&] { return (dialog = app.program().window("#32770", "Download memory to file")) != nullptr; }));
    start = GetDlgItem(dialog, IDOK);
    setText(GetDlgItem(dialog, kPathEdit), saved);
    setText(GetDlgItem(dialog, kOffsetEdit), "0x1100");
    setText(GetDlgItem(dialog, kSizeEdit), "0x140");
    ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(start) != FALSE; }));
    PostMessageA(start, BM_CLICK, 0, 0);
    EXPECT_TRUE(waitFor([&] { return textOf(GetDlgItem(dialog, kStatusLine)) == "Download succeeded."; }))
        << textOf(GetDlgItem(dialog, kStatusLine));
    EXPECT_EQ(fileBytes(saved), ramBytes(app.board(), 0x1100, 0x140));

    // Stop while the chip does not answer: the download ends as cancelled, without a message.
    app.board().query("pipe hold on");
    const std::string stopped = app.folders().temp() + "\\stopped.bin";
    setText(GetDlgItem(dialog, kPathEdit), stopped);
    ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(start) != FALSE; }));
    PostMessageA(start, BM_CLICK, 0, 0);
    HWND stop = GetDlgItem(dialog, IDCANCEL);
    ASSERT_TRUE(waitFor([&] { return textOf(stop) == "Stop"; }));
    PostMessageA(stop, BM_CLICK, 0, 0);
    EXPECT_TRUE(waitFor([&] { return textOf(GetDlgItem(dialog, kStatusLine)) == "Download canceled."; }))
        << textOf(GetDlgItem(dialog, kStatusLine));
    app.board().query("pipe hold off");
    EXPECT_EQ(textOf(stop), "Close");
    EXPECT_FALSE(exists(stopped));
    PostMessageA(stop, BM_CLICK, 0, 0);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(dialog); }));

    // Disconnected by the panel's link, the chip offers no memory command; connected again, the
    // item is back, and the worksheet it brings reads the chip.
    PanelItem shown;
    ASSERT_TRUE(clickPanelItemWhenShown(panel, "Disconnect", 30)) << describedPanel(panel);
    EXPECT_TRUE(waitFor([&] { return !findPanelItem(panel, kMemoryCommand, shown); }, 30)) << describedPanel(panel);
    ASSERT_TRUE(clickPanelItemWhenShown(panel, "Connect", 30)) << describedPanel(panel);
    ASSERT_TRUE(clickPanelItemWhenShown(panel, kMemoryCommand, 60, kChipName)) << describedPanel(panel);
    EXPECT_TRUE(waitFor([&] { return app.worksheets(title.c_str()).size() == 1; }));
    app.board().query("ram-set 37 1230 5e 11");
    sent = total();
    PostMessageA(descendant(view, kRefreshId), BM_CLICK, 0, 0);
    EXPECT_TRUE(waitFor([&] { return copiedLine(shownLines(editor), 0x1230).find("5e 11 ee") != std::string::npos; }, 30))
        << copiedLine(shownLines(editor), 0x1230);
    EXPECT_GT(total(), sent) << "Refresh put nothing on the wire";

    // Save Settings: the project is disconnected while the user picks the file, so the chip offers
    // no memory command then; saved and connected again, the item opens the worksheet, and
    // Refresh reads the chip.
    ASSERT_TRUE(clickPanelItemWhenShown(panel, "save current connection settings to file", 30)) << describedPanel(panel);
    HWND question = nullptr;
    ASSERT_TRUE(waitFor([&] { return (question = app.program().window("#32770", "Save Current Settings")) != nullptr; }, 30));
    PostMessageA(GetDlgItem(question, IDYES), BM_CLICK, 0, 0);
    HWND saving = nullptr;
    ASSERT_TRUE(waitFor([&] { return (saving = app.program().window("#32770", "Save Connection Configuration")) != nullptr; }, 30));
    EXPECT_TRUE(waitFor([&] { return !findPanelItem(panel, kMemoryCommand, shown); }, 30)) << describedPanel(panel);
    HWND savedName = fileNameBox(saving);
    ASSERT_TRUE(savedName) << textsOf(saving);
    setText(savedName, app.folders().temp() + "\\saved.kv7-cfg");
    PostMessageA(GetDlgItem(saving, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(saving); }, 30));
    ASSERT_TRUE(clickPanelItemWhenShown(panel, kMemoryCommand, 60, kChipName)) << describedPanel(panel);
    app.board().query("ram-set 37 1230 77 66");
    sent = total();
    PostMessageA(descendant(view, kRefreshId), BM_CLICK, 0, 0);
    EXPECT_TRUE(waitFor([&] { return copiedLine(shownLines(editor), 0x1230).find("77 66 ee") != std::string::npos; }, 30))
        << copiedLine(shownLines(editor), 0x1230);
    EXPECT_GT(total(), sent) << "Refresh put nothing on the wire after the save";
    EXPECT_TRUE(exists(app.folders().temp() + "\\saved.kv7-cfg"));

    // Load Settings of a copy of the project: the worksheet closes with the old project, the
    // loaded one's chip offers its memory, and its worksheet reads the chip.
    const std::string copy = app.folders().temp() + "\\board.kv7-cfg";
    ASSERT_TRUE(CopyFileA(app.folders().defaultSettingsFile().c_str(), copy.c_str(), FALSE));
    ASSERT_TRUE(clickPanelItemWhenShown(panel, "load connection from settings file", 30)) << describedPanel(panel);
    HWND picker = nullptr;
    ASSERT_TRUE(waitFor([&] { return (picker = app.program().window("#32770", nullptr)) != nullptr; }, 30));
    HWND name = fileNameBox(picker);
    ASSERT_TRUE(name) << textsOf(picker);
    setText(name, copy);
    PostMessageA(GetDlgItem(picker, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(waitFor([&] { return app.worksheets(title.c_str()).empty(); }, 60)) << "the worksheet stays";
    app.board().query("ram-set 37 0 c4 c5 c6");
    ASSERT_TRUE(clickPanelItemWhenShown(panel, kMemoryCommand, 90, kChipName)) << describedPanel(panel);
    ASSERT_TRUE(waitFor([&] { return app.worksheets(title.c_str()).size() == 1; })) << "no worksheet after the load";
    worksheet = app.worksheets(title.c_str()).at(0);
    ASSERT_TRUE(waitFor([&] { return (view = GetParent(descendant(worksheet, kRefreshId))) != nullptr; }));
    editor = descendant(view, kHexEditorId);
    EXPECT_TRUE(waitFor([&] { return (first = copiedLine(shownLines(editor), 0)).find("c4 c5 c6") != std::string::npos; }, 30))
        << first;
    EXPECT_FALSE(kvtest::takeScreenshot(frame, "memorypane/after-load").empty());
    EXPECT_FALSE(app.program().window("#32770", nullptr)) << "a box: " << textsOf(app.program().window("#32770", nullptr));

    // Closing the worksheet, then the program.
    PostMessageA(worksheet, WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitFor([&] { return app.worksheets(title.c_str()).empty(); }));
}
