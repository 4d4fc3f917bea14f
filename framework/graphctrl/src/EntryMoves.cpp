// Moving and resizing an entry with the mouse: the client's consent, the left and top limit at
// 0, the minimum size, and grid snapping that keeps the pointer travel not yet turned into
// grid steps as a remainder.
#include "zfw/graph/Entry.h"

#include <algorithm>
#include <cstdlib>

namespace Zfw::Graph {

namespace {

constexpr long MinExtent = Entry::MinEntrySize - 1; // right - left of the narrowest entry

bool movesLeft(int handle) { return handle == 0 || handle == 6 || handle == 7; }
bool movesRight(int handle) { return handle == 2 || handle == 3 || handle == 4; }
bool movesTop(int handle) { return handle == 0 || handle == 1 || handle == 2; }
bool movesBottom(int handle) { return handle == 4 || handle == 5 || handle == 6; }

long floorMultiple(long v, long step)
{
    long q = v / step;
    if (v % step != 0 && v < 0)
        --q;
    return q * step;
}

long ceilMultiple(long v, long step)
{
    long q = v / step;
    if (v % step != 0 && v > 0)
        ++q;
    return q * step;
}

// How far an edge at `edge` goes this step with `remainder` of pointer travel towards a grid of
// `step`: to the line ahead once it is nearer than the one behind, or back onto the line behind
// when the edge has not reached it yet. A step of 0 or less means no grid.
long snappedDelta(long edge, long remainder, long step, bool forward)
{
    if (step <= 0)
        return remainder;
    long target = edge + remainder;
    if (target % step == 0)
        return remainder;
    long lo = step * (target / step), hi = lo + step;
    long ahead = forward ? hi : lo, behind = forward ? lo : hi;
    if (std::labs(target - ahead) < std::labs(target - behind))
        return ahead - edge;
    if (forward ? edge < behind : edge > behind)
        return behind - edge;
    return 0;
}

} // namespace

void Entry::beginMove()
{
    if (hasFlag(FlagMoving))
        return;
    setFlag(FlagMoving);
    m_saved = getRect();
}

void Entry::endMove()
{
    if (!hasFlag(FlagMoving))
        return;
    clearFlag(FlagMoving);
    m_client->shiftPlace(0, 0, getState());
}

void Entry::beginResize()
{
    if (hasFlag(FlagResizing))
        return;
    setFlag(FlagResizing);
    m_saved = getRect();
}

void Entry::endResize()
{
    if (!hasFlag(FlagResizing))
        return;
    clearFlag(FlagResizing);
    m_client->shiftPlaceAndSize(0, 0, 0, 0, getState());
}

void Entry::moveBy(long dx, long dy) { moveByAndReport(dx, dy); }

void Entry::moveByAndReport(long& dx, long& dy)
{
    CPoint place = getPlace();
    getSize();
    if (static_cast<long long>(place.x) + dx < 1)
        dx = -place.x;
    if (static_cast<long long>(place.y) + dy < 1)
        dy = -place.y;
    if (!m_client->mayShiftPlace(dx, dy, getState())) {
        dx = dy = 0;
        return;
    }
    m_client->shiftPlace(dx, dy, getState());
    storeRect(m_left + dx, m_top + dy, m_right + dx, m_bottom + dy, EntryMoved);
}

void Entry::moveSnapped(bool first, long stepX, long stepY, long& dx, long& dy)
{
    if (first)
        m_moveRemainder = CPoint(dx, dy);
    else
        m_moveRemainder.Offset(dx, dy);
    if (dx == 0 && dy == 0)
        return;
    CPoint place = getPlace();
    long moveX = dx ? snappedDelta(place.x, m_moveRemainder.x, stepX, dx > 0) : 0;
    long moveY = dy ? snappedDelta(place.y, m_moveRemainder.y, stepY, dy > 0) : 0;
    dx = dy = 0;
    if (moveX == 0 && moveY == 0)
        return;
    moveByAndReport(moveX, moveY);
    m_moveRemainder.Offset(-moveX, -moveY);
    dx = moveX;
    dy = moveY;
}

void Entry::drag(bool first, bool snap, long stepX, long stepY, long& dx, long& dy)
{
    if (snap)
        moveSnapped(first, stepX, stepY, dx, dy);
    else
        moveByAndReport(dx, dy);
}

void Entry::resizeByHandle(int handle, long dx, long dy) { resizeByHandleAndReport(handle, dx, dy); }

void Entry::resizeByHandleAndReport(int handle, long& dx, long& dy)
{
    CRect r = getRect();
    CRect to = r;
    if (movesLeft(handle))
        to.left = std::min(std::max(r.left + dx, 0L), r.right - MinExtent);
    if (movesRight(handle))
        to.right = std::max(r.right + dx, r.left + MinExtent);
    if (movesTop(handle))
        to.top = std::min(std::max(r.top + dy, 0L), r.bottom - MinExtent);
    if (movesBottom(handle))
        to.bottom = std::max(r.bottom + dy, r.top + MinExtent);
    long shiftX = to.left - r.left, shiftY = to.top - r.top;
    long growX = to.Width() - r.Width(), growY = to.Height() - r.Height();
    if (!m_client->mayShiftPlaceAndSize(shiftX, shiftY, growX, growY, getState())) {
        dx = dy = 0;
        return;
    }
    dx = movesLeft(handle) ? to.left - r.left : movesRight(handle) ? to.right - r.right : 0;
    dy = movesTop(handle) ? to.top - r.top : movesBottom(handle) ? to.bottom - r.bottom : 0;
    m_client->shiftPlaceAndSize(shiftX, shiftY, growX, growY, getState());
    storeRect(to.left, to.top, to.right, to.bottom, EntryPlacedAndSized);
}

void Entry::resizeSnapped(bool first, long stepX, long stepY, int handle, long& dx, long& dy)
{
    if (first)
        m_resizeRemainder = CPoint(dx, dy);
    else
        m_resizeRemainder.Offset(dx, dy);
    if (dx == 0 && dy == 0)
        return;
    CRect r = getRect();
    // One axis: the moving edge snaps, and a shrinking one stops at the minimum size, on the
    // nearest grid line that still keeps it.
    auto axis = [](long d, long remainder, long step, bool nearEdgeMoves, bool farEdgeMoves, long nearEdge,
                   long farEdge) -> long {
        if (d == 0 || (!nearEdgeMoves && !farEdgeMoves))
            return 0;
        long edge = nearEdgeMoves ? nearEdge : farEdge;
        long moved = edge + snappedDelta(edge, remainder, step, d > 0);
        if (farEdgeMoves && moved < nearEdge + MinExtent) {
            long line = step > 0 ? ceilMultiple(nearEdge + MinExtent, step) : nearEdge + MinExtent;
            moved = line < edge ? line : edge;
        } else if (nearEdgeMoves && moved > farEdge - MinExtent) {
            long line = step > 0 ? floorMultiple(farEdge - MinExtent, step) : farEdge - MinExtent;
            moved = line > edge ? line : edge;
        }
        return moved - edge;
    };
    long moveX = axis(dx, m_resizeRemainder.x, stepX, movesLeft(handle), movesRight(handle), r.left, r.right);
    long moveY = axis(dy, m_resizeRemainder.y, stepY, movesTop(handle), movesBottom(handle), r.top, r.bottom);
    dx = dy = 0;
    if (moveX == 0 && moveY == 0)
        return;
    resizeByHandleAndReport(handle, moveX, moveY);
    m_resizeRemainder.Offset(-moveX, -moveY);
    dx = moveX;
    dy = moveY;
}

void Entry::dragHandle(bool first, bool snap, long stepX, long stepY, int handle, long newX, long newY, long oldX,
                       long oldY, long& dx, long& dy)
{
    dx = newX - oldX;
    dy = newY - oldY;
    if (snap) {
        resizeSnapped(first, stepX, stepY, handle, dx, dy);
        return;
    }
    // Edges follow the pointer outwards only once it is past them.
    CRect r = getRect();
    if ((dx < 0 && movesLeft(handle) && r.left < newX) || (dx > 0 && movesRight(handle) && r.right > newX))
        dx = 0;
    if ((dy < 0 && movesTop(handle) && r.top < newY) || (dy > 0 && movesBottom(handle) && r.bottom > newY))
        dy = 0;
    resizeByHandleAndReport(handle, dx, dy);
}

} // namespace Zfw::Graph
