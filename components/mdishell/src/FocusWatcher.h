#pragma once

#include <windows.h>

#include <vector>

#include "ztk/ref_obj.h"

namespace Mdx {

// Remembers the last windows of the GUI thread that received the keyboard focus, so that the
// main frame can give the focus back to the right one when the application is activated again.
// The list is the module's, shared by every watcher; a watcher only feeds it from its hook.
class FocusWatcher : public ztk::ref_obj {
public:
    static constexpr size_t kCapacity = 10;

    // Hooks focus changes of the calling thread.
    FocusWatcher();
    ~FocusWatcher() override;

    // Moves window to the newest place (unless suspended); the oldest goes past kCapacity.
    static void record(HWND window);
    static void suspend();
    static void resume();
    // The newest remembered window that still exists and is visible; the others newer than it
    // are forgotten. Null when none is left.
    static HWND latestVisible();
    // Oldest first.
    static std::vector<HWND> remembered();
    static void forgetAll();

private:
    static LRESULT CALLBACK hookProcedure(int code, WPARAM wParam, LPARAM lParam);

    HHOOK hook;
};

} // namespace Mdx
