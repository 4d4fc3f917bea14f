// The print logger of this process with projects in CKavrel.exe and their real print filters:
// the board's prints (the parallel port's simulated DDC/CI chip) and the filters' own Print
// reach the log file between the markers; the state errors; the set-up dialog under Xvfb.
#include "HelperTestSupport.h"
#include "HelperResources.h"
#include "DialogAnswerer.h"
#include "ServerTestSupport.h"

#include <KavrelUtil/Components.h>

#include <commctrl.h>

#include <chrono>
#include <functional>
#include <regex>
#include <thread>

namespace {

using helpertest::takeError;
using helpertest::textOf;

// kInvalidState covers several conditions: no project, no file name, a file that cannot be opened,
// a path changed while logging. The tests tell them apart by the description text.
constexpr HRESULT kInvalidState = static_cast<HRESULT>(0x80041208);
constexpr HRESULT kInvalidComponent = static_cast<HRESULT>(0x80041204);
constexpr HRESULT kInvalidObject = static_cast<HRESULT>(0x80041202);
constexpr HRESULT kCanceled = static_cast<HRESULT>(0x8004120A);

// Keeps the low byte of each character, which is enough for the ASCII error texts; the tests use
// it for failure messages and not for comparisons.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// The dependency is the id of the feature this filter sits on; without one the property is left
// out altogether. The id "prints" is fixed because printFilter() looks the feature up by it.
IKV_DatabaseObjectPtr printFilterEntry(const wchar_t* dependency)
{
    if (dependency)
        return helpertest::databaseEntry(L"prints", L"PrintFilterMessenger",
                             {{L"Dependency", dependency}, {L"FeatureType", L"Messenger"}, {L"SupportsPrints", L"true"}});
    return helpertest::databaseEntry(L"prints", L"PrintFilterMessenger", {{L"FeatureType", L"Messenger"}, {L"SupportsPrints", L"true"}});
}

// The file's text once it holds `expected` (at most 15 s), else what it holds then.
std::string waitForText(const helpertest::ScratchFolder& folder, const std::wstring& name, const std::string& expected)
{
    // A steady clock, so a change of the system time cannot stretch or cut the wait. Running out
    // of time raises no failure here: the text comes back as it is, and the caller's own checks
    // report what is missing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    std::string text = folder.read(name);
    while (text.find(expected) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        Sleep(50);
        text = folder.read(name);
    }
    return text;
}

// Counts matches that do not overlap by jumping over each one found. `part` must not be empty, as
// the position would then not advance.
size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The time as asctime writes it, without its line end: a day below 10 is padded with a space,
// hence the class [ \d] in front of the second digit.
const std::string kMarkerTime = R"(\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4})";

// A project in CKavrel.exe and the print logger of this process.
class PrintLoggerTest : public helpertest::ComTest {
protected:
    // The board is fixed when a server starts, so a server left from the test before could answer
    // with that test's chips.
    void SetUp() override { servertest::waitUntilNoServerRuns(); }
    void TearDown() override
    {
        // The logger goes first, since its last release ends logging and detaches it from the
        // project's components; the project is disconnected after that. The pointer is null when
        // startServer() failed early, hence the check.
        m_logger = nullptr;
        if (m_project)
            m_project->Disconnect();
        m_project = nullptr;
    }

    // The server's parallel-port board: a DDC/CI chip at 0x37 and what `chipSetup` adds.
    void startServer(const std::string& chipSetup = "")
    {
        // The setup is a list of commands parted by semicolons. chipSetup follows the last
        // semicolon, so it starts directly with a command and can refer to chip 37, which exists
        // by then.
        const std::string board = "reset;port 378 absent;port 278 absent;port 3bc absent;port 2bc absent;"
                                  "port 378 board;chip add 37;chip set 37 10 5a;" + chipSetup;
        SetEnvironmentVariableA("KAVREL_DLPORTIO_SETUP", board.c_str());
        IKV_CKavrelPtr app;
        CLSID server{};
        ASSERT_EQ(CLSIDFromProgID(L"CKavrel7.CKavrelApp", &server), S_OK);
        const HRESULT created = CoCreateInstance(server, nullptr, CLSCTX_LOCAL_SERVER, IID_IKV_CKavrel,
                                                 reinterpret_cast<void**>(&app));
        // Removed before the result is checked: a failed ASSERT leaves the function at once, and
        // the variable would then remain set for the tests that follow.
        SetEnvironmentVariableA("KAVREL_DLPORTIO_SETUP", nullptr);
        ASSERT_EQ(created, S_OK);
        IKV_ProjectRepositoryPtr repository;
        ASSERT_EQ(app->GetRepository(0x07040000, &repository), S_OK);
        ASSERT_EQ(repository->CreateProject(&m_project), S_OK);
        // The logger lives in this process and the project in the server, so each print has to
        // cross the process boundary to reach the log. The tests poll the file for that reason.
        m_logger = helpertest::create<IPrintLoggerPtr>(L"CKavrelHelper7.PrintLogger");
        ASSERT_TRUE(m_logger);
    }

    // A chip on the parallel port's bus: "DDCIn", "DDC2BI3" over it and the print filter.
    IKV_ElectronicComponentPtr addBoardChip(const wchar_t* name)
    {
        IKV_ElectronicComponentFeaturePtr pcConnector;
        const IKV_ElectronicComponentPtr pc = KavrelUtil::GetPcComponent(m_project);
        EXPECT_EQ(pc->GetFeature(_bstr_t(L"PARALLEL_I2C_PLUGIN-CONNECTOR-UID-0"), &pcConnector), S_OK);
        // Gives the PC's connector the same BusId as the chip's connector below, which puts both
        // on one bus. The property has to be set before LoadFromProperties reads it.
        IKV_PropertiesPtr(pcConnector)->SetProperty(_bstr_t(L"BusId"), _bstr_t(L"bus-lpt"));
        pcConnector->LoadFromProperties();
        IKV_MutableDatabaseObjectPtr chip(helpertest::databaseEntry(L"board-chip", nullptr, {{L"Name", name}}));
        // The features form a chain by their ids: "ddc-in" names "chip-connector", "ddc2bi" names
        // "ddc-in", and the print filter names "ddc2bi". Renaming one entry means changing the
        // reference in the next.
        chip->AddToCollection(_bstr_t(L"Features"), helpertest::databaseEntry(L"chip-connector", L"Connector", {{L"BusId", L"bus-lpt"}}));
        chip->AddToCollection(_bstr_t(L"Features"), helpertest::databaseEntry(L"ddc-in", L"DDCIn", {{L"PhysicalConnector", L"chip-connector"}}));
        chip->AddToCollection(_bstr_t(L"Features"), helpertest::databaseEntry(L"ddc2bi", L"DDC2BI3", {{L"Dependency", L"ddc-in"}}));
        chip->AddToCollection(_bstr_t(L"Features"), printFilterEntry(L"ddc2bi"));
        return createComponent(chip);
    }
    // A chip whose print filter has no link below: it only passes on its own Print.
    IKV_ElectronicComponentPtr addPrintOnlyChip(const wchar_t* name)
    {
        // The entry's id is made from the name, so ChipB and ChipC do not share one description.
        IKV_MutableDatabaseObjectPtr chip(helpertest::databaseEntry((std::wstring(L"print-only-") + name).c_str(), nullptr, {{L"Name", name}}));
        chip->AddToCollection(_bstr_t(L"Features"), printFilterEntry(nullptr));
        return createComponent(chip);
    }
    IKV_ElectronicComponentPtr addChipWithoutPrints(const wchar_t* name)
    {
        // No features at all, so a look-up of "prints" finds nothing on this component.
        return createComponent(helpertest::databaseEntry(L"silent-chip", nullptr, {{L"Name", name}}));
    }
    IKV_ElectronicComponentPtr createComponent(const IKV_DatabaseObjectPtr& description)
    {
        // EXPECT and not ASSERT in the helpers that return a value: ASSERT leaves with a plain
        // return, which compiles in void functions only. On failure the pointer comes back null.
        IKV_ElectronicComponentPtr made;
        const HRESULT hr = m_project->CreateElectronicComponent(description, &made);
        EXPECT_EQ(hr, S_OK) << narrow(takeError().description);
        return made;
    }
    IKV_ElectronicComponentPtr component(const wchar_t* name)
    {
        SAFEARRAY* found = nullptr;
        // The filter is a property name followed by its value. If several components share the
        // name, the first one found is returned.
        helpertest::VariantArray filter({_variant_t(L"Name"), _variant_t(name)});
        EXPECT_EQ(m_project->FindElectronicComponents(filter.get(), &found), S_OK);
        helpertest::VariantArray components(found);
        EXPECT_GE(components.count(), 1);
        return components.count() ? IKV_ElectronicComponentPtr(V_DISPATCH(&components.at(0))) : nullptr;
    }
    IKV_PrintFilterPtr printFilter(const wchar_t* componentName)
    {
        // The feature is found by its id, and the constructor of the returned smart pointer asks
        // it for the print filter interface.
        IKV_ElectronicComponentFeaturePtr feature;
        EXPECT_EQ(component(componentName)->GetFeature(_bstr_t(L"prints"), &feature), S_OK);
        return IKV_PrintFilterPtr(feature);
    }

    void attach(const std::wstring& path)
    {
        // Initialize comes first because it forgets an earlier path. Logging is still off
        // afterwards; a test switches it on itself once it has chosen the components.
        ASSERT_EQ(m_logger->Initialize(m_project), S_OK) << narrow(takeError().description);
        ASSERT_EQ(m_logger->put_LogFilePath(_bstr_t(path.c_str())), S_OK) << narrow(takeError().description);
    }
    bool enabled()
    {
        // Starts as off, so a failed call reads as "not enabled" besides being reported.
        VARIANT_BOOL on = VARIANT_FALSE;
        EXPECT_EQ(m_logger->get_Enabled(&on), S_OK);
        return on == VARIANT_TRUE;
    }
    std::wstring logPath()
    {
        BSTR path = nullptr;
        EXPECT_EQ(m_logger->get_LogFilePath(&path), S_OK) << narrow(takeError().description);
        // The text is copied before the BSTR, which belongs to the caller, is freed.
        const std::wstring text = textOf(path);
        SysFreeString(path);
        return text;
    }

    // Declared first and so destroyed last, after the pointers to the logger and the project.
    helpertest::ScratchFolder m_folder{L"logger"};
    IKV_ProjectPtr m_project;
    IPrintLoggerPtr m_logger;
};

TEST_F(PrintLoggerTest, StateErrorsOfANewAndOfAnAttachedLogger)
{
    startServer();
    addPrintOnlyChip(L"ChipB");
    // Starts as true, so the check below also proves that the call wrote its answer.
    VARIANT_BOOL flag = VARIANT_TRUE;
    ASSERT_EQ(m_logger->IsInitialized(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_EQ(m_logger->put_Enabled(VARIANT_TRUE), kInvalidState);
    // One full check of the error object: besides the text it must carry the versioned ProgID as
    // its source and the logger's interface id.
    const helpertest::ErrorReport notInitialized = takeError();
    EXPECT_EQ(notInitialized.description, L"Invalid State. Print logger is not initialized.");
    EXPECT_EQ(notInitialized.source, L"CKavrelHelper7.PrintLogger.1");
    EXPECT_TRUE(IsEqualGUID(notInitialized.guid, IID_IPrintLogger));
    BSTR path = nullptr;
    // Reading the path before Initialize fails with E_FAIL and the text of an empty pointer, not
    // with kInvalidState as put_Enabled does. Callers see both, so the test holds the difference
    // fast.
    EXPECT_EQ(m_logger->get_LogFilePath(&path), E_FAIL);
    EXPECT_EQ(takeError().description, L"auto_ptr::operator->");
    // Null arguments are refused as such even though the logger is not initialised yet.
    EXPECT_EQ(m_logger->get_Enabled(nullptr), E_INVALIDARG);
    EXPECT_EQ(m_logger->put_LogFilePath(nullptr), E_INVALIDARG);
    EXPECT_EQ(m_logger->ShowSetupDialog(0), kInvalidObject);
    EXPECT_EQ(takeError().description, L"Invalid Object. Project is not valid.");

    // Without a project: initialised, but nothing to capture and no log file.
    ASSERT_EQ(m_logger->Initialize(nullptr), S_OK);
    // Initialize accepts a null project, but IsInitialized still answers false: it takes a project
    // to make it true. ChipB exists in the server's project, yet this logger has no project to
    // find it in. put_Enabled now gets past its first state check and fails further on.
    ASSERT_EQ(m_logger->IsInitialized(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_EQ(m_logger->CaptureComponent(_bstr_t(L"ChipB"), VARIANT_TRUE), kInvalidComponent);
    EXPECT_EQ(m_logger->put_Enabled(VARIANT_TRUE), E_FAIL);
    EXPECT_EQ(takeError().description, L"auto_ptr::operator->");

    // The same object can be initialised again, now with a project. What keeps it from starting is
    // then the missing file name, the next condition in line.
    ASSERT_EQ(m_logger->Initialize(m_project), S_OK);
    ASSERT_EQ(m_logger->IsInitialized(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(m_logger->put_Enabled(VARIANT_TRUE), kInvalidState);
    EXPECT_EQ(takeError().description, L"Invalid State. Invalid log file name.");
    EXPECT_FALSE(enabled());
    EXPECT_EQ(m_logger->CaptureComponent(_bstr_t(L"Nobody"), VARIANT_TRUE), kInvalidComponent);
    EXPECT_EQ(takeError().description, L"Invalid component name. Component 'Nobody' does not exist.");

    // A folder that does not exist: the start marker cannot be written, logging stays off.
    ASSERT_EQ(m_logger->put_LogFilePath(_bstr_t(m_folder.file(L"missing\\log.txt").c_str())), S_OK);
    EXPECT_EQ(m_logger->put_Enabled(VARIANT_TRUE), kInvalidState);
    EXPECT_EQ(takeError().description, L"Invalid State. Log file is not open.");
    EXPECT_FALSE(enabled());

    // The path is only kept until logging starts; twice on, one marker; twice off, one.
    ASSERT_EQ(m_logger->put_LogFilePath(_bstr_t(m_folder.file(L"log.txt").c_str())), S_OK);
    EXPECT_EQ(GetFileAttributesW(m_folder.file(L"log.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_EQ(m_logger->put_Enabled(VARIANT_TRUE), S_OK) << narrow(takeError().description);
    ASSERT_EQ(m_logger->put_Enabled(VARIANT_TRUE), S_OK);
    EXPECT_TRUE(enabled());
    // While the file is open its path is locked; even a valid new name is refused.
    EXPECT_EQ(m_logger->put_LogFilePath(_bstr_t(L"other.txt")), kInvalidState);
    EXPECT_EQ(takeError().description, L"Invalid State. Cannot set log path while file is open.");
    ASSERT_EQ(m_logger->put_Enabled(VARIANT_FALSE), S_OK);
    ASSERT_EQ(m_logger->put_Enabled(VARIANT_FALSE), S_OK);
    // The whole file has to match: one start marker, one end marker and the blank line that closes
    // a session. A marker written twice by the doubled calls would break the match.
    const std::string text = m_folder.read(L"log.txt");
    EXPECT_TRUE(std::regex_match(text, std::regex("^" + kMarkerTime + " Print logging started\\.\r\n" + kMarkerTime +
                                                  " Print logging ended\\.\r\n\r\n$")))
        << text;
}

TEST_F(PrintLoggerTest, TheBoardsPrintsAreLoggedBetweenTheMarkers)
{
    // "T=%d V=%lx" 4660 0x12345678, then "ok" ahead of the register's answer.
    startServer("chip print 37 0d 54 3d 25 64 20 56 3d 25 6c 78 00 34 12 78 56 34 12;chip print 37 0d 6f 6b 00");
    addBoardChip(L"Chip");
    addChipWithoutPrints(L"Quiet");
    // The register read below goes over the simulated bus and needs a connected project; the tests
    // that call Print directly do without.
    ASSERT_EQ(m_project->Connect(), S_OK) << narrow(takeError().description);
    attach(m_folder.file(L"board.txt"));
    // Twice is one listener; a chip without a print filter is no error and captures nothing.
    ASSERT_EQ(m_logger->CaptureComponent(_bstr_t(L"Chip"), VARIANT_TRUE), S_OK) << narrow(takeError().description);
    ASSERT_EQ(m_logger->CaptureComponent(_bstr_t(L"Chip"), VARIANT_TRUE), S_OK);
    ASSERT_EQ(m_logger->CaptureComponent(_bstr_t(L"Quiet"), VARIANT_TRUE), S_OK);
    ASSERT_EQ(m_logger->put_Enabled(VARIANT_TRUE), S_OK) << narrow(takeError().description);

    // A register read of the chip's messenger chain; its prints come ahead of the answer.
    const IKV_MessengerPtr messenger(printFilter(L"Chip"));
    IKV_TransactionPtr transaction;
    // The transaction is created and joined before the first message, and the same one goes into
    // the sending and the receiving call.
    ASSERT_EQ(IKV_TransactionManagerPtr(m_project)->CreateTransaction(10000, &transaction), S_OK);
    ASSERT_EQ(IKV_ResourcePtr(messenger)->JoinTransaction(transaction), S_OK);
    const helpertest::VariantArray request({_variant_t(0x46), _variant_t(1), _variant_t(0x10), _variant_t(1)});
    ASSERT_EQ(messenger->SendMessage(transaction, 1000, request.get()), S_OK) << narrow(takeError().description);
    SAFEARRAY* reply = nullptr;
    ASSERT_EQ(messenger->ReceiveMessage(transaction, 2000, &reply), S_OK) << narrow(takeError().description);
    helpertest::VariantArray answer(reply);
    transaction->Close();
    // "ok" is the second of the two prints, so once it is in the file the first is there too.
    // Switching off earlier could put the end marker ahead of them or lose them.
    waitForText(m_folder, L"board.txt", "ok\r");
    ASSERT_EQ(m_logger->put_Enabled(VARIANT_FALSE), S_OK);

    // Each print as received; the log's text mode stores its line feed as CR LF.
    std::string text = m_folder.read(L"board.txt");
    // The chip's prints arrive ending in CR LF. Text mode turns the LF into CR LF and leaves the
    // CR before it alone, so "ok\r\n" is stored as "ok\r\r\n". The print "second\n" further down
    // has no CR of its own and is stored as "second\r\n".
    EXPECT_TRUE(std::regex_match(text, std::regex("^" + kMarkerTime + " Print logging started\\.\r\n" +
                                                  "T=4660 V=12345678\r\r\nok\r\r\n" + kMarkerTime +
                                                  " Print logging ended\\.\r\n\r\n$")))
        << text;

    // Switched on again: appended after the first session. Attaching again ends logging with
    // its marker and forgets the path.
    ASSERT_EQ(m_logger->put_Enabled(VARIANT_TRUE), S_OK);
    ASSERT_EQ(printFilter(L"Chip")->Print(_bstr_t(L"second\n")), S_OK);
    waitForText(m_folder, L"board.txt", "second");
    ASSERT_EQ(m_logger->Initialize(m_project), S_OK) << narrow(takeError().description);
    EXPECT_FALSE(enabled());
    EXPECT_EQ(logPath(), L"");
    text = m_folder.read(L"board.txt");
    // Two sessions in one file: the second start did not truncate the first, and Initialize wrote
    // the second end marker although nobody called put_Enabled(VARIANT_FALSE).
    EXPECT_EQ(countOf(text, "Print logging started."), 2u);
    EXPECT_EQ(countOf(text, "Print logging ended."), 2u);
    EXPECT_NE(text.find("second\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
}

TEST_F(PrintLoggerTest, TwoComponentsPrintsAreWholeAndNotInterleaved)
{
    startServer();
    addPrintOnlyChip(L"ChipB");
    addPrintOnlyChip(L"ChipC");
    attach(m_folder.file(L"two.txt"));
    // Captured while off: registered when logging starts, not before.
    ASSERT_EQ(m_logger->CaptureAllComponents(VARIANT_TRUE), S_OK) << narrow(takeError().description);
    ASSERT_EQ(printFilter(L"ChipB")->Print(_bstr_t(L"too early\n")), S_OK);
    ASSERT_EQ(m_logger->put_Enabled(VARIANT_TRUE), S_OK) << narrow(takeError().description);

    constexpr int kPrints = 40;
    // COM is initialised per thread, so the printer does it before its first call. Print number n
    // of chip B is "Bn:", 1500 times B and a line feed; a line of that length with a single letter
    // shows at once if another print was written into it.
    const auto printer = [&](IKV_PrintFilterPtr filter, char tag) {
        comsupp::ScopedComInit com{COINIT_MULTITHREADED};
        for (int n = 0; n < kPrints; ++n) {
            const std::string line = std::string(1, tag) + std::to_string(n) + ":" + std::string(1500, tag) + "\n";
            filter->Print(_bstr_t(line.c_str()));
        }
    };
    // printFilter() runs on the test's own thread, and the new thread gets the finished pointer.
    std::thread b(printer, printFilter(L"ChipB"), 'B');
    std::thread c(printer, printFilter(L"ChipC"), 'C');
    b.join();
    c.join();
    // Waits for the last print of both chips, as either thread may finish first. Logging may end
    // only after that, or late prints would be missing.
    waitForText(m_folder, L"two.txt", "B" + std::to_string(kPrints - 1) + ":");
    waitForText(m_folder, L"two.txt", "C" + std::to_string(kPrints - 1) + ":");
    ASSERT_EQ(m_logger->put_Enabled(VARIANT_FALSE), S_OK);

    const std::string text = m_folder.read(L"two.txt");
    EXPECT_EQ(text.find("too early"), std::string::npos);
    std::vector<std::string> lines;
    // Starts behind the first line end and so skips the start marker. The 2 is the length of CR
    // LF. After the prints the list also holds the end marker and the blank line, which is why the
    // size check asks for at least 80.
    for (size_t start = text.find("\r\n") + 2, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    ASSERT_GE(lines.size(), 2u * kPrints);
    // One counter per chip. The order between the chips is free, but each chip's own lines must
    // come complete and in the order 0, 1, 2 and so on: if B0 is followed by C0, the next B line
    // has to be B1.
    int next[2] = {0, 0};
    for (size_t i = 0; i < 2u * kPrints; ++i) {
        const std::string& line = lines[i];
        ASSERT_TRUE(line[0] == 'B' || line[0] == 'C') << line.substr(0, 20);
        const int which = line[0] == 'B' ? 0 : 1;
        EXPECT_EQ(line, std::string(1, line[0]) + std::to_string(next[which]++) + ":" + std::string(1500, line[0]));
    }
    EXPECT_EQ(next[0], kPrints);
    EXPECT_EQ(next[1], kPrints);
}

TEST_F(PrintLoggerTest, TheLastReleaseEndsLoggingAndLetsTheComponentGo)
{
    startServer();
    addPrintOnlyChip(L"ChipB");
    attach(m_folder.file(L"released.txt"));
    ASSERT_EQ(m_logger->CaptureComponent(_bstr_t(L"ChipB"), VARIANT_TRUE), S_OK);
    ASSERT_EQ(m_logger->put_Enabled(VARIANT_TRUE), S_OK);
    // This drops the test's reference, and the end marker must be written before the assignment
    // returns: the file is read right after it without waiting.
    m_logger = nullptr;
    const std::string text = m_folder.read(L"released.txt");
    EXPECT_EQ(countOf(text, "Print logging ended.\r\n\r\n"), 1u) << text;
    // The filter's sink is gone: a print reaches no one, and a new logger logs it alone.
    ASSERT_EQ(printFilter(L"ChipB")->Print(_bstr_t(L"unheard\n")), S_OK);
    m_logger = helpertest::create<IPrintLoggerPtr>(L"CKavrelHelper7.PrintLogger");
    attach(m_folder.file(L"second.txt"));
    ASSERT_EQ(m_logger->CaptureComponent(_bstr_t(L"ChipB"), VARIANT_TRUE), S_OK);
    ASSERT_EQ(m_logger->put_Enabled(VARIANT_TRUE), S_OK);
    ASSERT_EQ(printFilter(L"ChipB")->Print(_bstr_t(L"heard\n")), S_OK);
    // "unheard" ends in "heard", so a stray copy of the earlier print would raise the count to 2;
    // the search for "unheard" then names the cause.
    const std::string second = waitForText(m_folder, L"second.txt", "heard\r\n");
    EXPECT_EQ(countOf(second, "heard\r\n"), 1u) << second;
    EXPECT_EQ(second.find("unheard"), std::string::npos);
    // The first file is compared with its earlier content, so nothing may be added to it after the
    // release.
    EXPECT_EQ(m_folder.read(L"released.txt"), text);
}

// The "Logging" dialog's controls, read and changed from the answering thread.
struct LogSetupControls {
    HWND dialog;

    HWND item(int id) const { return GetDlgItem(dialog, id); }
    bool enabled(int id) const { return IsWindowEnabled(item(id)) != FALSE; }
    // BM_SETCHECK changes the mark without telling the dialog. The BN_CLICKED command is therefore
    // sent by hand, as a real click would do, so that the dialog updates its other controls.
    void setPrints(bool on) const
    {
        SendMessageW(item(IDC_ENABLE_PRINTS), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_ENABLE_PRINTS, BN_CLICKED), reinterpret_cast<LPARAM>(item(IDC_ENABLE_PRINTS)));
    }
    // A list view keeps its check boxes as state images: image 1 is unchecked and image 2 checked.
    // The mask limits the change to that part, so selection and focus stay as they are.
    void tick(int row, bool on) const
    {
        LVITEMW state{};
        state.stateMask = LVIS_STATEIMAGEMASK;
        state.state = INDEXTOSTATEIMAGEMASK(on ? 2 : 1);
        SendMessageW(item(IDC_CAPTURE_LIST), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    }
    // Name and tick of each row in the order shown. The text message carries a pointer to the
    // local buffer, which works because the dialog belongs to this process. Names are cut at 255
    // characters.
    std::vector<std::pair<std::wstring, bool>> rows() const
    {
        std::vector<std::pair<std::wstring, bool>> result;
        const HWND list = item(IDC_CAPTURE_LIST);
        for (int row = 0; row < ListView_GetItemCount(list); ++row) {
            wchar_t text[256] = {};
            ListView_GetItemText(list, row, 0, text, 256);
            result.emplace_back(text, ListView_GetCheckState(list, row) != FALSE);
        }
        return result;
    }
    std::wstring text(int id) const
    {
        // Room for 511 characters and the closing zero; a longer path would be cut and then differ
        // from the expected one.
        wchar_t buffer[512] = {};
        GetWindowTextW(item(id), buffer, 512);
        return buffer;
    }
};

using Rows = std::vector<std::pair<std::wstring, bool>>;

TEST_F(PrintLoggerTest, TheSetUpDialogCancelledChangesNothing)
{
    startServer();
    addPrintOnlyChip(L"ChipB");
    addPrintOnlyChip(L"ChipC");
    const std::wstring path = m_folder.file(L"kept.txt");
    // A full setting to begin with, path, one chip of two and logging on, so that each part could
    // be seen to change.
    attach(path);
    ASSERT_EQ(m_logger->CaptureComponent(_bstr_t(L"ChipB"), VARIANT_TRUE), S_OK);
    ASSERT_EQ(m_logger->put_Enabled(VARIANT_TRUE), S_OK);

    // Starts as S_OK, which is not the expected code, so the check cannot pass unless the dialog
    // call delivers its own result.
    HRESULT shown = S_OK;
    Rows rows;
    std::wstring caption, shownPath;
    bool printsChecked = false;
    {
        // ShowSetupDialog does not return before the dialog is closed, so the answerer has to
        // exist beforehand. Its callback copies what the dialog shows into the locals, since the
        // window is gone by the time they are checked.
        kvtest::DialogAnswerer cancel(IDCANCEL, [&](HWND dialog) {
            const LogSetupControls controls{dialog};
            wchar_t title[64] = {};
            GetWindowTextW(dialog, title, 64);
            caption = title;
            rows = controls.rows();
            shownPath = controls.text(IDC_LOG_PATH);
            printsChecked = SendMessageW(controls.item(IDC_ENABLE_PRINTS), BM_GETCHECK, 0, 0) == BST_CHECKED;
        });
        shown = m_logger->ShowSetupDialog(0);
        EXPECT_TRUE(cancel.answered());
    }
    EXPECT_EQ(shown, kCanceled);
    EXPECT_EQ(takeError().description, L"Operation canceled. Log setup was canceled.");
    EXPECT_EQ(caption, L"Logging");
    // The dialog opens with the current setting: both components are listed and just the captured
    // one is ticked.
    EXPECT_EQ(rows, (Rows{{L"ChipB", true}, {L"ChipC", false}}));
    EXPECT_EQ(shownPath, path);
    EXPECT_TRUE(printsChecked);
    // After the cancel, logging still runs into the same file.
    EXPECT_TRUE(enabled());
    EXPECT_EQ(logPath(), path);
}

TEST_F(PrintLoggerTest, TheSetUpDialogEnablesOKOnlyForACompleteChoiceAndAppliesIt)
{
    startServer();
    addPrintOnlyChip(L"ChipB");
    addPrintOnlyChip(L"ChipC");
    // Two components with one name, neither with a print filter. The list must show "Quiet" once,
    // and it shows it although there is nothing to capture from it.
    addChipWithoutPrints(L"Quiet");
    addChipWithoutPrints(L"Quiet");
    ASSERT_EQ(m_logger->Initialize(m_project), S_OK);
    const std::wstring path = m_folder.file(L"chosen.txt");

    // What the dialog allows after one action: whether OK, the path field, the browse button and
    // the list are enabled. The label tells a failed comparison's step.
    struct Step {
        const char* what;
        bool ok, edit, browse, list;
    };
    std::vector<Step> seen;
    Rows rows;
    HRESULT shown = E_FAIL;
    {
        // Walks through the choices and notes the enabled controls after each; the answerer then
        // confirms with OK.
        kvtest::DialogAnswerer confirm(IDOK, [&](HWND dialog) {
            const LogSetupControls c{dialog};
            const auto look = [&](const char* what) {
                seen.push_back({what, c.enabled(IDOK), c.enabled(IDC_LOG_PATH), c.enabled(IDC_BROWSE_LOG),
                                c.enabled(IDC_CAPTURE_LIST)});
            };
            rows = c.rows();
            look("opened, prints off");
            c.setPrints(true);
            look("prints on, no file name");
            // A single-line edit control reports WM_SETTEXT to its dialog by itself, so no command
            // has to be sent by hand as for the check box.
            SendMessageW(c.item(IDC_LOG_PATH), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
            look("a file name, nothing ticked");
            // Row 0 is ChipB. With prints on, OK needs both a file name and at least one tick, and
            // this tick completes the choice.
            c.tick(0, true);
            look("a file name and a component");
            // Switching prints off is a complete choice by itself, so OK stays enabled while the
            // other controls are disabled. Switching them on again keeps the name and the tick,
            // and that is the setting OK applies.
            c.setPrints(false);
            look("prints off again");
            c.setPrints(true);
        });
        shown = m_logger->ShowSetupDialog(0);
    }
    ASSERT_EQ(shown, S_OK) << narrow(takeError().description);
    EXPECT_EQ(rows, (Rows{{L"ChipB", false}, {L"ChipC", false}, {L"Quiet", false}}));
    // The columns are OK, path field, browse button and list. The labels are compared as
    // std::string, because comparing two const char* would compare addresses.
    const std::vector<std::tuple<std::string, bool, bool, bool, bool>> expected{
        {"opened, prints off", true, false, false, false},
        {"prints on, no file name", false, true, true, true},
        {"a file name, nothing ticked", false, true, true, true},
        {"a file name and a component", true, true, true, true},
        {"prints off again", true, false, false, false}};
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(std::make_tuple(std::string(seen[i].what), seen[i].ok, seen[i].edit, seen[i].browse, seen[i].list),
                  expected[i]);

    // Confirmed: logging on into the file, for the ticked component only.
    EXPECT_TRUE(enabled());
    EXPECT_EQ(logPath(), path);
    // The print that must not appear is sent first. When "from B" has arrived, a captured "from C"
    // would already be in the file, so its absence means something.
    ASSERT_EQ(printFilter(L"ChipC")->Print(_bstr_t(L"from C\n")), S_OK);
    ASSERT_EQ(printFilter(L"ChipB")->Print(_bstr_t(L"from B\n")), S_OK);
    const std::string text = waitForText(m_folder, L"chosen.txt", "from B");
    EXPECT_EQ(text.find("from C"), std::string::npos) << text;
}

TEST_F(PrintLoggerTest, TheSetUpDialogConfirmedWithPrintsOffEndsLoggingAndForgetsTheChoice)
{
    startServer();
    addPrintOnlyChip(L"ChipB");
    const std::wstring path = m_folder.file(L"ended.txt");
    attach(path);
    ASSERT_EQ(m_logger->CaptureComponent(_bstr_t(L"ChipB"), VARIANT_TRUE), S_OK);
    ASSERT_EQ(m_logger->put_Enabled(VARIANT_TRUE), S_OK);
    HRESULT shown = E_FAIL;
    {
        // Clears the check box and confirms. The path and the tick are still in the dialog, but
        // with prints off they must not be applied.
        kvtest::DialogAnswerer confirm(IDOK, [&](HWND dialog) { LogSetupControls{dialog}.setPrints(false); });
        shown = m_logger->ShowSetupDialog(0);
    }
    ASSERT_EQ(shown, S_OK) << narrow(takeError().description);
    EXPECT_FALSE(enabled());
    // The path is forgotten as it is after Initialize, and the session is closed with a single end
    // marker.
    EXPECT_EQ(logPath(), L"");
    EXPECT_EQ(countOf(m_folder.read(L"ended.txt"), "Print logging ended."), 1u);

    // No component is captured any more.
    ASSERT_EQ(m_logger->put_LogFilePath(_bstr_t(path.c_str())), S_OK);
    // Through the interface, logging can start with no component chosen, whereas the dialog keeps
    // OK disabled in that case.
    ASSERT_EQ(m_logger->put_Enabled(VARIANT_TRUE), S_OK);
    ASSERT_EQ(printFilter(L"ChipB")->Print(_bstr_t(L"uncaptured\n")), S_OK);
    // There is no text to wait for when a print should be absent. The fixed pause gives a print
    // that was captured by mistake the time to reach the file before logging ends.
    Sleep(500);
    ASSERT_EQ(m_logger->put_Enabled(VARIANT_FALSE), S_OK);
    EXPECT_EQ(m_folder.read(L"ended.txt").find("uncaptured"), std::string::npos);
}

} // namespace
