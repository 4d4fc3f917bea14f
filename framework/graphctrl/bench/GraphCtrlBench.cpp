// Figures of a real diagram window: a visible 1024 x 768 control holding 2,000 entries and
// 1,000 connections of 100 points each (100,000 points), grid and rulers on. Mean and worst of
// a full repaint (the off-screen pass, invalidate, update, GdiFlush) over 120 frames at zoom
// 100 % and 25 %, and of a one-page scroll until it is on the screen, as ratios to a 16 ms frame;
// then the scroll bar's own redraw, which the system does in every scroll.
//   tools/wine-exec <build>/bin/graphctrl_bench.exe
#include <afxwin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "zfw/graph/GraphCtrlImp.h"

using namespace Zfw::Graph;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double FrameMs = 16.0;
constexpr int Frames = 120;
constexpr int Columns = 50, Rows = 40;  // 2,000 entries
constexpr int Lines = 1000, PointsPerLine = 100;
// Larger than the 60 by 40 box, so neighbours never touch: boxes in a row start at x = 10, 90, 170
// and leave 20 units between them, those in a column leave 40.
constexpr long Pitch = 80;

// Items that take no mouse input.
template <class Item>
class Deaf : public Item {
public:
    void onMouseMove(unsigned long, CPoint, EntryConnectionState) override {}
    void onMouseClicked(unsigned long, CPoint, ENUMButton, EntryConnectionState) override {}
    void onMouseDoubleClicked(unsigned long, CPoint, ENUMButton, EntryConnectionState) override {}
    void onMouseButtonDown(unsigned long, CPoint, ENUMButton, EntryConnectionState) override {}
    void onMouseButtonUp(unsigned long, CPoint, ENUMButton, EntryConnectionState) override {}
    void onMouseEnter() override {}
    void onMouseLeave() override {}
};

class Box : public Deaf<IEntry> {
public:
    Box(long x, long y) : place(x, y) {}
    bool mayShiftPlace(long, long, EntryConnectionState) override { return true; }
    void shiftPlace(long dx, long dy, EntryConnectionState) override { place.Offset(dx, dy); }
    bool mayShiftPlaceAndSize(long, long, long, long, EntryConnectionState) override { return true; }
    // Accepts a resize but stores nothing, since the size is the constant reported by
    // getMainEntryParameters.
    void shiftPlaceAndSize(long, long, long, long, EntryConnectionState) override {}
    bool maySelect() override { return true; }
    // Fills just the fields whose bits are set in the query; the others keep what the caller put
    // there.
    void getMainEntryParameters(EntryQueryFlag query, MainEntryParameters& params, EntryConnectionState) override
    {
        if (query & QuerySize)
            params.size = CSize(60, 40);
        if (query & QueryPlace)
            params.place = place;
    }
    void onDraw(CDC* dc, CPoint topLeft, CPoint bottomRight, unsigned long, EntryConnectionState) override
    {
        // The corners passed in are inclusive, while FillSolidRect and FrameRect leave out the
        // right and bottom edges, hence the + 1: corners 10 and 69 give a rectangle from 10 to 70,
        // 60 wide.
        RECT rect{topLeft.x, topLeft.y, bottomRight.x + 1, bottomRight.y + 1};
        dc->FillSolidRect(&rect, RGB(255, 220, 120));
        ::FrameRect(*dc, &rect, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    }
    void onSetFocus(EntryConnectionState) override {}
    void onKillFocus(EntryConnectionState) override {}

    CPoint place;
};

// An orthogonal staircase of 100 points through the grid of boxes.
class Wire : public Deaf<IConnection> {
public:
    explicit Wire(int index)
    {
        // The integer division picks the row, and rows of wires lie half a pitch apart. Index 125
        // is column 25, row 2, so it starts at x = 25 * 80 + 30 = 2030 and y = 2 * 80 / 2 + 20 =
        // 100.
        long x = (index % Columns) * Pitch + 30, y = (index / Columns) * Pitch / 2 + 20;
        for (int i = 0; i < PointsPerLine; ++i) {
            // Each point is stored before the step, and steps alternate between x (even i) and y
            // (odd i) with lengths from 17 to 39. Wire 0 begins (30, 20), (47, 20), (47, 38), (66,
            // 38).
            chain.push_back(CPoint(x, y));
            (i % 2 ? y : x) += 17 + (index + i) % 23;
        }
        // Sized once here so that onDraw can write by index without allocating during a timed
        // frame; the chain must not grow afterwards.
        points.resize(chain.size());
    }
    void getConnectionParameters(ConnectionQueryFlag query, ConnectionParameters& params, EntryConnectionState) override
    {
        if (query & ConnectionParameters::QueryChain)
            params.chain = chain;
    }
    void onDraw(CDC* dc, CSize offset, unsigned long zoom, const std::list<CPoint>&, EntryConnectionState,
                CPoint*) override
    {
        // Scales the wire's own chain, not the list passed in. Multiplying before dividing keeps
        // the integer result useful: 47 at zoom 25 is 1175 / 100 = 11, whereas 25 / 100 first
        // would give 0. The offset is added after scaling, so it is in device units.
        size_t i = 0;
        for (const CPoint& p : chain)
            points[i++] = POINT{static_cast<LONG>(p.x * static_cast<long>(zoom) / 100 + offset.cx),
                                static_cast<LONG>(p.y * static_cast<long>(zoom) / 100 + offset.cy)};
        ::Polyline(*dc, points.data(), static_cast<int>(points.size()));
    }
    void onSetFocus(EntryConnectionState) override {}
    void onKillFocus(EntryConnectionState) override {}
    void shiftPlace(long, long, EntryConnectionState) override {}
    void changeShape(bool, unsigned long, long, long, EntryConnectionState) override {}

    std::list<CPoint> chain;
    std::vector<POINT> points;
};

class BenchController : public GraphCtrlController {
public:
    // Copies into the list the pointer already refers to, leaving the pointer itself alone, so the
    // caller must supply a list.
    void onGetListOfTopEntries(std::list<EntryRef>*& entries) override { *entries = boxes; }
    void onGetListOfDocsConnections(std::list<ConnectionRef>*& connections) override { *connections = wires; }
    void getConnectionsOfPoint(CPoint, std::list<ConnectionRef>*&) override {}

    std::list<EntryRef> boxes;
    std::list<ConnectionRef> wires;
};

// Handles whatever is queued and returns once the queue is empty, where GetMessage would block.
void pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

struct Figures {
    double mean = 0, worst = 0;
};

// Times the callback alone, so it has to finish its own drawing before it returns. Each sample
// adds its share of the mean, so no division follows the loop; the first frame counts like the
// rest.
Figures measure(const std::function<void()>& frame)
{
    Figures figures;
    for (int i = 0; i < Frames; ++i) {
        auto start = Clock::now();
        frame();
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        figures.mean += ms / Frames;
        figures.worst = std::max(figures.worst, ms);
    }
    return figures;
}

void print(const char* what, const Figures& f)
{
    std::printf("%-44s mean %7.2f ms (%5.2f frames)  worst %7.2f ms (%5.2f frames)\n", what, f.mean,
                f.mean / FrameMs, f.worst, f.worst / FrameMs);
}

} // namespace

int main()
{
    // Unbuffered, so lines already printed survive if a later step crashes.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    SetCursorPos(1270, 1010); // off the control: scroll messages are the bar's, not the wheel's
    CWnd host;
    host.CreateEx(0, nullptr, "graph bench", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr);
    // Declared after host, so that on the early return too the controller and its control go
    // before the parent window.
    auto controller = std::make_unique<BenchController>();
    GraphCtrl& control = controller->getGraphCtrl();
    if (!control.create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 1024, 768), &host, 1)) {
        std::printf("the control window could not be made\n");
        return 1;
    }
    // The reference form of dynamic_cast throws std::bad_cast if the window is of another class.
    auto& imp = dynamic_cast<GraphCtrlImp&>(*control.getWnd());
    GraphCtrlViewPort& view = imp.viewPort();
    // These are plain list insertions with no call to the control, so building the items stays out
    // of the load time taken around refreshAll.
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column)
            controller->boxes.push_back(EntryRef(new Box(column * Pitch + 10, row * Pitch + 10)));
    for (int i = 0; i < Lines; ++i)
        controller->wires.push_back(ConnectionRef(new Wire(i)));
    RulerSettings rulers;
    control.showRulers(true, &rulers, &rulers);
    control.setGrid(true, 0, 64, 64, RGB(210, 210, 210), false);
    auto load = Clock::now();
    control.refreshAll();
    pump();
    std::printf("%lu entries, %zu connections of %d points; loaded in %.1f ms; extent %ld x %ld\n",
                imp.model().entryCount(), imp.model().connections().size(), PointsPerLine,
                std::chrono::duration<double, std::milli>(Clock::now() - load).count(),
                view.getDocumentExtent().cx, view.getDocumentExtent().cy);

    HWND window = imp.GetSafeHwnd();
    // UpdateWindow paints before it returns and GdiFlush completes batched drawing calls; without
    // them the clock could stop with work still pending.
    auto fullRepaint = [&] {
        view.repaint(); // the off-screen pass and the invalidation
        ::UpdateWindow(window);
        ::GdiFlush();
    };
    for (unsigned long zoom : {100ul, 25ul}) {
        // The zoom change and the messages it queues are dealt with before timing starts.
        control.setZoom(zoom);
        pump();
        char what[64];
        std::snprintf(what, sizeof(what), "full repaint at %lu %%", zoom);
        print(what, measure(fullRepaint));
    }
    // The loop above leaves the zoom at 25.
    control.setZoom(100);
    pump();
    // Flips on every frame. With an even Frames there are as many pages down as up, so the
    // position printed below should equal the one at the start.
    bool down = true;
    print("one-page scroll (page down / page up)", measure([&] {
              imp.SendMessage(WM_VSCROLL, down ? SB_PAGEDOWN : SB_PAGEUP, 0);
              pump(); // the posted repaint
              ::UpdateWindow(window);
              ::GdiFlush();
              down = !down;
          }));
    std::printf("scroll position after the scrolls: %ld\n", view.getScrollPos().y);
    // The share of a scroll that is the system's: moving the bar's thumb with a redraw.
    SCROLLINFO thumb{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    // Alternates between 0 and one page height so that each call really moves the thumb.
    // SetScrollInfo sends no WM_VSCROLL, so the view does not scroll along.
    print("of which the bar's redraw (SetScrollInfo)", measure([&] {
              thumb.nPos = thumb.nPos ? 0 : view.getWorkRect().Height();
              ::SetScrollInfo(window, SB_VERT, &thumb, TRUE);
              ::GdiFlush();
          }));
    thumb.nPos = 0;
    ::SetScrollInfo(window, SB_VERT, &thumb, TRUE);
    // Destroys the control while its parent still exists; control, imp and view must not be used
    // after this.
    controller.reset();
    return 0;
}
