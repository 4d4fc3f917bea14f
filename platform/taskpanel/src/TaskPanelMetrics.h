// The panel's fixed geometry and colours, shared by its layout and its painter.
#pragma once

#include <windows.h>

namespace xtp_metrics {

constexpr int margin = 8;            // around the content
constexpr int groupGap = 12;         // between two groups
constexpr int captionHeight = 25;
constexpr int itemsPadding = 6;      // inside a group's item area
constexpr int lineHeight = 16;       // one text line of an item
constexpr int rowPadding = 4;        // added to an item's lines
constexpr int iconSize = 16;         // items' and captions' icons
constexpr int iconGap = 6;           // between an icon and its text
constexpr int defaultWidth = 200;    // the layout width without a window
constexpr int wheelLines = 3;

constexpr COLORREF background = RGB(214, 223, 247);
constexpr COLORREF itemsBack = RGB(239, 243, 255);
constexpr COLORREF itemsBorder = RGB(255, 255, 255);
constexpr COLORREF captionBack = RGB(198, 211, 247);
constexpr COLORREF captionText = RGB(33, 93, 198);
constexpr COLORREF specialBack = RGB(0, 72, 241);
constexpr COLORREF specialText = RGB(255, 255, 255);
constexpr COLORREF linkText = RGB(33, 93, 198);
constexpr COLORREF linkHotText = RGB(66, 142, 255);
constexpr COLORREF plainText = RGB(0, 0, 0);

} // namespace xtp_metrics
