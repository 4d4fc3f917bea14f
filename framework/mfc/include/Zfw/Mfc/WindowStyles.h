#pragma once

namespace Zfw {
namespace Mfc {

// The style words of a frame window.
struct WindowStyles {
    WindowStyles() : style(0), exStyle(0), closeDisabled(0) {}
    WindowStyles(unsigned long style, unsigned long exStyle, unsigned long closeDisabled)
        : style(style), exStyle(exStyle), closeDisabled(closeDisabled)
    {
    }

    unsigned long style;
    unsigned long exStyle;
    // 1 when the system menu's Close command is greyed.
    unsigned long closeDisabled;
};

} // namespace Mfc
} // namespace Zfw
