// The terminal language from a client of "CKavrel.KavrelEngine" through CKavrel.exe against
// boardsim.exe over Ethernet, with the fixture chip database in the test's application data
// folder: each command's effect is checked on the simulator's control channel.
#include "FakeTerminal.h"

#include "CKavrel5Adapter.h"
#include "CKavrel7.h"
#include "HandleMessages.h"
#include "boardsim/BoardSimProcess.h"
#include "kcl/ScopedCoInitialize.h"

#include <gtest/gtest.h>

#include <atlbase.h>
#include <comdef.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class TerminalEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* line : {"chip add 37", "chip serial-one 37 on", "chip set 37 1234 ab cd",
                                 "ram-set 37 100 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13"})
            board.query(line);
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(L"CKavrel.KavrelEngine", &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IKavrelEngine,
                                   reinterpret_cast<void**>(&engine)),
                  S_OK);
        ASSERT_EQ(engine->get_TerminalEngine(&terminalEngine), S_OK);
        ASSERT_EQ(terminalEngine->put_Terminal(&terminal), S_OK);
        folder = fs::temp_directory_path() / ("kv-terminal-e2e-" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(folder);
    }

    void TearDown() override
    {
        if (terminalEngine) {
            terminalEngine->Execute(_bstr_t(L"disconnect"));
            terminalEngine->put_Terminal(nullptr);
        }
        terminalEngine.Release();
        engine.Release();
        letAdapterProjectsGo();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // The adapter keeps its projects alive in CKavrel.exe, which would then never leave.
    static void letAdapterProjectsGo()
    {
        CLSID clsid{};
        ATL::CComPtr<IKV_CKavrel> app;
        if (FAILED(CLSIDFromProgID(L"CKavrel7.CKavrelApp", &clsid)) ||
            FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IKV_CKavrel,
                                    reinterpret_cast<void**>(&app))))
            return;
        long version = 0;
        ATL::CComPtr<IKV_ProjectRepository> repository;
        app->get_Version(&version);
        if (FAILED(app->GetRepository(version, &repository)) || !repository)
            return;
        SAFEARRAY* projects = nullptr;
        if (FAILED(repository->GetProjects(&projects)) || !projects)
            return;
        VARIANT* items = nullptr;
        LONG upper = -1;
        SafeArrayGetUBound(projects, 1, &upper);
        SafeArrayAccessData(projects, reinterpret_cast<void**>(&items));
        for (LONG i = 0; i <= upper; ++i) {
            ATL::CComQIPtr<IKV_Properties> properties(V_VT(&items[i]) == VT_DISPATCH ? V_DISPATCH(&items[i]) : nullptr);
            VARIANT_BOOL adapterProject = VARIANT_FALSE;
            if (properties && SUCCEEDED(properties->HasProperty(_bstr_t(L"CKavrel5Adapter_ProjectName"), &adapterProject)) &&
                adapterProject)
                properties->RemoveProperty(_bstr_t(L"KeepAlive"));
        }
        SafeArrayUnaccessData(projects);
        SafeArrayDestroy(projects);
    }

    std::pair<HRESULT, std::string> run(const std::string& line)
    {
        terminal.prints.clear();
        const HRESULT hr = terminalEngine->Execute(_bstr_t(line.c_str()));
        return {hr, shown()};
    }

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

    fs::path write(const std::string& name, const std::string& text)
    {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    kcl::ScopedCoInitialize com{COINIT_APARTMENTTHREADED};
    boardsim::BoardSimProcess board;
    adaptertest::FakeTerminal terminal;
    ATL::CComPtr<IKavrelEngine> engine;
    ATL::CComPtr<ITerminalEngine> terminalEngine;
    fs::path folder;
};

TEST_F(TerminalEndToEnd, RegistersMemoryAndBatchFilesReachTheSimulatedChip)
{
    ASSERT_NO_FATAL_FAILURE(connect());

    EXPECT_EQ(run("regread 0x1234"), std::make_pair(S_OK, std::string("0x1234=0xABCD\r\n")));
    EXPECT_EQ(run("0x1234=0x1357 // shorthand"),
              std::make_pair(S_OK, std::string("0x1234=0x1357 written successfully.\r\n")));
    EXPECT_EQ(board.command("chip get 37 1234 2"), "ok 13 57");
    EXPECT_EQ(run("RegWrite 0x20 0x1ABCD"), std::make_pair(S_OK, std::string("RegWrite: Command Successful.\r\n")));
    EXPECT_EQ(board.command("chip get 37 20 4"), "ok 00 01 ab cd");

    EXPECT_EQ(run("ramread 0x100 20"),
              std::make_pair(S_OK, std::string("0100: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \r\n"
                                               "0110: 10 11 12 13 \r\n")));
    const fs::path saved = folder / "saved.bin";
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
    const fs::path batch = write("lines.txt", "regwrite 0x1234 0x2468\n0x20=7\nramwrite data.bin 0x400\nregread 0x1234\n");
    auto [hr, text] = run("batch " + batch.string());
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(text.rfind("RegWrite: Command Successful.\r\n0x20=0x7 written successfully.\r\n"
                         "RAMWrite: Command Successful.\r\n0x1234=0x2468\r\n", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 28), "Batch: Command Successful.\r\n");
    EXPECT_EQ(board.command("chip get 37 20 2"), "ok 00 07");
    EXPECT_EQ(board.command("ram-get 37 400 2"), "ok 11 22");
    board.query("chip log 37 clear");
    const fs::path legacy = write("legacy.txt", "SwitcherOn\nSwitcherOff\n0x1234=0x55\n");
    std::tie(hr, text) = run("oldbatch " + legacy.string());
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(text.substr(text.size() - 31), "OldBatch: Command Successful.\r\n") << text;
    EXPECT_EQ(board.command("chip log 37"), "ok 0a; 09; 07 12 34 00 55");
}

TEST_F(TerminalEndToEnd, FlashCrcAndFailingCommands)
{
    // The flash firmware takes over the RAM's load request.
    for (const char* line : {"flash add 37", "flash serial-one 37", "flash set 37 3000 de ad be ef"})
        board.query(line);
    ASSERT_NO_FATAL_FAILURE(connect());
    const std::string crc = board.query("flash crc 37 3000 4");
    auto [hr, text] = run("flashcrc 0x3000 4 0x" + crc);
    EXPECT_EQ(hr, S_OK) << text;
    char expected[64];
    const unsigned value = std::stoul(crc, nullptr, 16);
    std::snprintf(expected, sizeof expected, "Calculating CRC... Done. CRC: 0x%04X == 0x%04X\r\n", value, value);
    EXPECT_EQ(text, expected);
    char other[16];
    std::snprintf(other, sizeof other, "0x%X", (value + 1) & 0xFFFF);
    std::tie(hr, text) = run(std::string("flashcrc 0x3000 4 ") + other);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_NE(text.find(" Failed!\r\n"), std::string::npos) << text;

    board.query("chip fault 37 nak 1");
    EXPECT_EQ(run("debugon"), std::make_pair(E_FAIL, std::string("ACK not received from the board\r\n")));
    board.query("chip fault 37 nak 1");
    const fs::path batch = write("fails.txt", "echo first\ndebugoff\necho never\n");
    std::tie(hr, text) = run("batch " + batch.string());
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(text, "first \r\nACK not received from the board\r\nError executing batch file at line 2.\r\n");
    EXPECT_EQ(run("test 2"), std::make_pair(S_OK, std::string("Test passed.\r\nTest passed.\r\n")));
}

TEST_F(TerminalEndToEnd, BoardPrintsReachTheTerminalInOrderAndEachReadGetsItsOwnReply)
{
    board.query("chip set 37 20 00 07");
    ASSERT_NO_FATAL_FAILURE(connect());
    // Connecting registers no print listener; setting the terminal does.
    ASSERT_EQ(terminalEngine->put_Terminal(&terminal), S_OK);
    terminal.prints.clear();

    // Two prints the chip sends ahead of its reply, the second with an argument (0x1234); then one
    // it sends between requests (a serial-one frame of "\x0Dhi"), which the next request reads off.
    board.query("chip print 37 0d 6f 6b 00");
    board.query("chip print 37 0d 54 3d 25 64 00 34 12");
    EXPECT_EQ(terminalEngine->Execute(_bstr_t(L"regread 0x1234")), S_OK);
    board.query("pipe send 06 0d 68 69 00 1c");
    EXPECT_EQ(terminalEngine->Execute(_bstr_t(L"regread 0x20")), S_OK);

    const std::vector<std::wstring> boardPrints{L"ok\r\n", L"T=4660\r\n", L"hi\r\n"};
    const auto printsSoFar = [&] {
        std::vector<std::wstring> seen;
        for (const std::wstring& line : terminal.prints)
            if (std::find(boardPrints.begin(), boardPrints.end(), line) != boardPrints.end())
                seen.push_back(line);
        return seen;
    };
    EXPECT_TRUE(kvtest::handleMessagesUntil([&] { return printsSoFar().size() >= boardPrints.size(); }, 10000));
    EXPECT_EQ(printsSoFar(), boardPrints);
    const auto count = [&](const wchar_t* line) { return std::count(terminal.prints.begin(), terminal.prints.end(), line); };
    EXPECT_EQ(count(L"0x1234=0xABCD\r\n"), 1);
    EXPECT_EQ(count(L"0x20=0x07\r\n"), 1) << shown();
    EXPECT_EQ(terminal.prints.size(), boardPrints.size() + 2) << shown();
}

} // namespace
