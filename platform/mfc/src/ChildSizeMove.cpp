/*
 * Runs a modal message loop that moves or sizes a child window by mouse or arrow keys. The
 * constructor records the starting rectangle, the parent's area and the anchor before run takes
 * the capture. take sorts the messages, and follow turns a cursor position into a rectangle, lets
 * the window alter it through WM_MOVING or WM_SIZING, and places it. The loop lasts while the
 * window holds the capture; finish then cleans up and, after a cancel, restores the start.
 */
#include "ChildSizeMove.h"

#include <windowsx.h>

#include <algorithm>

namespace afxsizemove {

namespace {

constexpr int arrowStep = 8;
constexpr int msgfSize = 4;  // MSGF_SIZE: the code of the filter hooks' calls in a size or move loop

bool underWine()
{
    // Wine's ntdll exports this function and Windows' does not; the static keeps the answer after
    // the first call.
    static const bool wine = ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

POINT screenPoint(HWND window, LPARAM clientPoint)
{
    // The signed macros matter: with the mouse captured, a point left of or above the window is
    // negative.
    POINT point{GET_X_LPARAM(clientPoint), GET_Y_LPARAM(clientPoint)};
    ::ClientToScreen(window, &point);
    return point;
}

// The cursor's offset for an arrow key; none for other keys.
POINT arrowOffset(WPARAM key)
{
    switch (key)
    {
    case VK_LEFT: return {-arrowStep, 0};
    case VK_RIGHT: return {arrowStep, 0};
    case VK_UP: return {0, -arrowStep};
    case VK_DOWN: return {0, arrowStep};
    default: return {0, 0};
    }
}

bool isArrow(WPARAM key) { return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN; }

// The edge of a size from the keyboard that an arrow picks.
UINT sideOfArrow(WPARAM key)
{
    switch (key)
    {
    case VK_LEFT: return WMSZ_LEFT;
    case VK_RIGHT: return WMSZ_RIGHT;
    case VK_UP: return WMSZ_TOP;
    default: return WMSZ_BOTTOM;
    }
}

// The middle of the rectangle's edge, or of the rectangle for a move.
POINT middleOf(const RECT& rect, UINT side)
{
    // The right and bottom edges are exclusive, hence the -1 below: for left 100 and right 300 the
    // middle is 200 and the right edge 299.
    POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    if (side == WMSZ_LEFT)
        point.x = rect.left;
    else if (side == WMSZ_RIGHT)
        point.x = rect.right - 1;
    else if (side == WMSZ_TOP)
        point.y = rect.top;
    else if (side == WMSZ_BOTTOM)
        point.y = rect.bottom - 1;
    return point;
}

bool movesLeft(UINT side) { return side == WMSZ_LEFT || side == WMSZ_TOPLEFT || side == WMSZ_BOTTOMLEFT; }
bool movesRight(UINT side) { return side == WMSZ_RIGHT || side == WMSZ_TOPRIGHT || side == WMSZ_BOTTOMRIGHT; }
bool movesTop(UINT side) { return side == WMSZ_TOP || side == WMSZ_TOPLEFT || side == WMSZ_TOPRIGHT; }
bool movesBottom(UINT side) { return side == WMSZ_BOTTOM || side == WMSZ_BOTTOMLEFT || side == WMSZ_BOTTOMRIGHT; }

// The smallest and largest size the window allows (WM_GETMINMAXINFO).
void trackLimits(HWND window, POINT& smallest, POINT& largest)
{
    // Filled with the system's limits first, so a window that leaves the structure alone still
    // yields usable ones.
    MINMAXINFO info{};
    info.ptMinTrackSize = {::GetSystemMetrics(SM_CXMINTRACK), ::GetSystemMetrics(SM_CYMINTRACK)};
    info.ptMaxTrackSize = {::GetSystemMetrics(SM_CXMAXTRACK), ::GetSystemMetrics(SM_CYMAXTRACK)};
    ::SendMessageA(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    smallest = info.ptMinTrackSize;
    // The largest is never below the smallest, because std::clamp in rectFor needs its bounds in
    // order.
    largest = {std::max(info.ptMaxTrackSize.x, smallest.x), std::max(info.ptMaxTrackSize.y, smallest.y)};
}

class SizeMoveLoop
{
public:
    SizeMoveLoop(HWND child, WPARAM command, LPARAM point);
    void run();

private:
    bool take(const MSG& msg);  // false: the loop ends
    bool takeKey(WPARAM key);
    void pickSide(WPARAM key);
    void follow(POINT point);
    RECT rectFor(POINT point) const;
    void place(RECT rect) const;  // screen coordinates
    void finish();

    HWND window;
    HWND parent;
    // Must stay declared before side, whose initializer reads it.
    bool moving;
    bool fromKeyboard;
    UINT side;       // WMSZ_* of a size; 0 for a move, or a size from the keyboard before an arrow
    RECT start{};    // the window when the loop began (screen)
    RECT area{};     // the parent's client area (screen): the cursor counts only inside it
    POINT anchor{};  // where the cursor was when the loop began (or the edge was picked)
    POINT cursor{};  // where it counts now
    POINT smallest{};
    POINT largest{};
    // Set once follow has placed the window; finish uses it to tell a click from a drag.
    bool moved = false;
    bool cancelled = false;
};

// The low four bits of the command are the hit code: 0xF012 is a move by mouse, 0xF002 a size by
// the right edge, 0xF000 a size from the keyboard with no edge yet.
SizeMoveLoop::SizeMoveLoop(HWND child, WPARAM command, LPARAM point)
    : window(child), parent(::GetParent(child)), moving((command & 0xFFF0) == SC_MOVE),
      fromKeyboard((command & 0x0F) == 0), side(moving ? 0 : static_cast<UINT>(command & 0x0F))
{
    ::GetWindowRect(window, &start);
    ::GetClientRect(parent, &area);
    ::MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&area), 2);
    trackLimits(window, smallest, largest);
    if (!fromKeyboard && point)
        anchor = {GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    else if (!fromKeyboard)  // a drag started by a program: from where the cursor is
        ::GetCursorPos(&anchor);
    else if (moving)  // the middle of the caption
        anchor = {(start.left + start.right) / 2,
                  start.top + ::GetSystemMetrics(SM_CYSIZEFRAME) + ::GetSystemMetrics(SM_CYCAPTION) / 2};
    else
        anchor = middleOf(start, 0);
    cursor = anchor;
    // Puts the real cursor on the anchor, so a later mouse move is measured from there.
    if (fromKeyboard)
        ::SetCursorPos(anchor.x, anchor.y);
}

void SizeMoveLoop::run()
{
    ::SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
    ::SetCapture(window);
    MSG msg;
    // Capture taken by another window, or released by a handler during dispatch, ends the loop
    // too.
    while (::GetCapture() == window)
    {
        // WM_QUIT is posted again with its exit code, so the outer message loop also sees it.
        if (!::GetMessageA(&msg, nullptr, 0, 0))
        {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // A message that a filter hook claims is not handled here.
        if (!::CallMsgFilterA(&msg, msgfSize) && !take(msg))
            break;
    }
    finish();
}

bool SizeMoveLoop::take(const MSG& msg)
{
    switch (msg.message)
    {
    // Ends without setting cancelled, so the window stays where it was dragged.
    case WM_LBUTTONUP: return false;
    case WM_MOUSEMOVE: follow(screenPoint(msg.hwnd, msg.lParam)); return true;
    case WM_KEYDOWN: return takeKey(msg.wParam);
    // Other messages are dispatched as usual, which keeps painting and timers going during the
    // drag.
    default:
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
        return true;
    }
}

bool SizeMoveLoop::takeKey(WPARAM key)
{
    if (key == VK_RETURN)
        return false;
    if (key == VK_ESCAPE)
    {
        cancelled = true;
        return false;
    }
    // Other keys are swallowed: they neither end the loop nor reach a window.
    if (!isArrow(key))
        return true;
    // The first arrow only picks the edge; the next one moves it.
    if (!moving && side == 0)
    {
        pickSide(key);
        return true;
    }
    const POINT offset = arrowOffset(key);
    // Steps from the clamped cursor, so presses against the parent's border do not pile up.
    const POINT next{cursor.x + offset.x, cursor.y + offset.y};
    ::SetCursorPos(next.x, next.y);
    follow(next);
    return true;
}

void SizeMoveLoop::pickSide(WPARAM key)
{
    side = sideOfArrow(key);
    // Anchor and cursor start on the edge together, so its offset begins at zero.
    anchor = cursor = middleOf(start, side);
    ::SetCursorPos(anchor.x, anchor.y);
}

void SizeMoveLoop::follow(POINT point)
{
    if (!moving && side == 0)
        return;
    // Right and bottom are exclusive: with an area from 0 to 500, a cursor at 600 counts as 499.
    cursor = {std::clamp(point.x, area.left, area.right - 1), std::clamp(point.y, area.top, area.bottom - 1)};
    RECT rect = rectFor(cursor);
    ::SendMessageA(window, moving ? WM_MOVING : WM_SIZING, moving ? 0 : side, reinterpret_cast<LPARAM>(&rect));
    RECT now;
    ::GetWindowRect(window, &now);
    // Compared after the message, since its handler may have changed rect. An unchanged window
    // leaves moved false.
    if (::EqualRect(&now, &rect))
        return;
    place(rect);
    moved = true;
}

RECT SizeMoveLoop::rectFor(POINT point) const
{
    const int dx = point.x - anchor.x;
    const int dy = point.y - anchor.y;
    // Always worked out from the start, not the current place, so steps and handler changes do not
    // add up.
    RECT rect = start;
    if (moving)
    {
        ::OffsetRect(&rect, dx, dy);
        return rect;
    }
    // The opposite edge stays fixed. With left 100, right 300 and a smallest width of 120,
    // dragging 150 right asks for 250 but stops at 180. A corner passes one horizontal and one
    // vertical test.
    if (movesLeft(side))
        rect.left = std::clamp(start.left + dx, start.right - largest.x, start.right - smallest.x);
    if (movesRight(side))
        rect.right = std::clamp(start.right + dx, start.left + smallest.x, start.left + largest.x);
    if (movesTop(side))
        rect.top = std::clamp(start.top + dy, start.bottom - largest.y, start.bottom - smallest.y);
    if (movesBottom(side))
        rect.bottom = std::clamp(start.bottom + dy, start.top + smallest.y, start.top + largest.y);
    return rect;
}

// Takes a copy, because the mapping to the parent's client coordinates overwrites it.
void SizeMoveLoop::place(RECT rect) const
{
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    ::SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | (moving ? SWP_NOSIZE : 0));
}

void SizeMoveLoop::finish()
{
    // The capture may already belong to another window, which must keep it.
    if (::GetCapture() == window)
        ::ReleaseCapture();
    // Restored before WM_EXITSIZEMOVE, so its handler sees the final place.
    if (cancelled)
        place(start);
    ::SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
    if (!moved && !fromKeyboard && ::IsIconic(window) && (::GetWindowLongA(window, GWL_STYLE) & WS_SYSMENU))
        ::SendMessageA(window, WM_SYSCOMMAND, SC_MOUSEMENU + HTSYSMENU, MAKELPARAM(anchor.x, anchor.y));
}

} // namespace

bool takes(HWND child, WPARAM command)
{
    const WPARAM kind = command & 0xFFF0;
    if ((kind != SC_MOVE && kind != SC_SIZE) || !underWine())
        return false;
    return ::IsWindowVisible(child) && ::IsWindowEnabled(child) && !::IsZoomed(child);
}

void run(HWND child, WPARAM command, LPARAM point)
{
    // takes does not exclude this case, so the command is claimed and then has no effect.
    if ((command & 0xFFF0) == SC_SIZE && ::IsIconic(child))
        return;
    // Returns only when the drag is over.
    SizeMoveLoop(child, command, point).run();
}

} // namespace afxsizemove
