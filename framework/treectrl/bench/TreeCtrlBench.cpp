// Figures of a real tree-list window over 100,000 top-level rows (one-line texts, hierarchy
// lines, check boxes): a repaint pass after reload, a page scroll and its pass at the top, the
// middle and the end, and opening a row of 1,000 and of 10,000 children, unsorted and sorted.
//   tools/wine-exec <build>/bin/treectrl_bench.exe
#include <afxwin.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "zfw/ctrl/TreeCtrlImp.h"

using namespace Zfw::Ctrl;

namespace {

using Clock = std::chrono::steady_clock;
// Top-level row ids run from 1 to this value, which leaves 0 free for the null object and the ids
// from 1,000,000 up for the children of row 1.
constexpr int TopRows = 100000;
// The divisor for the frames column: a step of 40 ms prints as 2.50 frames.
constexpr double FrameMs = 16.0;

class Row : public ztk::ref_obj {
public:
    explicit Row(int id_) : id(id_) {}
    int id;
};

// Rows 1..TopRows at the top level; row 1 has `children` children numbered from 1,000,000.
class BenchController : public TreeCtrlController {
public:
    // The first request for an id makes the object and later ones return the same one, so
    // openRow() can name row 1 with the very object that was handed out as a child.
    Object row(int id)
    {
        auto& slot = objects[id];
        if (!slot)
            slot = Object(new Row(id));
        return slot;
    }
    // Null gives 0, the id under which the top-level rows are listed. The cast is unchecked, so
    // the controller must be handed nothing but Row objects.
    static int idOf(const Object& object) { return object ? static_cast<Row*>(object.get())->id : 0; }

    // The query is a set of bits: each block fills its own part of params and leaves the rest
    // alone when its bit is absent.
    void onGetMainEntryParameters(Object object, EntryQueryFlag query, MainEntryParameters& params) override
    {
        int id = idOf(object);
        if (query & EntryQueryAppearance)
            params.hasCheckBox = true;
        if (query & EntryQueryChildCount)
            params.childCount = id == 1 ? static_cast<unsigned long>(children) : 0;
        if (query & EntryQueryChildren) {
            // The factor 7919 shares no divisor with 1,000 or 10,000, so child * 7919 % children
            // gives each number once, out of order: with 1,000 children 0, 919, 838 and so on.
            // Sorting thus has real work to do.
            if (id == 0)
                for (int top = 1; top <= TopRows; ++top)
                    params.children.push_back(row(top));
            else if (id == 1)
                for (int child = 0; child < children; ++child)
                    params.children.push_back(row(1000000 + (child * 7919) % children));
        }
    }

    void onGetMainSubitemParameters(Object object, unsigned long, SubitemQueryFlag query,
                                    MainSubitemParameters& params) override
    {
        if (query & SubitemQueryText)
            params.text = string(L"Row " + std::to_wstring(idOf(object)));
    }

    std::vector<Object> objectsById;
    std::map<int, Object> objects;
    // Zero during the first reload, so row 1 starts as a leaf; openRow() sets the count before
    // each opening.
    int children = 0;
};

// Handles what is already queued and returns without waiting. Calling it outside the timed blocks
// keeps leftover messages out of the next figure.
void pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

template <class Work>
double timeMs(Work work)
{
    auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void printFrame(const char* what, double ms) { std::printf("%-40s %9.2f ms  %6.2f frames\n", what, ms, ms / FrameMs); }

// Closing, the new child count, the sort and the queued messages come before the clock starts, so
// the figure covers opening the row and painting it. The close comes first because an earlier call
// leaves row 1 open with its old children.
double openRow(BenchController& controller, TreeCtrlImp& control, int children, bool sorted)
{
    control.closeEntry(controller.row(1), false);
    controller.children = children;
    control.setSortColumn(sorted, false, 0);
    control.sort();
    pump();
    double ms = timeMs([&] {
        control.openEntry(controller.row(1), true);
        control.viewPort().repaint();
    });
    pump();
    return ms;
}

} // namespace

int main()
{
    // Unbuffered, so each figure appears at once and is not lost if a later step ends the program.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    CWnd host;
    host.CreateEx(0, nullptr, "tree bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 520, nullptr, nullptr);
    auto controller = std::make_unique<BenchController>();
    // A cast to a reference throws std::bad_cast on a mismatch, so no null test follows.
    auto& control = dynamic_cast<TreeCtrlImp&>(controller->getTreeCtrl());
    if (!control.create(WS_VISIBLE, CRect(0, 0, 600, 480), &host, 1, true, nullptr)) {
        std::printf("the control window could not be made\n");
        return 1;
    }
    TreeCtrlViewPort& view = control.viewPort();
    double load = timeMs([&] { control.reload(); });
    double pass = timeMs([&] { view.repaint(); });
    pump();

    std::printf("%d top-level rows, %d lines per page, line %d px\n", TopRows,
                static_cast<int>(view.visibleLineCount()), view.lineHeight());
    std::printf("%-40s %9.2f ms\n", "reload (rows made, not painted)", load);
    printFrame("repaint pass after reload", pass);
    // This line and the next are fresh runs after the pass above, not slices of it, so the two
    // need not add up to its time.
    printFrame("  of it: full line recount", timeMs([&] { view.recountLines(true); }));
    printFrame("  of it: paint only", timeMs([&] {
        view.requestRepaint(-1);
        view.repaint();
    }));
    for (auto [name, line] : {std::pair{"page down + pass at the top", 0}, std::pair{"page down + pass in the middle", TopRows / 2},
                              std::pair{"page down + pass at the end", TopRows - 60}}) {
        // Jumping to the start line and painting there are left out of the time, which covers one
        // page down and its repaint.
        control.setScrollPos(line, false);
        view.repaint();
        pump();
        double ms = timeMs([&] {
            // SendMessage returns after the handler has run, so the repaint sees the new scroll
            // position.
            control.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
            view.repaint();
        });
        pump();
        printFrame(name, ms);
    }
    // Ten times the children should cost about ten times as much if the work grows linearly, and
    // about a hundred times if it grows with the square: 3 ms and 30 ms print a ratio of 10.0.
    for (bool sorted : {false, true}) {
        double small = openRow(*controller, control, 1000, sorted);
        double large = openRow(*controller, control, 10000, sorted);
        std::printf("open 1,000 / 10,000 children %-9s %9.2f / %9.2f ms  ratio %.1f\n", sorted ? "sorted" : "unsorted",
                    small, large, large / small);
    }
    // The controller goes before the window that is the parent of its control; control and view
    // must not be used from here on.
    controller.reset();
    host.DestroyWindow();
    return 0;
}
