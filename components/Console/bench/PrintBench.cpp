// The console view's print path, not a test: a console view in a window, fed through its real
// PrintListener from another thread (the listener marshalled there, as the core's delivery
// thread calls it) at 10,000 lines per second for 10 s, once with short output and once with
// the output trimming all the time. Prints the worst and the mean GUI time per flush as a ratio
// to a 16 ms frame, the same with the output's painting between flushes counted in, the flushes,
// and the backlog at the end (lines sent but not yet shown); then the floor that Wine's edit
// control sets, one EM_REPLACESEL of a flush's lines at the end of 4,000 lines (measured for 100
// and 1,000 lines), and each append against the floor of the lines it showed and against its own
// EM_REPLACESEL; each cut against the floor of its steps (the selection of as many of the oldest
// lines down to 4,000, their replacement with nothing, the caret's return to the end), printed
// apart; the changes of the output that came less than a frame after the one before; and the
// messages each kind of flush sent to the output, with their time. The probe's own counting is
// taken out of the flushes.
//   tools/wine-exec <build>/bin/console_print_bench.exe [seconds]
#include <afxwin.h>

#include "PrintListener.h"
#include "TerminalCtrlView.h"

#include "kcl/ScopedCoInitialize.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <functional>
#include <map>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

using Console::TerminalCtrlView;

namespace {

CWinApp theApp("ConsolePrintBench");

using Clock = std::chrono::steady_clock;
constexpr int kLinesPerSecond = 10000;
constexpr double kFrameMs = 16.0;

// The view's flushes (its WM_TIMER) timed, the lines the output was given counted.
struct Probe {
    static inline WNDPROC viewProc = nullptr;
    static inline WNDPROC outputProc = nullptr;
    static inline double worstMs = 0;
    static inline double totalMs = 0;
    static inline long flushes = 0;
    static inline long waits = 0; // timer events that changed nothing
    static inline long shownLines = 0;
    static inline double paintMs = 0;
    static inline double flushAndPaintMs = 0;
    static inline double worstFlushAndPaintMs = 0;
    // The probe's own counting, taken out of the flush it ran in.
    static inline double probeMs = 0;
    static inline bool cut = false;
    static inline HWND outputWindow = nullptr;
    struct Flush {
        double ms;
        long lines;
        bool cut;      // the flush cut the oldest lines (and showed no print)
        long cutLines; // the lines it cut
        double replaceMs; // its EM_REPLACESEL
        Clock::time_point start;
    };
    static inline std::vector<Flush> each;
    // The messages the flushes sent to the output (outermost only), by message: count and time;
    // those of the running flush, then of the appends and of the cuts.
    struct Sent {
        long count = 0;
        double ms = 0;
    };
    using SentByMessage = std::map<UINT, Sent>;
    static inline SentByMessage sentInFlush;
    static inline SentByMessage sentByAppends;
    static inline SentByMessage sentByCuts;
    static inline bool inFlush = false;
    static inline int outputDepth = 0;

    static LRESULT CALLBACK view(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message != WM_TIMER || wParam != TerminalCtrlView::kFlushTimer)
            return CallWindowProcA(viewProc, window, message, wParam, lParam);
        const long outputLines = static_cast<long>(SendMessageA(outputWindow, EM_GETLINECOUNT, 0, 0));
        const Clock::time_point start = Clock::now();
        const long linesBefore = shownLines;
        const double probeBefore = probeMs;
        cut = false;
        sentInFlush.clear();
        inFlush = true;
        const LRESULT result = CallWindowProcA(viewProc, window, message, wParam, lParam);
        inFlush = false;
        const double ms =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count() - (probeMs - probeBefore);
        const long cutLines = cut ? outputLines - static_cast<long>(SendMessageA(outputWindow, EM_GETLINECOUNT, 0, 0)) : 0;
        if (sentInFlush.count(EM_REPLACESEL))
            each.push_back({ms, shownLines - linesBefore, cut, cutLines, sentInFlush[EM_REPLACESEL].ms, start});
        for (const auto& [sentMessage, sent] : sentInFlush) {
            Sent& total = (cut ? sentByCuts : sentByAppends)[sentMessage];
            total.count += sent.count;
            total.ms += sent.ms;
        }
        worstMs = std::max(worstMs, ms);
        totalMs += ms;
        if (!sentInFlush.count(EM_REPLACESEL)) {
            ++waits;
            return result;
        }
        ++flushes;
        // The painting since the last flush belongs to that flush.
        worstFlushAndPaintMs = std::max(worstFlushAndPaintMs, flushAndPaintMs);
        flushAndPaintMs = ms;
        return result;
    }
    static LRESULT CALLBACK output(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == EM_REPLACESEL && lParam) {
            const Clock::time_point start = Clock::now();
            const char* text = reinterpret_cast<const char*>(lParam);
            cut = cut || !*text;
            for (const char* at = text; (at = std::strstr(at, "\r\n")); at += 2)
                ++shownLines;
            probeMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        if (message != WM_PAINT && message != WM_ERASEBKGND && message != WM_NCPAINT) {
            if (!inFlush || outputDepth)
                return CallWindowProcA(outputProc, window, message, wParam, lParam);
            const Clock::time_point start = Clock::now();
            ++outputDepth;
            const LRESULT result = CallWindowProcA(outputProc, window, message, wParam, lParam);
            --outputDepth;
            Sent& sent = sentInFlush[message];
            ++sent.count;
            sent.ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            return result;
        }
        const Clock::time_point start = Clock::now();
        const LRESULT result = CallWindowProcA(outputProc, window, message, wParam, lParam);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        paintMs += ms;
        flushAndPaintMs += ms;
        return result;
    }
    static void reset()
    {
        worstMs = totalMs = paintMs = flushAndPaintMs = worstFlushAndPaintMs = probeMs = 0;
        flushes = waits = shownLines = 0;
        each.clear();
        sentInFlush.clear();
        sentByAppends.clear();
        sentByCuts.clear();
    }
};

void pump(Clock::time_point until)
{
    while (Clock::now() < until) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
    }
}

// Feeds the listener from its own thread at the rate; returns the lines sent.
long feed(IStream* marshalled, int seconds, std::atomic<long>& sent)
{
    const kcl::ScopedCoInitialize com(COINIT_MULTITHREADED);
    IKV_PrintListener* listener = nullptr;
    if (FAILED(CoGetInterfaceAndReleaseStream(marshalled, IID_IKV_PrintListener, reinterpret_cast<void**>(&listener))))
        return -1;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::seconds(seconds);
    const long total = static_cast<long>(kLinesPerSecond) * seconds;
    // The rate is the goal: a listener that takes longer per call holds the feeder back, and the
    // run ends on time with fewer lines sent.
    for (long i = 0; i < total && Clock::now() < end; ++i) {
        const Clock::time_point due = start + std::chrono::microseconds(i * 1000000 / kLinesPerSecond);
        std::this_thread::sleep_until(due);
        char text[96];
        std::snprintf(text, sizeof text, "print line %07ld from the board, a text of a typical length\r\n", i);
        listener->OnPrint(_bstr_t(text));
        ++sent;
    }
    listener->Release();
    return total;
}

const char* messageName(UINT message)
{
    switch (message) {
    case EM_GETSEL: return "EM_GETSEL";
    case EM_SETSEL: return "EM_SETSEL";
    case EM_GETLINECOUNT: return "EM_GETLINECOUNT";
    case EM_LINEINDEX: return "EM_LINEINDEX";
    case EM_LINEFROMCHAR: return "EM_LINEFROMCHAR";
    case EM_REPLACESEL: return "EM_REPLACESEL";
    case EM_SCROLLCARET: return "EM_SCROLLCARET";
    case EM_LINESCROLL: return "EM_LINESCROLL";
    case EM_GETFIRSTVISIBLELINE: return "EM_GETFIRSTVISIBLELINE";
    case WM_SETREDRAW: return "WM_SETREDRAW";
    case WM_GETTEXTLENGTH: return "WM_GETTEXTLENGTH";
    case WM_SETTEXT: return "WM_SETTEXT";
    }
    static char other[16];
    std::snprintf(other, sizeof other, "0x%04X", message);
    return other;
}

double msOf(const std::function<void()>& change)
{
    const Clock::time_point start = Clock::now();
    change();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A console view in a visible window of its own, both gone with this object.
class BenchView {
public:
    BenchView()
    {
        m_host.CreateEx(0, AfxRegisterWndClass(0), "Console bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 500,
                        nullptr, nullptr);
        m_view = new TerminalCtrlView;
        m_view->createView(&m_host);
        m_view->MoveWindow(0, 0, 780, 460);
    }
    ~BenchView()
    {
        m_view->destroyView();
        m_host.DestroyWindow();
    }
    BenchView(const BenchView&) = delete;
    BenchView& operator=(const BenchView&) = delete;

    TerminalCtrlView* operator->() const { return m_view; }
    TerminalCtrlView* get() const { return m_view; }

private:
    CWnd m_host;
    TerminalCtrlView* m_view = nullptr;
};

// The floor of a flush under Wine: one EM_REPLACESEL of a flush's text (`lines` print lines) at
// the end of an output holding 4,000 lines, its caret at the end and its drawing off as the view
// has them; the best of five.
double flushFloor(int lines)
{
    BenchView view;
    CEdit& output = view->output();
    std::string kept, flush;
    for (int i = 0; i < TerminalCtrlView::kKeptLines; ++i)
        kept += "filler line of the output before the run\r\n";
    for (int i = 0; i < lines; ++i)
        flush += "print line 0000000 from the board, a text of a typical length\r\n";
    double best = 0;
    for (int round = 0; round < 5; ++round) {
        output.SetWindowText(kept.c_str());
        // The caret at the end, as the output following the prints has it.
        output.SetSel(INT_MAX, INT_MAX, FALSE);
        pump(Clock::now() + std::chrono::milliseconds(50));
        const double ms = msOf([&] {
            output.SendMessage(WM_SETREDRAW, FALSE);
            output.SetSel(INT_MAX, INT_MAX, TRUE);
            output.ReplaceSel(flush.c_str());
            output.SendMessage(WM_SETREDRAW, TRUE);
            output.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
        });
        best = round ? std::min(best, ms) : ms;
    }
    return best;
}

// The floor of a trimming flush under Wine: the cut of the oldest `lines` lines of an output that
// keeps 4,000 after it, its caret at the end and its drawing off as the view has them, in its
// steps: the selection of the oldest lines, their replacement with nothing, and the caret's return
// to the end with its scroll; each the best of five.
struct CutSteps {
    double select = 0;
    double cut = 0;
    double back = 0;
    double total() const { return select + cut + back; }
};

CutSteps cutFloor(int lines)
{
    BenchView view;
    CEdit& output = view->output();
    std::string kept;
    for (int i = 0; i < TerminalCtrlView::kKeptLines + lines; ++i)
        kept += "print line 0000000 from the board, a text of a typical length\r\n";
    CutSteps best;
    for (int round = 0; round < 5; ++round) {
        output.SetWindowText(kept.c_str());
        output.SetSel(INT_MAX, INT_MAX, FALSE);
        output.SendMessage(EM_SCROLLCARET);
        pump(Clock::now() + std::chrono::milliseconds(50));
        const int end = output.LineIndex(lines);
        output.SendMessage(WM_SETREDRAW, FALSE);
        const double select = msOf([&] { output.SetSel(0, end, TRUE); });
        const double cut = msOf([&] { output.ReplaceSel(""); });
        const double back = msOf([&] {
            output.SetSel(INT_MAX, INT_MAX, TRUE);
            output.SendMessage(EM_SCROLLCARET);
        });
        output.SendMessage(WM_SETREDRAW, TRUE);
        output.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
        best.select = round ? std::min(best.select, select) : select;
        best.cut = round ? std::min(best.cut, cut) : cut;
        best.back = round ? std::min(best.back, back) : back;
    }
    return best;
}

void run(const char* title, int seconds, bool trimming)
{
    BenchView view;
    if (trimming) {
        std::string filler;
        for (int i = 0; i < 4399; ++i)
            filler += "filler line of the output before the run\r\n";
        view->output().SetWindowText(filler.c_str());
    }
    Probe::reset();
    Probe::outputWindow = view->output().GetSafeHwnd();
    Probe::viewProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(view->GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Probe::view)));
    Probe::outputProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(view->output().GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Probe::output)));

    ATL::CComPtr<Console::PrintListener> listener = Console::PrintListener::create(view.get());
    IStream* marshalled = nullptr;
    CoMarshalInterThreadInterfaceInStream(IID_IKV_PrintListener, listener->asListener(), &marshalled);
    std::atomic<long> sent{0};
    std::atomic<bool> done{false};
    std::thread feeder([&] {
        feed(marshalled, seconds, sent);
        done = true;
    });
    while (!done)
        pump(Clock::now() + std::chrono::milliseconds(20));
    feeder.join();
    const long backlog = sent - Probe::shownLines;
    pump(Clock::now() + std::chrono::milliseconds(200));
    const double perFlush = Probe::flushes ? 1.0 / Probe::flushes / kFrameMs : 0.0;
    // The floor of a flush of n lines, a + b n, from two sizes; each flush against its own.
    const double small = flushFloor(100);
    const double large = flushFloor(1000);
    const CutSteps smallCut = cutFloor(400);
    const CutSteps largeCut = cutFloor(1000);
    const auto cutFloorOf = [&](long lines) {
        return std::max(std::min(smallCut.total(), largeCut.total()),
                        smallCut.total() + (largeCut.total() - smallCut.total()) * (static_cast<double>(lines) - 400) / 600);
    };
    // Two sizes give a + b n; on a busy machine they may come out the wrong way round, and a line
    // through them then never goes below the smaller.
    const auto floorOf = [&](long lines) {
        return std::max(std::min(small, large), small + (large - small) * (static_cast<double>(lines) - 100) / 900);
    };
    struct Ratios {
        double worst = 0;
        double sum = 0;
        long count = 0;
        void add(double ratio)
        {
            worst = std::max(worst, ratio);
            sum += ratio;
            ++count;
        }
        double mean() const { return count ? sum / count : 0.0; }
    } all, appends, appendsToOwn, cuts;
    double appendMs = 0;
    double cutMs = 0;
    for (const Probe::Flush& flush : Probe::each) {
        const double ratio = flush.ms / std::max(1.0, flush.cut ? cutFloorOf(flush.cutLines) : floorOf(flush.lines));
        all.add(ratio);
        (flush.cut ? cuts : appends).add(ratio);
        (flush.cut ? cutMs : appendMs) += flush.ms;
        if (!flush.cut && flush.replaceMs > 0)
            appendsToOwn.add(flush.ms / flush.replaceMs);
    }
    std::printf("%s: %ld of %ld lines sent in %d s, %ld flushes, GUI time per flush worst %.2f and mean %.3f of a 16 ms frame "
                "(with the painting: worst %.2f, mean %.3f), backlog at the end %ld lines (%ld after 200 ms)\n",
                title, sent.load(), static_cast<long>(kLinesPerSecond) * seconds, seconds, Probe::flushes, Probe::worstMs / kFrameMs,
                Probe::totalMs * perFlush, std::max(Probe::worstFlushAndPaintMs, Probe::flushAndPaintMs) / kFrameMs,
                (Probe::totalMs + Probe::paintMs) * perFlush, backlog, sent - Probe::shownLines);
    std::printf("  floor: one EM_REPLACESEL at the end of an output of 4000 lines: %.1f ms for 100 lines, %.1f ms for "
                "1000; each flush against the floor of its kind and lines: mean %.2f, worst %.2f (goal 1.2; the probe's own "
                "counting, %.1f ms in all, taken out)\n",
                small, large, all.mean(), all.worst, Probe::probeMs);
    long withinAFrame = 0;
    for (size_t i = 1; i < Probe::each.size(); ++i)
        withinAFrame += Probe::each[i].start - Probe::each[i - 1].start < std::chrono::milliseconds(16);
    std::printf("  %ld of %ld changes of the output less than a frame after the one before; %ld timer events "
                "that changed nothing\n",
                withinAFrame, static_cast<long>(Probe::each.size()), Probe::waits);
    std::printf("  %ld appends, %.1f ms each: against the floor of their lines mean %.2f, worst %.2f; against their own "
                "EM_REPLACESEL mean %.3f, worst %.3f\n",
                appends.count, appends.count ? appendMs / appends.count : 0.0, appends.mean(), appends.worst,
                appendsToOwn.mean(), appendsToOwn.worst);
    std::printf("  %ld cuts, %.1f ms each: against the floor of their lines mean %.2f, worst %.2f; the floor, the cut's "
                "steps down to 4000 lines, for 400 and 1000 lines: the selection of the oldest lines %.1f and %.1f ms, "
                "their replacement with nothing %.1f and %.1f ms, the caret back at the end %.1f and %.1f ms\n",
                cuts.count, cuts.count ? cutMs / cuts.count : 0.0, cuts.mean(), cuts.worst, smallCut.select,
                largeCut.select, smallCut.cut, largeCut.cut, smallCut.back, largeCut.back);
    for (const auto& [kind, sentByMessage, count] :
         {std::tuple{"appends", &Probe::sentByAppends, appends.count}, std::tuple{"cuts", &Probe::sentByCuts, cuts.count}}) {
        double sentMs = 0;
        std::printf("  the messages a flush of the %s sent to the output (outermost; painting apart):", kind);
        for (const auto& [message, sent] : *sentByMessage) {
            sentMs += sent.ms;
            std::printf(" %s %.2f x %.2f ms;", messageName(message), static_cast<double>(sent.count) / std::max(1L, count),
                        sent.ms / std::max(1L, sent.count));
        }
        std::printf(" the rest %.2f ms\n", ((kind[0] == 'a' ? appendMs : cutMs) - sentMs) / std::max(1L, count));
    }
    std::fflush(stdout);
    listener->detachView();
}

} // namespace

int main(int argc, char** argv)
{
    const kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    run("console prints, short output", seconds, false);
    run("console prints, output trimmed", seconds, true);
    return 0;
}
