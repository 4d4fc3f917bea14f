// The terminal language from a client of "CKavrel.KavrelEngine" through CKavrel.exe against
// boardsim.exe over Ethernet, with the fixture chip database in the test's application data
// folder: each command's effect is checked on the simulator's control channel (its chip's
// registers, RAM, NVRAM, flash and chip buffer, the requests it logged, the bytes on the link) or
// on the core's chip component; a Cancel from another apartment and the connection dialog's OK
// (under the slot's Xvfb) with them.
#include "FakeTerminal.h"

#include "CKavrel5Adapter.h"
#include "CKavrel7.h"
#include "CKavrel7Pointers.h"
#include "DialogAnswerer.h"
#include "HandleMessages.h"
#include "Screenshot.h"
#include "boardsim/BoardSimProcess.h"
#include "kcl/ScopedCoInitialize.h"
#include "kcl/VariantArray.h"

#include <gtest/gtest.h>

#include <atlbase.h>
#include <comdef.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Value that connectedChipProperty looks for under the chip's DBObjectUID; the tests read timeouts
// and buffer settings from the component it finds.
constexpr const wchar_t* kGenericChip = L"963ef34a-8040-4e01-b077-0b5785b6b51f";

// Fixture in which each test drives its own simulator through the registered adapter. SetUp leaves
// the engine disconnected, so a test first seeds the board with simulator commands and then calls
// connect(). run() gives what the terminal was told, board.query() what the chip did, and
// connectedChipProperty() what the core stored; a test compares these.
class TerminalEndToEnd : public ::testing::Test {
protected:
    // An ASSERT that fails here skips the test body, but TearDown still runs, so it has to cope
    // with null interface pointers.
    void SetUp() override
    {
        // Seeds the values the tests rely on: register 0x1234 holds ab cd, which a read prints as
        // 0xABCD, and RAM from 0x100 holds the 20 bytes 00 to 13. The simulator takes addresses
        // and bytes as hex without a prefix.
        for (const char* line : {"chip add 37", "chip serial-one 37 on", "chip set 37 1234 ab cd",
                                 "ram-set 37 100 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13"})
            board.query(line);
        // The class is found through its registered name, so the adapter must be registered for
        // the account that runs the tests.
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(L"CKavrel.KavrelEngine", &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IKavrelEngine,
                                   reinterpret_cast<void**>(&engine)),
                  S_OK);
        ASSERT_EQ(engine->get_TerminalEngine(&terminalEngine), S_OK);
        ASSERT_EQ(terminalEngine->put_Terminal(&terminal), S_OK);
        // The process id keeps test processes that run at the same time out of each other's files.
        folder = fs::temp_directory_path() / ("kv-terminal-e2e-" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(folder);
    }

    // The order matters: first the link and the terminal are given up, then the adapter's
    // interfaces, and last the projects that the adapter left in the core.
    void TearDown() override
    {
        // Null when SetUp stopped before it had the terminal engine; there is then nothing to
        // disconnect.
        if (terminalEngine) {
            terminalEngine->Execute(_bstr_t(L"disconnect"));
            // The fake terminal is a plain member of the fixture, so the engine has to drop its
            // pointer before that member is destroyed.
            terminalEngine->put_Terminal(nullptr);
        }
        // Released by hand rather than by the destructors, so that the adapter's references are
        // gone before its projects are looked up below.
        terminalEngine.Release();
        engine.Release();
        letAdapterProjectsGo();
        // The error_code overload keeps remove_all from throwing; a file that cannot be deleted
        // does not fail the test.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // The core's projects that the adapter made (tagged CKavrel5Adapter), from CKavrel.exe.
    static std::vector<IKV_ProjectPtr> adapterProjects()
    {
        // Each early return hands back this vector still empty, so a caller cannot tell a core
        // that did not answer from one without adapter projects.
        std::vector<IKV_ProjectPtr> found;
        CLSID clsid{};
        ATL::CComPtr<IKV_CKavrel> app;
        // CLSCTX_LOCAL_SERVER asks for the server in its own process, where the adapter's projects
        // live; an in-process object would not see them.
        if (FAILED(CLSIDFromProgID(L"CKavrel7.CKavrelApp", &clsid)) ||
            FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IKV_CKavrel,
                                    reinterpret_cast<void**>(&app))))
            return found;
        // The core's own version is read and passed straight back to GetRepository, so the test
        // names no version itself.
        long version = 0;
        ATL::CComPtr<IKV_ProjectRepository> repository;
        app->get_Version(&version);
        if (FAILED(app->GetRepository(version, &repository)) || !repository)
            return found;
        SAFEARRAY* projects = nullptr;
        if (FAILED(repository->GetProjects(&projects)) || !projects)
            return found;
        VARIANT* items = nullptr;
        // Stays -1 if the bound cannot be read, and an empty array gives -1 as well; the loop
        // below then runs zero times.
        LONG upper = -1;
        SafeArrayGetUBound(projects, 1, &upper);
        // Locks the array while its elements are read directly. The matching SafeArrayUnaccessData
        // must come before SafeArrayDestroy, which refuses a locked array.
        SafeArrayAccessData(projects, reinterpret_cast<void**>(&items));
        for (LONG i = 0; i <= upper; ++i) {
            // An element that holds no dispatch pointer becomes a null project and is skipped
            // below. The smart pointer takes its own reference, so the projects in the result
            // outlive the array.
            IKV_ProjectPtr project(V_VT(&items[i]) == VT_DISPATCH ? V_DISPATCH(&items[i]) : nullptr);
            VARIANT_BOOL adapterProject = VARIANT_FALSE;
            // Only the presence of the property marks a project as the adapter's; its value is not
            // looked at.
            if (project &&
                SUCCEEDED(IKV_PropertiesPtr(project)->HasProperty(_bstr_t(L"CKavrel5Adapter_ProjectName"), &adapterProject)) &&
                adapterProject)
                found.push_back(project);
        }
        SafeArrayUnaccessData(projects);
        SafeArrayDestroy(projects);
        return found;
    }

    // The adapter keeps its projects alive in CKavrel.exe, which would then never leave.
    static void letAdapterProjectsGo()
    {
        // Goes through every tagged project the core lists, not just the one the current test
        // used. Results are ignored because this is cleanup.
        for (const IKV_ProjectPtr& project : adapterProjects())
            IKV_PropertiesPtr(project)->RemoveProperty(_bstr_t(L"KeepAlive"));
    }

    // A property of the generic chip in the connected adapter project; empty when there is none.
    static std::wstring connectedChipProperty(const wchar_t* name)
    {
        // The first connected project decides: its chip's value, or an empty text, is returned
        // from inside the loop and no later project is tried.
        for (const IKV_ProjectPtr& project : adapterProjects()) {
            VARIANT_BOOL connected = VARIANT_FALSE;
            // A project whose state cannot be read counts as disconnected.
            if (FAILED(project->IsConnected(&connected)) || !connected)
                continue;
            // The search filter is a flat array of two texts, the property's name and then the
            // value it must have.
            kcl::detail::NewVariantArray filter(2);
            for (int i = 0; i < 2; ++i) {
                V_VT(&filter.elements()[i]) = VT_BSTR;
                V_BSTR(&filter.elements()[i]) = SysAllocString(i == 0 ? L"DBObjectUID" : kGenericChip);
            }
            // release() passes ownership of the array to this function, so it is destroyed by hand
            // after the search, which also frees the two strings inside it.
            SAFEARRAY* query = filter.release();
            IKV_ElectronicComponentPtr chip;
            // The result needs no check of its own: a search that fails or finds nothing leaves
            // the chip null, which is tested below.
            project->FindElectronicComponent(query, &chip);
            SafeArrayDestroy(query);
            BSTR value = nullptr;
            if (!chip || FAILED(IKV_PropertiesPtr(chip)->GetProperty(_bstr_t(name), &value)))
                return {};
            // A null BSTR is a valid empty string, but std::wstring must not be built from a null
            // pointer. Numbers come as decimal text, so a size of 0x100 reads "256".
            const std::wstring text = value ? value : L"";
            SysFreeString(value);
            return text;
        }
        return {};
    }

    // Runs one terminal line and gives its result with the joined texts that arrived up to the
    // moment Execute returned. A board print that is delivered later is not in it; tests that
    // expect one must wait and look at terminal.prints.
    std::pair<HRESULT, std::string> run(const std::string& line)
    {
        // Drops the texts of earlier lines. Tests that collect prints over several lines therefore
        // call Execute directly.
        terminal.prints.clear();
        const HRESULT hr = terminalEngine->Execute(_bstr_t(line.c_str()));
        return {hr, shown()};
    }

    // Connects over the simulator's data port. A failing ASSERT only leaves this function, so
    // tests wrap the call in ASSERT_NO_FATAL_FAILURE to stop there too.
    void connect()
    {
        const auto [hr, text] = run("connect DEVICE=Ethernet;PROTOCOL=ETHERNET1;PORT=" +
                                    std::to_string(board.dataPort()) + ";ADDRESS=127.0.0.1");
        ASSERT_EQ(hr, S_OK) << text;
        ASSERT_EQ(text, "Connect: Command Successful.\r\n");
    }

    // Everything the terminal was given, for a failure's message.
    std::string shown() const
    {
        std::string text;
        for (const std::wstring& print : terminal.prints)
            text += static_cast<const char*>(_bstr_t(print.c_str()));
        return text;
    }

    // The simulator's "ok" data for the bytes: lower-case pairs with blanks.
    static std::string hexText(const std::string& bytes)
    {
        std::string text;
        char pair[4];
        for (const char byte : bytes) {
            // The first pair gets no blank before it: the bytes 5a and a5 become "5a a5". Without
            // the cast a negative char would be sign-extended, and a5 would no longer print as two
            // digits.
            std::snprintf(pair, sizeof pair, text.empty() ? "%02x" : " %02x", static_cast<unsigned char>(byte));
            text += pair;
        }
        return text;
    }

    // Bytes 0, 1, 2 ... of the given count, offset by `seed`.
    static std::string pattern(size_t count, int seed)
    {
        // The values step by 7, so seed 1 gives 01 08 0f 16. The mask wraps them into a byte, and
        // the sequence repeats after 256 bytes because 7 * 256 is a multiple of 256.
        std::string bytes(count, '\0');
        for (size_t i = 0; i < count; ++i)
            bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
        return bytes;
    }

    // Puts a file into the test's folder and returns its full path, ready for a command line.
    fs::path write(const std::string& name, const std::string& text)
    {
        const fs::path path = folder / name;
        // Binary mode keeps "\n" and raw bytes as they are given. The unnamed stream closes at the
        // end of the statement, so the file is complete before a command opens it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Declared first so that it is destroyed last: the interface pointers below must be gone
    // before COM is shut down on this thread.
    kcl::ScopedCoInitialize com{COINIT_APARTMENTTHREADED};
    // A member, so each test talks to a fresh simulator and no fault, log or memory content
    // carries over to the next test.
    boardsim::BoardSimProcess board;
    // Declared before the engine pointers and so destroyed after them; the engine is only lent its
    // address.
    adaptertest::FakeTerminal terminal;
    ATL::CComPtr<IKavrelEngine> engine;
    ATL::CComPtr<ITerminalEngine> terminalEngine;
    fs::path folder;
};

// Each write is read back from the simulator and not through the adapter, so an error made the
// same way in both directions would still show.
TEST_F(TerminalEndToEnd, RegistersMemoryAndBatchFilesReachTheSimulatedChip)
{
    ASSERT_NO_FATAL_FAILURE(connect());

    EXPECT_EQ(run("regread 0x1234"), std::make_pair(S_OK, std::string("0x1234=0xABCD\r\n")));
    // The register=value form writes without a command name, and the text after the slashes is not
    // part of the value.
    EXPECT_EQ(run("0x1234=0x1357 // shorthand"),
              std::make_pair(S_OK, std::string("0x1234=0x1357 written successfully.\r\n")));
    EXPECT_EQ(board.command("chip get 37 1234 2"), "ok 13 57");
    // A value above 0xFFFF goes out as four bytes, 00 01 ab cd, while 0x1357 above took two.
    EXPECT_EQ(run("RegWrite 0x20 0x1ABCD"), std::make_pair(S_OK, std::string("RegWrite: Command Successful.\r\n")));
    EXPECT_EQ(board.command("chip get 37 20 4"), "ok 00 01 ab cd");

    // A count without 0x is decimal: 20 bytes fill one row of sixteen and leave four for the next,
    // and each row keeps a blank before its line end.
    EXPECT_EQ(run("ramread 0x100 20"),
              std::make_pair(S_OK, std::string("0100: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \r\n"
                                               "0110: 10 11 12 13 \r\n")));
    const fs::path saved = folder / "saved.bin";
    // With a file name the bytes go to the file and nothing is printed. The quotes allow a path
    // with blanks.
    EXPECT_EQ(run("ramread 0x104 3 \"" + saved.string() + "\""), std::make_pair(S_OK, std::string()));
    std::ifstream savedFile(saved, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(savedFile), {}), std::string("\x04\x05\x06", 3));

    const fs::path image = write("image.bin", std::string("\x5a\xa5\x01", 3));
    EXPECT_EQ(run("ramwrite " + image.string() + " 0x2000"),
              std::make_pair(S_OK, std::string("RAMWrite: Command Successful.\r\n")));
    EXPECT_EQ(board.command("ram-get 37 2000 3"), "ok 5a a5 01");
    EXPECT_EQ(run("ramfill 0x300 4 0xFF"), std::make_pair(S_OK, std::string("RAMFill: Command Successful.\r\n")));
    EXPECT_EQ(board.command("ram-get 37 300 4"), "ok ff ff ff ff");

    // A batch file beside its data file; then a legacy batch switching the debug mode.
    write("data.bin", std::string("\x11\x22", 2));
    // data.bin is given without a folder and must be found next to the batch file, not in the
    // current directory.
    const fs::path batch = write("lines.txt", "regwrite 0x1234 0x2468\n0x20=7\nramwrite data.bin 0x400\nregread 0x1234\n");
    // Not const, because std::tie assigns the legacy batch's outcome to the same two names further
    // down.
    auto [hr, text] = run("batch " + batch.string());
    EXPECT_EQ(hr, S_OK);
    // rfind with position 0 tests for a prefix. Only the beginning and the end of the text are
    // compared, since a batch that takes longer than a second prints its execution time in
    // between.
    EXPECT_EQ(text.rfind("RegWrite: Command Successful.\r\n0x20=0x7 written successfully.\r\n"
                         "RAMWrite: Command Successful.\r\n0x1234=0x2468\r\n", 0), 0u) << text;
    // 28 is the length of the closing line with its line end; the OldBatch line below has three
    // characters more, hence 31.
    EXPECT_EQ(text.substr(text.size() - 28), "Batch: Command Successful.\r\n");
    // The short value 7 was written as a whole two-byte register.
    EXPECT_EQ(board.command("chip get 37 20 2"), "ok 00 07");
    EXPECT_EQ(board.command("ram-get 37 400 2"), "ok 11 22");
    // Empties the request log, so that the last check sees the legacy batch's requests alone.
    board.query("chip log 37 clear");
    const fs::path legacy = write("legacy.txt", "SwitcherOn\nSwitcherOff\n0x1234=0x55\n");
    std::tie(hr, text) = run("oldbatch " + legacy.string());
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(text.substr(text.size() - 31), "OldBatch: Command Successful.\r\n") << text;
    // One request for each line, in file order: 0a for SwitcherOn, 09 for SwitcherOff, then 07
    // with the address 12 34 and the value 00 55.
    EXPECT_EQ(board.command("chip log 37"), "ok 0a; 09; 07 12 34 00 55");
}

// Covers a CRC comparison that matches and one that does not, then the texts and results of
// refused requests, both on a single line and inside a batch.
TEST_F(TerminalEndToEnd, FlashCrcAndFailingCommands)
{
    // The flash firmware takes over the RAM's load request.
    for (const char* line : {"flash add 37", "flash serial-one 37", "flash set 37 3000 de ad be ef"})
        board.query(line);
    ASSERT_NO_FATAL_FAILURE(connect());
    // The expected CRC comes from the simulator as hex digits without a prefix, which is why 0x is
    // put in front for the command.
    const std::string crc = board.query("flash crc 37 3000 4");
    auto [hr, text] = run("flashcrc 0x3000 4 0x" + crc);
    EXPECT_EQ(hr, S_OK) << text;
    char expected[64];
    const unsigned value = std::stoul(crc, nullptr, 16);
    // Both sides are printed with at least four digits, so the number is formatted again here
    // instead of using the simulator's text.
    std::snprintf(expected, sizeof expected, "Calculating CRC... Done. CRC: 0x%04X == 0x%04X\r\n", value, value);
    EXPECT_EQ(text, expected);
    char other[16];
    // One more than the right value, kept to 16 bits: 0xFFFF becomes 0x0. It differs from the real
    // CRC whatever that is.
    std::snprintf(other, sizeof other, "0x%X", (value + 1) & 0xFFFF);
    std::tie(hr, text) = run(std::string("flashcrc 0x3000 4 ") + other);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_NE(text.find(" Failed!\r\n"), std::string::npos) << text;

    // The fault refuses a single request and is then used up, so it is set again before the batch.
    board.query("chip fault 37 nak 1");
    EXPECT_EQ(run("debugon"), std::make_pair(E_FAIL, std::string("ACK not received from the board\r\n")));
    board.query("chip fault 37 nak 1");
    const fs::path batch = write("fails.txt", "echo first\ndebugoff\necho never\n");
    std::tie(hr, text) = run("batch " + batch.string());
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(text, "first \r\nACK not received from the board\r\nError executing batch file at line 2.\r\n");
    // Two rounds that pass show that the refusal is spent and the link still works.
    EXPECT_EQ(run("test 2"), std::make_pair(S_OK, std::string("Test passed.\r\nTest passed.\r\n")));
}

// Prints from the chip arrive mixed with the replies to reads. The test checks that each print
// reaches the terminal once and in the order sent, and that no print is taken for a reply.
TEST_F(TerminalEndToEnd, BoardPrintsReachTheTerminalInOrderAndEachReadGetsItsOwnReply)
{
    board.query("chip set 37 20 00 07");
    ASSERT_NO_FATAL_FAILURE(connect());
    // Connecting registers no print listener; setting the terminal does.
    ASSERT_EQ(terminalEngine->put_Terminal(&terminal), S_OK);
    // Drops the text of the connect command, so that the total at the end counts only what
    // follows.
    terminal.prints.clear();

    // Two prints the chip sends ahead of its reply, the second with an argument (0x1234); then one
    // it sends between requests (a serial-one frame of "\x0Dhi"), which the next request reads off.
    board.query("chip print 37 0d 6f 6b 00");
    // The bytes spell a leading 0d, then "T=%d" with its ending zero, then the argument 34 12, low
    // byte first. 0x1234 is 4660, so the terminal shows "T=4660", with the line end after the
    // text.
    board.query("chip print 37 0d 54 3d 25 64 00 34 12");
    // Execute is called directly, since run() would clear prints that have already arrived.
    EXPECT_EQ(terminalEngine->Execute(_bstr_t(L"regread 0x1234")), S_OK);
    board.query("pipe send 06 0d 68 69 00 1c");
    EXPECT_EQ(terminalEngine->Execute(_bstr_t(L"regread 0x20")), S_OK);

    const std::vector<std::wstring> boardPrints{L"ok\r\n", L"T=4660\r\n", L"hi\r\n"};
    // Picks the chip's prints out of everything shown and keeps their order; the register texts
    // may stand anywhere between them.
    const auto printsSoFar = [&] {
        std::vector<std::wstring> seen;
        for (const std::wstring& line : terminal.prints)
            if (std::find(boardPrints.begin(), boardPrints.end(), line) != boardPrints.end())
                seen.push_back(line);
        return seen;
    };
    // Prints may be delivered only after Execute has returned, so messages are handled until all
    // three are there or ten seconds have passed.
    EXPECT_TRUE(kvtest::handleMessagesUntil([&] { return printsSoFar().size() >= boardPrints.size(); }, 10000));
    EXPECT_EQ(printsSoFar(), boardPrints);
    const auto count = [&](const wchar_t* line) { return std::count(terminal.prints.begin(), terminal.prints.end(), line); };
    EXPECT_EQ(count(L"0x1234=0xABCD\r\n"), 1);
    EXPECT_EQ(count(L"0x20=0x07\r\n"), 1) << shown();
    // Three prints and two register texts and nothing else, which rules out a doubled print or a
    // stray error text.
    EXPECT_EQ(terminal.prints.size(), boardPrints.size() + 2) << shown();
}

// Follows bytes through erase and write. Each change is checked in the simulator's flash, and the
// chip buffer is checked for what the last piece left behind.
TEST_F(TerminalEndToEnd, FlashCommandsReachTheSimulatedFlashThroughTheChipBuffer)
{
    // Marks three places, at 0, 0x1000 and 0x2000, so that an erase of one sector can be told from
    // an erase of the whole flash.
    for (const char* line : {"flash add 37", "flash serial-one 37", "flash id 37 c2 20", "flash set 37 0 11 22 33 44",
                             "flash set 37 1000 55", "flash set 37 2000 66"})
        board.query(line);
    ASSERT_NO_FATAL_FAILURE(connect());

    EXPECT_EQ(run("flashid"), std::make_pair(S_OK, std::string("Flash Manufacturer: 0xC2 ID: 0x20\r\n")));
    EXPECT_EQ(run("flashread 0 4"), std::make_pair(S_OK, std::string("0000: 11 22 33 44 \r\n")));
    // Sector 1 contains 0x1000 but not 0x2000, as the next two checks show.
    EXPECT_EQ(run("flasherase 1"), std::make_pair(S_OK, std::string("Erasing FLASH... Done.\r\n")));
    EXPECT_EQ(board.query("flash get 37 1000 1"), "ff");
    EXPECT_EQ(board.query("flash get 37 2000 1"), "66") << "another sector";
    // Without a sector number the whole flash is erased, so the marks at 0 and 0x2000 are gone
    // too.
    EXPECT_EQ(run("flasherase"), std::make_pair(S_OK, std::string("Erasing FLASH... Done.\r\n")));
    EXPECT_EQ(board.query("flash get 37 0 4") + " " + board.query("flash get 37 2000 1"), "ff ff ff ff ff");

    // A chip buffer of 0x100 bytes at 0x2000: the image goes through it in three pieces.
    EXPECT_EQ(run("setbuffer 0x2000 0x100"), std::make_pair(S_OK, std::string("SetBuffer: Command Successful.\r\n")));
    // Read from the core's chip component to show that setbuffer does not stay in the adapter.
    // 0x2000 and 0x100 are stored as the decimal texts 8192 and 256.
    EXPECT_EQ(connectedChipProperty(L"ChipBufferAddress") + L" " + connectedChipProperty(L"ChipBufferSize"),
              L"8192 256");
    const std::string image = pattern(0x300, 1);
    const fs::path file = write("flash.bin", image);
    EXPECT_EQ(run("flashwrite " + file.string() + " 0x4000"),
              std::make_pair(S_OK, std::string("Writing FLASH... \r\n"
                                               " - Start address: 0x00004000\r\n"
                                               " - Buffer size: 768 ( 0x00000300 ) Bytes\r\n"
                                               " - Minimal address space required: 16 bits\r\n"
                                               "Done.\r\n")));
    // In simulator commands the address is hex but the count is decimal: 768 bytes are the image's
    // 0x300.
    EXPECT_EQ(board.query("flash get 37 4000 768"), hexText(image));
    // The buffer still holds the last of the three pieces, which starts at offset 0x200 of the
    // image.
    EXPECT_EQ(board.query("flash buffer 37 2000 256"), hexText(image.substr(0x200)));

    // 0x180 bytes are one full buffer and a half, so the last piece is shorter than the buffer.
    const std::string fast = pattern(0x180, 5);
    const fs::path fastFile = write("fast.bin", fast);
    // The address lies above 0xFFFF, so 16 bits are not enough and the command reports 20.
    auto [hr, text] = run("fastflashwrite " + fastFile.string() + " 0x18000");
    EXPECT_EQ(hr, S_OK) << text;
    EXPECT_EQ(text, "Writing FLASH... \r\n - Start address: 0x00018000\r\n - Buffer size: 384 ( 0x00000180 ) Bytes\r\n"
                    " - Minimal address space required: 20 bits\r\nDone.\r\n");
    EXPECT_EQ(board.query("flash get 37 18000 384"), hexText(fast));

    // A write the board refuses: the core's text in place of "Done.".
    board.query("flash fault 37 refuse 1");
    // Without an address the write starts at 0, as the printed start address shows. The heading is
    // already out when the refusal comes, so it stays in the text.
    EXPECT_EQ(run("flashwrite " + file.string()),
              std::make_pair(E_FAIL, std::string("Writing FLASH... \r\n"
                                                 " - Start address: 0x00000000\r\n"
                                                 " - Buffer size: 768 ( 0x00000300 ) Bytes\r\n"
                                                 " - Minimal address space required: 16 bits\r\n"
                                                 "ACK not received from the board\r\n")));
    board.query("flash fault 37 off");
}

// Covers reads, writes and fills of the NVRAM, with the chip buffer set first.
TEST_F(TerminalEndToEnd, NvramCommandsReachTheSimulatedNvram)
{
    board.query("ram-nvram-set 37 10 5a a5 01");
    ASSERT_NO_FATAL_FAILURE(connect());

    // A connection from parameters leaves no chip buffer (size 0) until setbuffer gives one.
    EXPECT_EQ(run("setbuffer 0x1000 0x100"), std::make_pair(S_OK, std::string("SetBuffer: Command Successful.\r\n")));
    EXPECT_EQ(run("nvramread 0x10 3"), std::make_pair(S_OK, std::string("0010: 5A A5 01 \r\n")));
    const fs::path saved = folder / "nvram.bin";
    // Starts one byte after the seeded address, so the file must hold the second and third bytes,
    // a5 01.
    EXPECT_EQ(run("nvramread 0x11 2 " + saved.string()), std::make_pair(S_OK, std::string()));
    std::ifstream savedFile(saved, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(savedFile), {}), std::string("\xa5\x01", 2));

    const fs::path image = write("nvram-in.bin", std::string("\x21\x43\x65", 3));
    EXPECT_EQ(run("nvramwrite " + image.string() + " 0x40"),
              std::make_pair(S_OK, std::string("NVRAMWrite: Command Successful.\r\n")));
    EXPECT_EQ(board.query("ram-nvram-get 37 40 3"), "21 43 65");
    EXPECT_EQ(run("nvramfill 0x50 3 0x7E"), std::make_pair(S_OK, std::string("NVRAMFill: Command Successful.\r\n")));
    // Reads one byte on each side of the filled three, so a fill that starts early or runs too
    // long would show.
    EXPECT_EQ(board.query("ram-nvram-get 37 4f 5"), "00 7e 7e 7e 00");
    // 256 does not fit a byte and is refused as a syntax error; the bytes of the fill before must
    // still be there.
    EXPECT_EQ(run("nvramfill 0x50 3 256"),
              std::make_pair(E_FAIL, std::string("Syntax error: fill value must be a byte (0-255)\r\n")));
    EXPECT_EQ(board.query("ram-nvram-get 37 50 3"), "7e 7e 7e");
}

// Compares the exact request bytes for each control line, then checks that delays end up as
// properties of the core's chip component.
TEST_F(TerminalEndToEnd, ControlCommandsSendTheirRequestsAndSettingsReachTheChipComponent)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    // The plain reset sends two requests, and with a number it sends one that carries only the low
    // byte, 34 of 0x1234. Run sends its address as four bytes, high byte first, and ignores
    // further words. AppsTest sends each parameter with its position, 11 01 and 11 02, before 12
    // starts the test, so the parameters are in place by then.
    const struct {
        const char* line;
        const char* printed;
        const char* requests; // as the chip logged them
    } cases[] = {
        {"reset", "Reset: Command Successful.\r\n", "07 00 05 00 59; 07 22 03"},
        {"reset 0x1234", "Reset: Command Successful.\r\n", "20 34"},
        {"run 0x100 extra", "Run: Command Successful.\r\n", "54 00 00 01 00"},
        {"run 0x12345", "Run: Command Successful.\r\n", "54 00 01 23 45"},
        {"appstest 3 5 0x10000", "AppsTest: Command Successful.\r\n",
         "11 01 00 00 00 05; 11 02 00 01 00 00; 12 03"},
        {"appstest 4", "AppsTest: Command Successful.\r\n", "12 04"},
    };
    for (const auto& c : cases) {
        // The log is emptied for each case, so a case is compared with its own requests alone.
        board.query("chip log 37 clear");
        EXPECT_EQ(run(c.line), std::make_pair(S_OK, std::string(c.printed))) << c.line;
        EXPECT_EQ(board.query("chip log 37"), c.requests) << c.line;
    }

    // No core command class takes the I2C operations' parameter lists: the chip has none.
    for (const char* line : {"i2cread 0x50 0 2", "i2cwrite 0x50 0 1 2"})
        EXPECT_EQ(run(line), std::make_pair(E_FAIL, std::string("Command Not Found\r\n"))) << line;

    // A parameter already sent stays sent when the line then fails.
    board.query("chip log 37 clear");
    // The 5 goes out before x is found to be no number. The start request 12 must not follow.
    EXPECT_EQ(run("appstest 3 5 x"), std::make_pair(E_FAIL, std::string("Unexpected parameters.\r\n")));
    EXPECT_EQ(board.query("chip log 37"), "11 01 00 00 00 05");

    // The first number is the short timeout and the second the long one; a single number, as
    // below, sets both.
    EXPECT_EQ(run("setdelay 1500 20000"), std::make_pair(S_OK, std::string("SetDelay: Command Successful.\r\n")));
    EXPECT_EQ(connectedChipProperty(L"ShortCommandTimeout") + L" " + connectedChipProperty(L"LongCommandTimeout"),
              L"1500 20000");
    EXPECT_EQ(run("setdelay 700"), std::make_pair(S_OK, std::string("SetDelay: Command Successful.\r\n")));
    EXPECT_EQ(connectedChipProperty(L"ShortCommandTimeout") + L" " + connectedChipProperty(L"LongCommandTimeout"),
              L"700 700");
}

// Runs the polling commands against a board that answers at once or after some polls, and checks
// both the result and the bytes that were sent.
TEST_F(TerminalEndToEnd, ForceSaPollsTheBoardWithTheBytesOfTheLine)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    // The board answers the poll byte with the answer byte after `unanswered` polls; the bytes the
    // host sent are the polls (the answer may come to a later read). One or two numbers leave the rest to the core command's defaults
    // (send 0x01 on a stream, receive 0x3F).
    const struct {
        const char* line;
        // Two hex digits, as the simulator takes and reports them. A number above a byte is cut to
        // its low byte: 0x144 polls with 44.
        const char* poll;
        const char* answer;
        int unanswered;
        const char* printed;
    } cases[] = {
        {"forcesa2", "3e", "3f", 1, "ForceSA2: Command Successful.\r\n"},
        {"forcesa2 5 0x55 0xAA", "55", "aa", 0, "ForceSA2: Command Successful.\r\n"},
        {"forcesa 5 0x44 0x45", "44", "45", 2, "ForceSA: Command Successful.\r\n"},
        {"forcesa 5 0x144", "44", "3f", 0, "ForceSA: Command Successful.\r\n"},
        {"forcesa 5", "01", "3f", 0, "ForceSA: Command Successful.\r\n"},
    };
    // Poll byte of the case before, needed to recognise its late bytes. When both cases use the
    // same byte, as the two with 44 do, a late one cannot be told apart and does no harm.
    std::string previousPoll;
    for (const auto& c : cases) {
        board.query(std::string("pipe poll ") + c.poll + " " + c.answer + " " + std::to_string(c.unanswered));
        // Reading the received bytes also clears them, so the answer is dropped here to start the
        // case with an empty record.
        board.query("pipe received");
        EXPECT_EQ(run(c.line), std::make_pair(S_OK, std::string(c.printed))) << c.line;
        // The answer may reach a later read: more polls may follow, of the same byte.
        std::string polls = c.poll;
        // One poll for each unanswered round and one that gets the answer: with 2 unanswered, "44
        // 44 44" is the least that must arrive.
        for (int i = 0; i < c.unanswered; ++i)
            polls += std::string(" ") + c.poll;
        std::string received = board.query("pipe received");
        // A poll the case before sent just ahead of its answer may reach the board only after
        // the clearing above: it leads this case's bytes.
        while (!previousPoll.empty() && previousPoll != c.poll && received.rfind(previousPoll + " ", 0) == 0)
            received.erase(0, previousPoll.size() + 1);
        // By now a late "3e " has been cut from "3e 55", for example, leaving the current case's
        // bytes.
        previousPoll = c.poll;
        EXPECT_EQ(received.substr(0, polls.size()), polls) << c.line;
        // Extra polls are allowed but no other byte: only the poll's own digits and blanks may
        // occur.
        EXPECT_EQ(received.find_first_not_of(std::string(c.poll) + " "), std::string::npos) << c.line << ": " << received;
    }
    // Puts the chip's serial protocol back after the polling, so that the read below proves normal
    // requests work again.
    board.query("chip serial-one 37 on");
    EXPECT_EQ(run("regread 0x1234"), std::make_pair(S_OK, std::string("0x1234=0xABCD\r\n")));
}

// Shows that one failing register does not end a regread over several, then takes the link down,
// fails to connect to a dead port and connects again.
TEST_F(TerminalEndToEnd, RegReadGoesOnAfterAFailingReadAndConnectionsComeAndGo)
{
    board.query("chip set 37 10 01 02 03 04");
    ASSERT_NO_FATAL_FAILURE(connect());
    // Lets one request through and refuses the next, so the fault meets the second of the three
    // reads.
    board.query("chip fault 37 nak 1 after 1");
    const auto [hr, text] = run("regread 0x10 3");
    EXPECT_EQ(hr, E_FAIL);
    // The address goes up by one for each read while a register is two bytes: 0x10 gives 01 02,
    // 0x11 fails, and 0x12 gives 03 04. Leading zeros are not all printed. The line as a whole
    // fails although two reads worked.
    EXPECT_EQ(text, "0x10=0x102\r\nUnexpected command reply\r\n0x12=0x304\r\n");
    // A count of zero is valid and reads nothing.
    EXPECT_EQ(run("regread 5 0"), std::make_pair(S_OK, std::string()));

    EXPECT_EQ(run("disconnect"), std::make_pair(S_OK, std::string("Disconnect: Command Successful.\r\n")));
    // The simulator notices the closed link a little later, so its state is polled while messages
    // are handled.
    EXPECT_TRUE(kvtest::handleMessagesUntil([&] { return board.query("pipe connected") == "0"; }, 10000))
        << "the board still sees the link";
    EXPECT_EQ(run("regread 0x10").first, E_FAIL);

    // Nothing listens on the port of a second simulator that has gone.
    const uint16_t closedPort = [] {
        boardsim::BoardSimProcess gone;
        // The port number is copied out before the simulator object is destroyed at the end of the
        // lambda.
        return gone.dataPort();
    }();
    EXPECT_EQ(run("connect DEVICE=Ethernet;PROTOCOL=ETHERNET1;PORT=" + std::to_string(closedPort) + ";ADDRESS=127.0.0.1"),
              std::make_pair(E_FAIL, std::string("Failed to connect.\r\n")));
    // The failed attempt must not keep the same engine from connecting again.
    ASSERT_NO_FATAL_FAILURE(connect());
    EXPECT_EQ(run("regread 0x10"), std::make_pair(S_OK, std::string("0x10=0x102\r\n")));
}

// A second thread cancels a poll that the board never answers. The line must fail well before its
// own time limit, and the connection must stay usable.
TEST_F(TerminalEndToEnd, CancelEndsTheRunningLineAndTheNextOneRuns)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    ATL::CComPtr<IInterpreter> interpreter;
    ASSERT_EQ(engine->get_Interpreter(&interpreter), S_OK);
    // From another apartment, as a client's cancel button would; through IDispatch, whose
    // marshalling needs no type library.
    IStream* marshalled = nullptr;
    // An interface pointer may not be carried to another apartment as it is; the stream holds it
    // until the thread unpacks it, which also releases the stream.
    ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID_IDispatch, interpreter, &marshalled), S_OK);

    // Without an answer the poll cannot succeed, so an early end must come from the cancel.
    board.query("pipe poll 3e 3f never");
    // Clears the record, so that the first bytes the thread sees belong to the line under test.
    board.query("pipe received");
    // Keeps this value if the thread leaves before its call, which then shows in the check for
    // S_OK.
    HRESULT cancelled = E_PENDING;
    // Written by the thread and read here only after the join, so it needs no lock.
    std::string polledBeforeCancel;
    std::atomic<bool> ended{false};
    std::thread canceller([&] {
        // Sets the flag on every way out of the thread, the early return included. Being declared
        // first, it is destroyed last, after the remote pointer is released and COM is closed, so
        // messages are still handled for those steps.
        struct Ending {
            std::atomic<bool>& ended;
            ~Ending() { ended = true; }
        } ending{ended};
        // A multithreaded apartment, so the call on the remote pointer has to travel to the
        // apartment where the terminal line runs.
        kcl::ScopedCoInitialize mta{COINIT_MULTITHREADED};
        ATL::CComPtr<IDispatch> remote;
        if (FAILED(CoGetInterfaceAndReleaseStream(marshalled, IID_IDispatch, reinterpret_cast<void**>(&remote))))
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Waits until the board has received a poll, so the cancel meets a running line. The
        // deadline keeps the thread from waiting forever if no poll comes.
        while (polledBeforeCancel.empty() && std::chrono::steady_clock::now() < deadline) {
            polledBeforeCancel = board.query("pipe received");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        DISPPARAMS none{};
        // Calls the interpreter's method by its dispatch number, without arguments. The call waits
        // until the main thread takes it, so Execute has to let incoming calls in while it polls.
        cancelled = remote->Invoke(29, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
    });
    const auto start = std::chrono::steady_clock::now();
    // Blocks this thread until the poll ends.
    const auto [hr, text] = run("forcesa2 60");
    const auto took = std::chrono::steady_clock::now() - start;
    // The cancel is a call into this apartment: its messages are handled until the thread ends.
    EXPECT_TRUE(kvtest::handleMessagesUntil([&] { return ended.load(); }, 40000));
    // Joining before the wait above could hang: this thread would stop handling messages while the
    // other waits for its call to be taken.
    canceller.join();

    EXPECT_FALSE(polledBeforeCancel.empty()) << "the line never reached the board";
    EXPECT_EQ(cancelled, S_OK);
    EXPECT_EQ(hr, E_FAIL) << text;
    // The poll's next transfer finds its transaction ended: the core's text, or the line's own
    // when the core's failure comes without one (which of its transfers fails is a race).
    EXPECT_TRUE(text.rfind("Transaction has expired", 0) == 0 || text == "Failed to execute command.\r\n") << text;
    EXPECT_LT(took, std::chrono::seconds(30)) << "the poll ran to its end";
    // The polling set-up is replaced by the chip's normal protocol, to prove that the connection
    // survived the cancel.
    board.query("chip serial-one 37 on");
    EXPECT_EQ(run("regread 0x1234"), std::make_pair(S_OK, std::string("0x1234=0xABCD\r\n")));
}

// Presses OK in the real connection dialog and checks the result on the options, the board, the
// saved file and the registry.
TEST_F(TerminalEndToEnd, TheConnectionDialogsOkConnectsTheProjectItShowsAndRemembersIt)
{
    // Connecting once gives the engine a project with working settings; after the disconnect, the
    // dialog can show it and connect it again.
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_EQ(run("disconnect").first, S_OK);
    // Makes sure the board has seen the old link go, so that a "1" further down comes from the
    // dialog's connection.
    EXPECT_TRUE(kvtest::handleMessagesUntil([&] { return board.query("pipe connected") == "0"; }, 10000));
    char profile[MAX_PATH] = {};
    GetEnvironmentVariableA("USERPROFILE", profile, MAX_PATH);
    const fs::path defaultFile = fs::path(profile) / "CKavrel5Adapter" / "DefaultConnectKavrel6Project.xml";
    std::error_code ignored;
    // Removes a file that an earlier run may have left; otherwise the check that it exists would
    // prove nothing.
    fs::remove(defaultFile, ignored);

    ATL::CComPtr<IOptions> options;
    ASSERT_EQ(engine->get_Options(&options), S_OK);
    std::wstring caption;
    std::string shot;
    HRESULT hr = E_UNEXPECTED;
    {
        // The dialog opens on the engine's (disconnected) project; OK keeps it.
        kvtest::DialogAnswerer ok(IDOK, [&](HWND dialog) {
            // Runs with the dialog's window while SetupDialog below is still waiting, so what it
            // learns is kept in the variables outside.
            wchar_t text[128] = {};
            GetWindowTextW(dialog, text, 128);
            caption = text;
            shot = kvtest::takeScreenshot(dialog, "adapter5/ConnectionDialog");
        });
        // Returns only when the dialog has closed, which is why the answerer must exist before
        // this call.
        hr = options->SetupDialog(0);
        EXPECT_TRUE(ok.answered());
    }
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(caption, L"Connection Settings");
    EXPECT_FALSE(shot.empty());
    long connected = 0;
    EXPECT_EQ(options->get_IsConnected(&connected), S_OK);
    // This flag is a plain 1, not VARIANT_TRUE, which is -1.
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(board.query("pipe connected"), "1");
    EXPECT_TRUE(fs::exists(defaultFile)) << "the chosen project is kept for the default connection";

    // Unique id of the project the core reports as connected, to be compared with the one the
    // adapter remembered.
    std::wstring uid;
    for (const IKV_ProjectPtr& project : adapterProjects()) {
        VARIANT_BOOL on = VARIANT_FALSE;
        BSTR text = nullptr;
        if (SUCCEEDED(project->IsConnected(&on)) && on && SUCCEEDED(project->get_InstanceUid(&text)) && text)
            uid = text;
        // Does nothing for a null string, so it covers both outcomes of the test above.
        SysFreeString(text);
    }
    wchar_t remembered[128] = {};
    // RegGetValueW counts in bytes, not characters, and the space for the ending zero is included.
    DWORD size = sizeof remembered;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Orvane\\CKavrel5Adapter", L"Default_Project_UID", RRF_RT_REG_SZ,
                           nullptr, remembered, &size),
              ERROR_SUCCESS);
    // Guards the comparison below, which two empty texts would also pass.
    EXPECT_FALSE(uid.empty());
    EXPECT_EQ(std::wstring(remembered), uid);

    // The dialog registered the print listener: the chip's print reaches the terminal.
    terminal.prints.clear();
    board.query("chip print 37 0d 6f 6b 00");
    EXPECT_EQ(terminalEngine->Execute(_bstr_t(L"regread 0x1234")), S_OK);
    EXPECT_TRUE(kvtest::handleMessagesUntil(
        [&] { return std::find(terminal.prints.begin(), terminal.prints.end(), L"ok\r\n") != terminal.prints.end(); },
        10000))
        << shown();
    EXPECT_EQ(std::count(terminal.prints.begin(), terminal.prints.end(), L"0x1234=0xABCD\r\n"), 1) << shown();
    // Takes the remembered project file away again, so that it does not affect later connections.
    fs::remove(defaultFile, ignored);
}

} // namespace
