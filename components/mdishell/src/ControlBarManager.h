#pragma once

#include <afxwin.h>

#include <cstdint>
#include <map>
#include <vector>

#include "Zfw/Mfc/ControlBar.h"
#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"

namespace Mdx {

// The control bars other modules dock on the main frame, by id (ascending, ids compared as
// signed 32-bit numbers), and the bars that the last hide-all made invisible.
class ControlBarManager : public ztk::ref_obj {
public:
    // The process's manager, made on first use.
    static ztk::auto_ptr<ControlBarManager> get();
    // Lets go of the manager (the close sequence); the next get makes a new, empty one.
    static void release();

    // Has the bar make its window for frame and docks it there (column 0, row 0, with the width
    // share and height given). False, and nothing done, when a bar of that id is registered.
    bool addBar(CFrameWnd& frame, const ztk::auto_ptr<Zfw::Mfc::ControlBar>& bar, float widthShare, long height);
    // True when the id was registered; the frame lays out again.
    bool removeBar(UINT id, CFrameWnd* frame);
    // Null when none.
    ztk::auto_ptr<Zfw::Mfc::ControlBar> getBar(UINT id) const;

    // Every visible bar made invisible, in id order, and remembered.
    void hideAll();
    // The bars of the last hide-all made visible again.
    void showAgain();

    // The frame's dock bar for a default dock side (1 left, 2 top, 4 right, 8 bottom; top for
    // any other value) and the alignment mask of dockable sides.
    static UINT dockBarFor(UINT defaultDock);
    static DWORD alignmentFor(UINT dockableFlags);

private:
    std::map<std::int32_t, ztk::auto_ptr<Zfw::Mfc::ControlBar>> bars;
    std::vector<ztk::auto_ptr<Zfw::Mfc::ControlBar>> hidden;
};

} // namespace Mdx
