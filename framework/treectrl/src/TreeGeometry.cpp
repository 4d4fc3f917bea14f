/*
 * Turns font, row and column measures into pixel positions for drawing and hit testing a tree. The
 * functions keep no state and work from their arguments, except the two-argument monitorShift,
 * which asks Windows for the monitors and passes them to the overload that calculates. levelBase
 * gives the x origin of a level, and treeIndent derives the box, image and text positions from it,
 * going from left to right.
 */
#include "zfw/ctrl/TreeGeometry.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace Zfw::Ctrl::Geometry {

int lineHeightForFont(int fontHeight) { return fontHeight < 8 ? 11 : fontHeight + 4; }

int boxSizeForLine(int lineHeight)
{
    // The size is kept odd so that the box has a true middle pixel: 16 gives 8 and becomes 9, 20
    // gives 10 and becomes 11.
    int size = (lineHeight + 1) / 2;
    return size % 2 == 0 ? size + 1 : size;
}

unsigned wheelLinesFromSetting(unsigned setting)
{
    return setting == 0 || setting == WHEEL_PAGESCROLL ? 3u : setting;
}

int levelBase(const IndentSettings& s, int level)
{
    int margin = (s.treeLinesMode != 0 && s.plusBoxSize >= 10) ? s.plusBoxSize : 10;
    if (s.checkBoxes && s.checkBoxSize >= margin)
        margin = s.checkBoxSize;
    if (s.images || s.checkBoxes || s.treeLinesMode == 2)
        return level * s.lineHeight + margin / 2 + 1;
    return level * s.lineHeight + 1;
}

TreeIndent treeIndent(const IndentSettings& s, int level)
{
    TreeIndent indent;
    // Mode 2 gives level 0 a plus box column of its own and moves the rest one level right; the
    // other modes put the box at the parent's base, with level 0 clamped to its own.
    indent.plusCentre = s.treeLinesMode == 2 ? levelBase(s, level) : levelBase(s, std::max(level - 1, 0));
    indent.plusLeft = indent.plusCentre - s.plusBoxSize / 2;
    indent.checkLeft = (s.treeLinesMode == 2 ? levelBase(s, level + 1) : levelBase(s, level)) - s.checkBoxSize / 2;
    indent.imageLeft = s.checkBoxes ? indent.checkLeft + s.checkBoxSize + 5 : indent.checkLeft;
    indent.textLeft = s.images ? indent.imageLeft + s.imageSlotWidth + 5 : indent.imageLeft + 5;
    return indent;
}

bool isLineVisible(int line, int firstLine, double visibleLines)
{
    double whole = std::floor(visibleLines);
    int last = firstLine + static_cast<int>(whole) - (whole == visibleLines ? 1 : 0);
    return line >= firstLine && line <= last;
}

std::pair<int, int> alignInSpan(int alignment, int width, int left, int right)
{
    if (width >= right - left)
        return {left, right};
    switch (alignment) {
    case 0:
        return {left, std::min(left + width - 1, right)};
    case 1: {
        int start = left + (right - left - width) / 2;
        return {start, start + width - 1};
    }
    case 2:
        return {std::max(right - width, left), right};
    default:
        return {left, right};
    }
}

bool isOnPlusBox(int x, int y, int plusCentre, int centreY, int plusBoxSize)
{
    return std::abs(x - plusCentre) < plusBoxSize / 2 && std::abs(y - centreY) < plusBoxSize / 2;
}

bool isOnCheckBox(int x, int y, int checkLeft, int centreY, int checkBoxSize)
{
    return x >= checkLeft && x <= checkLeft + checkBoxSize - 1 && std::abs(y - centreY) < checkBoxSize / 2;
}

int monitorShift(const std::vector<std::pair<int, int>>& monitors, int x1, int x2)
{
    if (monitors.empty())
        return 0;
    if (monitors.size() == 1)
        return x2 >= monitors[0].second ? monitors[0].second - x2 : 0;
    auto left = monitors[0], right = monitors[1];
    // The cases below need the left monitor first, and the list may come in another order.
    if (right.first < left.first)
        std::swap(left, right);
    auto on = [](const std::pair<int, int>& m, int x) { return x >= m.first && x <= m.second; };
    if (on(left, x1)) {
        if (on(left, x2))
            return 0;
        return on(right, x2) ? right.first - x2 : 0;
    }
    if (on(right, x1) && x2 > right.second)
        return right.second - x2;
    return 0;
}

namespace {

BOOL CALLBACK collectMonitor(HMONITOR, HDC, LPRECT rect, LPARAM data)
{
    auto* monitors = reinterpret_cast<std::vector<std::pair<int, int>>*>(data);
    // The right edge of a RECT is exclusive while monitorShift compares inclusive ends, hence the
    // minus one. Monitors after the second are ignored.
    if (monitors->size() < 2)
        monitors->emplace_back(rect->left, rect->right - 1);
    return TRUE;
}

} // namespace

int monitorShift(int x1, int x2)
{
    std::vector<std::pair<int, int>> monitors;
    EnumDisplayMonitors(nullptr, nullptr, collectMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitorShift(monitors, x1, x2);
}

std::vector<Segment> sortArrow(int left, int right, int top, int bottom, int tmHeight, bool descending,
                               int& arrowLeft)
{
    int n = std::max(tmHeight / 3, 2);
    int x = std::max(right - 2 * n + 1, left);
    int y = (bottom - top) / 2 + top - n / 2;
    arrowLeft = x;
    std::vector<Segment> lines;
    // Each row is two pixels shorter than the one before: tmHeight 13 gives n = 4 and spans of 8,
    // 6, 4 and 2. Only the row order differs, so descending points down and ascending up.
    for (int k = 0; k < n; ++k)
        lines.push_back(Segment{x + k, x + 2 * n - k, descending ? y + k : y + n - 1 - k});
    return lines;
}

int fitColumnWidth(int needed, int fullRow, int width, int total)
{
    bool fullRowWider = total < fullRow;
    if (needed > width)
        return fullRowWider ? width + std::max(needed - width, fullRow - total) : needed;
    if (needed == width)
        return fullRowWider ? width + fullRow - total : needed;
    // Spare room in the row goes to this column; otherwise the column shrinks by no more than the
    // excess. Width 100, needed 60, total 320 and fullRow 300 give 100 - min(40, 20) = 80.
    return fullRowWider ? width + fullRow - total : width - std::min(width - needed, total - fullRow);
}

bool insideDragThreshold(int pressX, int pressY, int x, int y)
{
    return x >= pressX - 5 && x < pressX + 5 && y >= pressY - 3 && y < pressY + 3;
}

} // namespace Zfw::Ctrl::Geometry
