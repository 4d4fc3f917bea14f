// Paging through chip memory in a memory view, not a test: a real view in a frame over the
// "MemoryAccessor" of a chip in CKavrel.exe whose reads reach the RAM of a boardsim.exe of its
// own over an unpaced pipe (serial-one on TCP). The view pages through the first MiB with
// SB_PAGEDOWN; per page it prints the time until the page shows the chip's bytes (the first
// paint after the page's read completed) and the GUI time of the hex editor's paints, both as
// ratios to a 16 ms frame, and the pages in KiB/s against the accessor's own reads of the same
// blocks, each under a transaction of its own as the view's reads are. Every other page is read
// with the editor's paints dropped, to show what the paints beside a read cost it.
//   tools/wine-exec <build>/bin/memorypane_page_bench.exe [KiB]
#include <afxwin.h>
#include <afxole.h>

#include "AccessorTransaction.h"
#include "BoardMemory.h"
#include "MemTasks.h"
#include "MemoryView.h"

#include "FrameCommon/ViewWrapper.h"
#include "kcl/ScopedCoInitialize.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using MemoryPane::MemoryView;
constexpr double kFrameMs = 16.0;
constexpr double kPageTimeoutMs = 10000.0;

CWinApp theApp("MemoryPageBench");

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    double total = 0;
    double worst = 0;
    long count = 0;

    void add(double ms)
    {
        total += ms;
        worst = std::max(worst, ms);
        ++count;
    }
    double mean() const { return count ? total / count : 0.0; }
};

// A laid-out editor whose visible range is read whole (bytes or unreadable marks).
bool pageShown(MemoryView& view)
{
    const auto [from, size] = view.editor().visibleRange();
    if (size == 0)
        return false;
    for (uint32_t a = from; a < from + size; ++a)
        if (!view.data().IsByteAvailable(a) && !view.data().IsByteUnreadable(a))
            return false;
    return true;
}

long unreadableBytes(MemoryView& view)
{
    const auto [from, size] = view.editor().visibleRange();
    long count = 0;
    for (uint32_t a = from; a < from + size; ++a)
        if (view.data().IsByteUnreadable(a))
            ++count;
    return count;
}

// Pumps the thread's messages until a paint of the editor finds the whole visible range read
// as it starts; every paint of the editor is timed (GdiFlush included). False on the time-out.
// `arrived` gets the time from `start` until the range was read, as first seen between two
// messages. Without `paint` the editor's paints are dropped (its window validated instead) and
// the wait ends when the range is read: the read's time with no paint work on the GUI thread.
bool waitForShownPage(MemoryView& view, Clock::time_point start, Figures& paints, double* arrived = nullptr,
                      bool paint = true)
{
    HWND editor = view.editor().GetSafeHwnd();
    bool seen = false;
    const auto note = [&] {
        if (!seen && pageShown(view)) {
            seen = true;
            if (arrived)
                *arrived = msSince(start);
        }
        return seen;
    };
    while (msSince(start) < kPageTimeoutMs) {
        if (!paint && note())
            return true;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            const bool editorPaint = msg.message == WM_PAINT && msg.hwnd == editor;
            if (editorPaint && !paint) {
                ValidateRect(editor, nullptr);
                continue;
            }
            const bool complete = editorPaint && note();
            const Clock::time_point before = Clock::now();
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            if (!editorPaint) {
                if (!paint && note())
                    return true;
                note();
                continue;
            }
            GdiFlush();
            paints.add(msSince(before));
            if (complete)
                return true;
            // The read completed while this paint ran: whether it drew the bytes is not known,
            // so the page counts as shown at the next paint.
            if (note() && !GetUpdateRect(editor, nullptr, FALSE))
                InvalidateRect(editor, nullptr, FALSE);
        }
    }
    return false;
}

// The accessor's reads of the blocks, each in a named transaction of its own; the bytes read.
std::pair<double, long> directReads(IKV_MemoryAccessor* accessor, const std::vector<std::pair<uint32_t, uint32_t>>& blocks)
{
    long bytes = 0;
    const Clock::time_point start = Clock::now();
    for (const auto& [address, count] : blocks) {
        const IKV_TransactionPtr transaction = MemoryPane::createAccessorTransaction(accessor);
        transaction->put_Name(_bstr_t(MemoryPane::readTransactionName(address, count).c_str()));
        IKV_ResourcePtr(accessor)->JoinTransaction(transaction);
        SAFEARRAY* data = nullptr;
        if (SUCCEEDED(accessor->Read(transaction, static_cast<long>(address), static_cast<long>(count), &data)) && data) {
            bytes += static_cast<long>(data->rgsabound[0].cElements);
            SafeArrayDestroy(data);
        }
        transaction->Close();
    }
    return {msSince(start), bytes};
}

// The frame goes (and the view with its cache and worker) before the board and its server.
struct FrameWindow {
    CFrameWnd* frame = new CFrameWnd;
    ~FrameWindow()
    {
        if (frame->GetSafeHwnd())
            frame->DestroyWindow();
    }
};

int run(uint32_t passBytes)
{
    memorytest::BoardMemory board(L"0x100000");
    board.board("ram-set 37 0 4b 61 76 72 65 6c");

    const FrameWindow window;
    CFrameWnd* frame = window.frame;
    frame->Create(nullptr, "Memory page bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700));
    auto* wrapper = new KavrelCtrls::ViewWrapper_T<MemoryView>(new MemoryView);
    CRect client;
    frame->GetClientRect(&client);
    if (!wrapper->create(frame, client, MemoryView::kViewId)) {
        std::printf("the view could not be made\n");
        return 1;
    }
    MemoryView& view = *wrapper->getView();
    view.setMemoryAccessor(kcl::GIT_Ptr<IKV_MemoryAccessor>(board.accessor().GetInterfacePtr()));
    view.OnInitialUpdate();
    Figures firstPaints;
    if (!waitForShownPage(view, Clock::now(), firstPaints)) {
        std::printf("the first page was not shown\n");
        return 1;
    }

    // Every other page is read with the editor's paints dropped: the read alone against the read
    // beside the GUI's paint work.
    Figures shown, paints, scrolls, arrivedPainting, arrivedAlone;
    long lost = 0;
    long unreadable = 0;
    std::vector<std::pair<uint32_t, uint32_t>> blocks, paintedBlocks, aloneBlocks;
    uint32_t readUpTo = view.editor().visibleRange().first + view.editor().visibleRange().second;
    const uint32_t pageBytes = view.editor().visibleRange().second;
    const Clock::time_point passStart = Clock::now();
    while (readUpTo < passBytes) {
        const Clock::time_point start = Clock::now();
        view.editor().SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
        scrolls.add(msSince(start));
        const auto [from, size] = view.editor().visibleRange();
        if (from + size <= readUpTo)
            break; // the end of the range
        const bool painting = (blocks.size() % 2) == 0;
        double arrived = 0;
        if (!waitForShownPage(view, start, paints, &arrived, painting)) {
            std::printf("page at 0x%X not shown within %.0f ms\n", from, kPageTimeoutMs);
            ++lost;
        } else {
            if (painting)
                shown.add(msSince(start));
            (painting ? arrivedPainting : arrivedAlone).add(arrived);
            unreadable += unreadableBytes(view);
        }
        const uint32_t fresh = std::max(from, readUpTo);
        blocks.push_back({fresh, from + size - fresh});
        (painting ? paintedBlocks : aloneBlocks).push_back(blocks.back());
        readUpTo = from + size;
    }
    const double passMs = msSince(passStart);
    const auto [paintedDirectMs, paintedDirectBytes] = directReads(board.accessor(), paintedBlocks);
    const auto [aloneDirectMs, aloneDirectBytes] = directReads(board.accessor(), aloneBlocks);
    long passRead = 0, paintedRead = 0, aloneRead = 0;
    for (const auto& block : blocks)
        passRead += static_cast<long>(block.second);
    for (const auto& block : paintedBlocks)
        paintedRead += static_cast<long>(block.second);
    for (const auto& block : aloneBlocks)
        aloneRead += static_cast<long>(block.second);
    const auto rate = [](long bytes, double ms) { return ms > 0 ? bytes / 1024.0 / (ms / 1000.0) : 0.0; };

    std::printf("memory view: %ld pages of %u bytes (%.0f KiB read in %.0f ms) through CKavrel.exe, unpaced pipe; %ld"
                " pages not shown in time, %ld bytes unreadable\n",
                arrivedPainting.count + arrivedAlone.count, pageBytes, passRead / 1024.0, passMs, lost, unreadable);
    std::printf("  page shown after SB_PAGEDOWN: mean %.2f ms (%.2f frames), worst %.2f ms (%.2f frames)\n",
                shown.mean(), shown.mean() / kFrameMs, shown.worst, shown.worst / kFrameMs);
    std::printf("  GUI time: paint mean %.3f ms (%.3f frames), worst %.2f ms (%.2f frames), %.2f paints a page;"
                " SB_PAGEDOWN handler mean %.3f ms, worst %.2f ms\n",
                paints.mean(), paints.mean() / kFrameMs, paints.worst, paints.worst / kFrameMs,
                shown.count ? static_cast<double>(paints.count) / shown.count : 0.0, scrolls.mean(), scrolls.worst);
    std::printf("  pages shown (every other page): %.1f KiB/s (SB_PAGEDOWN to shown); the accessor's own reads of the"
                " same %zu blocks: %.1f KiB/s (%ld bytes); view/accessor %.2f\n",
                rate(paintedRead, shown.total), paintedBlocks.size(), rate(paintedDirectBytes, paintedDirectMs),
                paintedDirectBytes, rate(paintedDirectBytes, paintedDirectMs) > 0
                    ? rate(paintedRead, shown.total) / rate(paintedDirectBytes, paintedDirectMs) : 0.0);
    std::printf("  a page's bytes arrived after SB_PAGEDOWN: mean %.2f ms beside the paints; the other pages with the"
                " editor's paints dropped %.2f ms, their accessor's own reads %.2f ms a block (read alone/accessor"
                " %.2f)\n",
                arrivedPainting.mean(), arrivedAlone.mean(), aloneBlocks.empty() ? 0.0 : aloneDirectMs / aloneBlocks.size(),
                rate(aloneDirectBytes, aloneDirectMs) > 0 ? rate(aloneRead, arrivedAlone.total) / rate(aloneDirectBytes, aloneDirectMs) : 0.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const uint32_t kib = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1024;
    const kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
    AfxOleInit();
    int result = 1;
    try {
        result = run(std::min<uint32_t>(kib, 1024) * 1024);
    } catch (const std::exception& failure) {
        std::printf("failed: %s\n", failure.what());
    } catch (const _com_error& failure) {
        std::printf("failed: 0x%08lX\n", static_cast<unsigned long>(failure.Error()));
    }
    OleUninitialize();
    return result;
}
