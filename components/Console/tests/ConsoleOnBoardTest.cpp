// Typed lines and batch files through the command worker against CKavrel.exe and the test's own
// boardsim.exe: registers by name and by address, the keywords, command features with
// parameters and files, results redirected into files, failing batch lines (also nested), a
// cancel during a slow transfer, and the console's model on the core's projects.
#include <gtest/gtest.h>

#include "BoardConsole.h"
#include "TerminalData.h"

#include "kcl/VariantArray.h"

#include <memory>
#include <regex>



using consoletest::BoardConsole;
using consoletest::LineRun;

namespace {

std::string currentFolder()
{
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, folder);
    return folder;
}

std::wstring uidOf(const IKV_ProjectPtr& project)
{
    BSTR uid = nullptr;
    if (!project || FAILED(project->get_InstanceUid(&uid)))
        return L"(none)";
    return std::wstring(_bstr_t(uid, false));
}

// The output without the line of a batch's execution time, which a batch that took more than a
// second prints ahead of its success text.
std::string withoutExecutionTime(const std::string& output)
{
    static const std::regex line("Execution time: [0-9]+\\.[0-9]{2}s\r\n");
    return std::regex_replace(output, line, "");
}

bool startsWith(const std::wstring& text, const std::wstring& start)
{
    return text.compare(0, start.size(), start) == 0;
}

// A print listener of this process (its calls arrive while the test thread handles messages).
class PrintCollector : public consoletest::LocalObject<IKV_PrintListener, &IID_IKV_PrintListener> {
public:
    std::wstring heard;

    STDMETHODIMP OnPrint(BSTR text) override
    {
        heard += text ? text : L"";
        return S_OK;
    }
};

class ConsoleOnBoardTest : public testing::Test {
protected:
    static void SetUpTestSuite() { console = new BoardConsole; }
    static void TearDownTestSuite()
    {
        delete console;
        console = nullptr;
    }

    static BoardConsole* console;
};

BoardConsole* ConsoleOnBoardTest::console = nullptr;

} // namespace

TEST_F(ConsoleOnBoardTest, RegistersByNameAndByAddress)
{
    struct Case {
        const char* line;
        const char* output;
        bool succeeded;
    };
    const Case cases[] = {
        {"REG_A", "0x100 = 0x1234\r\n", true},
        {"0x100", "0x100 = 0x1234\r\n", true},
        {"REG_B=0x5A", "Command successfully executed\r\n", true},
        {"  REG_B  =  0x77  ", "Command successfully executed\r\n", true},
        {"REG_B", "0x102 = 0x77\r\n", true},
        // A command feature of that name comes before the keyword.
        {"Batch REG_A", "0x100 = 0x1234\r\n", true},
        // The core knows no such register: the message stands alone.
        {"NO_SUCH_REG", "No command or register with this name is found.\r\n", false},
        {"NO_SUCH_REG = 1", "No command or register with this name is found.\r\n", false},
        // A name and a value without "=" is no register access.
        {"REG_A 5", "REG_A: Command not found\r\n", false},
    };
    for (const Case& c : cases) {
        const LineRun run = console->run(c.line);
        EXPECT_EQ(run.output, c.output) << c.line;
        EXPECT_EQ(run.succeeded, c.succeeded) << c.line;
        // A line failing with the core's error reports its texts.
        if (std::string(c.line) == "NO_SUCH_REG") {
            EXPECT_TRUE(startsWith(run.errorText, L"ExecuteCommandTask Error.\n")) << run.errorText.c_str();
            EXPECT_NE(run.errorText.find(L"Register could not be found"), std::wstring::npos);
        }
    }
    EXPECT_EQ(console->board("chip get 37 102 2"), "00 77");

    // Lines queued together run in their order.
    consoletest::SinkWindow::received() = LineRun();
    for (const char* line : {"REG_B", "REG_A", "0x102"})
        console->queue(line);
    ASSERT_TRUE(consoletest::handleMessagesUntil([] { return consoletest::SinkWindow::received().reports == 3; }));
    EXPECT_EQ(consoletest::SinkWindow::received().output, "0x102 = 0x77\r\n0x100 = 0x1234\r\n0x102 = 0x77\r\n");
}

TEST_F(ConsoleOnBoardTest, KeywordsAndNothingToRun)
{
    struct Case {
        const char* line;
        const char* output;
        bool succeeded;
        const wchar_t* errorText;
    };
    const Case cases[] = {
        {"", "", true, L""},
        {"   \t", "", true, L""},
        {"  // only a comment", "", true, L""},
        {"echo on", "echo on\r\n", true, L""},
        {"eChO OfF", "echo off\r\n", true, L""},
        {"ECHO maybe", "", true, L""},
        {"ECHO", "ECHO: Invalid number of parameters\r\n", false, L"ExecuteCommandTask: Unknown error."},
        {":batch file.txt", ":batch: Command not found\r\n", false, L"ExecuteCommandTask: Unknown error."},
        {"BATCH", "Invalid number of parameters\r\n", true, L""},
        {"batch no-such-file.txt", "Failed to open file.\r\n", true, L""},
    };
    for (const Case& c : cases) {
        const LineRun run = console->run(c.line);
        EXPECT_EQ(run.output, c.output) << c.line;
        EXPECT_EQ(run.succeeded, c.succeeded) << c.line;
        EXPECT_EQ(run.errorText, c.errorText) << c.line;
    }
}

TEST_F(ConsoleOnBoardTest, PropertiesOfTheComponentItsFeaturesAndTheProject)
{
    struct Case {
        const char* line;
        const char* output;
    };
    const Case cases[] = {
        {"SetProperty Colour blue", "setProperty: command successful!\r\n"},
        {"GetProperty Colour", "Colour: blue\r\n"},
        {":getproperty Colour", "Colour: blue\r\n"},
        {"AddProperty RamRead.Note \"two words\"", "setProperty: command successful!\r\n"},
        {"GetProperty ConsoleChip.RamRead.Note", "Note: two words\r\n"},
        {"GetProperty RamRead.Name", "Name: RamRead\r\n"},
        // The project's component by its name.
        {"GetProperty ConsoleChip.Name", "Name: ConsoleChip\r\n"},
        {"GetProperty Missing", "GetProperty: Property name not exists\r\n"},
        {"GetProperty a.b.c.d", "GetProperty: Invliad property or unclear names\r\n"},
        {"SetProperty Nowhere.X 1", "SetProperty: No valid project object exists\r\n"},
        {"SetProperty Colour", "SetProperty: Invalid number of parameters\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(console->run(c.line).output, c.output) << c.line;

    const std::string all = console->run("GetAllProperties RamRead").output;
    EXPECT_NE(all.find("Name: RamRead\r\n"), std::string::npos) << all;
    EXPECT_NE(all.find("Note: two words\r\n"), std::string::npos) << all;
    const std::string own = console->run("GetAllProperties").output;
    EXPECT_NE(own.find("Colour: blue\r\n"), std::string::npos) << own;
}

TEST_F(ConsoleOnBoardTest, CommandFeatureTakesAFileOfTheBatchFolderAndResultsGoToFiles)
{
    const std::string batches = console->file("batches");
    CreateDirectoryA(batches.c_str(), nullptr);
    console->writeImage(batches + "\\image.hex", 0x1100, 16);
    console->writeText(batches + "\\ram.txt", "RamWrite image.hex\nRamRead 0x1100 16 > copy.hex\n");
    const std::string before = currentFolder();

    // Named relative to the current folder; its own names are the batch folder's.
    const LineRun batch = console->run("BATCH batches\\ram.txt");
    EXPECT_TRUE(batch.succeeded) << batch.output;
    EXPECT_EQ(withoutExecutionTime(batch.output),
              "RamWrite: Command Successful.\r\nRamRead: Command Successful!\r\nBatch: Command Successful.\r\n");
    EXPECT_EQ(currentFolder(), before);
    const std::string image = "03 0a 11 18 1f 26 2d 34 3b 42 49 50 57 5e 65 6c";
    EXPECT_EQ(console->board("ram-get 37 1100 16"), image);
    EXPECT_EQ(BoardConsole::fileBytes(batches + "\\copy.hex"), image);

    // A typed line's file goes to the current folder.
    EXPECT_EQ(console->run("RamRead 0x1100 4 > \"typed copy.bin\"").output, "RamRead: Command Successful!\r\n");
    EXPECT_EQ(BoardConsole::fileBytes(console->file("typed copy.bin")), "03 0a 11 18");

    // A read saved by the command itself gives no array to write: no success then.
    const LineRun noArray = console->run("RamRead 0x1100 4 own.hex > redirected.hex");
    EXPECT_FALSE(noArray.succeeded);
    EXPECT_EQ(noArray.output, "RamRead: The command's first result holds no array: nothing was written\r\n");
    EXPECT_EQ(GetFileAttributesA(console->file("redirected.hex").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(BoardConsole::fileBytes(console->file("own.hex")), "03 0a 11 18");

    // The helper's refusal of a missing image is the command's failure.
    const LineRun missing = console->run("RamWrite missing.hex");
    EXPECT_FALSE(missing.succeeded);
    EXPECT_EQ(missing.output.rfind("RamWrite: ", 0), 0u) << missing.output;
}

TEST_F(ConsoleOnBoardTest, FailingBatchLineEndsTheBatchAndNestedFailuresEndEveryBatch)
{
    const std::string folder = console->file("failing");
    CreateDirectoryA(folder.c_str(), nullptr);
    console->writeText(folder + "\\third.txt", "REG_A\n// a comment\nNO_SUCH_REG\nREG_B\n");
    console->writeText(folder + "\\inner.txt", "NO_SUCH_REG\nREG_B\n");
    console->writeText(folder + "\\outer.txt", "echo on\nREG_A\nBATCH inner.txt\nREG_B\n");
    const std::string before = currentFolder();

    const LineRun third = console->run("BATCH \"" + folder + "\\third.txt\"");
    EXPECT_EQ(third.output,
              "0x100 = 0x1234\r\nNo command or register with this name is found.\r\nError executing batch file at line 3\r\n");
    EXPECT_FALSE(third.succeeded);
    EXPECT_EQ(currentFolder(), before);

    // The inner batch's name is the outer batch's folder's; echo holds into the inner batch.
    const LineRun outer = console->run("BATCH \"" + folder + "\\outer.txt\"");
    EXPECT_EQ(outer.output,
              "echo on\r\n"
              "REG_A \r\n0x100 = 0x1234\r\n"
              "BATCH inner.txt \r\n"
              "NO_SUCH_REG \r\nNo command or register with this name is found.\r\n"
              "Error executing batch file at line 1\r\n"
              "Error executing batch file at line 3\r\n");
    EXPECT_FALSE(outer.succeeded);
    EXPECT_TRUE(startsWith(outer.errorText, L"ExecuteCommandTask Error.\n")) << outer.errorText.c_str();
    EXPECT_EQ(currentFolder(), before);
}

TEST_F(ConsoleOnBoardTest, CancelDuringASlowTransferCancelsTheCoreTransaction)
{
    // 16 kB at 1000 bytes a second: the transfer would take far longer than the waits below.
    console->writeImage(console->file("big.hex"), 0x4000, 16384);
    console->board("pipe rate 1000");
    consoletest::SinkWindow::received() = LineRun();
    console->queue("RamWrite big.hex");
    const ztk::auto_ptr<Console::ExecuteCommandTask> queued = console->queue("REG_A");
    ASSERT_TRUE(consoletest::handleMessagesUntil([] { return console->openTransactions() > 0; }));

    console->group().cancelAllTasks();
    const std::string atCancel = consoletest::SinkWindow::received().output;
    EXPECT_TRUE(consoletest::handleMessagesUntil([] { return console->openTransactions() == 0; }, 5000));
    console->board("pipe rate 0");
    EXPECT_TRUE(consoletest::handleMessagesUntil([] { return consoletest::SinkWindow::received().reported; }));
    // Nothing of the cancelled line, nor of the line queued behind it.
    EXPECT_EQ(consoletest::SinkWindow::received().output, atCancel);
    EXPECT_EQ(console->openTransactions(), 0);
    EXPECT_FALSE(queued->isCompleted());
    // The worker goes on with new lines.
    EXPECT_EQ(console->run("REG_A").output, "0x100 = 0x1234\r\n");
}

TEST_F(ConsoleOnBoardTest, ModelFindsProjectsAndComponentsByNameWithoutNamingTheCore)
{
    using Console::TerminalData;
    IKV_ProjectRepositoryPtr repository;
    ASSERT_EQ(console->chip().app->GetRepository(0x06030000, &repository), S_OK);
    IKV_ProjectPtr first;
    IKV_ProjectPtr second;
    ASSERT_EQ(repository->CreateProject(&first), S_OK);
    ASSERT_EQ(repository->CreateProject(&second), S_OK);

    // Unnamed projects get a name of this process's; the core's projects keep none.
    const _bstr_t firstName = TerminalData::projectName(first);
    const std::wstring text = static_cast<const wchar_t*>(firstName);
    EXPECT_TRUE(startsWith(text, L"Project_{") && text.size() == 8 + 38 && text.back() == L'}') << text.c_str();
    EXPECT_EQ(std::wstring(TerminalData::projectName(first)), text);
    EXPECT_NE(std::wstring(TerminalData::projectName(second)), text);
    for (const IKV_ProjectPtr& project : {first, second}) {
        VARIANT_BOOL named = VARIANT_TRUE;
        IKV_PropertiesPtr(project)->HasProperty(_bstr_t(L"ProjectName"), &named);
        EXPECT_EQ(named, VARIANT_FALSE);
    }
    // A model current on a generated name finds its project.
    TerminalData model;
    model.setCurrentProject(second);
    EXPECT_EQ(uidOf(model.currentProject()), uidOf(second));

    // Of two projects with one name, the later in the repository's list.
    for (const IKV_ProjectPtr& project : {first, second})
        IKV_PropertiesPtr(project)->SetProperty(_bstr_t(L"ProjectName"), _bstr_t(L"Twin"));
    model.setCurrentProject(first);
    EXPECT_EQ(std::wstring(model.currentProjectName()), L"Twin");
    EXPECT_EQ(uidOf(model.currentProject()), uidOf(second));
    // A project without that component gives none.
    model.setCurrentComponent(console->chip().component);
    EXPECT_FALSE(model.currentComponent());
    EXPECT_FALSE(model.currentPrintFilter());
    first = nullptr;
    second = nullptr;

    // The console's own model: its component, its console commands with their usage.
    Console::TerminalData& data = console->data();
    const IKV_ElectronicComponentPtr component = data.currentComponent();
    ASSERT_TRUE(component);
    EXPECT_EQ(std::wstring(TerminalData::componentName(component)), L"ConsoleChip");
    std::vector<std::wstring> usages;
    for (const IKV_CommandPtr& command : TerminalData::listConsoleCommands(component))
        usages.emplace_back(TerminalData::commandUsage(command));
    EXPECT_EQ(usages, (std::vector<std::wstring>{L"RamWrite Filename [Address]", L"RamRead address size [filename]"}));
    EXPECT_EQ(TerminalData::listComponents(data.currentProject()).size(), 2u);
    EXPECT_GE(TerminalData::listProjects(repository).size(), 1u);
    // Without a messenger that supports prints there is no print filter, and no listener is added.
    EXPECT_FALSE(data.currentPrintFilter());
    data.attachListener();
    EXPECT_FALSE(data.printFilter());
    data.detachListener();
}

TEST_F(ConsoleOnBoardTest, LineRunsAgainstTheComponentCurrentWhenItStarts)
{
    SAFEARRAY* all = nullptr;
    ASSERT_EQ(console->chip().project->FindElectronicComponents(nullptr, &all), S_OK);
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> held(all);
    const IKV_ElectronicComponentPtr pc(kcl::detail::VariantArrayReader(all).at(0).pdispVal);

    consoletest::SinkWindow::received() = LineRun();
    console->queue("REG_A");
    // The first line waits in its send to this thread; the second is queued, and the console
    // switches to the PC component (which has no register commands) before it starts.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 60000, QS_SENDMESSAGE);
    console->queue("REG_A");
    console->data().setCurrentComponent(pc);
    ASSERT_TRUE(consoletest::handleMessagesUntil([] { return consoletest::SinkWindow::received().reports == 2; }));
    console->data().setCurrentComponent(console->chip().component);
    EXPECT_EQ(consoletest::SinkWindow::received().output, "0x100 = 0x1234\r\nREG_A: Command not found\r\n");
}

TEST_F(ConsoleOnBoardTest, OutputGoesThroughTheComponentsPrintFilter)
{
    const IKV_PropertiesPtr prints(console->chip().feature(L"prints"));
    ASSERT_EQ(prints->SetProperty(_bstr_t(L"SupportsPrints"), _bstr_t(L"true")), S_OK);

    Console::TerminalData& data = console->data();
    PrintCollector listener;
    data.setListener(IKV_PrintListenerPtr(&listener));
    data.attachListener();
    EXPECT_TRUE(data.printFilter());
    // The filter refuses the same listener twice.
    EXPECT_THROW(data.attachListener(), std::runtime_error);

    const LineRun run = console->run("REG_A");
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(run.succeeded);
    EXPECT_TRUE(consoletest::handleMessagesUntil([&] { return listener.heard == L"0x100 = 0x1234\r\n"; }, 10000))
        << std::string(listener.heard.begin(), listener.heard.end());

    data.detachListener();
    EXPECT_THROW(data.detachListener(), std::runtime_error);
    data.setListener(nullptr);
    ASSERT_EQ(prints->SetProperty(_bstr_t(L"SupportsPrints"), _bstr_t(L"false")), S_OK);
    EXPECT_EQ(console->run("REG_A").output, "0x100 = 0x1234\r\n");
}

// Last: it disconnects the project for a while.
TEST_F(ConsoleOnBoardTest, FailureOfADisconnectedProjectSaysSoFirst)
{
    ASSERT_EQ(console->chip().project->Disconnect(), S_OK);
    EXPECT_EQ(console->run("REG_A").output, "The project is not connected!\nREG_A: Command not found\r\n");
    EXPECT_EQ(console->run("GetProperty Colour").output, "Colour: blue\r\n");
    ASSERT_EQ(console->chip().project->Connect(), S_OK);
    EXPECT_EQ(console->run("REG_A").output, "0x100 = 0x1234\r\n");
}
