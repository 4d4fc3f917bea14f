// Where the prompt box puts its parts, as a pure function of what was measured.
#pragma once

#include <windows.h>

#include <vector>

#include "ztk/string.h"

namespace Zfw {
namespace Mfc {
namespace prompt {

// The button ids a request shows, in the row's order: OK, Yes, Yes to All, No, Replace,
// Replace All, Abort, Retry, Ignore, Cancel.
std::vector<UINT> shownButtons(unsigned long flags);
// The result a button gives.
int resultOf(UINT buttonId);
// The standard icon of the first icon bit set (error, warning, information, question), or null.
LPCSTR standardIcon(unsigned long flags);
// Every tab becomes five blanks.
ztk::string expandTabs(const ztk::string& message);
// The message's lines as measured: an empty line that is not the last counts as one blank; the
// last one, empty, as nothing.
std::vector<ztk::string> measuredLines(const ztk::string& message);

struct Measures {
    SIZE icon;     // 0 x 0 without icon
    SIZE text;     // the widest line, the sum of the lines' heights
    SIZE button;   // one button
    int buttons;   // how many are shown
};

struct Layout {
    int clientWidth;
    int clientHeight;
    POINT text;                  // the message's top-left
    std::vector<POINT> buttons;  // each button's top-left, in the row's order
};

Layout layout(const Measures& measures);

} // namespace prompt
} // namespace Mfc
} // namespace Zfw
