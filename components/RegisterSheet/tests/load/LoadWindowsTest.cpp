// The load's real dialogs and message boxes under Xvfb, shown on the document's worker and
// answered from another thread: the chip mapping grid edited in place (a chip chosen from the
// combo box, "Do not import" typed), the component choice, and the messages' texts.
#include "LoadFixture.h"
#include "MappingDialogGrid.h"

#include "Screenshot.h"

#include "DocumentLoad.h"

#include <atomic>

namespace {

using namespace loadtest;
using RegisterDocument::RegisterSheet;

constexpr int kComponentList = 6001;

void sendKey(HWND window, UINT vk)
{
    SendMessageTimeoutA(window, WM_KEYDOWN, vk, 0, SMTO_ABORTIFHUNG, 10000, nullptr);
}

// A click on a cell: the first selects it, a click on the selected cell opens its editor after a
// pause.
void click(HWND grid, int x, int y)
{
    PostMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

using mappingdialog::gridOf;

HWND comboOf(HWND grid)
{
    return FindWindowExA(grid, nullptr, "ComboBox", nullptr);
}

// The combo box is there before its edit child is made: it is ready once shown with its edit.
bool comboReady(HWND combo)
{
    return combo && IsWindowVisible(combo) && FindWindowExA(combo, nullptr, "Edit", nullptr);
}

// Maps the row whose second cell holds the point: the combo box's item `choice`, or the typed
// text when no item has it. False when no combo box opened.
bool mapRowAt(HWND grid, int x, int y, const char* choice)
{
    HWND combo = nullptr;
    for (int attempt = 0; attempt < 5 && !combo; ++attempt) {
        click(grid, x, y);
        waitFor([&] { return (combo = comboOf(grid)) != nullptr; }, 3000);
    }
    if (!combo || !waitFor([&] { return comboReady(combo); }, 10000))
        return false;
    const LRESULT item = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(choice));
    SendMessageA(combo, CB_SETCURSEL, item == CB_ERR ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(item), 0);
    HWND edit = FindWindowExA(combo, nullptr, "Edit", nullptr);
    if (!edit)
        return false;
    if (item == CB_ERR)
        SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(choice));
    sendKey(edit, VK_RETURN);
    return waitFor([&] { return !IsWindow(combo); }, 10000);
}

TEST_F(LoadTest, MappingDialogMapsAChipAndLeavesOutTheOneNotImported)
{
    // Rows in name order: CHIP-A (mapped to itself), OLD-A, OLD-B.
    const std::string path = writeFile("map.csv", "RegisterName,Bitfield,ChipID\r\n"
                                                  "CTRL,,CHIP-A\r\n"
                                                  "GAMMA,,OLD-B\r\n"
                                                  "STATUS,,OLD-A");
    RegisterSheet& document = newDocument(path);
    std::string title;
    std::string warning;
    std::atomic<bool> mappedA{false};
    std::atomic<bool> leftOutB{false};
    bool loaded = false;
    {
        DialogWatcher watcher([&](HWND box) {
            if (windowText(box) == "Map Document Chips") {
                title = windowText(box);
                HWND grid = gridOf(box);
                // Rows of 17 pixels below a header of 19; the second column from x 200.
                mappedA = mapRowAt(grid, 280, 45, "CHIP-A");
                leftOutB = mapRowAt(grid, 280, 62, "Do not import");
                kvtest::takeScreenshot(box, "registersheet/map-chips");
                PostMessageA(box, WM_COMMAND, IDOK, 0);
                return;
            }
            warning = staticTexts(box);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        loaded = document.loadFrom(project(), RegisterDocument::windowLoadDialogs());
        EXPECT_EQ(watcher.answered(), 2);
    }
    EXPECT_EQ(title, "Map Document Chips");
    EXPECT_TRUE(mappedA);
    EXPECT_TRUE(leftOutB);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(described(document), (std::vector<std::string>{"CHIP-A:a-ctrl", "CHIP-A:a-status"}));
    EXPECT_NE(warning.find("1 registers out of 3 couldn't be recognized for the selected component.\nThis can happen when "
                           "chip database used to create document does not match currently loaded database."),
              std::string::npos)
        << warning;
}

TEST_F(LoadTest, ComponentChoiceAndTheLoadsMessageBoxes)
{
    const std::string path = writeFile("choose.csv", "RegisterName,Bitfield\r\nGAMMA,\r\nNOPE,");
    struct Case {
        const char* name;
        UINT button;
        bool result;
        std::vector<std::string> registers;
        int dialogs;
    };
    const Case cases[] = {{"chip B chosen", IDOK, true, {"CHIP-B:b-gamma"}, 2}, {"cancelled", IDCANCEL, false, {}, 1}};
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        RegisterSheet& document = newDocument(path);
        std::vector<std::string> listed;
        std::string message;
        bool loaded = false;
        {
            DialogWatcher watcher([&](HWND box) {
                if (windowText(box) != "Select Electronic Component") {
                    message = staticTexts(box);
                    PostMessageA(box, WM_COMMAND, IDOK, 0);
                    return;
                }
                HWND list = GetDlgItem(box, kComponentList);
                const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
                for (int i = 0; i < count; ++i) {
                    char text[128] = {};
                    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
                    listed.push_back(text);
                }
                const LRESULT chip = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>("CHIP-B"));
                SendMessageA(list, LB_SETCURSEL, chip, 0);
                SendMessageA(box, WM_COMMAND, MAKEWPARAM(kComponentList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
                PostMessageA(box, WM_COMMAND, item.button, 0);
            });
            loaded = document.loadFrom(project(), RegisterDocument::windowLoadDialogs());
            EXPECT_EQ(watcher.answered(), item.dialogs);
        }
        EXPECT_EQ(loaded, item.result);
        EXPECT_EQ(listed, (std::vector<std::string>{"CHIP-A", "CHIP-B", "PC"}));
        if (item.button == IDOK) {
            EXPECT_EQ(described(document), item.registers);
            EXPECT_NE(message.find("1 registers out of 2 couldn't be recognized"), std::string::npos) << message;
        } else {
            EXPECT_TRUE(message.empty()) << message;
        }
    }

    // A file that does not load names itself.
    RegisterSheet& broken = newDocument(writeFile("broken.csv", "RegisterName,Value\r\nCTRL,1"));
    std::string message;
    {
        DialogWatcher watcher([&](HWND box) {
            message = staticTexts(box);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        EXPECT_FALSE(broken.loadFrom(project(), RegisterDocument::windowLoadDialogs()));
    }
    EXPECT_NE(message.find("File '" + file("broken.csv") + "'.\nCSV missing Bitfield field."), std::string::npos) << message;
}

} // namespace
