// The register grid on the real road, under Xvfb beside CKavrel.exe and a boardsim.exe of its own: a chip of
// the server whose serial-one link on TcpIn reaches the simulator, its register block of a chip
// database of this test's own (120 registers), and a second chip that is not on the board. Reads
// in batches, a value typed into a cell and written, failures, the disconnected project and
// Cancel, each waited on by the rows' states.
#include "GridTestHost.h"
#include "RegisterFeatures.h"
#include "StandInProject.h"
#include <zfw/ctrl/TreeCtrlImp.h>

#include "ControlsIds.h"

#include "Messages.h"
#include "Screenshot.h"
#include "boardsim/BoardSimProcess.h"
#include "boardsim/ServerChip.h"
#include "DialogAnswerer.h"

#include <ErrorInfoHook.h>
#include <cmn/testing/TempFolder.h>
#include <KavrelUtil/ObjectModel.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <atomic>
#include <condition_variable>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using KavrelCtrls::RegisterEntry;
using KavrelCtrls::RegisterEntryGroup;
using gridtest::GridHost;
using gridtest::Object;
using serverchip::entry;

namespace {

using gridtest::registerFeatures;

// Deliberately no multiple of the batch size: batches of 50 make it 50, 50 and 20, so a partly
// filled last batch is covered too.
constexpr int kRegisters = 120;
// Row i sits at this address plus i, so boardRows[0x31] is named R049 and lies at 0x131.
constexpr unsigned kFirstAddress = 0x100;

std::string env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Made in BoardEnvironment::SetUp and deleted in its TearDown. board() uses it without a check, so
// it may be called only between the two.
boardsim::BoardSimProcess* simulator = nullptr;

// One command on the simulator's control channel; its reply line.
std::string board(const std::string& command)
{
    return simulator->command(command);
}

// The chip database: block "Board" of 120 16-bit registers and block "Absent" of a chip the
// simulator does not carry.
std::string chipDatabase()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<database uid=\"GridChips\" version=\"1\" file_version=\"2\" ckavrel_version=\"7\">\n"
                      "<object uid=\"block-board\"><property name=\"ObjectType\">RegisterBlock</property>"
                      "<property name=\"Name\">Board</property><collection name=\"Registers\">";
    // The uids written here, r0 to r119, must match those of the objects below, because the block
    // finds its registers through them.
    for (int i = 0; i < kRegisters; ++i)
        xml += "<object_ref uid=\"r" + std::to_string(i) + "\"/>";
    xml += "</collection></object>\n";
    // Reused for each object. One takes about 200 characters; snprintf would cut a longer one off
    // and leave broken XML.
    char text[400];
    for (int i = 0; i < kRegisters; ++i) {
        std::snprintf(text, sizeof text,
                      "<object uid=\"r%d\"><property name=\"ObjectType\">Register</property>"
                      "<property name=\"Name\">R%03d</property><property name=\"Address\">0x%X</property>"
                      "<property name=\"BitSize\">16</property></object>\n",
                      i, i, kFirstAddress + i);
        xml += text;
    }
    xml += "<object uid=\"block-absent\"><property name=\"ObjectType\">RegisterBlock</property>"
           "<property name=\"Name\">Absent</property><collection name=\"Registers\">"
           "<object_ref uid=\"x0\"/><object_ref uid=\"x1\"/></collection></object>\n";
    for (int i = 0; i < 2; ++i) {
        std::snprintf(text, sizeof text,
                      "<object uid=\"x%d\"><property name=\"ObjectType\">Register</property>"
                      "<property name=\"Name\">X%d</property><property name=\"Address\">0x%X</property>"
                      "<property name=\"BitSize\">16</property></object>\n",
                      i, i, 0x40 + i);
        xml += text;
    }
    return xml + "</database>\n";
}

// Null when there is no database manager or the lookup yields nothing.
IKV_DatabaseObjectPtr databaseObject(const wchar_t* uid)
{
    const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
    IKV_DatabaseObjectPtr found;
    if (database)
        database->GetObjectByUid(_bstr_t(uid), &found);
    return found;
}

serverchip::ServerChip* chip = nullptr;
// A plain pointer to the smart pointer lets TearDown release the chip while COM is still up; a
// static smart pointer would release it only at exit.
IKV_ElectronicComponentPtr* absentChip = nullptr;

// The order of the steps matters. COM comes first because the chips are COM objects, the database
// file is in the repository folder before the project is made, and the simulator runs before its
// data port goes into the chip's link. Each step asserts, so a failure stops the set-up where it
// happened.
class BoardEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        m_com = new comsupp::ScopedComInit(COINIT_APARTMENTTHREADED);
        ASSERT_HRESULT_SUCCEEDED(m_com->result());
        const std::string appData = env("KAVREL_APPDATA_FOLDER");
        // With the variable unset, the paths below would start at the root of the current drive.
        ASSERT_FALSE(appData.empty());
        CreateDirectoryA(appData.c_str(), nullptr);
        CreateDirectoryA((appData + "\\Repository").c_str(), nullptr);
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before the next step.
        std::ofstream(appData + "\\Repository\\gridchips.xml", std::ios::binary) << chipDatabase();

        simulator = new boardsim::BoardSimProcess;
        ASSERT_EQ(board("chip add 37").substr(0, 2), "ok") << "chip add 37";
        ASSERT_EQ(board("chip serial-one 37 on").substr(0, 2), "ok") << "chip serial-one 37 on";
        // The register file is byte-addressed: each 16-bit register reads its byte and the next.
        ASSERT_EQ(board("chip set 37 100 12 34").substr(0, 2), "ok") << "chip set 37 100 12 34";
        // Addresses here are hexadecimal: 131 is R049 (0x31 = 49) and 177 is R119, the last row
        // (0x77 = 119). The read tests rely on these values.
        ASSERT_EQ(board("chip set 37 131 00 5a").substr(0, 2), "ok") << "chip set 37 131 00 5a";
        ASSERT_EQ(board("chip set 37 177 ab cd").substr(0, 2), "ok") << "chip set 37 177 ab cd";

        chip = new serverchip::ServerChip(serverchip::serverProject(L"TCP_PLUGIN-CONNECTOR-UID-0", L"bus-tcp"));
        // A second chip of the project with the register features but no link to any board.
        const IKV_MutableDatabaseObjectPtr absent(entry(L"absent-chip", nullptr, {{L"Name", L"Absent"}}));
        for (const auto& feature : registerFeatures())
            absent->AddToCollection(_bstr_t(L"Features"), feature);
        absentChip = new IKV_ElectronicComponentPtr;
        ASSERT_HRESULT_SUCCEEDED(chip->project->CreateElectronicComponent(IKV_DatabaseObjectPtr(absent), &*absentChip));
        std::vector<IKV_DatabaseObjectPtr> features = serverchip::serialOneEntries(simulator->dataPort());
        for (const auto& feature : registerFeatures())
            features.push_back(feature);
        serverchip::connectComponent(*chip, IKV_MutableDatabaseObjectPtr(entry(L"grid-chip", nullptr, {{L"Name", L"Chip"}})),
                                     features);
    }
    // Also runs after a SetUp that stopped halfway, hence the test of chip; deleting a null
    // pointer does nothing. The chips go before the simulator they talk to, and COM goes last
    // because interface pointers must be released while it is initialized.
    void TearDown() override
    {
        if (chip && chip->project)
            chip->project->Disconnect();
        delete absentChip;
        delete chip;
        delete simulator;
        delete m_com;
    }

private:
    comsupp::ScopedComInit* m_com = nullptr;
};

// The initializer registers the environment before main runs, and googletest owns and deletes it.
testing::Environment* const environment = testing::AddGlobalTestEnvironment(new BoardEnvironment);

// Made on first use, when MFC is running, and not at load time. All tests share the one window,
// which is kept for the whole run.
CWnd& host()
{
    static CWnd* window = [] {
        auto* made = new CWnd;
        LPCSTR white = AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        made->CreateEx(0, white, "register grid", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20, 640, 520,
                       nullptr, nullptr);
        return made;
    }();
    return *window;
}

// A host whose worker can be held before a batch asks for the project; it notes the read
// queue's length each time a batch starts.
class BoardGrid : public GridHost {
public:
    // Runs on the worker. The queue length is taken after the wait, so a batch that was held notes
    // what is left when it goes on, not when it arrived. The lock is dropped before the base call,
    // so hold() and release() never wait for the project.
    void getProject(IKV_Project** out) override
    {
        {
            std::unique_lock<std::mutex> lock(m_gateLock);
            m_gateChanged.wait(lock, [&] { return m_open; });
            remainingAtBatch.push_back(getTaskGroup().readQueueSize());
        }
        GridHost::getProject(out);
    }
    void hold()
    {
        std::lock_guard<std::mutex> lock(m_gateLock);
        m_open = false;
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m_gateLock);
            m_open = true;
        }
        // Notified after the lock is dropped, so the woken worker can take it at once.
        m_gateChanged.notify_all();
    }
    // Returns a copy made under the lock, as the worker may be appending meanwhile.
    std::vector<size_t> batchRemainders()
    {
        std::lock_guard<std::mutex> lock(m_gateLock);
        return remainingAtBatch;
    }
    void clearBatches()
    {
        std::lock_guard<std::mutex> lock(m_gateLock);
        remainingAtBatch.clear();
    }
    using RegistersCtrl::editSelectionValue;

private:
    std::mutex m_gateLock;
    std::condition_variable m_gateChanged;
    bool m_open = true;
    std::vector<size_t> remainingAtBatch;
};

// Walks the popup menu the GUI thread shows from a second thread: lists its items ("-" for a
// separator, " (disabled)" and " (checked)" marks), takes the picture if asked, then posts the
// keys to the menu window. A menu still open after the keys is closed with Escape.
class MenuWalker {
public:
    explicit MenuWalker(std::vector<WPARAM> keys, std::string picture = {})
        : m_thread([this, keys, picture] { walk(keys, picture); })
    {
    }
    ~MenuWalker() { finish(); }
    // Call this before reading items, found or pictured: the thread writes them without a lock,
    // and the join makes them visible here. It also ends the wait for a menu that never opens.
    void finish()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    std::vector<std::string> items;
    bool found = false;
    bool pictured = false;

private:
    static HWND visibleMenu()
    {
        // "#32768" is the window class Windows uses for popup menus.
        HWND menu = FindWindowA("#32768", nullptr);
        return menu && IsWindowVisible(menu) ? menu : nullptr;
    }
    void walk(const std::vector<WPARAM>& keys, const std::string& picture)
    {
        HWND window = nullptr;
        // Waits up to 400 times 50 ms, about 20 seconds, for the menu to open.
        for (int tries = 0; tries < 400 && !window && !m_stop; ++tries) {
            Sleep(50);
            window = visibleMenu();
        }
        if (!window)
            return;
        found = true;
        auto menu = reinterpret_cast<HMENU>(SendMessageA(window, MN_GETHMENU, 0, 0));
        for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
            const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
            char text[128] = {};
            GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            if (state & MF_SEPARATOR) {
                items.push_back("-");
                continue;
            }
            std::string item = text;
            if (state & MF_GRAYED)
                item += " (disabled)";
            if (state & MF_CHECKED)
                item += " (checked)";
            items.push_back(item);
        }
        if (!picture.empty())
            pictured = !kvtest::takeScreenshot(nullptr, picture).empty();
        // Posted rather than sent, so the keys pass through the menu's own message loop in their
        // order.
        for (WPARAM key : keys)
            PostMessageA(window, WM_KEYDOWN, key, 0);
        // Waits about 10 seconds for the menu to go. Every 40th try, so every 2 seconds, posts an
        // Escape; without it a menu left open would block the GUI thread for good.
        for (int tries = 0; tries < 200 && visibleMenu(); ++tries) {
            Sleep(50);
            if (tries % 40 == 39)
                PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
        }
    }

    std::atomic<bool> m_stop{false};
    // Declared last because members are initialized in order of declaration: the thread starts in
    // the constructor and uses m_stop, items and the flags at once.
    std::thread m_thread;
};

std::string fileText(const std::string& path)
{
    // Binary mode keeps the CR LF pairs that the dump test compares.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test gets a new grid over the shared chips, so rows start unread, while the board's
// registers and the project's connection carry over. A test that changes those has to put back
// what others rely on.
class GridOnBoard : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(chip && chip->component);
        grid = std::make_unique<BoardGrid>();
        grid->project = kcl::GIT_Ptr<IKV_Project>(chip->project);
        grid->setShowValuePending(true);
        ASSERT_TRUE(grid->create(&host()));
        grid->getTreeCtrl().setWindowRect(CRect(0, 0, 620, 480), true);
        const auto loader = grid->collection.getLoadBlocksTaskGroup();
        boardBlock = RegisterEntryGroup::createRegisterBlock(databaseObject(L"block-board"), chip->component, loader);
        absentBlock = RegisterEntryGroup::createRegisterBlock(databaseObject(L"block-absent"), *absentChip, loader);
        grid->collection.setGroups({absentBlock, boardBlock});
        boardBlock->get_registers(boardRows, true, false);
        absentBlock->get_registers(absentRows, true, false);
        // Hard asserts, because with missing rows the tests would index past the end or loop over
        // nothing and pass.
        ASSERT_EQ(boardRows.size(), static_cast<size_t>(kRegisters)) << boardBlock->getLoadError();
        ASSERT_EQ(absentRows.size(), 2u);
        grid->getTreeCtrl().reload();
        grid->getTreeCtrl().openEntry(Object(absentBlock), true);
        grid->getTreeCtrl().openEntry(Object(boardBlock), true);
        gridtest::pump();
    }
    void TearDown() override
    {
        // Opens the gate before the grid is destroyed: a test that stopped between hold() and
        // release() leaves the worker waiting in getProject.
        if (grid)
            grid->release();
        grid.reset();
        gridtest::pump();
    }

    // Every register's read asks its database object here across the process boundary: a
    // batch of 50 takes seconds.
    bool settled(const RegisterEntry::Rows& rows)
    {
        // Needs an idle task group and no pending row. Both also hold before anything was queued,
        // so a test that only posts a command must first wait until the read has begun.
        return gridtest::waitFor([&] {
            if (!grid->getTaskGroup().isIdle())
                return false;
            for (const auto& row : rows)
                if (row->valuePending())
                    return false;
            return true;
        }, 120000);
    }

    // Asks the grid as the tree does when it needs a cell's text, so the answer includes marks
    // such as " (pending...)" and the word "error", not just the number.
    std::wstring valueText(const ztk::auto_ptr<RegisterEntry>& row)
    {
        Zfw::Ctrl::MainSubitemParameters params;
        grid->onGetMainSubitemParameters(Object(row), grid->columnOf("Value"), Zfw::Ctrl::SubitemQueryText, params);
        return params.text.convertToWide();
    }

    // The transactions the project still holds open.
    long openTransactions()
    {
        SAFEARRAY* list = nullptr;
        // -1 keeps a failed call apart from 0, which the tests take as all transactions closed.
        if (FAILED(IKV_TransactionManagerPtr(chip->project)->GetTransactions(&list)) || !list)
            return -1;
        long upper = -1;
        SafeArrayGetUBound(list, 1, &upper);
        SafeArrayDestroy(list);
        // The upper bound is inclusive: a bound of 2 means three transactions, and an empty list
        // has -1, which gives 0.
        return upper + 1;
    }

    HWND treeWindow() { return grid->getTreeCtrl().getWnd()->GetSafeHwnd(); }

    // Posted, so the command has not run yet on return; callers wait for its effect.
    void postCommand(unsigned int id) { PostMessageA(treeWindow(), WM_COMMAND, id, 0); }

    // The screen point in the middle of the row's name cell, scrolled into view.
    POINT rowPoint(const ztk::auto_ptr<RegisterEntry>& row)
    {
        // Scrolling moves the cell, so it is done and its messages are dispatched before the
        // rectangle is read.
        grid->getTreeCtrl().ensureVisible(Object(row));
        gridtest::pump();
        RECT cell = {};
        grid->getTreeCtrl().getCellRect(cell, Object(row), static_cast<int>(grid->columnOf("Name")));
        // These are coordinates in the tree's window: the click test puts them straight into mouse
        // messages, and the menu test converts them with ClientToScreen.
        POINT point = {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        return point;
    }

    std::vector<std::string> contextMenu(POINT screen, std::vector<WPARAM> keys, std::string picture = {})
    {
        // Noted now, because the string is moved into the walker below.
        const bool wantPicture = !picture.empty();
        // Off the menu: a pointer that an earlier test of the slot left where the menu opens
        // selects the item under it, and the keys would start there.
        SetCursorPos(0, GetSystemMetrics(SM_CYSCREEN) - 1);
        MenuWalker walker(std::move(keys), std::move(picture));
        // Does not return until the menu is closed, as the popup runs its own message loop inside.
        // The walker therefore has to be running already.
        SendMessageA(treeWindow(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(treeWindow()), MAKELPARAM(screen.x, screen.y));
        walker.finish();
        EXPECT_TRUE(walker.found) << "no menu window";
        if (wantPicture) {
            EXPECT_TRUE(walker.pictured);
        }
        return walker.items;
    }

    std::unique_ptr<BoardGrid> grid;
    ztk::auto_ptr<RegisterEntryGroup> boardBlock;
    ztk::auto_ptr<RegisterEntryGroup> absentBlock;
    RegisterEntry::Rows boardRows;
    RegisterEntry::Rows absentRows;
};

TEST_F(GridOnBoard, ReadsAllRowsInBatchesAndShowsTheBoardsValues)
{
    grid->readRegisters(boardRows);
    ASSERT_TRUE(settled(boardRows));
    // Each batch starts with the rest of the queue behind it: 50, 50, 20.
    EXPECT_EQ(grid->batchRemainders(), (std::vector<size_t>{70, 20, 0}));
    EXPECT_EQ(valueText(boardRows[0]), L"0x1234");
    // The bytes 00 5a show as 0x5A, without leading zeros. Row 0x20 was never set and reads as
    // 0x0, which is a value and not an empty cell.
    EXPECT_EQ(valueText(boardRows[0x31]), L"0x5A");
    EXPECT_EQ(valueText(boardRows[kRegisters - 1]), L"0xABCD");
    EXPECT_EQ(valueText(boardRows[0x20]), L"0x0");
    EXPECT_FALSE(boardRows[0]->valueError());
    // The group may close a little after the last row gets its value, so this waits.
    EXPECT_TRUE(gridtest::waitFor([&] { return openTransactions() == 0; })) << "the chain's group is closed";
}

TEST_F(GridOnBoard, ATypedValueEndedByEnterIsWrittenToTheChip)
{
    const auto row = boardRows[5];
    grid->getTreeCtrl().ensureVisible(Object(row));
    grid->getTreeCtrl().selectEntry(Object(row), false, true);
    // The editor opens with "1" already typed, as if that key had been pressed on the row. It
    // takes the focus, which is how the test finds its window for the "0".
    ASSERT_TRUE(grid->editSelectionValue('1', false));
    HWND editor = GetFocus();
    ASSERT_TRUE(editor);
    SendMessageA(editor, WM_CHAR, '0', 1);
    // Enter as a keyboard delivers it: the key-down and then its character.
    SendMessageA(editor, WM_KEYDOWN, VK_RETURN, 1);
    SendMessageA(editor, WM_CHAR, VK_RETURN, 1);
    // "10" in hexadecimal display is 0x10.
    ASSERT_TRUE(gridtest::waitFor([&] { return row->valueInitialized() && !row->valuePending() && grid->getTaskGroup().isIdle(); }));
    EXPECT_EQ(valueText(row), L"0x10");
    // Row 5 is at 0x105. Asking the simulator proves that the value reached the chip, not just the
    // cell.
    EXPECT_EQ(board("chip get 37 105 2"), "ok 00 10");
    EXPECT_EQ(valueText(boardRows[6]), L"") << "only the edited row";
}

TEST_F(GridOnBoard, RowsOfAChipNotOnTheBoardEndAsErrors)
{
    RegisterEntry::Rows rows = absentRows;
    // The failing rows come first, so the test also shows that their errors do not stop the three
    // rows behind them.
    rows.insert(rows.end(), boardRows.begin(), boardRows.begin() + 3);
    grid->readRegisters(rows);
    ASSERT_TRUE(settled(rows));
    for (const auto& row : absentRows) {
        EXPECT_TRUE(row->valueError());
        EXPECT_EQ(valueText(row), L"error");
    }
    EXPECT_EQ(valueText(boardRows[0]), L"0x1234") << "the chip on the board is read";
    EXPECT_TRUE(gridtest::waitFor([&] { return openTransactions() == 0; }));

    // The picture: read rows, error rows and rows waiting for their read.
    grid->hold();
    grid->readRegisters(RegisterEntry::Rows(boardRows.begin() + 3, boardRows.begin() + 12));
    gridtest::pump();
    grid->getTreeCtrl().ensureVisible(Object(absentBlock));
    host().RedrawWindow(nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    gridtest::pump();
    // Row 4 has never been read, so there is no number in front of the mark.
    EXPECT_EQ(valueText(boardRows[4]), L" (pending...)");
    EXPECT_FALSE(kvtest::takeScreenshot(host().m_hWnd, "controls/register-grid").empty());
    grid->release();
    ASSERT_TRUE(settled(boardRows));
}

// A queued read redraws its rows at once only where the control marks them as pending; when the
// values come the rows are painted once more, and only where something shows differently: the
// mark going, or a value the board changed meanwhile; each time the value cells alone. The tree
// shows what the grid answers.
TEST_F(GridOnBoard, AReadPaintsOnlyWhatChanged)
{
    auto& tree = dynamic_cast<Zfw::Ctrl::TreeCtrlImp&>(grid->getTreeCtrl());
    const Zfw::Ctrl::TreeCtrlViewPort& view = tree.viewPort();
    const RegisterEntry::Rows rows(boardRows.begin(), boardRows.begin() + 8);
    // The text held in the tree's model, whereas valueText asks the grid. Comparing the two shows
    // whether the tree was really told of a change.
    const auto shownText = [&](const ztk::auto_ptr<RegisterEntry>& row) {
        Zfw::Ctrl::string text;
        tree.model().findEntry(Object(row))->getCellText(
            static_cast<unsigned long>(tree.getColumnIndex(static_cast<int>(grid->columnOf("Value")))), text);
        return text.convertToWide();
    };
    struct Case {
        bool mark;
        const char* boardValue; // the first register's bytes on the board during the read
        int passesWhileWaiting;
        int passesWhenRead;
        const wchar_t* shownWhileWaiting;
        const wchar_t* shownWhenRead;
    };
    // A marked row costs one pass to show the mark and one to take it away, two in all, even if
    // the value changes as well. Unmarked rows cost nothing while they wait, then one pass if the
    // board's value differs (0x1234 to 0x4321) and none if it does not.
    for (const Case& item : {Case{true, "12 34", 1, 1, L"0x1234 (pending...)", L"0x1234"},
                             Case{false, "12 34", 0, 0, L"0x1234", L"0x1234"},
                             Case{false, "43 21", 0, 1, L"0x1234", L"0x4321"},
                             Case{true, "43 21", 1, 1, L"0x1234 (pending...)", L"0x4321"}}) {
        SCOPED_TRACE(std::string(item.mark ? "marked, " : "not marked, ") + item.boardValue);
        grid->setShowValuePending(item.mark);
        // This first read gives the rows the values they show while the second waits. Pumping
        // afterwards gets its painting done before the counters are noted.
        grid->readRegisters(rows);
        ASSERT_TRUE(settled(rows));
        gridtest::pump();
        ASSERT_EQ(board(std::string("chip set 37 100 ") + item.boardValue).substr(0, 2), "ok");
        const int before = view.passCount(), cellsBefore = view.cellPassCount();
        grid->hold();
        grid->readRegisters(rows);
        gridtest::pump();
        EXPECT_EQ(view.passCount() - before, item.passesWhileWaiting);
        EXPECT_EQ(shownText(rows[0]), item.shownWhileWaiting);
        grid->release();
        ASSERT_TRUE(settled(rows));
        const int expected = item.passesWhileWaiting + item.passesWhenRead;
        // First waits for the passes that must come, then pumps and compares exactly, so that a
        // surplus pass is caught too.
        ASSERT_TRUE(gridtest::waitFor([&] { return view.passCount() - before >= expected; }));
        gridtest::pump();
        EXPECT_EQ(view.passCount() - before, expected);
        // As many cell passes as passes in all means that none of them painted whole rows.
        EXPECT_EQ(view.cellPassCount() - cellsBefore, expected) << "only the changed value cells painted";
        EXPECT_EQ(valueText(rows[0]), item.shownWhenRead);
        EXPECT_EQ(shownText(rows[0]), item.shownWhenRead);
        EXPECT_EQ(shownText(rows[1]), valueText(rows[1]));
        ASSERT_EQ(board("chip set 37 100 12 34").substr(0, 2), "ok") << "the board as the other cases know it";
    }
}

// A batch counts only when its nested transaction closes: a failed close leaves the rows failed
// rather than showing the value the accessor answered or the one written.
TEST_F(GridOnBoard, ABatchWhoseNestedTransactionFailsToCloseFails)
{
    struct Case {
        bool write;
        HRESULT close;
        const wchar_t* shown;
        bool error;
    };
    const Case cases[] = {
        {false, S_OK, L"0x2A", false},
        {false, E_FAIL, L"error", true},
        {true, S_OK, L"0x17", false},
        {true, E_FAIL, L"error", true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(std::string(item.write ? "write" : "read") + (item.close == S_OK ? ", closed" : ", close fails"));
        gridtest::StandInLog log;
        log.nestedClose = item.close;
        // false means that the smart pointer takes over the reference that new made and adds none
        // of its own.
        IKV_ProjectPtr project(new gridtest::StandInProject(log), false);
        IKV_RegisterAccessorPtr accessor(new gridtest::StandInAccessor(log, 0x2A), false);
        grid->project = kcl::GIT_Ptr<IKV_Project>(project);
        RegisterEntry::Rows rows;
        for (const wchar_t* uid : {L"r0", L"r1"})
            rows.push_back(new RegisterEntry(new KavrelCtrls::Register(databaseObject(uid), accessor, nullptr)));
        if (item.write)
            grid->writeRegisters(rows, {0x17, 0x17});
        else
            grid->readRegisters(rows);
        // Waits for the group's close as well as for the rows, since the counts below are final
        // only then.
        ASSERT_TRUE(gridtest::waitFor([&] {
            return grid->getTaskGroup().isIdle() && log.groupsClosed == 1 &&
                   std::all_of(rows.begin(), rows.end(), [](const auto& row) { return row->valueInitialized(); });
        }));
        EXPECT_EQ(log.nestedMade.load(), 1);
        EXPECT_GE(log.nestedClosed.load(), 1);
        // Two rows but one call: r0 and r1 go to the accessor together.
        EXPECT_EQ(item.write ? log.writes.load() : log.reads.load(), 1);
        for (const auto& row : rows) {
            EXPECT_EQ(valueText(row), item.shown);
            EXPECT_EQ(row->valueError(), item.error);
            EXPECT_FALSE(row->valuePending());
        }
        grid->project = kcl::GIT_Ptr<IKV_Project>();
    }
}

TEST_F(GridOnBoard, CancelEndsQueuedRowsAsCancelled)
{
    // With the gate shut the worker cannot take a second batch, so the queue is sure to be full
    // when Cancel comes.
    grid->hold();
    grid->readRegisters(boardRows);
    // The first batch of 50 is taken and waits at the gate; 70 rows stay queued.
    ASSERT_TRUE(gridtest::waitFor([&] { return grid->getTaskGroup().readQueueSize() == 70; }));
    grid->OnActiveTaskCancel();
    grid->release();
    ASSERT_TRUE(settled(boardRows));
    int cancelled = 0;
    for (const auto& row : boardRows)
        cancelled += row->valueCancelled() ? 1 : 0;
    // A lower bound only: the 50 rows of the batch at the gate may end as cancelled or as read.
    EXPECT_GE(cancelled, 70) << "the queued rows";
    EXPECT_EQ(valueText(boardRows[kRegisters - 1]), L" (cancelled)");
    EXPECT_TRUE(gridtest::waitFor([&] { return openTransactions() == 0; }));
}

// Read, disconnected, connected again: what the worker keeps between requests never hides the
// project's state, and each request opens and closes its own group.
TEST_F(GridOnBoard, ADisconnectedProjectGivesTheDisconnectedState)
{
    // 60 rows make two batches, 50 and 10, so a project lost or regained is met by more than one
    // batch.
    RegisterEntry::Rows rows(boardRows.begin(), boardRows.begin() + 60);
    grid->readRegisters(rows);
    ASSERT_TRUE(settled(rows));
    EXPECT_EQ(valueText(rows[0]), L"0x1234");
    EXPECT_TRUE(gridtest::waitFor([&] { return openTransactions() == 0; }));

    ASSERT_HRESULT_SUCCEEDED(chip->project->Disconnect());
    grid->readRegisters(rows);
    ASSERT_TRUE(settled(rows));
    for (const auto& row : rows) {
        EXPECT_TRUE(row->valueOnDisconnected());
        EXPECT_FALSE(row->valuePending());
    }
    EXPECT_EQ(openTransactions(), 0);

    ASSERT_HRESULT_SUCCEEDED(chip->project->Connect());
    // 10a is row 10, which read as 0 before. A value left from the first read could not pass for
    // the new one.
    ASSERT_EQ(board("chip set 37 10a 00 07").substr(0, 2), "ok");
    // Drops the notes of the two earlier requests, so that only the read after the reconnect is
    // compared.
    grid->clearBatches();
    grid->readRegisters(rows);
    ASSERT_TRUE(settled(rows));
    EXPECT_EQ(grid->batchRemainders(), (std::vector<size_t>{10, 0})) << "the project asked per batch";
    EXPECT_EQ(valueText(rows[10]), L"0x7");
    EXPECT_FALSE(rows[10]->valueOnDisconnected());
    EXPECT_TRUE(gridtest::waitFor([&] { return openTransactions() == 0; }));
    EXPECT_EQ(board("chip set 37 10a 00 00").substr(0, 2), "ok") << "the board as the other cases know it";
}

TEST_F(GridOnBoard, ReadAllThenSaveAllAndWriteAllOfTheFilteredRows)
{
    postCommand(KavrelCtrls::MID_REGISTER_READ_ALL);
    // The command is only posted, and until it runs settled() would answer true for an idle grid.
    // The second condition covers a read that has already finished when first looked at.
    ASSERT_TRUE(gridtest::waitFor([&] { return boardRows.back()->valuePending() || boardRows.back()->valueInitialized(); }));
    ASSERT_TRUE(settled(boardRows));
    ASSERT_TRUE(settled(absentRows));
    EXPECT_EQ(valueText(boardRows[0]), L"0x1234");
    EXPECT_EQ(valueText(boardRows[0x31]), L"0x5A");
    EXPECT_EQ(valueText(boardRows[kRegisters - 1]), L"0xABCD");
    EXPECT_EQ(valueText(absentRows[0]), L"error");
    grid->getTreeCtrl().ensureVisible(Object(boardBlock));
    EXPECT_FALSE(kvtest::takeScreenshot(host().m_hWnd, "controls/register-grid-read-all").empty());

    // Saved locally for every row read; the chip's first register then changes.
    grid->setReadOnly(false);
    postCommand(KavrelCtrls::MID_REGISTER_SAVE_ALL);
    ASSERT_TRUE(gridtest::waitFor([&] { return boardRows[0]->getRegister()->hasValidValue("SavedValue"); }));
    EXPECT_EQ(boardRows[0]->getRegister()->getDynamicProperty("SavedValue", ztk::string()), ztk::string("0x1234"));
    EXPECT_FALSE(absentRows[0]->getRegister()->hasValidValue("SavedValue")) << "a row in error is not saved";
    // The board now differs from the saved values in two rows: R000, which the filter below shows,
    // and R119, which it hides.
    ASSERT_EQ(board("chip set 37 100 00 01").substr(0, 2), "ok");
    ASSERT_EQ(board("chip set 37 177 00 02").substr(0, 2), "ok");

    // Filtered to R000..R009: Write All puts back only the rows shown.
    grid->on_edit_filter("r00", false);
    gridtest::pump();
    EXPECT_TRUE(absentBlock->hidden());
    EXPECT_FALSE(kvtest::takeScreenshot(host().m_hWnd, "controls/register-grid-filtered").empty());
    postCommand(KavrelCtrls::MID_REGISTER_WRITE_ALL);
    ASSERT_TRUE(gridtest::waitFor([&] { return board("chip get 37 100 2") == "ok 12 34"; }));
    // A write to a hidden row could still be on its way when R000 is back, so the check of R119
    // waits for an idle grid.
    ASSERT_TRUE(gridtest::waitFor([&] { return grid->getTaskGroup().isIdle(); }));
    EXPECT_EQ(board("chip get 37 177 2"), "ok 00 02") << "a hidden row is not written";
    grid->on_edit_filter("", false);
    EXPECT_FALSE(absentBlock->hidden());
}

TEST_F(GridOnBoard, WriteSelectedWritesOnlyTheSelectedRows)
{
    grid->setReadOnly(false);
    // Row 15, at 0x10f, has a saved value of its own but is not selected. Its bytes are noted now
    // and must be the same at the end, while rows 10 and 20 (0x10a and 0x114) get theirs.
    const std::string untouched = board("chip get 37 10f 2");
    boardRows[10]->getRegister()->setDynamicProperty("SavedValue", "0x0A0A");
    boardRows[15]->getRegister()->setDynamicProperty("SavedValue", "0x1515");
    boardRows[20]->getRegister()->setDynamicProperty("SavedValue", "0x1414");
    grid->getTreeCtrl().selectEntry(Object(boardRows[10]), false, true);
    // add is true here, so row 10 stays selected.
    grid->getTreeCtrl().selectEntry(Object(boardRows[20]), true, true);
    postCommand(KavrelCtrls::MID_REGISTER_WRITE_SELECTED);
    ASSERT_TRUE(gridtest::waitFor([&] { return board("chip get 37 114 2") == "ok 14 14"; }));
    ASSERT_TRUE(gridtest::waitFor([&] { return grid->getTaskGroup().isIdle(); }));
    EXPECT_EQ(board("chip get 37 10a 2"), "ok 0a 0a");
    EXPECT_EQ(board("chip get 37 10f 2"), untouched);
}

TEST_F(GridOnBoard, AClickReadsAndPlusWritesTheSteppedValue)
{
    // 0xFE is chosen so that two steps cross a byte: "+" gives 0x00FF, and the next step 0x0100
    // changes both bytes on the chip.
    ASSERT_EQ(board("chip set 37 128 00 fe").substr(0, 2), "ok");
    const auto row = boardRows[0x28];
    const POINT point = rowPoint(row);
    PostMessageA(treeWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    PostMessageA(treeWindow(), WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    ASSERT_TRUE(gridtest::waitFor([&] { return row->valueInitialized() && !row->valuePending() && grid->getTaskGroup().isIdle(); }));
    EXPECT_EQ(valueText(row), L"0xFE");
    RegisterEntry::Rows selected;
    grid->getSelectedRegisterEntries(selected, true);
    EXPECT_EQ(selected, RegisterEntry::Rows{row}) << "the click selects the row";

    PostMessageA(treeWindow(), WM_CHAR, '+', 1);
    ASSERT_TRUE(gridtest::waitFor([&] { return board("chip get 37 128 2") == "ok 00 ff"; }));
    // The next key steps the value the row holds, so it must not come before 0xFF is back.
    ASSERT_TRUE(gridtest::waitFor([&] { return valueText(row) == L"0xFF" && grid->getTaskGroup().isIdle(); }))
        << "read back after the write";
    // The right arrow steps the value up just as "+" does.
    PostMessageA(treeWindow(), WM_KEYDOWN, VK_RIGHT, 1);
    ASSERT_TRUE(gridtest::waitFor([&] { return board("chip get 37 128 2") == "ok 01 00"; }));
    ASSERT_TRUE(gridtest::waitFor([&] { return grid->getTaskGroup().isIdle(); }));
}

TEST_F(GridOnBoard, ContextMenusOfReadOnlyAndEditableGrids)
{
    // Nothing to paste: an earlier program of the session may have left registers on the clipboard.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    grid->getTreeCtrl().selectEntry(Object(boardRows[2]), false, true);
    POINT point = rowPoint(boardRows[2]);
    ClientToScreen(treeWindow(), &point);
    EXPECT_EQ(contextMenu(point, {VK_ESCAPE}),
              (std::vector<std::string>{"Read Selected", "Write Selected (disabled)", "Read All (disabled)",
                                        "Write All (disabled)", "-", "Cu&t (disabled)", "&Copy", "&Paste (disabled)",
                                        "-", "&Delete (disabled)", "-", "Select All", "Deselect All",
                                        "Invert Selection", "-", "Decimal", "Hexadecimal (checked)"}));

    // Editable: the saving items appear; "Decimal" is chosen with the keys (up wraps to the last).
    grid->setReadOnly(false);
    EXPECT_EQ(contextMenu(point, {VK_UP, VK_UP, VK_RETURN}, "controls/register-grid-context-menu"),
              (std::vector<std::string>{"Read Selected", "Write Selected", "Read All (disabled)", "Write All", "-",
                                        "Save All", "Save Selected", "-", "Cu&t", "&Copy", "&Paste (disabled)", "-",
                                        "&Delete", "-", "Select All", "Deselect All", "Invert Selection", "-",
                                        "Decimal", "Hexadecimal (checked)"}));
    // The choice takes effect through a command that may arrive after the menu has closed, hence
    // the wait.
    ASSERT_TRUE(gridtest::waitFor([&] { return grid->getNumericBase() == KavrelCtrls::NumericBaseDec; }));

    // The menu key: 5 pixels into the window, on the column header.
    EXPECT_EQ(contextMenu(POINT{-1, -1}, {VK_ESCAPE}), std::vector<std::string>{"Arrange Columns..."});
}

TEST_F(GridOnBoard, DumpThroughTheSaveDialog)
{
    RegisterEntry::Rows read{boardRows[0], boardRows[0x31]};
    grid->readRegisters(read);
    ASSERT_TRUE(settled(read));
    // A named group with just the two rows read, beside the absent block that was never read,
    // gives the dump both kinds of line.
    const auto named = RegisterEntryGroup::createRegisterGroup("Read");
    named->append_registers(read);
    grid->collection.setGroups({absentBlock, named});
    grid->getTreeCtrl().reload();

    cmn::testing::TempFolder folder;
    const std::string path = folder.file("grid-dump.txt");
    {
        // Made before the dump is asked for, because OnRegisterDump does not return while its
        // dialog is open. The path is put into the dialog before OK is pressed.
        kvtest::DialogAnswerer ok(IDOK, [&](HWND shown) {
            SendMessageA(shown, CDM_SETCONTROLTEXT, 1148, reinterpret_cast<LPARAM>(path.c_str()));
        });
        grid->OnRegisterDump("Registers of Chip");
        EXPECT_TRUE(ok.answered());
    }
    // Fixes the whole layout: the title, each group's name on its own line, its rows indented by a
    // tab with name and value, and CR LF throughout. R049 is boardRows[0x31].
    EXPECT_EQ(fileText(path), "Registers of Chip\r\n"
                              "Absent\r\n"
                              "\tX0\t(not read)\r\n"
                              "\tX1\t(not read)\r\n"
                              "Read\r\n"
                              "\tR000\t0x1234\r\n"
                              "\tR049\t0x5A\r\n");
}

} // namespace
