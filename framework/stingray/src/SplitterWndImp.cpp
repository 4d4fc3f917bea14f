/*
 * Fits the kit's splitter window to the framework's splitter: creation and positions pass through
 * to the kit, and the owner is told of each finished move. Optional limits hold the tracking bar
 * back while it is dragged.
 */
#include "Zfw/Stingray/SplitterWndImp.h"

#include <new>

#include "Zfw/Stingray/ControlsFactory.h"

namespace Zfw {
namespace Stingray {

bool SplitterWndImp::create(CWnd* parent, const CRect& rect, DWORD style)
{
    return Create(parent, rect, style, SEC_IDW_SPLITTER, nullptr) != FALSE;
}

t_point SplitterWndImp::getSplitterPositions()
{
    const CPoint at = GetSplitterPositions();
    return t_point{at.x, at.y};
}

void SplitterWndImp::setTrackLimit(long y, long x)
{
    const long half = GetSplitterWidth() / 2;
    // A negative limit is stored as -1, which switches that axis off. With a bar 7 wide, half is 3
    // and a limit of 100 is stored as 103.
    trackLimitY = y < 0 ? -1 : y + half;
    trackLimitX = x < 0 ? -1 : x + half;
}

void SplitterWndImp::OnSplitterMoved(int x, int y)
{
    SECSplitterWnd::OnSplitterMoved(x, y);
    if (owner)
        owner->onSplitterMoved(x, y);
}

BOOL SplitterWndImp::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // Goes straight to CCmdTarget, so routing added by a class in between is bypassed.
    return CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo);
}

void SplitterWndImp::OnTrackMouseMove(CDC* dc, int x, int y, CRect& rowRect, CRect& colRect, BOOL rowTracking,
                                      BOOL colTracking)
{
    if (trackLimitY >= 0 || trackLimitX >= 0) {
        const int half = GetSplitterWidth() / 2;
        // Copies, because the base call below must get the rectangles as they came in.
        CRect row(rowRect), col(colRect);
        RecalcSplitterRects(row, col, colTracking ? x - half : m_trackX, rowTracking ? y - half : m_trackY);
        if (rowTracking && trackLimitY >= 0 && row.top >= trackLimitY)
            y = static_cast<int>(trackLimitY);
        if (colTracking && trackLimitX >= 0 && col.left >= trackLimitX)
            x = static_cast<int>(trackLimitX);
    }
    SECSplitterWnd::OnTrackMouseMove(dc, x, y, rowRect, colRect, rowTracking, colTracking);
}

Mfc::Splitter::Proxy* ControlsFactory::initSplitter(Mfc::Splitter* owner)
{
    return new (std::nothrow) SplitterWndImp(owner);
}

} // namespace Stingray
} // namespace Zfw
