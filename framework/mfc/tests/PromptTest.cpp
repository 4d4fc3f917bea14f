// The prompt box: its layout as a pure function of what was measured, and the dialog itself under
// Xvfb, read and answered by a second thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DialogAnswerer.h"
#include "PromptLayout.h"
#include "Screenshot.h"
#include "Zfw/Mfc/MessageBoxDialog.h"

using namespace Zfw::Mfc;

namespace {

TEST(PromptLayoutTest, ButtonsComeInTheRowsOrder)
{
    // Each button bit stands for one control id. The ids skip 21002 and 21003 between bits 0x4 and
    // 0x8; 21003 is the message text, which the dialog test reads back.
    EXPECT_EQ(prompt::shownButtons(0x2 | 0x4), (std::vector<UINT>{21000, 21001}));
    EXPECT_EQ(prompt::shownButtons(0x8 | 0x10 | 0x20), (std::vector<UINT>{21004, 21005, 21006}));
    EXPECT_TRUE(prompt::shownButtons(0).empty());
    // Bits 0x1, 0x800 and 0x4000 name no button, so a style made only of them gives an empty row.
    EXPECT_TRUE(prompt::shownButtons(0x1 | 0x800 | 0x4000).empty());
    // 0x7FE sets bits 1 to 10, and each of the ten adds one button.
    EXPECT_EQ(prompt::shownButtons(0x7FE).size(), 10u);
    EXPECT_EQ(prompt::resultOf(21009), 6);
    EXPECT_EQ(prompt::resultOf(21001), 3);
}

TEST(PromptLayoutTest, TheFirstIconBitWinsAndTabsBecomeFiveBlanks)
{
    EXPECT_EQ(prompt::standardIcon(0x800 | 0x1000), IDI_ERROR);
    EXPECT_EQ(prompt::standardIcon(0x4000 | 0x2000), IDI_INFORMATION);
    EXPECT_EQ(prompt::standardIcon(0x2), nullptr);
    // A tab is replaced by a fixed number of blanks, not moved to a tab stop: the dialog test gets
    // the same five after a word of nine letters.
    EXPECT_EQ(prompt::expandTabs("a\tb"), "a     b");
    // An empty line between two others is measured as one blank, while an empty message and the
    // empty end after a last newline stay empty.
    EXPECT_EQ(prompt::measuredLines("a\n\nb"), (std::vector<ztk::string>{"a", " ", "b"}));
    EXPECT_EQ(prompt::measuredLines(""), (std::vector<ztk::string>{""}));
    EXPECT_EQ(prompt::measuredLines("a\n"), (std::vector<ztk::string>{"a", ""}));
}

// The width is the larger of the button row plus 40 and the text plus 30, or plus 45 and the
// icon's width when there is an icon. Two buttons of 75 with a gap of 6 make 156, so the first
// case is 196 wide; in the last, 300 + 45 + 32 = 377 beats 115. Text of height 13 from 20 puts the
// buttons 25 below its end, at 58; an icon from 10 to 42 moves them to 67.
TEST(PromptLayoutTest, RowAndTextDecideTheWidthAndTheIconTheTop)
{
    struct Case {
        const char* name;
        // Filled as icon size, text size, size of one button and number of buttons; an icon of {0,
        // 0} means there is none.
        prompt::Measures measures;
        int width, height;
        POINT text;
        int firstButtonX, buttonsTop;
    } cases[] = {
        // An empty message: the row plus 40 pixels, the buttons 45 pixels from the top.
        {"empty, two buttons", {{0, 0}, {0, 0}, {75, 23}, 2}, 2 * 75 + 6 + 40, 45 + 23 + 7, {15, 20}, 20, 45},
        {"short text", {{0, 0}, {30, 13}, {75, 23}, 1}, 75 + 40, 20 + 13 + 25 + 23 + 7, {15, 20}, 20, 58},
        {"long text", {{0, 0}, {400, 13}, {75, 23}, 1}, 430, 20 + 13 + 25 + 23 + 7, {15, 20}, (430 - 75) / 2, 58},
        {"icon taller than the text", {{32, 32}, {100, 13}, {75, 23}, 2}, 156 + 40, 10 + 32 + 25 + 23 + 7,
         {32 + 30, 20}, 20, 67},
        {"icon beside a long text", {{32, 32}, {300, 13}, {75, 23}, 1}, 300 + 45 + 32, 10 + 32 + 25 + 23 + 7,
         {32 + 30, 20}, (377 - 75) / 2, 67},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt::Layout place = prompt::layout(c.measures);
        EXPECT_EQ(place.clientWidth, c.width);
        EXPECT_EQ(place.clientHeight, c.height);
        EXPECT_EQ(place.text.x, c.text.x);
        EXPECT_EQ(place.text.y, c.text.y);
        // A wrong count has to end the test here, because the next checks index into the vector.
        ASSERT_EQ(static_cast<int>(place.buttons.size()), c.measures.buttons);
        EXPECT_EQ(place.buttons[0].x, c.firstButtonX);
        EXPECT_EQ(place.buttons[0].y, c.buttonsTop);
        if (c.measures.buttons > 1)
            EXPECT_EQ(place.buttons[1].x, c.firstButtonX + c.measures.button.cx + 6);
    }
}

struct ShownButton {
    std::string caption;
    CRect rect;
};

std::vector<ShownButton> visibleButtons(HWND dialog)
{
    std::vector<ShownButton> buttons;
    // This walks the direct children in z-order, which need not be their order on screen, so the
    // caller sorts by position.
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char name[16] = {};
        ::GetClassNameA(child, name, sizeof name);
        if (_stricmp(name, "Button") != 0 || !::IsWindowVisible(child))
            continue;
        char caption[64] = {};
        ::GetWindowTextA(child, caption, sizeof caption);
        // The rectangle is converted from screen to client coordinates as two points, its top left
        // and bottom right corners.
        CRect rect;
        ::GetWindowRect(child, &rect);
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        buttons.push_back({caption, rect});
    }
    return buttons;
}

TEST(PromptBox, APostedButtonGivesItsResultAndNoButtonShowsNothing)
{
    std::vector<ShownButton> buttons;
    CRect client;
    std::string title, text;
    MessageBoxDialog::MessageBoxResult result;
    {
        // The answerer has to exist before messageBox is called, since that call returns only once
        // the box has been answered. Its callback copies what the checks need while the window
        // still exists.
        kvtest::DialogAnswerer yesToAll(21005, [&](HWND dialog) {
            buttons = visibleButtons(dialog);
            ::GetClientRect(dialog, &client);
            char caption[128] = {};
            ::GetWindowTextA(dialog, caption, sizeof caption);
            title = caption;
            ::GetDlgItemTextA(dialog, 21003, caption, sizeof caption);
            text = caption;
            kvtest::takeScreenshot(dialog, "mfc-prompt");
        });
        // 0x1000 asks for an icon and adds no button, so three buttons are expected from the other
        // three bits.
        result = MessageBoxDialog::messageBox("Overwrite\tthe file?", "", 0x8 | 0x10 | 0x20 | 0x1000);
        EXPECT_TRUE(yesToAll.answered());
    }
    EXPECT_EQ(result, MessageBoxDialog::eYesToAll);
    ASSERT_EQ(buttons.size(), 3u);
    std::sort(buttons.begin(), buttons.end(), [](auto& a, auto& b) { return a.rect.left < b.rect.left; });
    EXPECT_EQ(buttons[0].caption, "&Yes");
    EXPECT_EQ(buttons[1].caption, "Yes &to All");
    EXPECT_EQ(buttons[2].caption, "&No");
    // The right edge of a window rectangle lies just outside the window, so adding 6 leaves a gap
    // of exactly six pixels.
    EXPECT_EQ(buttons[1].rect.left, buttons[0].rect.right + 6);
    EXPECT_EQ(buttons[0].rect.left, client.right - buttons[2].rect.right);  // centred
    EXPECT_EQ(text, "Overwrite     the file?");
    // An empty title argument falls back to the application's name; the check allows for that name
    // being null.
    EXPECT_EQ(title, AfxGetAppName() ? AfxGetAppName() : "");

    // No answerer is set up here, so a box that did appear would keep the test waiting. An icon
    // bit alone does not count as a button either.
    EXPECT_EQ(MessageBoxDialog::messageBox("nothing", "t", 0), MessageBoxDialog::eNothingShown);
    EXPECT_EQ(MessageBoxDialog::messageBox("nothing", "t", 0x800), MessageBoxDialog::eNothingShown);
    {
        // IDCANCEL is the command that Escape sends in a dialog.
        kvtest::DialogAnswerer escape(IDCANCEL);
        EXPECT_EQ(MessageBoxDialog::messageBox("Go on?", "Title", 0x2 | 0x4), MessageBoxDialog::eCancel);
    }
}

} // namespace
