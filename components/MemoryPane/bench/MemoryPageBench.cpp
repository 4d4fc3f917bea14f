// Paging through chip memory in a memory view, not a test: a real view in a frame over the
// "MemoryAccessor" of a chip in CKavrel.exe whose reads reach the RAM of a boardsim.exe of its
// own over an unpaced pipe (serial-one on TCP). The view pages through the first MiB with
// SB_PAGEDOWN; per page it prints the time until the page shows the chip's bytes (the first
// paint after the page's read completed) and the GUI time of the hex editor's paints, both as
// ratios to a 16 ms frame, and the pass in KiB/s against the accessor's own reads of the same
// blocks, each under a transaction of its own as the view's reads are.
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
bool waitForShownPage(MemoryView& view, Clock::time_point start, Figures& paints)
{
    HWND editor = view.editor().GetSafeHwnd();
    while (msSince(start) < kPageTimeoutMs) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            const bool paint = msg.message == WM_PAINT && msg.hwnd == editor;
            const bool complete = paint && pageShown(view);
            const Clock::time_point before = Clock::now();
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            if (!paint)
                continue;
            GdiFlush();
            paints.add(msSince(before));
            if (complete)
                return true;
            // The read completed while this paint ran: whether it drew the bytes is not known,
            // so the page counts as shown at the next paint.
            if (pageShown(view) && !GetUpdateRect(editor, nullptr, FALSE))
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

    Figures shown, paints, scrolls;
    long lost = 0;
    long unreadable = 0;
    std::vector<std::pair<uint32_t, uint32_t>> blocks;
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
        if (!waitForShownPage(view, start, paints)) {
            std::printf("page at 0x%X not shown within %.0f ms\n", from, kPageTimeoutMs);
            ++lost;
        } else {
            shown.add(msSince(start));
            unreadable += unreadableBytes(view);
        }
        const uint32_t fresh = std::max(from, readUpTo);
        blocks.push_back({fresh, from + size - fresh});
        readUpTo = from + size;
    }
    const double passMs = msSince(passStart);
    const auto [directMs, directBytes] = directReads(board.accessor(), blocks);
    long passRead = 0;
    for (const auto& block : blocks)
        passRead += static_cast<long>(block.second);

    std::printf("memory view: %ld pages of %u bytes (%.0f KiB read) through CKavrel.exe, unpaced pipe; %ld pages"
                " not shown in time, %ld bytes unreadable\n",
                shown.count, pageBytes, passRead / 1024.0, lost, unreadable);
    std::printf("  page shown after SB_PAGEDOWN: mean %.2f ms (%.2f frames), worst %.2f ms (%.2f frames)\n",
                shown.mean(), shown.mean() / kFrameMs, shown.worst, shown.worst / kFrameMs);
    std::printf("  GUI time: paint mean %.3f ms (%.3f frames), worst %.2f ms (%.2f frames), %.2f paints a page;"
                " SB_PAGEDOWN handler mean %.3f ms, worst %.2f ms\n",
                paints.mean(), paints.mean() / kFrameMs, paints.worst, paints.worst / kFrameMs,
                shown.count ? static_cast<double>(paints.count) / shown.count : 0.0, scrolls.mean(), scrolls.worst);
    std::printf("  pass: %.1f KiB/s (%.0f ms); the accessor's own reads of the same %zu blocks: %.1f KiB/s (%.0f ms,"
                " %ld bytes); view/accessor %.2f\n",
                passRead / 1024.0 / (passMs / 1000.0), passMs, blocks.size(),
                directBytes / 1024.0 / (directMs / 1000.0), directMs, directBytes,
                directMs > 0 ? (passRead / passMs) / (directBytes / directMs) : 0.0);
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
