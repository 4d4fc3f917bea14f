// Figures of the kit's main frame: a workbook with a menu bar, a status bar, ten docked bars
// (toolbars and plain bars on all four sides) and five tiled worksheets in workbook mode. Prints the
// time from creation to the first complete paint, then at a steady state the mean and worst
// time of a full repaint (invalidate all, update, GdiFlush) and of a relayout after a resize,
// each against the 16 ms frame budget.
//   tools/wine-exec <build>/bin/stingray_workbook_bench.exe [frames]
#include "sample/WorkbookFrame.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double FrameMs = 16.0;
constexpr int DockedBars = 10;  // the standard toolbar and nine more
constexpr int Worksheets = 5;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void pumpMessages()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// Paints the frame and every child now.
void paintAll(HWND frame)
{
    ::RedrawWindow(frame, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::GdiFlush();
}

void report(const char* what, const std::vector<double>& times)
{
    double sum = 0;
    for (double t : times)
        sum += t;
    double mean = sum / static_cast<double>(times.size());
    double worst = *std::max_element(times.begin(), times.end());
    std::printf("%-34s mean %7.2f ms (%.2f of 16 ms)  worst %7.2f ms (%.2f of 16 ms)  over %zu frames\n", what, mean,
                mean / FrameMs, worst, worst / FrameMs, times.size());
}

std::vector<double> timeFrames(int frames, const std::function<void(int)>& step)
{
    std::vector<double> times;
    for (int i = 0; i < frames; ++i)
    {
        Clock::time_point start = Clock::now();
        step(i);
        times.push_back(msSince(start));
    }
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = std::max(100, argc > 1 ? std::atoi(argv[1]) : 200);

    Clock::time_point created = Clock::now();
    auto* frame = new kitsample::WorkbookFrame;
    if (!frame->CreateSample(DockedBars - 1))
    {
        std::fprintf(stderr, "the workbook frame was not created\n");
        return 1;
    }
    frame->SetWorkbookMode(TRUE);
    const char* titles[Worksheets] = {"Registers", "Memory", "Console", "Flash", "Script"};
    HICON icon = ::LoadIconA(nullptr, IDI_APPLICATION);
    for (const char* title : titles)
        frame->AddWorksheet(title, icon);
    // Tiled: cascaded children would overflow the client, and Wine's MDI scroll bars would be
    // what the figures measure.
    frame->MDITile();
    frame->ShowWindow(SW_SHOW);
    paintAll(frame->m_hWnd);
    const double firstPaint = msSince(created);
    pumpMessages();

    std::printf("docking kit main frame: menu bar, status bar, %d docked bars, %d worksheets (workbook mode)\n",
                DockedBars, Worksheets);
    std::printf("%-34s %7.2f ms (%.2f of 16 ms)\n", "creation to first complete paint", firstPaint, firstPaint / FrameMs);

    // Steady state: a few warm-up frames first.
    HWND hwnd = frame->m_hWnd;
    auto repaint = [hwnd](int) {
        ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        paintAll(hwnd);
    };
    timeFrames(10, repaint);
    report("full repaint", timeFrames(frames, repaint));

    CRect rect;
    frame->GetWindowRect(&rect);
    auto relayout = [hwnd, rect](int i) {
        const int grow = (i % 2) ? 0 : 40;
        ::SetWindowPos(hwnd, nullptr, 0, 0, rect.Width() + grow, rect.Height() + grow / 2,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        paintAll(hwnd);
    };
    timeFrames(10, relayout);
    report("relayout after a resize", timeFrames(frames, relayout));
    pumpMessages();

    frame->DestroyWindow();
    pumpMessages();
    return 0;
}
