// Figures of the Dump View under a steady capture: a real view in a frame, fed through a real
// DumpListener from another thread at 10,000 lines a second (one 16-byte block a line) for 10 s,
// the control trimmed to about 4000 lines after the first 0.4 s. Prints the worst and the mean GUI
// time of one flush against the 16 ms frame budget, alone and with the painting and scroll bars it
// causes, the flushes, the lines fed and shown, and the blocks still queued at the end and 200 ms
// after it.
//   tools/wine-exec <build>/bin/dump_flush_bench.exe [seconds] [lines per second]
#include <afxwin.h>

#include "DumpListener.h"
#include "DumpView.h"

#include "FrameCommon/ViewWrapper.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double FrameMs = 16.0;
constexpr long BytesPerLine = 16;

CWinApp theApp("DumpFlushBench");

SAFEARRAY* lineBlock()
{
    SAFEARRAYBOUND bound{BytesPerLine, 0};
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
    auto* elements = static_cast<VARIANT*>(array->pvData);
    for (long i = 0; i < BytesPerLine; ++i) {
        V_VT(&elements[i]) = VT_UI1;
        V_UI1(&elements[i]) = static_cast<unsigned char>(i * 7);
    }
    return array;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const double rate = argc > 2 ? std::atof(argv[2]) : 10000.0;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    auto* frame = new CFrameWnd;
    frame->Create(nullptr, "Dump bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 600));
    auto* view = new Dump::DumpView;
    view->applyOptions({}, {"Send (>)", "Receive (<)"});
    auto* wrapper = new KavrelCtrls::ViewWrapper_T<Dump::DumpView>(view);
    CRect client;
    frame->GetClientRect(&client);
    if (!wrapper->create(frame, client, 1923)) {
        std::printf("the view could not be made\n");
        return 1;
    }
    const ATL::CComPtr<Dump::DumpListener> listener = view->createListener("00");

    std::atomic<bool> stop{false};
    std::atomic<long> fed{0};
    std::thread feeder([&] {
        SAFEARRAY* block = lineBlock();
        const Clock::time_point start = Clock::now();
        while (!stop) {
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            const long due = static_cast<long>(elapsed * rate);
            while (fed < due) {
                listener->OnDump(fed % 2 ? 1 : 2, elapsed, block);
                ++fed;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        SafeArrayDestroy(block);
    });

    // A flush's own time, and with what it causes until the next flush (the view's painting and
    // its scroll bars).
    double worst = 0, total = 0, worstCaused = 0, totalCaused = 0, caused = 0;
    long flushes = 0;
    const auto pump = [&](double until) {
        const Clock::time_point start = Clock::now();
        while (std::chrono::duration<double>(Clock::now() - start).count() < until) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                const bool flush = msg.message == WM_TIMER && msg.wParam == Dump::DumpView::kFlushTimer;
                const Clock::time_point before = Clock::now();
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
                GdiFlush();
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
                if (!flush) {
                    caused += ms;
                    continue;
                }
                if (flushes) {
                    worstCaused = std::max(worstCaused, caused);
                    totalCaused += caused;
                }
                caused = ms;
                worst = std::max(worst, ms);
                total += ms;
                ++flushes;
            }
        }
    };
    pump(seconds);
    stop = true;
    feeder.join();
    const size_t queued = view->pendingCount();
    pump(0.2);
    const size_t queuedLater = view->pendingCount();
    worstCaused = std::max(worstCaused, caused);
    totalCaused += caused;
    const int lines = view->editControl().GetEditModel()->GetLineCount() - 1;
    std::printf("dump view: %.0f lines/s for %.0f s: %ld lines fed, %ld flushes, %d lines shown\n", rate, seconds,
                fed.load(), flushes, lines);
    std::printf("  flush GUI time: worst %.2f ms (%.2f frames), mean %.3f ms (%.3f frames); queued at the end: %zu, "
                "200 ms later: %zu\n",
                worst, worst / FrameMs, flushes ? total / flushes : 0.0, flushes ? total / flushes / FrameMs : 0.0,
                queued, queuedLater);
    std::printf("  with the painting and scroll bars it causes: worst %.2f ms (%.2f frames), mean %.3f ms (%.3f frames)\n",
                worstCaused, worstCaused / FrameMs, flushes ? totalCaused / flushes : 0.0,
                flushes ? totalCaused / flushes / FrameMs : 0.0);
    listener->detach();
    frame->DestroyWindow();
    CoUninitialize();
    return 0;
}
