/*
 * Translates message box flags into buttons, results and an icon, and computes the box's layout in
 * pixels without touching a window. One table ties each button's control id to its flag bit and
 * its result, and its order is the order on screen. The dialog expands tabs, measures the split
 * lines and then passes the sums to layout.
 */
#include "PromptLayout.h"

#include <algorithm>

namespace Zfw {
namespace Mfc {
namespace prompt {

namespace {

const int kButtonGap = 6;
const int kRowMargin = 20;
const int kTextToButtons = 25;
const int kTextMargin = 15;
const int kTextTop = 20;
const int kIconPlace = 10;
const int kBottomMargin = 7;

// The dialog casts the result number to its MessageBoxResult, so the numbers in the table must
// stay in step with that enumeration.
struct Button {
    UINT id;
    unsigned long bit;
    int result;
};

// In the row's order.
const Button kButtons[] = {
    {21000, 0x2, 0},   {21004, 0x8, 1},   {21005, 0x20, 4},  {21006, 0x10, 2}, {21008, 0x200, 5},
    {21009, 0x400, 6}, {21010, 0x40, 7},  {21011, 0x80, 8},  {21012, 0x100, 9}, {21001, 0x4, 3},
};

} // namespace

// The table's order decides, not the bits' order: flags 0x30 give 21005 (bit 0x20) before 21006
// (bit 0x10).
std::vector<UINT> shownButtons(unsigned long flags)
{
    std::vector<UINT> ids;
    for (const Button& button : kButtons)
        if (flags & button.bit)
            ids.push_back(button.id);
    return ids;
}

int resultOf(UINT buttonId)
{
    for (const Button& button : kButtons)
        if (button.id == buttonId)
            return button.result;
    // An id that is not in the table gives the same result as button 21001.
    return 3;
}

// The order of the tests is the precedence: flags 0x1800 give the error icon, not the warning.
LPCSTR standardIcon(unsigned long flags)
{
    if (flags & 0x800)
        return IDI_ERROR;
    if (flags & 0x1000)
        return IDI_WARNING;
    if (flags & 0x2000)
        return IDI_INFORMATION;
    if (flags & 0x4000)
        return IDI_QUESTION;
    return nullptr;
}

ztk::string expandTabs(const ztk::string& message)
{
    ztk::string expanded;
    for (char c : message) {
        if (c == '\t')
            expanded += "     ";
        else
            expanded += ztk::string(&c, 1);
    }
    return expanded;
}

// "a\n\nb" gives "a", " " and "b", so the gap gets a height when measured; "a\n" gives "a" and "".
// An empty message still gives one empty line.
std::vector<ztk::string> measuredLines(const ztk::string& message)
{
    std::vector<ztk::string> lines;
    size_t from = 0;
    while (true) {
        size_t end = message.find('\n', from);
        ztk::string line(message, from, end == std::string::npos ? std::string::npos : end - from);
        bool last = end == std::string::npos;
        lines.push_back(line.size() == 0 && !last ? ztk::string(" ") : line);
        if (last)
            break;
        from = end + 1;
    }
    return lines;
}

// For text of 100 x 16, no icon and two buttons of 75 x 23, the row is 2 * 75 + 6 = 156 wide and
// the client width max(156 + 40, 100 + 30) = 196. The row starts at 20 + 16 + 25 = 61, the height
// is 61 + 23 + 7 = 91, and the buttons stand at x = 20 and 101.
Layout layout(const Measures& m)
{
    Layout result{};
    bool withIcon = m.icon.cx > 0 || m.icon.cy > 0;
    int row = m.buttons * m.button.cx + std::max(0, m.buttons - 1) * kButtonGap;
    // With an icon there are three margins: left of it, between it and the text, and right of the
    // text.
    int textRoom = withIcon ? m.text.cx + 3 * kTextMargin + m.icon.cx : m.text.cx + 2 * kTextMargin;
    result.clientWidth = std::max(row + 2 * kRowMargin, textRoom);
    int rowTop = kTextTop + m.text.cy + kTextToButtons;
    // An icon taller than the text pushes the buttons down: with a 32 high icon and 16 high text,
    // 10 + 32 + 25 = 67 replaces 61.
    if (withIcon)
        rowTop = std::max(rowTop, kIconPlace + static_cast<int>(m.icon.cy) + kTextToButtons);
    result.clientHeight = rowTop + m.button.cy + kBottomMargin;
    result.text = {withIcon ? m.icon.cx + 2 * kTextMargin : kTextMargin, kTextTop};
    int x = (result.clientWidth - row) / 2;
    for (int i = 0; i < m.buttons; ++i) {
        result.buttons.push_back({x, rowTop});
        x += m.button.cx + kButtonGap;
    }
    return result;
}

} // namespace prompt
} // namespace Mfc
} // namespace Zfw
