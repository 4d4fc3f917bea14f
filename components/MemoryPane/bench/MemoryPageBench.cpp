// Paging through chip memory in a memory view, not a test: a real view in a frame over the
// "MemoryAccessor" of a chip in CKavrel.exe whose reads reach the RAM of a boardsim.exe of its
// own over an unpaced pipe (serial-one on TCP). The view pages through the first MiB with
// SB_PAGEDOWN; per page it prints the time until the page shows the chip's bytes (the first
// paint after the page's read completed) and the GUI time of the hex editor's paints, both as
// ratios to a 16 ms frame, and the pages in KiB/s against the accessor's own reads of the same
// blocks, each under a transaction of its own as the view's reads are. Every other page is read
// with the editor's paints dropped, to show what the paints beside a read cost it. Then, over the
// same blocks in turn, a transfer's time is placed: the direct read against the view's steps on
// the GUI thread and on a worker of the view's kind (each server call timed, and the hand-off
// both ways), and against the view's read task from the request to the GUI thread's wake-up.
//   tools/wine-exec <build>/bin/memorypane_page_bench.exe [KiB]
#include <afxwin.h>
#include <afxole.h>

#include "AccessorTransaction.h"
#include "AnswerElements.h"
#include "AsyncReadWrite.h"
#include "BoardMemory.h"
#include "MemTasks.h"
#include "MemoryView.h"

#include "FrameCommon/ViewWrapper.h"
#include "kcl/ScopedCoInitialize.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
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
// messages; `others` the time of each other message dispatched. Without `paint` the editor's
// paints are dropped (its window validated instead) and the wait ends when the range is read:
// the read's time with no paint work on the GUI thread.
bool waitForShownPage(MemoryView& view, Clock::time_point start, Figures& paints, double* arrived = nullptr,
                      bool paint = true, Figures* others = nullptr)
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
        // Woken by the messages, as a GUI thread is: a completion invalidates the editor. A poll
        // every millisecond kept the GUI thread busy with Wine's server beside the read.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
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
                if (others)
                    others->add(msSince(before));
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

// The steps of one transfer as the view's read task takes them, each timed: through the proxies
// the view's worker keeps (its accessor, resource and transaction manager), with the transaction
// kept in the interface table for a cancel from another thread, and the answer's elements copied
// into bytes.
enum Step { kCreate, kName, kJoin, kRegister, kRead, kFetch, kClose, kUnregister, kRelease, kCopy, kSteps };
const char* const kStepNames[kSteps] = {"CreateTransaction", "put_Name", "JoinTransaction",
                                        "transaction into the table", "Read", "transaction from the table",
                                        "Close", "table entry released", "transaction released",
                                        "elements to bytes"};

struct StepTimes {
    Figures step[kSteps];
    Figures total;
};

bool readSteps(MemoryPane::WorkerProxies& proxies, const kcl::GIT_Ptr<IKV_MemoryAccessor>& entry, uint32_t address,
               uint32_t count, StepTimes& times)
{
    const IKV_MemoryAccessorPtr accessor = proxies.accessor(entry);
    if (!accessor)
        return false;
    const Clock::time_point start = Clock::now();
    Clock::time_point mark = start;
    const auto lap = [&](Step step) {
        const Clock::time_point now = Clock::now();
        times.step[step].add(std::chrono::duration<double, std::milli>(now - mark).count());
        mark = now;
    };
    std::vector<uint8_t> bytes(count);
    bool ok = false;
    {
        IKV_TransactionPtr transaction = proxies.createTransaction();
        lap(kCreate);
        transaction->put_Name(_bstr_t(MemoryPane::readTransactionName(address, count).c_str()));
        lap(kName);
        proxies.resource()->JoinTransaction(transaction);
        lap(kJoin);
        auto held = std::make_unique<kcl::GIT_Ptr<IKV_Transaction>>(transaction);
        lap(kRegister);
        SAFEARRAY* answer = nullptr;
        const HRESULT read = accessor->Read(transaction, static_cast<long>(address), static_cast<long>(count), &answer);
        const MemoryPane::ArrayHolder holder(answer);
        lap(kRead);
        {
            const IKV_TransactionPtr fetched(held->get(), false);
            lap(kFetch);
            fetched->Close();
            lap(kClose);
        }
        held.reset();
        lap(kUnregister);
        transaction = nullptr;
        lap(kRelease);
        if (SUCCEEDED(read) && answer) {
            const MemoryPane::AnswerElements elements(answer);
            for (uint32_t i = 0; i < count && i < elements.count(); ++i)
                bytes[i] = kcl::detail::toByte(elements[i]);
            ok = elements.count() >= count;
        }
        lap(kCopy);
    }
    times.total.add(msSince(start));
    return ok;
}

// The same steps on a worker of the view's kind (one thread in a single-threaded apartment),
// with the hand-off each way: queued to running, and done to the GUI thread's wake-up.
class StepTask : public kcl::Task {
public:
    StepTask(MemoryPane::WorkerProxies& proxies, const kcl::GIT_Ptr<IKV_MemoryAccessor>& entry, uint32_t address,
             uint32_t count, StepTimes& times, HANDLE done)
        : m_proxies(proxies), m_entry(entry), m_address(address), m_count(count), m_times(times), m_done(done)
    {
    }
    void run() override
    {
        started = Clock::now();
        try {
            readSteps(m_proxies, m_entry, m_address, m_count, m_times);
        } catch (...) {
        }
        ended = Clock::now();
        SetEvent(m_done);
    }
    Clock::time_point started, ended;

private:
    MemoryPane::WorkerProxies& m_proxies;
    const kcl::GIT_Ptr<IKV_MemoryAccessor>& m_entry;
    uint32_t m_address, m_count;
    StepTimes& m_times;
    HANDLE m_done;
};

// Waits for the event, dispatching the GUI thread's messages meanwhile.
bool waitPumping(HANDLE event)
{
    const Clock::time_point start = Clock::now();
    while (msSince(start) < kPageTimeoutMs) {
        const DWORD woken = MsgWaitForMultipleObjects(1, &event, FALSE, 100, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0)
            return true;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return false;
}

struct Arrival {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    Clock::time_point at;
    bool ok = false;
    ~Arrival() { CloseHandle(event); }
};

void onProbeRead(void* user, bool ok, uint32_t, uint32_t, const uint8_t*)
{
    auto* arrival = static_cast<Arrival*>(user);
    arrival->at = Clock::now();
    arrival->ok = ok;
    SetEvent(arrival->event);
}

void onProbeWrite(void*, bool, uint32_t, uint32_t) {}

// Where a transfer's time goes, block by block in turn over the same blocks: the bench's direct
// read, the view's steps on the GUI thread, the same steps on a worker of the view's kind, and
// the view's own read task through its asynchronous access, from the request to the GUI thread's
// wake-up.
void placeReadPath(IKV_MemoryAccessor* accessor, const std::vector<std::pair<uint32_t, uint32_t>>& blocks)
{
    const kcl::GIT_Ptr<IKV_MemoryAccessor> entry(accessor);
    MemoryPane::WorkerProxies guiProxies;
    Arrival arrival;
    MemoryPane::AsyncReadWrite access(&onProbeRead, &onProbeWrite);
    access.SetAccessor(accessor);
    ztk::auto_ptr<MemoryPane::MemTaskGroup> worker(new MemoryPane::MemTaskGroup);
    Figures direct, task, taskBack, queued, handedBack, workerTotal;
    StepTimes onGui, onWorker;
    for (const auto& [address, count] : blocks) {
        direct.add(directReads(accessor, {{address, count}}).first);
        readSteps(guiProxies, entry, address, count, onGui);

        ztk::auto_ptr<StepTask> probe(new StepTask(worker->proxies(), entry, address, count, onWorker, arrival.event));
        const Clock::time_point asked = Clock::now();
        worker->addTask(ztk::auto_ptr<kcl::Task>(probe.get()));
        if (waitPumping(arrival.event)) {
            const Clock::time_point woken = Clock::now();
            workerTotal.add(std::chrono::duration<double, std::milli>(woken - asked).count());
            queued.add(std::chrono::duration<double, std::milli>(probe->started - asked).count());
            handedBack.add(std::chrono::duration<double, std::milli>(woken - probe->ended).count());
        }

        const Clock::time_point start = Clock::now();
        access.Read(address, count, &arrival);
        if (waitPumping(arrival.event)) {
            task.add(msSince(start));
            taskBack.add(std::chrono::duration<double, std::milli>(Clock::now() - arrival.at).count());
        }
    }
    worker.reset();
    guiProxies.release();
    std::printf("  a transfer's time placed, %ld blocks in turn (ms a block): the direct read %.2f; the view's steps on the"
                " GUI thread %.2f, on a worker %.2f (queued to running %.3f, done to the GUI thread %.3f; %.2f in all);"
                " the view's read task %.2f (completion to the GUI thread %.3f)\n",
                direct.count, direct.mean(), onGui.total.mean(), onWorker.total.mean(), queued.mean(), handedBack.mean(),
                workerTotal.mean(), task.mean(), taskBack.mean());
    std::printf("    steps (GUI thread / worker):");
    for (int step = 0; step < kSteps; ++step)
        std::printf("%s %s %.3f / %.3f", step ? ";" : "", kStepNames[step], onGui.step[step].mean(),
                    onWorker.step[step].mean());
    std::printf("\n");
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
    Figures shown, paints, scrolls, arrivedPainting, arrivedAlone, shownAfterArrival, others, othersPerPage;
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
        const double otherBefore = others.total;
        if (!waitForShownPage(view, start, paints, &arrived, painting, &others)) {
            std::printf("page at 0x%X not shown within %.0f ms\n", from, kPageTimeoutMs);
            ++lost;
        } else {
            if (painting) {
                const double shownMs = msSince(start);
                shown.add(shownMs);
                shownAfterArrival.add(shownMs - arrived);
                othersPerPage.add(others.total - otherBefore);
            }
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
    std::printf("  page shown after its bytes arrived: mean %.2f ms (%.2f frames), worst %.2f ms (%.2f frames)\n",
                shownAfterArrival.mean(), shownAfterArrival.mean() / kFrameMs, shownAfterArrival.worst,
                shownAfterArrival.worst / kFrameMs);
    std::printf("  GUI time: paint mean %.3f ms (%.3f frames), worst %.2f ms (%.2f frames), %.2f paints a page;"
                " SB_PAGEDOWN handler mean %.3f ms, worst %.2f ms\n",
                paints.mean(), paints.mean() / kFrameMs, paints.worst, paints.worst / kFrameMs,
                shown.count ? static_cast<double>(paints.count) / shown.count : 0.0, scrolls.mean(), scrolls.worst);
    std::printf("  GUI time of the other messages on a painted page: mean %.3f ms, worst %.2f ms (the longest one %.2f ms)\n",
                othersPerPage.mean(), othersPerPage.worst, others.worst);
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
    // Work the view moves from one page to the next (the scroll bar's redraw) counts here wherever it falls.
    const double allArrived = arrivedPainting.total + arrivedAlone.total;
    const double allDirect = paintedDirectMs + aloneDirectMs;
    std::printf("  every page's bytes after SB_PAGEDOWN, both kinds: mean %.2f ms, the accessor's own reads %.2f ms a"
                " block (view/accessor %.2f)\n",
                (arrivedPainting.count + arrivedAlone.count) ? allArrived / (arrivedPainting.count + arrivedAlone.count) : 0.0,
                blocks.empty() ? 0.0 : allDirect / blocks.size(),
                allArrived > 0 ? rate(paintedDirectBytes + aloneDirectBytes, allDirect) > 0
                                     ? rate(passRead, allArrived) / rate(paintedDirectBytes + aloneDirectBytes, allDirect)
                                     : 0.0
                               : 0.0);
    std::vector<std::pair<uint32_t, uint32_t>> sample(blocks.begin(), blocks.begin() + std::min<size_t>(blocks.size(), 200));
    placeReadPath(board.accessor(), sample);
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
