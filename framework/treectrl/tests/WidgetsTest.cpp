/*
 * Exercises the cell widgets and the control timer against real GDI surfaces, windows and message
 * queues. Drawing is checked by painting into an off-screen picture prefilled with one known
 * colour and reading pixels back, so both what was painted and what was left alone can be
 * asserted. Window behaviour is checked by posting messages to a slider's child window under a
 * hidden parent and draining the queue on the same thread. Timers need that queue too, since their
 * callbacks run while messages are dispatched.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Artifact.h"
#include "zfw/ctrl/CheckBoxWidget.h"
#include "zfw/ctrl/ControlTimer.h"
#include "zfw/ctrl/DisplayWidget.h"
#include "zfw/ctrl/MemoryPicture.h"
#include "zfw/ctrl/SliderWidget.h"
#include "ztk/auto_ptr.h"

using namespace Zfw::Ctrl;

namespace {

constexpr COLORREF ground = 0x123456;

// The whole picture starts in the ground colour, so a pixel that still has it afterwards was not
// painted by the widget under test.
struct Canvas {
    Canvas(int width, int height) : picture(width, height) { picture.dc()->FillSolidRect(0, 0, width, height, ground); }
    CDC* dc() { return picture.dc(); }
    COLORREF at(int x, int y) { return picture.dc()->GetPixel(x, y); }
    MemoryPicture picture;
};

// Runs the thread's message loop until done() or a generous deadline.
template <class Done>
bool pumpUntil(Done done, DWORD timeoutMs = 10000)
{
    // The unsigned subtraction stays right when the tick count wraps: a start of 0xFFFFFFF0 and a
    // current value of 0x10 give 0x20, that is 32 ms.
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Sleeps until input arrives, but at most 20 ms, so the loop neither spins nor misses a
        // change of done() or the deadline when no message comes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
}

// Handles what is already queued and returns without waiting. Key messages are not translated
// here, so a posted WM_KEYDOWN does not also produce a WM_CHAR.
void pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

class HiddenParent {
public:
    // Without WS_VISIBLE the window stays off the screen, yet it can still own child windows.
    HiddenParent() { window.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr); }
    ~HiddenParent()
    {
        // Creation may have failed, which leaves the handle null. Otherwise destroying the window
        // also destroys its children, which the slider tests rely on.
        if (window.m_hWnd)
            window.DestroyWindow();
    }
    CWnd window;
};

// Writes down each notification in order of arrival instead of acting on it; the base handlers are
// not called.
class RecordingSlider : public slider {
public:
    bool onMouseMove(UINT, CPoint point) override
    {
        events.push_back("move " + std::to_string(point.x));
        return false;
    }
    void onMouseLeave() override { events.push_back("leave"); }
    bool onMouseClicked(ENUMButton button) override
    {
        events.push_back(button == ButtonLeft ? "click left" : "click right");
        return false;
    }
    bool onMouseDoubleClicked(ENUMButton button) override
    {
        events.push_back(button == ButtonLeft ? "double left" : "double right");
        return false;
    }
    bool onKeyDown(UINT key, UINT, UINT) override
    {
        events.push_back("key " + std::to_string(key));
        return false;
    }
    std::vector<std::string> events;
};

class CountingTimer : public controlTimer {
public:
    void onControlTimer() override { ++fired; }
    int fired = 0;
};

} // namespace

TEST(CheckBoxWidget, ColourTablesFollowTheState)
{
    ztk::auto_ptr<checkBox> box(new checkBox);
    EXPECT_EQ(box->getMinCellHeightLines(), 1u);
    EXPECT_EQ(box->getMinCellWidthPixels(), 50u);
    EXPECT_FALSE(box->onMouseClicked(ButtonLeft));
    // The index is a sum of state bits: 1 for selected, 2 for grayed, 4 for checked. Grayed ink
    // shows just at 2 and 6, because a selected cell keeps the highlight ink even when grayed.
    const int ink[8] = {COLOR_WINDOWTEXT, COLOR_HIGHLIGHTTEXT, COLOR_GRAYTEXT, COLOR_HIGHLIGHTTEXT,
                        COLOR_WINDOWTEXT, COLOR_HIGHLIGHTTEXT, COLOR_GRAYTEXT, COLOR_HIGHLIGHTTEXT};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(box->tickInk(i), GetSysColor(ink[i])) << i;
        EXPECT_EQ(box->textInk(i), GetSysColor(ink[i])) << i;
        EXPECT_EQ(box->tickPaper(i), GetSysColor(i % 2 ? COLOR_HIGHLIGHT : COLOR_WINDOW)) << i;
        EXPECT_EQ(box->textPaper(i), GetSysColor(i % 2 ? COLOR_HIGHLIGHT : COLOR_WINDOW)) << i;
    }
    // The states accumulate on the same box: 4, then 4 + 1 = 5, then 4 + 1 + 2 = 7.
    box->setCheckedState(true);
    EXPECT_EQ(box->colorIndex(), 4);
    box->setSelectedState(true);
    EXPECT_EQ(box->colorIndex(), 5);
    box->setGrayedState(true);
    EXPECT_EQ(box->colorIndex(), 7);
}

TEST(CheckBoxWidget, DrawsTheTickAndTheClippedLabel)
{
    // Cell (0, 0) .. (59, 15) inclusive: the box is x 0..15 (side 15 + its last column), the
    // label x 16..59. Ticks of side 15 are one pixel wide; the first stroke runs (3, 7) .. (7, 11).
    struct Case { bool checked, selected; COLORREF paper, tick; } cases[] = {
        {true, false, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT)},    // index 4
        {true, true, GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)}, // index 5
        {false, false, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOW)},       // no tick
    };
    for (const auto& c : cases) {
        ztk::auto_ptr<checkBox> box(new checkBox);
        box->setCheckedState(c.checked);
        box->setSelectedState(c.selected);
        // Twelve wide letters are meant to overrun the 44 pixel label, so that the clipping at the
        // cell's edge is put to the test.
        box->setText(string(std::wstring(L"WWWWWWWWWWWW")));
        Canvas canvas(70, 20);
        // Two unusual colours go into the device context first; finding them again at the end
        // shows that drawing restores the caller's text and background colours.
        canvas.dc()->SetTextColor(0x010203);
        canvas.dc()->SetBkColor(0x040506);
        CRect cell(0, 0, 59, 15);
        box->drawCell(canvas.dc(), &cell, nullptr);

        EXPECT_EQ(canvas.at(1, 1), c.paper);
        EXPECT_EQ(canvas.at(15, 15), c.paper);
        // Follows the first stroke down its diagonal. In the unchecked case the expected tick
        // colour equals the paper, so the same loop proves that no tick was drawn.
        for (int step = 0; step < 5; ++step)
            EXPECT_EQ(canvas.at(3 + step, 7 + step), c.tick) << step;
        EXPECT_EQ(canvas.at(7, 11), c.tick); // where the second stroke starts
        EXPECT_EQ(canvas.at(3, 12), c.paper);

        // The label: its paper, some ink, nothing past the cell.
        EXPECT_EQ(canvas.at(59, 15), c.paper);
        // Counting starts at x = 17, past the box, because the tick has the same ink as the text.
        // The low threshold asks for some text without depending on the font's exact shapes.
        int inked = 0;
        for (int y = 0; y <= 15; ++y)
            for (int x = 17; x <= 59; ++x)
                inked += canvas.at(x, y) == box->textInk(box->colorIndex());
        EXPECT_GT(inked, 10);
        for (int y = 0; y < 20; ++y)
            EXPECT_EQ(canvas.at(60, y), ground) << y;
        for (int x = 0; x < 70; ++x)
            EXPECT_EQ(canvas.at(x, 16), ground) << x;
        EXPECT_EQ(canvas.dc()->GetTextColor(), 0x010203u);
        EXPECT_EQ(canvas.dc()->GetBkColor(), 0x040506u);
        saveArtifact(canvas.dc()->GetSafeHdc(), 70, 20,
                     std::string("treectrl-checkbox-") + (c.checked ? "checked" : "unchecked") +
                         (c.selected ? "-selected" : ""));
    }
}

TEST(CheckBoxWidget, KeepsItsOwnCopyOfTheFont)
{
    ztk::auto_ptr<checkBox> box(new checkBox);
    EXPECT_FALSE(box->hasFont());
    {
        // The font object dies at the end of this block, before the box is asked again.
        CFont font;
        font.CreatePointFont(90, "Tahoma");
        box->setFont(&font);
    }
    EXPECT_TRUE(box->hasFont());
    box->setFont(nullptr);
    EXPECT_FALSE(box->hasFont());
}

TEST(DisplayWidget, RangeAndPositionClamp)
{
    ztk::auto_ptr<display> level(new display);
    EXPECT_EQ(level->bar().position(), 50);
    level->setRange(10, 5); // ignored
    EXPECT_EQ(level->bar().minimum(), 0);
    EXPECT_EQ(level->bar().maximum(), 100);
    // Narrowing the range pulls the position along: 50 lies above the new maximum and becomes 10.
    level->setRange(0, 10);
    EXPECT_EQ(level->bar().position(), 10);
    struct Case { long pos, expected; } cases[] = {{-5, 0}, {7, 7}, {11, 10}, {LONG_MIN, 0}};
    for (const auto& c : cases) {
        level->setPos(c.pos);
        EXPECT_EQ(level->bar().position(), c.expected) << c.pos;
    }
    // The last case left the position at 0, which is above this range, so it moves down to the new
    // maximum.
    level->setRange(-20, -10);
    EXPECT_EQ(level->bar().position(), -10);
}

TEST(DisplayWidget, DrawsScaleAndMarker)
{
    const COLORREF red = 0x0000FF, black = 0x000000, fill = display::background;
    ztk::auto_ptr<display> level(new display);

    // Horizontal, 52 x 10: marker at 50 * 50 / 101 + 1 = 25, scale on y = 5 from x 1 to 50.
    Canvas canvas(60, 60);
    // The right and bottom edges are exclusive here, unlike in the check box's cell: column 51 is
    // the last one painted and 52 keeps the ground colour.
    CRect cell(0, 0, 52, 10);
    level->drawCell(canvas.dc(), &cell, nullptr);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(canvas.at(25, y), red) << y;
    EXPECT_EQ(canvas.at(1, 5), black);
    EXPECT_EQ(canvas.at(50, 5), black);
    EXPECT_EQ(canvas.at(0, 5), fill);
    EXPECT_EQ(canvas.at(51, 5), fill);
    EXPECT_EQ(canvas.at(24, 0), fill);
    EXPECT_EQ(canvas.at(52, 5), ground);
    saveArtifact(canvas.dc()->GetSafeHdc(), 60, 60, "treectrl-display");

    // An empty range: the marker in the middle, no scale.
    level->setRange(7, 7);
    level->drawCell(canvas.dc(), &cell, nullptr);
    EXPECT_EQ(canvas.at(26, 0), red);
    EXPECT_EQ(canvas.at(25, 0), fill);
    EXPECT_EQ(canvas.at(10, 5), fill);

    // Vertical, 10 x 52: the marker across at y = 25 of position 50, the scale down x = 5.
    level->setRange(0, 100);
    // The position has to be set again, after the range: the range 7 to 7 had clamped it to 7, and
    // widening the range does not bring 50 back.
    level->setPos(50);
    level->setOrientation(false);
    CRect tall(0, 0, 10, 52);
    level->drawCell(canvas.dc(), &tall, nullptr);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(canvas.at(x, 25), red) << x;
    EXPECT_EQ(canvas.at(5, 1), black);
    EXPECT_EQ(canvas.at(5, 50), black);
    EXPECT_EQ(canvas.at(5, 51), fill);

    // The widest range keeps the marker inside the cell.
    level->setOrientation(true);
    // This range holds 2^32 positions, more than a 32-bit long can count. By the formula above,
    // the top gives 49 + 1 = 50 and the bottom 0 + 1 = 1, the two ends of the scale.
    level->setRange(LONG_MIN, LONG_MAX);
    level->setPos(LONG_MAX);
    level->drawCell(canvas.dc(), &cell, nullptr);
    EXPECT_EQ(canvas.at(50, 0), red);
    level->setPos(LONG_MIN);
    level->drawCell(canvas.dc(), &cell, nullptr);
    EXPECT_EQ(canvas.at(1, 0), red);
}

TEST(SliderWidget, ActiveWindowForwardsInputAndGoesWithTheSlider)
{
    HiddenParent parent;
    ASSERT_NE(parent.window.m_hWnd, nullptr);
    ztk::auto_ptr<RecordingSlider> level(new RecordingSlider);
    EXPECT_EQ(level->getMinCellHeightLines(), 2u);
    EXPECT_EQ(level->getWnd(), nullptr);

    CRect cell(10, 20, 110, 40);
    level->setActive(true, &parent.window, &cell);
    ASSERT_TRUE(level->isActive());
    CWnd* active = level->getWnd();
    ASSERT_NE(active, nullptr);
    HWND hwnd = active->m_hWnd;
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(GetParent(hwnd), parent.window.m_hWnd);
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE) & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
    // The active window holds the mouse capture, so it also hears of moves outside its own area.
    EXPECT_EQ(GetCapture(), hwnd);
    RECT placed;
    GetWindowRect(hwnd, &placed);
    // GetWindowRect answers in screen coordinates. The rectangle is converted as two points into
    // the parent's client area, where the cell was given.
    MapWindowPoints(nullptr, parent.window.m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(CRect(placed), cell);

    // Activating again with the same parent and cell must keep the existing window rather than
    // make a second one.
    level->setActive(true, &parent.window, &cell); // no change
    EXPECT_EQ(level->getWnd(), active);

    // Positions are relative to the 100 pixel wide window: 30 is inside and counts as a move,
    // while 300 is outside and is reported as leaving.
    PostMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(30, 5));
    PostMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(300, 5));
    // Releasing a button is what counts as the click; no button-down message is posted.
    PostMessageA(hwnd, WM_LBUTTONUP, 0, 0);
    PostMessageA(hwnd, WM_RBUTTONUP, 0, 0);
    PostMessageA(hwnd, WM_LBUTTONDBLCLK, 0, 0);
    PostMessageA(hwnd, WM_RBUTTONDBLCLK, 0, 0);
    PostMessageA(hwnd, WM_KEYDOWN, VK_LEFT, 0);
    pump();
    std::vector<std::string> expected = {"move 30",      "leave",        "click left", "click right",
                                         "double left", "double right", "key 37"};
    EXPECT_EQ(level->events, expected);

    // Drawn from the row with an offset, the window moves to the cell placed at that offset.
    Canvas canvas(10, 10);
    CRect rowCell(0, 0, 100, 20);
    CSize offset(7, 9);
    // The cell (0, 0, 100, 20) shifted by (7, 9) gives (7, 9, 107, 29) in the parent.
    level->drawCell(canvas.dc(), &rowCell, &offset);
    GetWindowRect(hwnd, &placed);
    MapWindowPoints(nullptr, parent.window.m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(CRect(placed), CRect(7, 9, 107, 29));
    EXPECT_EQ(canvas.at(0, 0), ground); // the window paints, not the row

    // Deleting the slider takes its window along. The raw handle was saved earlier because the
    // window object must not be used after this.
    level.reset();
    EXPECT_FALSE(IsWindow(hwnd));
    // Clears what the window left in the thread's queue before the next test.
    pump();
}

TEST(SliderWidget, ForgetsAWindowDestroyedWithItsParent)
{
    ztk::auto_ptr<slider> level(new slider);
    CRect nowhere(0, 0, 60, 20);
    level->setActive(true, nullptr, &nowhere); // a child window needs a parent
    EXPECT_FALSE(level->isActive());
    EXPECT_EQ(level->getWnd(), nullptr);

    // Declared outside the block so that the handle can still be tested once the parent is gone.
    HWND hwnd = nullptr;
    {
        HiddenParent parent;
        CRect cell(0, 0, 60, 20);
        level->setActive(true, &parent.window, &cell);
        ASSERT_NE(level->getWnd(), nullptr);
        hwnd = level->getWnd()->m_hWnd;
    }
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(level->isActive());
    EXPECT_EQ(level->getWnd(), nullptr);

    // Inactive, it paints into the row: its colour, scale and marker.
    Canvas canvas(60, 20);
    CRect cell(0, 0, 52, 10);
    level->drawCell(canvas.dc(), &cell, nullptr);
    EXPECT_EQ(canvas.at(0, 0), COLORREF(slider::inactiveColor));
    // The cell has the size used in the display test and the slider was not moved, so the marker
    // is again at x = 25.
    EXPECT_EQ(canvas.at(25, 0), 0x0000FFu);
    EXPECT_EQ(canvas.at(3, 5), 0x000000u);
    level->onSetFocus();
    EXPECT_TRUE(level->isFocused());
    level->onKillFocus();
    EXPECT_FALSE(level->isFocused());
}

TEST(ControlTimer, RearmsUnderANewIdAndFiresInTheMessageLoop)
{
    CountingTimer timer;
    ASSERT_TRUE(timer.setTimer(20));
    UINT first = timer.getTimerId();
    EXPECT_EQ(controlTimer::timerFor(first), &timer);
    // Arming a running timer replaces it: the old id no longer finds the object, so a late message
    // with that id cannot be matched to it.
    ASSERT_TRUE(timer.setTimer(20));
    UINT second = timer.getTimerId();
    EXPECT_NE(second, first);
    EXPECT_EQ(controlTimer::timerFor(first), nullptr);
    EXPECT_EQ(controlTimer::timerFor(second), &timer);

    // Waiting for three calls shows that the timer repeats rather than firing once.
    EXPECT_TRUE(pumpUntil([&] { return timer.fired >= 3; }));
    timer.killTimer();
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(controlTimer::timerFor(second), nullptr);
    int fired = timer.fired;
    // Five periods of 20 ms pass, then the queue is drained, so a timer that was still alive would
    // raise the count.
    Sleep(100);
    pump();
    EXPECT_EQ(timer.fired, fired);
}

TEST(ControlTimer, AssignmentLeavesNoTimerOfTheTargetBehind)
{
    CountingTimer source, target;
    ASSERT_TRUE(source.setTimer(1000));
    ASSERT_TRUE(target.setTimer(1000));
    // The target's id is saved first, since the assignment overwrites it with the source's.
    UINT own = target.getTimerId();
    target = source;
    EXPECT_EQ(controlTimer::timerFor(own), nullptr);
    EXPECT_TRUE(target.isRunning());
    EXPECT_EQ(target.getTimerId(), source.getTimerId());

    // Copy construction shares the running timer's id in the same way as assignment.
    CountingTimer copy(source);
    EXPECT_TRUE(copy.isRunning());
    EXPECT_EQ(copy.getTimerId(), source.getTimerId());
    {
        CountingTimer gone;
        ASSERT_TRUE(gone.setTimer(1000));
        own = gone.getTimerId();
    }
    EXPECT_EQ(controlTimer::timerFor(own), nullptr); // the destructor killed it
}
