#pragma once

#include <stingray.h>

#include "Zfw/Mfc/Splitter.h"
#include "Zfw/Stingray/ZfwStingrayExport.h"

namespace Zfw {
namespace Stingray {

// The kit's splitter window behind a framework splitter: it tells the owner when a bar was
// moved and keeps a dragged bar within the limits the owner set.
class ZFWSTINGRAY_API SplitterWndImp : public SECSplitterWnd, public Mfc::Splitter::Proxy {
public:
    explicit SplitterWndImp(Mfc::Splitter* owner) : owner(owner), trackLimitY(-1), trackLimitX(-1) {}

    bool create(CWnd* parent, const CRect& rect, DWORD style) override;
    bool addPane(WORD row, WORD col, CWnd* pane) override { return AddPane(row, col, pane) != FALSE; }
    bool removePane(WORD row, WORD col) override { return RemovePane(row, col) != FALSE; }
    void setSplitterPositions(long x, long y) override { SetSplitterPositions(x, y); }
    t_point getSplitterPositions() override;
    void moveWindow(const CRect& rect) override { MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), TRUE); }
    CWnd* getWnd() override { return this; }
    // Kept with half the splitter width added, in client coordinates.
    void setTrackLimit(long y, long x) override;

    void OnSplitterMoved(int x, int y) override;
    // The window's own commands only; the panes are not asked.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    long getTrackLimitY() const { return trackLimitY; }
    long getTrackLimitX() const { return trackLimitX; }

protected:
    void OnTrackMouseMove(CDC* dc, int x, int y, CRect& rowRect, CRect& colRect, BOOL rowTracking,
                          BOOL colTracking) override;
    CDC* GetTrackerDC() override { return GetDC(); }

private:
    Mfc::Splitter* owner;
    long trackLimitY;
    long trackLimitX;
};

} // namespace Stingray
} // namespace Zfw
