// The register grid's figures, not a test: a 1024 x 768 grid over a generated chip of blocks of
// 1000 registers (sorted by "Address"), its chip in CKavrel.exe over serial-one on TCP to a
// boardsim.exe of its own, read through "RegAccessorMsgr" as the ReadRegisters benchmark reads.
// Prints the time to the first painted page, page repaints (invalidate, update, GdiFlush) idle
// and while refreshing as ratios to 16 ms, page refreshes per second with the visible rows re-read
// every 100 ms with the worker's time per step of a refresh, and a page read's round trip against
// ReadRegisters (each a median of several, with the server work of a refresh, the rows' refresh and
// the paint pass printed apart), also where every value of the page changed on the board.
//   tools/wine-exec <build>/bin/controls_grid_bench.exe [registers]
#include "GridTestHost.h"
#include "Messages.h"

#include "boardsim/BoardSimProcess.h"
#include "boardsim/ServerChip.h"

#include <ErrorInfoHook.h>
#include <KavrelUtil/ObjectModel.h>
#include <KavrelUtil/Properties.h>
#include <cmn/testing/TempFolder.h>
#include <kcl/VariantArray.h>
#include <zfw/ctrl/TreeCtrlImp.h>

#include <algorithm>
#include <string>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

using KavrelCtrls::RegisterEntry;
using KavrelCtrls::RegisterEntryGroup;
using gridtest::Object;
using serverchip::entry;

namespace {

using Clock = std::chrono::steady_clock;
using ArrayHolder = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;
constexpr int kBlockSize = 1000;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void writeChipDatabase(const std::string& path, int registers)
{
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<database uid=\"GridBench\" version=\"1\" file_version=\"2\" ckavrel_version=\"7\">\n";
    for (int block = 0; block * kBlockSize < registers; ++block) {
        out << "<object uid=\"b" << block << "\"><property name=\"ObjectType\">RegisterBlock</property>"
            << "<property name=\"Name\">Block" << block << "</property><collection name=\"Registers\">";
        for (int i = block * kBlockSize; i < std::min(registers, (block + 1) * kBlockSize); ++i)
            out << "<object_ref uid=\"r" << i << "\"/>";
        out << "</collection></object>\n";
    }
    char line[300];
    for (int i = 0; i < registers; ++i) {
        std::snprintf(line, sizeof line,
                      "<object uid=\"r%d\"><property name=\"ObjectType\">Register</property><property name=\"Name\">R%06d"
                      "</property><property name=\"Address\">0x%X</property><property name=\"BitSize\">8</property></object>\n",
                      i, i, 0x1000 + i);
        out << line;
    }
    out << "</database>\n";
}

class BenchGrid : public gridtest::GridHost {};

// The floor of the first page: the tree-list alone reloading as many flat rows, each one text,
// in a window of the grid's size.
class FlatRows : public Zfw::Ctrl::TreeCtrlController {
public:
    explicit FlatRows(int count)
    {
        rows.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            rows.push_back(Object(new RowId(i)));
    }

    void onGetMainEntryParameters(Object row, Zfw::Ctrl::EntryQueryFlag query, Zfw::Ctrl::MainEntryParameters& params) override
    {
        if (query & Zfw::Ctrl::EntryQueryChildCount)
            params.childCount = 0;
        if ((query & Zfw::Ctrl::EntryQueryChildren) && !row)
            params.children.insert(params.children.end(), rows.begin(), rows.end());
    }
    void onGetMainSubitemParameters(Object row, unsigned long, Zfw::Ctrl::SubitemQueryFlag query,
                                    Zfw::Ctrl::MainSubitemParameters& params) override
    {
        if (query & Zfw::Ctrl::SubitemQueryText)
            params.text = Zfw::Ctrl::string(L"Row " + std::to_wstring(static_cast<RowId*>(row.get())->id));
    }

private:
    struct RowId : ztk::ref_obj {
        explicit RowId(int value) : id(value) {}
        int id;
    };
    std::vector<Object> rows;
};

double treeReloadFloor(CWnd& host, int rows)
{
    FlatRows controller(rows);
    Zfw::Ctrl::TreeCtrl& tree = controller.getTreeCtrl();
    if (!tree.create(WS_VISIBLE, CRect(0, 0, 1024, 768), &host, 2, true, nullptr))
        return 0;
    const Clock::time_point start = Clock::now();
    tree.reload();
    const double took = msSince(start);
    tree.getWnd()->DestroyWindow();
    return took;
}

// The rows the grid's window shows now.
RegisterEntry::Rows visibleRows(BenchGrid& grid)
{
    RegisterEntry::Rows rows;
    Zfw::Ctrl::TreeCtrl& tree = grid.getTreeCtrl();
    CRect client;
    tree.getClientRect(&client);
    for (int y = 30; y < client.bottom; y += 8) {
        Object hit;
        int column = 0;
        tree.hitTest(20, y, hit, column);
        auto* row = dynamic_cast<RegisterEntry*>(hit.get());
        if (row && (rows.empty() || rows.back().get() != row))
            rows.push_back(ztk::auto_ptr<RegisterEntry>(row));
    }
    return rows;
}

// The rows' database objects as the VARIANT array a ReadRegisters takes, a reference each.
SAFEARRAY* pageObjects(const RegisterEntry::Rows& rows)
{
    kcl::detail::NewVariantArray list(static_cast<long>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        V_VT(&list.elements()[i]) = VT_DISPATCH;
        V_DISPATCH(&list.elements()[i]) = rows[i]->getRegister()->getDBObject().get();
    }
    return list.release();
}

// One ReadRegisters of the objects, in a transaction of its own opened and closed outside the
// time: while it is open the accessor serves no other.
double directReadMs(const IKV_TransactionManagerPtr& manager, const IKV_RegisterAccessorPtr& accessor, SAFEARRAY* objects)
{
    IKV_TransactionPtr transaction;
    manager->CreateTransaction(600000, &transaction);
    IKV_ResourcePtr(accessor)->JoinTransaction(transaction);
    const Clock::time_point read = Clock::now();
    SAFEARRAY* values = nullptr;
    accessor->ReadRegisters(transaction, objects, &values);
    const double ms = msSince(read);
    SafeArrayDestroy(values);
    transaction->Close();
    return ms;
}

bool settled(BenchGrid& grid, const RegisterEntry::Rows& rows)
{
    return gridtest::waitFor([&] {
        if (!grid.getTaskGroup().isIdle())
            return false;
        return std::none_of(rows.begin(), rows.end(), [](const auto& row) { return row->valuePending(); });
    }, 600000);
}

// The window's messages until the frame's end (16 ms frames, as a display paces them).
void pumpUntil(Clock::time_point frameEnd)
{
    for (;;) {
        gridtest::dispatchPending();
        const Clock::time_point now = Clock::now();
        if (now >= frameEnd)
            return;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(frameEnd - now).count() + 1;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_ALLINPUT);
    }
}

struct Spread {
    double median = 0;
    double low = 0;
    double high = 0;
};

Spread spread(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

// What a refresh asks of CKavrel.exe besides the ReadRegisters itself.
double perRefreshServerWork(const KavrelCtrls::WorkerTimings::Figures& steps)
{
    using Step = KavrelCtrls::WorkerTimings;
    double ms = 0;
    for (auto step : {Step::IsConnected, Step::OpenGroup, Step::Progress, Step::Nested, Step::CloseNested,
                      Step::CloseGroup})
        ms += steps[static_cast<size_t>(step)].ms;
    return ms;
}

// Waits, taking the window's messages as they come, until the worker is idle and no row is
// pending, then takes what is already queued (the rows' redraw and the repaint it asks for), so
// the read ends once the page shows its values. Returns the GUI thread's time in dispatches.
// The GUI thread's time in the tree-list's paint passes (its repaint message) of all dispatches.
double g_paintMs = 0;
// The GUI thread's time in the grid's row refreshes (its refresh message) of all dispatches.
double g_refreshMs = 0;

double shown(BenchGrid& grid, const RegisterEntry::Rows& rows)
{
    double gui = 0;
    const auto take = [&gui] {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            const Clock::time_point start = Clock::now();
            if (!CWnd::WalkPreTranslateTree(nullptr, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            gui += msSince(start);
            if (msg.message == Zfw::Ctrl::repaintMessage())
                g_paintMs += msSince(start);
            else if (msg.message == KavrelCtrls::MSG_REFRESHENTRIES)
                g_refreshMs += msSince(start);
        }
    };
    const Clock::time_point end = Clock::now() + std::chrono::minutes(10);
    for (;;) {
        take();
        if (grid.getTaskGroup().isIdle() &&
            std::none_of(rows.begin(), rows.end(), [](const auto& row) { return row->valuePending(); })) {
            take();
            return gui;
        }
        if (Clock::now() > end)
            return gui;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
}

struct Frames {
    double mean = 0;
    double worst = 0;
};

Frames repaint(HWND window, int frames, const std::function<void()>& between)
{
    Frames figures;
    for (int i = 0; i < frames; ++i) {
        if (between)
            between();
        const Clock::time_point start = Clock::now();
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        GdiFlush();
        const double took = msSince(start);
        figures.mean += took / frames;
        figures.worst = std::max(figures.worst, took);
    }
    return figures;
}


// The steps of building a block's registers, measured apart on the first blocks' registers, in
// µs a register: the loader's whole load of a block, and of it the database's answer
// (GetProperties), the database object's holder, a Register made (the call, the holder, the
// properties stored and the lookups that set it up) and the lookups alone.
struct BuildSteps {
    int registers = 0;
    double load = 0;
    double members = 0;
    double getProperties = 0;
    double holder = 0;
    double made = 0;
    double setUpLookups = 0;
    double loadLookups = 0;
    double hasBitfields = 0;
    double storing() const { return std::max(0.0, made - getProperties - holder - setUpLookups); }
};

BuildSteps measureBuildSteps(const std::vector<IKV_DatabaseObjectPtr>& blockObjects,
                             const KavrelCtrls::ChipRegisterAccess& chipAccess, int blockCount)
{
    BuildSteps steps;
    std::vector<IKV_DatabaseObjectPtr> members;
    {
        // The loader's own load (each group made, then waited for), blocks of a collection of
        // their own, one after another; the collection's loader is made outside the time.
        KavrelCtrls::RegisterEntryCollection collection;
        const Clock::time_point start = Clock::now();
        for (int b = 0; b < blockCount && b < static_cast<int>(blockObjects.size()); ++b) {
            auto block = RegisterEntryGroup::createRegisterBlock(blockObjects[b], chipAccess,
                                                                 collection.getLoadBlocksTaskGroup());
            block->waitRegistersLoaded();
        }
        steps.load = msSince(start);
    }
    Clock::time_point start = Clock::now();
    for (int b = 0; b < blockCount && b < static_cast<int>(blockObjects.size()); ++b) {
        SAFEARRAY* found = nullptr;
        blockObjects[b]->GetCollectionObjects(_bstr_t(L"Registers"), &found);
        const ArrayHolder held(found);
        const kcl::detail::VariantArrayReader reader(found);
        for (long i = 0; i < reader.count(); ++i)
            members.push_back(IKV_DatabaseObjectPtr(V_UNKNOWN(&reader.at(i))));
    }
    steps.members = msSince(start);
    steps.registers = static_cast<int>(members.size());
    start = Clock::now();
    for (const IKV_DatabaseObjectPtr& member : members) {
        SAFEARRAY* pairs = nullptr;
        member->GetProperties(&pairs);
        SafeArrayDestroy(pairs);
    }
    steps.getProperties = msSince(start);
    start = Clock::now();
    for (const IKV_DatabaseObjectPtr& member : members)
        kcl::GIT_Ptr<IKV_DatabaseObject> holder(member.GetInterfacePtr());
    steps.holder = msSince(start);
    std::vector<ztk::auto_ptr<KavrelCtrls::Register>> made;
    made.reserve(members.size());
    start = Clock::now();
    for (const IKV_DatabaseObjectPtr& member : members)
        made.emplace_back(new KavrelCtrls::Register(member, chipAccess.accessor(), chipAccess.component()));
    steps.made = msSince(start);
    // The lookups a register's setting up makes (its kind and bounds), then those of the load
    // (left out when deprecated, its block's name stored).
    unsigned long sink = 0;
    start = Clock::now();
    for (const auto& reg : made) {
        sink += reg->getDatabaseProperty("ObjectType", ztk::string()).size();
        sink += reg->getDatabaseProperty("MinValue", 0ul);
        if (reg->hasDatabaseProperty("MaxValue"))
            sink += reg->getDatabaseProperty("MaxValue", 0ul);
        else
            sink += reg->getDatabaseProperty("BitSize", 0ul);
    }
    steps.setUpLookups = msSince(start);
    start = Clock::now();
    {
        const KavrelCtrls::Register::SharedProperty category("Category", "Block0");
        for (const auto& reg : made) {
            sink += reg->getDatabaseProperty("Deprecated", ztk::string()) == "true";
            reg->setDynamicProperty(category);
        }
    }
    steps.loadLookups = msSince(start);
    RegisterEntry::Rows rows;
    for (const auto& reg : made)
        rows.push_back(new RegisterEntry(reg));
    start = Clock::now();
    for (const auto& row : rows)
        sink += row->hasSubRegisters();
    steps.hasBitfields = msSince(start);
    if (sink == 0xFFFFFFFF)
        std::printf(" ");
    const double perRegister = steps.registers ? 1000.0 / steps.registers : 0;
    for (double* figure : {&steps.load, &steps.members, &steps.getProperties, &steps.holder, &steps.made,
                           &steps.setUpLookups, &steps.loadLookups, &steps.hasBitfields})
        *figure *= perRegister;
    return steps;
}

} // namespace

int main(int argc, char** argv)
{
    const int registers = argc > 1 ? std::atoi(argv[1]) : 100000;
    comsupp::ScopedComInit com(COINIT_APARTMENTTHREADED);
    cmn::testing::TempFolder appData;
    CreateDirectoryA(appData.file("Repository").c_str(), nullptr);
    writeChipDatabase(appData.file("Repository") + "\\gridbench.xml", registers);
    _putenv_s("KAVREL_APPDATA_FOLDER", appData.path().c_str());

    boardsim::BoardSimProcess board;
    board.query("chip add 37");
    board.query("chip serial-one 37 on");
    serverchip::ServerChip chip = serverchip::serverProject(L"TCP_PLUGIN-CONNECTOR-UID-0", L"bus-tcp");
    // The road of the ReadRegisters benchmark: one variable register request per page.
    std::vector<IKV_DatabaseObjectPtr> features = serverchip::serialOneEntries(board.dataPort());
    features.push_back(entry(L"accessor", L"RegAccessorMsgr", {{L"FeatureType", L"RegisterAccessor"}}));
    serverchip::connectComponent(chip, IKV_MutableDatabaseObjectPtr(entry(L"bench-chip", nullptr, {{L"Name", L"Chip"}})),
                                 features);

    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), "grid bench", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr);
    const double reloadFloor = treeReloadFloor(host, registers);
    // The chip database's first query builds its indexes: in the program the project's chips
    // have queried it before a listing opens.
    const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
    const ArrayHolder filter(KavrelUtil::CreateProperties({L"ObjectType", L"RegisterBlock"}));
    Clock::time_point query = Clock::now();
    {
        SAFEARRAY* found = nullptr;
        database->FindObjects(filter.get(), &found);
        const ArrayHolder warm(found);
    }
    const double firstQuery = msSince(query);

    const Clock::time_point start = Clock::now();
    auto grid = std::make_unique<BenchGrid>();
    const double gridConstructed = msSince(start);
    grid->project = kcl::GIT_Ptr<IKV_Project>(chip.project);
    grid->create(&host);
    grid->getTreeCtrl().setWindowRect(CRect(0, 0, 1024, 768), false);
    KavrelCtrls::RegistersCtrl::Groups groups;
    // As the listing makes them: the blocks found in one call, the chip's accessor found once.
    const KavrelCtrls::ChipRegisterAccess chipAccess(chip.component);
    const double gridMade = msSince(start);
    SAFEARRAY* found = nullptr;
    database->FindObjects(filter.get(), &found);
    const ArrayHolder blocks(found);
    const double blocksFound = msSince(start);
    const kcl::detail::VariantArrayReader reader(found);
    std::vector<IKV_DatabaseObjectPtr> blockObjects;
    for (long i = 0; i < reader.count(); ++i) {
        const IKV_DatabaseObjectPtr object(V_DISPATCH(&reader.at(i)));
        blockObjects.push_back(object);
        groups.push_back(RegisterEntryGroup::createRegisterBlock(object, chipAccess,
                                                                 grid->collection.getLoadBlocksTaskGroup()));
    }
    const double blocksMade = msSince(start);
    grid->collection.setGroups(groups);
    grid->collection.setSortKey("Address");
    const double sorted = msSince(start);
    grid->getTreeCtrl().reload();
    const double reloaded = msSince(start);
    grid->getTreeCtrl().openEntry(Object(groups.front()), true);
    const double opened = msSince(start);
    HWND window = grid->getTreeCtrl().getWnd()->GetSafeHwnd();
    const Zfw::Ctrl::TreeCtrlViewPort& view = dynamic_cast<Zfw::Ctrl::TreeCtrlImp&>(grid->getTreeCtrl()).viewPort();
    UpdateWindow(window);
    GdiFlush();
    const double firstPage = msSince(start);

    const RegisterEntry::Rows page = visibleRows(*grid);
    const Frames idle = repaint(window, 100, nullptr);

    // A page read through the grid against the same ReadRegisters call made here, in turns. The
    // first read makes the worker's proxies; each read ends when the page shows its values.
    Clock::time_point read = Clock::now();
    grid->readRegisters(page);
    shown(*grid, page);
    const double gridRead = msSince(read);
    constexpr int kReads = 15;
    std::vector<double> gridReads, serverWork, guiWork, directReads, rest;
    int readPasses = 0;
    {
        const IKV_RegisterAccessorPtr accessor(chip.feature(L"accessor"));
        const IKV_TransactionManagerPtr manager(chip.project);
        const ArrayHolder objects(pageObjects(page));
        for (int i = 0; i < kReads; ++i) {
            grid->getTaskGroup().timings().reset();
            read = Clock::now();
            const int passesBefore = view.passCount();
            grid->readRegisters(page);
            guiWork.push_back(shown(*grid, page));
            readPasses += view.passCount() - passesBefore;
            gridReads.push_back(msSince(read));
            serverWork.push_back(perRefreshServerWork(grid->getTaskGroup().timings().figures()));
            rest.push_back(gridReads.back() - serverWork.back());
            directReads.push_back(directReadMs(manager, accessor, objects.get()));
        }
    }
    // The GUI thread's floor of a refresh: the page's rows refreshed, no read. Nothing changed, so
    // they are asked again and not painted.
    std::vector<double> redraws, redrawPaints, redrawRefreshes;
    int redrawPasses = 0;
    for (int i = 0; i < kReads; ++i) {
        read = Clock::now();
        const int passesBefore = view.passCount();
        g_paintMs = 0;
        g_refreshMs = 0;
        grid->postRefreshRegisters(page);
        shown(*grid, page);
        redrawPaints.push_back(g_paintMs);
        redrawRefreshes.push_back(g_refreshMs);
        redrawPasses += view.passCount() - passesBefore;
        redraws.push_back(msSince(read));
    }
    // The page painted again with every cell asked again (each row's cells invalidated): the
    // pass a refresh pays where every row changed.
    std::vector<double> repaints, repaintPasses;
    for (int i = 0; i < kReads; ++i) {
        g_paintMs = 0;
        const int passesBefore = view.passCount();
        read = Clock::now();
        for (const auto& row : page)
            grid->getTreeCtrl().invalidateCell(Object(row), -1, true);
        shown(*grid, page);
        repaints.push_back(msSince(read));
        repaintPasses.push_back(view.passCount() - passesBefore);
    }
    // Reads with the pending rows marked and not, in turns: marked, the mark is drawn when the
    // read is queued and again without it when the values come, two passes a read.
    std::vector<double> markedReads, unmarkedReads;
    int markedPasses = 0, unmarkedPasses = 0;
    for (int i = 0; i < 2 * kReads; ++i) {
        const bool mark = i % 2 == 1;
        grid->setShowValuePending(mark);
        read = Clock::now();
        const int passesBefore = view.passCount();
        grid->readRegisters(page);
        shown(*grid, page);
        (mark ? markedReads : unmarkedReads).push_back(msSince(read));
        (mark ? markedPasses : unmarkedPasses) += view.passCount() - passesBefore;
    }
    grid->setShowValuePending(false);
    // Reads where every value of the page changed on the board since the last read (set outside
    // the time), each in turn with the direct ReadRegisters: every row is asked again, and its
    // changed cells painted in one pass.
    std::vector<double> changedReads, changedRest, changedDirect, changedGui, changedPaints, changedRefreshes;
    int changedPasses = 0;
    std::wstring changedShown;
    {
        const IKV_RegisterAccessorPtr accessor(chip.feature(L"accessor"));
        const IKV_TransactionManagerPtr manager(chip.project);
        const ArrayHolder objects(pageObjects(page));
        for (int i = 0; i < kReads; ++i) {
            for (size_t row = 0; row < page.size(); ++row) {
                char line[64];
                std::snprintf(line, sizeof line, "chip set 37 %x %02x",
                              static_cast<unsigned>(page[row]->getRegister()->getAllValueInt("Address")),
                              static_cast<unsigned>((i * 37 + row * 11 + 1) & 0xFF));
                board.query(line);
            }
            grid->getTaskGroup().timings().reset();
            g_paintMs = 0;
            g_refreshMs = 0;
            const int passesBefore = view.passCount();
            read = Clock::now();
            grid->readRegisters(page);
            changedGui.push_back(shown(*grid, page));
            changedReads.push_back(msSince(read));
            changedPasses += view.passCount() - passesBefore;
            changedPaints.push_back(g_paintMs);
            changedRefreshes.push_back(g_refreshMs);
            changedRest.push_back(changedReads.back() -
                                  perRefreshServerWork(grid->getTaskGroup().timings().figures()));
            changedDirect.push_back(directReadMs(manager, accessor, objects.get()));
        }
        Zfw::Ctrl::MainSubitemParameters params;
        grid->onGetMainSubitemParameters(Object(page.front()), grid->columnOf("Value"), Zfw::Ctrl::SubitemQueryText,
                                         params);
        changedShown = params.text.convertToWide();
    }
    const Spread unmarked = spread(unmarkedReads);
    const Spread marked = spread(markedReads);
    const Spread redraw = spread(redraws);
    const Spread gridAgain = spread(gridReads);
    const Spread direct = spread(directReads);
    const Spread server = spread(serverWork);
    const Spread gui = spread(guiWork);
    const Spread gridRest = spread(rest);

    // The visible rows re-read every 100 ms while the page repaints: a refresh is due at each
    // tick of a 100 ms schedule and queued at the first 16 ms frame on or after it once the
    // worker is idle, so one due while the previous still runs goes late, and every further tick
    // passed meanwhile is lost. Counted for at least 100 frames and 5 s; a refresh's round trip
    // (queued until the worker is idle again) is seen at frame granularity.
    constexpr auto kRefreshPeriod = std::chrono::milliseconds(100);
    int refreshes = 0;
    double roundTrips = 0;
    double worstRoundTrip = 0;
    bool running = false;
    Clock::time_point lastQueued;
    grid->getTaskGroup().timings().reset();
    const Clock::time_point busyStart = Clock::now();
    Clock::time_point nextRefresh = busyStart;
    Clock::time_point lastDone = busyStart;
    constexpr auto kFrame = std::chrono::milliseconds(16);
    Clock::time_point frameEnd = busyStart;
    const auto refreshStep = [&] {
        frameEnd = std::max(frameEnd + kFrame, Clock::now());
        pumpUntil(frameEnd);
        const bool idle = grid->getTaskGroup().isIdle();
        const Clock::time_point now = Clock::now();
        if (running && idle) {
            const double took = msSince(lastQueued);
            ++refreshes;
            roundTrips += took;
            worstRoundTrip = std::max(worstRoundTrip, took);
            running = false;
            lastDone = now;
        }
        if (!running && idle && now >= nextRefresh) {
            grid->readRegisters(page);
            lastQueued = now;
            running = true;
            while (nextRefresh <= now)
                nextRefresh += kRefreshPeriod;
        }
    };
    Frames busy = repaint(window, 100, refreshStep);
    int busyFrames = 100;
    while (msSince(busyStart) < 5000) {
        const Frames more = repaint(window, 1, refreshStep);
        busy.mean = (busy.mean * busyFrames + more.mean) / (busyFrames + 1);
        busy.worst = std::max(busy.worst, more.worst);
        ++busyFrames;
    }
    settled(*grid, page);
    if (running) {
        ++refreshes;
        const double took = msSince(lastQueued);
        roundTrips += took;
        worstRoundTrip = std::max(worstRoundTrip, took);
        lastDone = Clock::now();
    }
    // The schedule's span: the ticks up to the one after the last refresh queued, or the last
    // refresh's end when it ran past that tick.
    const double busySeconds = std::chrono::duration<double>(std::max(nextRefresh, lastDone) - busyStart).count();
    const double meanRoundTrip = refreshes ? roundTrips / refreshes : 0.0;
    const KavrelCtrls::WorkerTimings::Figures steps = grid->getTaskGroup().timings().figures();
    const BuildSteps build = measureBuildSteps(blockObjects, chipAccess, 10);

    std::printf("register grid, %d registers in blocks of %d, 1024 x 768, %zu rows a page\n", registers, kBlockSize,
                page.size());
    std::printf("  first painted page:            %10.1f ms; the tree-list's reload of %d rows %.1f ms (ratio %.2f, goal 2)\n",
                firstPage, registers, reloadFloor, reloadFloor > 0 ? firstPage / reloadFloor : 0.0);
    std::printf("    of it: blocks made %.1f, sort key set (every block loaded) %.1f, reload %.1f, first block opened %.1f, "
                "paint %.1f ms\n",
                blocksMade, sorted - blocksMade, reloaded - sorted, opened - reloaded, firstPage - opened);
    std::printf("    of the blocks made: the grid made %.1f (constructed %.1f, its window %.1f), the blocks found %.1f, their groups made (their loads "
                "queued, the first ones running) %.1f ms\n",
                gridMade, gridConstructed, gridMade - gridConstructed, blocksFound - gridMade, blocksMade - blocksFound);
    std::printf("    before it: the chip database's first query of the blocks (its indexes built) %.1f ms\n", firstQuery);
    std::printf("    building the registers, measured apart on %d of them, per register: a block's load %.2f us; "
                "of it the members listed %.2f, GetProperties %.2f, the database object's holder %.2f, a Register "
                "made %.2f (so storing its properties %.2f), the lookups that set it up %.2f, the load's own "
                "(Deprecated, Category) %.2f; asked for bit fields %.2f us\n",
                build.registers, build.load, build.members, build.getProperties, build.holder, build.made,
                build.storing(), build.setUpLookups, build.loadLookups, build.hasBitfields);
    std::printf("  repaint idle, mean / worst:    %10.2f / %.2f ms (%.2f / %.2f of 16 ms)\n", idle.mean, idle.worst,
                idle.mean / 16, idle.worst / 16);
    std::printf("  repaint refreshing, mean/worst:%10.2f / %.2f ms (%.2f / %.2f of 16 ms, %d frames)\n", busy.mean,
                busy.worst, busy.mean / 16, busy.worst / 16, busyFrames);
    std::printf("  page refreshes per second:     %10.2f (goal 10; %d refreshes in %.2f s, one due every 100 ms)\n",
                busySeconds > 0 ? refreshes / busySeconds : 0.0, refreshes, busySeconds);
    std::printf("  refresh round trip, mean/worst:%10.1f / %.1f ms (at most %.1f refreshes a second)\n", meanRoundTrip,
                worstRoundTrip, meanRoundTrip > 0 ? 1000.0 / meanRoundTrip : 0.0);
    std::printf("  page read through the grid:    %10.1f ms median of %d (%.1f-%.1f), %.1f ms first; ReadRegisters "
                "directly %.1f ms median (%.1f-%.1f)\n",
                gridAgain.median, kReads, gridAgain.low, gridAgain.high, gridRead, direct.median, direct.low,
                direct.high);
    std::printf("    of it: the per-refresh server work (IsConnected, the named group and its progress, the nested "
                "transaction and its join, closing both) %.1f ms median (%.1f-%.1f); the GUI thread's dispatches "
                "%.1f ms median (%.1f-%.1f)\n",
                server.median, server.low, server.high, gui.median, gui.low, gui.high);
    const Spread redrawPaint = spread(redrawPaints);
    const Spread redrawRefresh = spread(redrawRefreshes);
    const Spread repaintAll = spread(repaints);
    std::printf("    the page's rows refreshed alone, unchanged (no read) %.1f ms median (%.1f-%.1f), of it the rows' "
                "refresh %.1f ms median (%.1f-%.1f) and the paint pass %.1f ms median (%.1f-%.1f)\n",
                redraw.median, redraw.low, redraw.high, redrawRefresh.median, redrawRefresh.low, redrawRefresh.high,
                redrawPaint.median, redrawPaint.low, redrawPaint.high);
    std::printf("    the page painted again with every cell asked again %.1f ms median (%.1f-%.1f), %.2f paint passes\n",
                repaintAll.median, repaintAll.low, repaintAll.high, spread(repaintPasses).median);
    std::printf("    paint passes per refresh: %.2f with a read, %.2f refreshed alone (at most 1; none where nothing "
                "changed)\n",
                double(readPasses) / kReads, double(redrawPasses) / kReads);
    std::printf("    reads in turns, the pending rows marked (\"MarkPendingRegisters\") and not: %.1f ms median "
                "(%.1f-%.1f), %.2f paint passes a read; %.1f ms median (%.1f-%.1f), %.2f paint passes a read\n",
                marked.median, marked.low, marked.high, double(markedPasses) / kReads, unmarked.median, unmarked.low,
                unmarked.high, double(unmarkedPasses) / kReads);
    std::printf("    ratio without that server work %.2f (median of the differences %.1f ms; goal 3), with it %.2f\n",
                direct.median > 0 ? gridRest.median / direct.median : 0.0, gridRest.median,
                direct.median > 0 ? gridAgain.median / direct.median : 0.0);
    {
        const Spread changed = spread(changedReads), rest = spread(changedRest), directly = spread(changedDirect);
        const Spread guiTime = spread(changedGui), paints = spread(changedPaints), refreshes = spread(changedRefreshes);
        std::printf("  page read, every value changed on the board before it: %.1f ms median of %d (%.1f-%.1f); "
                    "ReadRegisters directly %.1f ms median (%.1f-%.1f); the last read shows %ls in its first row\n",
                    changed.median, kReads, changed.low, changed.high, directly.median, directly.low, directly.high,
                    changedShown.c_str());
        std::printf("    of it: the GUI thread's dispatches %.1f ms median (%.1f-%.1f), the rows' refresh %.1f ms median "
                    "(%.1f-%.1f), the paint pass %.1f ms median (%.1f-%.1f), %.2f paint passes a read\n",
                    guiTime.median, guiTime.low, guiTime.high, refreshes.median, refreshes.low, refreshes.high,
                    paints.median, paints.low, paints.high, double(changedPasses) / kReads);
        std::printf("    ratio without the per-refresh server work %.2f (median of the differences %.1f ms; goal 3)\n",
                    directly.median > 0 ? rest.median / directly.median : 0.0, rest.median);
    }
    std::printf("  the worker's steps while refreshing, per refresh (%d refreshes):\n", refreshes);
    for (int step = 0; step < KavrelCtrls::WorkerTimings::StepCount && refreshes > 0; ++step) {
        const KavrelCtrls::WorkerTimings::Figure& figure = steps[static_cast<size_t>(step)];
        std::printf("    %-14s %8.1f ms in %5.1f calls\n",
                    KavrelCtrls::WorkerTimings::name(static_cast<KavrelCtrls::WorkerTimings::Step>(step)),
                    figure.ms / refreshes, double(figure.count) / refreshes);
    }
    grid.reset();
    chip.project->Disconnect();
    return 0;
}
