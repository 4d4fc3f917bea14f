#pragma once

#include <utility>
#include <vector>

#include "zfw/ctrl/TreeCtrlApi.h"

namespace Zfw::Ctrl {

// The arithmetic of the tree-list's layout, free of windows and rows.
namespace Geometry {

// 11 for fonts below 8 pixels, else the font's height + 4.
ZFW_TREECTRL_API int lineHeightForFont(int fontHeight);
// Half the line, rounded up to an odd number so that the box has a centre pixel.
ZFW_TREECTRL_API int boxSizeForLine(int lineHeight);
// Lines per wheel notch: the system setting, 3 for none and for page scrolling.
ZFW_TREECTRL_API unsigned wheelLinesFromSetting(unsigned setting);

// What decides where a tree cell's decorations go.
struct IndentSettings {
    int lineHeight = 7;
    int plusBoxSize = 7;
    int checkBoxSize = 7;
    int imageSlotWidth = 7;
    int treeLinesMode = 2;
    bool checkBoxes = true;
    bool images = true;
};

// Positions in the tree column's content coordinates for a row of one level (root = 0).
struct TreeIndent {
    int plusCentre = 0;
    int plusLeft = 0;
    int checkLeft = 0;
    int imageLeft = 0;
    int textLeft = 0;
};

ZFW_TREECTRL_API int levelBase(const IndentSettings& settings, int level);
ZFW_TREECTRL_API TreeIndent treeIndent(const IndentSettings& settings, int level);

// Whether a line is on the page of `visibleLines` (a fraction) lines starting at `firstLine`.
ZFW_TREECTRL_API bool isLineVisible(int line, int firstLine, double visibleLines);

// The span [left, right] a line of width w takes in [left, right] under an alignment value.
ZFW_TREECTRL_API std::pair<int, int> alignInSpan(int alignment, int width, int left, int right);

// Plus and check box hits, (x, y) in content coordinates, centreY the line's centre.
ZFW_TREECTRL_API bool isOnPlusBox(int x, int y, int plusCentre, int centreY, int plusBoxSize);
ZFW_TREECTRL_API bool isOnCheckBox(int x, int y, int checkLeft, int centreY, int checkBoxSize);

// One horizontal line [x1, x2) at y.
struct Segment {
    int x1 = 0;
    int x2 = 0;
    int y = 0;
};

// The sort arrow in the caption space [left, right] of a header [top, bottom) whose font is
// tmHeight tall: max(tmHeight / 3, 2) lines, apex up when ascending; arrowLeft gets its left.
ZFW_TREECTRL_API std::vector<Segment> sortArrow(int left, int right, int top, int bottom, int tmHeight,
                                                bool descending, int& arrowLeft);

// The width a double click on a column's border gives it: needed the widest cell of the column
// over ordinary rows, fullRow the widest whole-row cell, width the column's, total all columns'.
ZFW_TREECTRL_API int fitColumnWidth(int needed, int fullRow, int width, int total);

// Whether (x, y) still lies in the drag threshold around a press at (pressX, pressY): 5 pixels
// to either side and 3 up or down, the right and bottom edges excluded.
ZFW_TREECTRL_API bool insideDragThreshold(int pressX, int pressY, int x, int y);

// The horizontal shift that keeps the screen span x1..x2 on one monitor; monitors are
// (left, right - 1) ranges, the first two of the display.
ZFW_TREECTRL_API int monitorShift(const std::vector<std::pair<int, int>>& monitors, int x1, int x2);
// The same for the monitors of this display.
ZFW_TREECTRL_API int monitorShift(int x1, int x2);

} // namespace Geometry

} // namespace Zfw::Ctrl
