#pragma once

namespace Zfw {
namespace Mfc {
class BaseControlBar;
}

namespace Stingray {

// The main frame's slot for the framework bar that was activated last. The shell's main frame
// implements it; bars find it on the thread's main window.
class ActiveBarFrame {
public:
    virtual ~ActiveBarFrame() = default;
    virtual Mfc::BaseControlBar* getActiveControlBar() = 0;
    virtual void setActiveControlBar(Mfc::BaseControlBar* bar) = 0;
};

} // namespace Stingray
} // namespace Zfw
