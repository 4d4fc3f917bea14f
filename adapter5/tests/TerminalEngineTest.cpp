// The terminal language in this process on an engine without a project: line forms, usage
// lines, completion, batch files (their folders, line numbers, echo) and the legacy language.
#include "FakeTerminal.h"

#include "buffer/Buffer.h"
#include "com/TerminalEngine.h"
#include "engine/PrintForwarding.h"
#include "kcl/ScopedCoInitialize.h"

#include <gtest/gtest.h>

#include <atlbase.h>
#include <comdef.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the terminal engine class directly, created in this process without the registry, a board
// or the core. There is no project, so a command that needs one must fail with its own text, and
// parsing can be tested alone.
class Terminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        // CreateInstance gives an object with a reference count of zero. The QueryInterface below
        // takes the first reference, and from then on the smart pointer keeps the object alive;
        // the raw pointer is used only within SetUp.
        ATL::CComObject<Kavrel::CTerminalEngine>* object = nullptr;
        ASSERT_EQ(ATL::CComObject<Kavrel::CTerminalEngine>::CreateInstance(&object), S_OK);
        object->QueryInterface(IID_ITerminalEngine, reinterpret_cast<void**>(&engine));
        // The engine state has to be set through the class, since the interface held by the tests
        // is not used for it.
        object->setEngine(state);
        ASSERT_EQ(engine->put_Terminal(&terminal), S_OK);
        folder = fs::temp_directory_path() / ("kv-terminal-" + std::to_string(GetCurrentProcessId()));
        // A process id can come back after an earlier run, so files left under the same name are
        // cleared first.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    // The engine goes first because it still holds the terminal, which is a member of this
    // fixture.
    void TearDown() override
    {
        engine.Release();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // The line's result and everything it printed, joined.
    std::pair<HRESULT, std::string> run(const std::string& line)
    {
        // Only this line's texts are compared; anything printed before is dropped.
        terminal.prints.clear();
        const HRESULT hr = engine->Execute(_bstr_t(line.c_str()));
        return {hr, printed()};
    }
    // Joins the prints without a separator, so the tests do not depend on how the engine splits
    // its text into calls.
    std::string printed() const
    {
        std::string text;
        for (const std::wstring& print : terminal.prints)
            text += static_cast<const char*>(_bstr_t(print.c_str()));
        return text;
    }
    fs::path write(const fs::path& name, const std::string& text)
    {
        const fs::path path = folder / name;
        // Names may contain a folder, such as "sub/data.bin", which is created on the way.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The first member is the last to be destroyed, so COM stays open until the engine pointer has
    // been released.
    kcl::ScopedCoInitialize com{COINIT_APARTMENTTHREADED};
    adaptertest::FakeTerminal terminal;
    // Engine state without a project, shared with the terminal engine through SetUp.
    Kavrel::EngineRef state{new Kavrel::EngineImplementation};
    ATL::CComPtr<ITerminalEngine> engine;
    fs::path folder;
};

// Each line is run alone and compared with its exact result and text, which fixes the order of the
// checks: bad parameters are reported before a missing project.
TEST_F(Terminal, LineFormsAndTheirMessages)
{
    struct Case {
        const char* line;
        HRESULT result;
        const char* printed;
    };
    // Numbers without 0x are decimal, so 16 is register 0x10. Command names ignore case and need
    // no blank after them: "regread0x10" reads a register and "echoes" prints "es". Text after the
    // slashes is dropped, so "echo On // now" switches the echo on. Too few parameters give the
    // usage line and too many "Unexpected parameters."; "delay 0" and an unknown variable in a
    // batch name fail without a text.
    const Case cases[] = {
        {"", S_OK, ""},
        {"  \t // a note", S_OK, ""},
        {"0x40 0x12", E_FAIL, "Unexpected parameters.\r\n"},
        {"0x1G", E_FAIL, "Unknown command.\r\n"},
        {"-1", E_FAIL, "Unknown command.\r\n"},
        {"0x10 =", E_FAIL, "Unexpected parameters.\r\n"},
        {"16", E_FAIL, "Error reading register 0x10.\r\n"},
        {"16=1 // note", E_FAIL, "Failed to execute command.\r\n"},
        {"REGREAD 0x10", E_FAIL, "0x10 read error\r\n"},
        {"regread0x10", E_FAIL, "0x10 read error\r\n"},
        {"regread 5 0", S_OK, ""},
        {"regread", E_FAIL, "Syntax error: RegRead reg [count]\r\n"},
        {"regread 0x10 1 2", E_FAIL, "Unexpected parameters.\r\n"},
        {"regwrite 1", E_FAIL, "Syntax error: RegWrite reg value\r\n"},
        {"regwrite 1 2", E_FAIL, "No project exists\r\n"},
        {"ramfill 0 16 256", E_FAIL, "Syntax error: fill value must be a byte (0-255)\r\n"},
        {"ramread 0x1000", E_FAIL, "Syntax error: RAMRead addr count [BUF]\r\n"},
        {"i2cwrite 0x50 0", E_FAIL, "Syntax Error: I2CWrite devaddr regaddr byte [byte...]\r\n"},
        {"i2cwrite 0x50 0 1 2 0x1FF", E_FAIL, "Data must be a byte sequence. (0x00-0xFF)\r\n"},
        {"i2cread 0x50 0 4 5", E_FAIL, "Syntax Error: I2CRead devaddr regaddr length\r\n"},
        {"forcesa 10, 0x3E", E_FAIL, "Unexpected parameters.\r\n"},
        {"appstest", E_FAIL, "Syntax Error: AppsTest test_no [param [param...]]\r\n"},
        {"echo online", S_OK, "online\r\n"},
        {"echo", S_OK, "\r\n"},
        {"echo On // now", S_OK, "echo: on.\r\n"},
        {"echoes", S_OK, "es\r\n"},
        {"delay", E_FAIL, "Syntax error: Delay millis\r\n"},
        {"delay 0", E_FAIL, ""},
        {"delay 1", S_OK, "Delay: Command Successful.\r\n"},
        {"help me", E_FAIL, "Unexpected parameters.\r\n"},
        {"filecrc missing.bin", E_FAIL, "File not found.\r\n"},
        {"filecrc", E_FAIL, "Syntax error: FileCRC filename [address length]\r\n"},
        {"loaddriver x.bin", E_FAIL, "This function is not implemented.\r\n"},
        {"! text", E_FAIL, "This function is not implemented.\r\n"},
        {"batch", E_FAIL, "Syntax error: Batch filename\r\n"},
        {"batch \"unclosed", E_FAIL, "Syntax error: Batch filename\r\n"},
        {"oldbatch missing.txt", E_FAIL, "Failed to open file.\r\n"},
        {"batch %KV_NO_SUCH_VARIABLE%\\a.txt", E_FAIL, ""},
    };
    for (const Case& c : cases) {
        const auto [hr, text] = run(c.line);
        EXPECT_EQ(hr, c.result) << c.line;
        EXPECT_EQ(text, c.printed) << c.line;
    }
    // A null line fails, while the empty line in the table succeeds.
    EXPECT_EQ(engine->Execute(nullptr), E_FAIL);

    // Builds a line with 2049 data bytes. The values are valid, so only their number can be the
    // reason for the refusal.
    const auto [hr, text] = run("i2cwrite 0x50 0" + [] {
        std::string bytes;
        for (int i = 0; i < 2049; ++i)
            bytes += " 1";
        return bytes;
    }());
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(text, "Data sequence is too long.\r\n");
}

// Help for a word goes through the interface; the help command prints the full list with
// descriptions.
TEST_F(Terminal, HelpPrintsTheUsageOfEveryCommandBeginningWithTheWord)
{
    VARIANT_BOOL shown = VARIANT_TRUE;
    ASSERT_EQ(engine->Help(_bstr_t(L"f"), &shown), S_OK);
    EXPECT_EQ(shown, VARIANT_TRUE);
    // The word is compared without regard to case, so "f" finds FLASHRead as well as ForceSA2 and
    // FileCRC.
    EXPECT_EQ(printed(), "FLASHRead addr count [filename]\r\nFLASHWrite filename [address]\r\n"
                         "FastFLASHWrite filename [address]\r\nFLASHErase [sector]\r\nFLASHCRC addr count [crc]\r\n"
                         "FLASHID\r\nForceSA2 [timeout, sendByte, receiveByte]\r\nForceSA [timeout]\r\n"
                         "FileCRC filename [address length]\r\n");
    // An unknown word, an empty one and one of blanks are no errors: the call succeeds, prints
    // nothing and reports through the flag that it showed nothing.
    for (const wchar_t* word : {L"x", L"", L"  "}) {
        terminal.prints.clear();
        ASSERT_EQ(engine->Help(_bstr_t(word), &shown), S_OK);
        EXPECT_EQ(shown, VARIANT_FALSE) << static_cast<const char*>(_bstr_t(word));
        EXPECT_TRUE(terminal.prints.empty());
    }
    EXPECT_EQ(engine->Help(nullptr, &shown), E_FAIL);

    ASSERT_EQ(run("help").first, S_OK);
    // Checks the heading, the rule of 78 dashes and the first entry as a prefix; the rest of the
    // list may grow without breaking the test.
    EXPECT_EQ(printed().rfind("\r\nCommand list and descriptions\r\n" + std::string(78, '-') +
                                  "\r\nRegRead reg [count]\r\n\tReads a register value.\r\n",
                              0),
              0u);
    EXPECT_NE(printed().find("Echo msg\r\n\tDisplayes user message.\r\n"), std::string::npos);
}

// Match returns the characters still to be typed, not the whole word.
TEST_F(Terminal, MatchCompletesASinglePartialWord)
{
    struct Case {
        const wchar_t* word;
        HRESULT result;
        const wchar_t* match; // null for a null match
    };
    // A word that fits one command gets its rest and a blank: "regr" gives "ead ". S_FALSE goes
    // with a word that is still open, such as "re", which begins RegRead and RegWrite; "ramw" yet
    // gets "rite". An unknown word succeeds with an empty text, while an empty word or one that
    // already ends in a blank gives a null match.
    const Case cases[] = {
        {L"regr", S_OK, L"ead "},       {L"re", S_FALSE, L""},   {L"ramw", S_FALSE, L"rite"},
        {L"ram", S_FALSE, L""},         {L"regread ", S_OK, nullptr}, {L"zz", S_OK, L""},
        {L"regread", S_OK, L" "},       {L"ramwrite", S_FALSE, L""}, {L"", S_OK, nullptr},
        {L"REGR", S_OK, L"ead "},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that a null match cannot be an old pointer.
        BSTR match = nullptr;
        EXPECT_EQ(engine->Match(_bstr_t(c.word), &match), c.result) << static_cast<const char*>(_bstr_t(c.word));
        // Null and empty are different answers here, so null is tested by itself; where a text is
        // expected, a null shows up as "(null)" in the failure.
        if (!c.match)
            EXPECT_EQ(match, nullptr);
        else
            EXPECT_STREQ(match ? match : L"(null)", c.match);
        SysFreeString(match);
    }
    BSTR match = nullptr;
    EXPECT_EQ(engine->Match(nullptr, &match), E_FAIL);
}

// Checks what the getters return and that each terminal is released when it is replaced by null.
TEST_F(Terminal, TerminalAndOutputAreHandedBack)
{
    // A second engine that was never given a terminal; both getters must succeed with a null
    // pointer.
    ATL::CComPtr<ITerminalEngine> other;
    ATL::CComObject<Kavrel::CTerminalEngine>* object = nullptr;
    ASSERT_EQ(ATL::CComObject<Kavrel::CTerminalEngine>::CreateInstance(&object), S_OK);
    object->QueryInterface(IID_ITerminalEngine, reinterpret_cast<void**>(&other));
    object->setEngine(Kavrel::EngineRef(new Kavrel::EngineImplementation));
    ATL::CComPtr<ITerminal> held;
    EXPECT_EQ(other->get_Terminal(&held), S_OK);
    EXPECT_FALSE(held);
    EXPECT_EQ(other->get_Output(&held), S_OK);
    EXPECT_FALSE(held);
    // Without a terminal the commands still run.
    EXPECT_EQ(other->Execute(_bstr_t(L"echo quiet")), S_OK);

    EXPECT_EQ(engine->get_Terminal(&held), S_OK);
    // Compared as raw interface pointers: the very object that was set must come back.
    EXPECT_EQ(held.p, static_cast<ITerminal*>(&terminal));
    // Released before the pointer is used again as an output argument, which would otherwise lose
    // the reference it holds.
    held.Release();

    // The second terminal is handed back; the language's texts still go to the first.
    adaptertest::FakeTerminal second;
    ASSERT_EQ(engine->put_Output(&second), S_OK);
    EXPECT_EQ(engine->get_Output(&held), S_OK);
    EXPECT_EQ(held.p, static_cast<ITerminal*>(&second));
    held.Release();
    EXPECT_EQ(run("echo first"), std::make_pair(S_OK, std::string("first\r\n")));
    EXPECT_TRUE(second.prints.empty());
    EXPECT_EQ(engine->put_Output(nullptr), S_OK);
    // The fake's count is back to 1, its own reference, so the engine and the smart pointer above
    // have both let go.
    EXPECT_EQ(second.references(), 1u);

    EXPECT_EQ(engine->put_Terminal(nullptr), S_OK);
    EXPECT_EQ(terminal.references(), 1u);
}

// An error on a line ends the batch, and the working directory is as before even then.
TEST_F(Terminal, ABatchStopsAtItsFirstFailingLineAndKeepsTheCurrentDirectory)
{
    const fs::path batch = write("first.txt", "echo hi\r\n\r\n// note\r\nxyz\r\necho never\r\n");
    const fs::path before = fs::current_path();
    const auto [hr, text] = run("batch \"" + batch.string() + "\"");
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(text, "hi \r\nUnknown command.\r\nError executing batch file at line 4.\r\n");
    EXPECT_EQ(fs::current_path(), before);
}

// Each batch resolves names against its own folder, and the outer one does so again after the
// inner one has returned.
TEST_F(Terminal, ANestedBatchFindsItsNamesInItsOwnFolder)
{
    write("sub/data.bin", std::string("\x01\x02\x03\x04", 4));
    write("sub/inner.txt", "filecrc data.bin\n");
    // The first line finds the inner batch below the outer folder, and the second needs "sub"
    // again, so it fails if the inner folder stays in force.
    const fs::path outer = write("outer.txt", "batch sub\\inner.txt\nfilecrc sub\\data.bin 1 2\n");
    const fs::path before = fs::current_path();
    // The expected values come from the same Buffer class that the test links, so this checks
    // which file and range are used, not the CRC itself.
    const auto image = Kavrel::Buffer::load((folder / "sub/data.bin").string(), 0);
    char whole[32];
    char part[32];
    std::snprintf(whole, sizeof whole, "FileCRC: 0x%04X\r\n", static_cast<unsigned>(image->crc(0, 4)));
    // Offset 1 and length 2 select the bytes 02 03.
    std::snprintf(part, sizeof part, "FileCRC: 0x%04X\r\n", static_cast<unsigned>(image->crc(1, 2)));

    const auto [hr, text] = run("batch " + outer.string());
    EXPECT_EQ(hr, S_OK) << text;
    // The inner batch prints its own closing line before the outer batch goes on.
    EXPECT_EQ(text, std::string(whole) + "Batch: Command Successful.\r\n" + part + "Batch: Command Successful.\r\n");
    EXPECT_EQ(fs::current_path(), before);
    // Outside a batch, names are relative to the current directory.
    EXPECT_EQ(run("filecrc sub\\data.bin").second, "File not found.\r\n");
}

// The line that switches the echo on is not shown, since the echo was still off when it was read.
// "echo off" is shown, because it takes effect only when it runs.
TEST_F(Terminal, EchoInABatchShowsEachLineBeforeItRuns)
{
    const fs::path batch = write("echo.txt", "echo on\necho x\necho off\n");
    // A batch line's line end is a blank, which an echoed message keeps.
    const auto [hr, text] = run("batch " + batch.string());
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(text, "echo: on.\r\necho x \r\nx \r\necho off \r\necho: off.\r\nBatch: Command Successful.\r\n");
}

TEST_F(Terminal, ABatchNameExpandsItsVariables)
{
    // Set for the whole process, which is why the variable has a name of its own.
    SetEnvironmentVariableA("KV_TERMINAL_FOLDER", folder.string().c_str());
    write("v.txt", "echo expanded\n");
    const auto [hr, text] = run("batch %KV_TERMINAL_FOLDER%\\v.txt");
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(text, "expanded \r\nBatch: Command Successful.\r\n");
}

// If a long line were cut into pieces, the remainder would run as a command of its own and the
// line numbers would shift.
TEST_F(Terminal, ALongLineRunsWholeAndCountsAsOneLine)
{
    const fs::path batch = write("long.txt", "echo " + std::string(3000, 'a') + "\nxyz\n");
    const auto [hr, text] = run("batch " + batch.string());
    EXPECT_EQ(hr, E_FAIL);
    // The first and the last place of the text are the same, so it occurs no more than once.
    EXPECT_EQ(text.find("Unknown command.\r\n"), text.rfind("Unknown command.\r\n"));
    EXPECT_NE(text.find("Error executing batch file at line 2.\r\n"), std::string::npos) << text;
}

// Covers the time line of a slow batch and the failure to open a batch file.
TEST_F(Terminal, ABatchLongerThanASecondPrintsItsTimeAndOneThatCannotBeReadRunsNothing)
{
    // 1100 ms is just above the second from which the time is printed.
    const fs::path slow = write("slow.txt", "delay 1100\n");
    const auto [hr, text] = run("batch " + slow.string());
    EXPECT_EQ(hr, S_OK);
    const std::string head = "Delay: Command Successful.\r\nExecution time: ";
    const std::string tail = "s\r\nBatch: Command Successful.\r\n";
    ASSERT_EQ(text.rfind(head, 0), 0u) << text;
    // Makes sure something stands between head and tail before the number is cut out; otherwise
    // the length below would wrap around.
    ASSERT_GT(text.size(), head.size() + tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    const std::string seconds = text.substr(head.size(), text.size() - head.size() - tail.size());
    // A time such as "1.10" has four characters. This holds for a run of less than ten seconds.
    EXPECT_EQ(seconds.size(), 4u) << "two decimals: " << seconds;
    EXPECT_GE(std::stod(seconds), 1.1);

    // A folder, and a file another holder keeps to itself: neither opens, no line runs.
    const fs::path locked = write("locked.txt", "echo never\n");
    // Share mode 0 keeps everyone else from opening the file until the handle is closed, even for
    // reading.
    const HANDLE holder = CreateFileW(locked.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    for (const fs::path& unreadable : {folder, locked})
        EXPECT_EQ(run("batch \"" + unreadable.string() + "\""),
                  std::make_pair(E_FAIL, std::string("Failed to open file.\r\n")))
            << unreadable;
    // Must be closed before TearDown, because the open handle would keep the folder from being
    // deleted.
    CloseHandle(holder);
}

// Runs each line as a batch of its own under the legacy language, which knows other commands and
// gives other texts than the normal one.
TEST_F(Terminal, LegacyBatchLines)
{
    struct Case {
        const char* line;
        const char* printed; // before the batch's own closing line
        bool succeeds;
    };
    // Regread is unknown here, and a bare 16 reports the missing project instead of a read error.
    // The three flash commands are recognised but refused, two of them naming a replacement. An
    // i2cwrite with nothing but a note succeeds in silence.
    const Case cases[] = {
        {"// note", "", true},
        {"FlashReadAll", "This function is not implemented. Use FLASHBlockRead instead.\r\n", false},
        {"FlashVerify", "This function is not implemented. Use FLASHGetCRC instead.\r\n", false},
        {"FlashProgram 1 2", "This function is not implemented.\r\n", false},
        {"I2CWrite 0x50 1 2", "Unexpected parameters.\r\n", false},
        {"i2cwrite // note", "", true},
        {"regread 0x10", "Unknown command.\r\n", false},
        {"run", "Syntax Error: Run address\r\n", false},
        {"Delay", "Syntax error: Delay millis\r\n", false},
        {"0x10 0x5", "Unexpected parameters.\r\n", false},
        {"SwitcherOn", "No project exists\r\n", false},
        {"16", "No project exists\r\n", false},
    };
    for (const Case& c : cases) {
        const fs::path batch = write("old.txt", std::string(c.line) + "\n");
        const auto [hr, text] = run("oldbatch " + batch.string());
        const std::string closing =
            c.succeeds ? "OldBatch: Command Successful.\r\n" : "Error executing batch file at line 1.\r\n";
        EXPECT_EQ(hr, c.succeeds ? S_OK : E_FAIL) << c.line;
        EXPECT_EQ(text, c.printed + closing) << c.line;
    }
}

// Tests the object that passes board prints on, without an engine or a board. It is no fixture
// test, so it opens COM itself.
TEST(PrintListener, HandsEachPrintUnchangedToTheTerminalItHolds)
{
    const kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
    adaptertest::FakeTerminal terminal;
    {
        const ATL::CComPtr<IKV_PrintListener> listener = Kavrel::createPrintListener(&terminal);
        ASSERT_TRUE(listener);
        // One reference is the fake's own and one is the listener's, which therefore keeps its
        // terminal alive.
        EXPECT_EQ(terminal.references(), 2u);
        EXPECT_EQ(listener->OnPrint(_bstr_t(L"T=1\r\n")), S_OK);
        EXPECT_EQ(listener->OnPrint(_bstr_t(L"ok")), S_OK);
    }
    // The second print had no line end and must not have been given one.
    EXPECT_EQ(terminal.prints, (std::vector<std::wstring>{L"T=1\r\n", L"ok"}));
    EXPECT_EQ(terminal.references(), 1u);
    // A listener without a terminal accepts prints and drops them, so the sender sees no failure.
    const ATL::CComPtr<IKV_PrintListener> silent = Kavrel::createPrintListener(nullptr);
    EXPECT_EQ(silent->OnPrint(_bstr_t(L"dropped")), S_OK);
}

} // namespace
