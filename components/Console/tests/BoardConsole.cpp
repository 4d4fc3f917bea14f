/*
 * Builds a console test bench around a real server process and a simulated board, and runs typed
 * lines through it. The constructor writes the chip database, starts the board, connects a chip
 * component to the board's port and puts it into the console's model; the worker group then
 * executes lines against that model. Answers come back as window messages to a sink window, whose
 * procedure gathers them in one static record that run() clears, waits on and copies. Image and
 * text helpers prepare files for the commands and read back what they wrote.
 */
#include "BoardConsole.h"

#include "ConsoleIds.h"
#include "ServerTestSupport.h"

#include "kcl/VariantArray.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace consoletest {

namespace {

using serverchip::entry;

// The description made in BoardConsole's constructor repeats this uid as a wide literal; the two
// must stay equal for the component to match its object in the database.
constexpr char kChipUid[] = "console-chip";

// The chip database of the server's repository: the chip and its two 16-bit registers.
void writeChipDatabase(const std::string& repository)
{
    CreateDirectoryA(repository.c_str(), nullptr);
    std::ofstream(repository + "\\console.xml", std::ios::binary)
        << "<database uid=\"DbConsole\" version=\"1\" file_version=\"2\" ckavrel_version=\"7\">"
           "<object uid=\"" << kChipUid << "\"><property name=\"ObjectType\">ElectronicComponent</property>"
           "<property name=\"Name\">ConsoleChip</property><collection name=\"Registers\">"
           "<object_ref uid=\"reg-a\"/><object_ref uid=\"reg-b\"/></collection></object>"
           "<object uid=\"reg-a\"><property name=\"ObjectType\">Register</property><property name=\"Name\">REG_A</property>"
           "<property name=\"Address\">0x100</property><property name=\"BitSize\">16</property></object>"
           "<object uid=\"reg-b\"><property name=\"ObjectType\">Register</property><property name=\"Name\">REG_B</property>"
           "<property name=\"Address\">0x102</property><property name=\"BitSize\">16</property></object>"
           "</database>";
}

// Builds the entry with the two properties that the commands share, then adds the ones in `more`
// through the mutable interface.
IKV_DatabaseObjectPtr commandEntry(const wchar_t* uid, const wchar_t* coClass, const wchar_t* name,
                                   serverchip::Properties more = {})
{
    IKV_MutableDatabaseObjectPtr command(entry(uid, coClass, {{L"Name", name}, {L"FeatureType", L"Command"}}));
    for (const auto& [key, value] : more)
        command->SetProperty(_bstr_t(key), _bstr_t(value.c_str()));
    return IKV_DatabaseObjectPtr(command);
}

// The chip's features: serial-one on "TcpIn", the register cache and accessor over the 16-bit
// requests, registers by name as "RegisterRead" and "RegisterWrite", the RAM commands (console
// commands), a register read that is named like a keyword, and a print filter over the
// messenger that the console takes for its output only while it says it supports prints.
std::vector<IKV_DatabaseObjectPtr> chipFeatures(uint16_t port)
{
    std::vector<IKV_DatabaseObjectPtr> features = serverchip::serialOneEntries(port);
    // Entries refer to each other by text: the accessor's Read and Write repeat the names of the
    // two commands above it, and the print filter's Dependency names serial-one. Renaming one side
    // means renaming the other.
    features.insert(features.end(), {
        commandEntry(L"registerreadbydbo", L"RegisterReadByDBO", L"RegisterReadByDBO", {{L"WorkingMode", L"16bit"}}),
        commandEntry(L"registerwritebydbo", L"RegisterWriteByDBO", L"RegisterWriteByDBO", {{L"WorkingMode", L"16bit"}}),
        entry(L"cache", L"RegisterCache", {{L"FeatureType", L"RegisterCache"}, {L"CacheAllRegisters", L"true"}}),
        entry(L"accessor", L"RegisterAccessor",
              {{L"FeatureType", L"RegisterAccessor"}, {L"Read", L"RegisterReadByDBO"}, {L"Write", L"RegisterWriteByDBO"}}),
        commandEntry(L"registerread", L"RegisterReadByStr", L"RegisterRead"),
        commandEntry(L"registerwrite", L"RegisterWriteByStr", L"RegisterWrite"),
        commandEntry(L"ramwrite", L"RamWrite", L"RamWrite", {{L"ConsoleCommand", L"true"}}),
        commandEntry(L"ramread", L"RamRead", L"RamRead", {{L"ConsoleCommand", L"true"}}),
        commandEntry(L"batch-named", L"RegisterReadByStr", L"Batch"),
        entry(L"prints", L"PrintFilterMessenger",
              {{L"Dependency", L"serial-one"}, {L"FeatureType", L"Messenger"}, {L"SupportsPrints", L"false"}})});
    return features;
}

std::string currentFolder()
{
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, folder);
    return folder;
}

} // namespace

// ---- SinkWindow ----

SinkWindow::SinkWindow()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &SinkWindow::procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ConsoleTestSink";
    // The class stays registered after a window is destroyed, so a later SinkWindow in the same
    // process fails here and still creates its window from the earlier registration. That is why
    // the result is not checked.
    RegisterClassW(&windowClass);
    m_handle = CreateWindowW(windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             windowClass.hInstance, nullptr);
}

SinkWindow::~SinkWindow()
{
    DestroyWindow(m_handle);
}

// One record serves the whole process, because the static window procedure has no object to store
// into. Two sink windows alive together would mix their output.
LineRun& SinkWindow::received()
{
    static LineRun run;
    return run;
}

LRESULT CALLBACK SinkWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == Console::MID_EXECUTE_COMMAND_OUTPUT || message == Console::MID_EXECUTE_COMMAND_FINISHED) {
        // Attached without a copy, so this object frees the BSTR on leaving the block. The return
        // value 1 below tells the sender that the string was taken; with 0 it would be freed a
        // second time.
        const _bstr_t text(reinterpret_cast<BSTR>(lParam), false);
        LineRun& run = received();
        if (message == Console::MID_EXECUTE_COMMAND_OUTPUT) {
            // The length test also keeps out a null string, whose char pointer would be null and
            // must not be appended.
            if (wParam == 1 && text.length() > 0)
                run.output += static_cast<const char*>(text);
        } else {
            run.reported = true;
            // Counted besides the flag, so that a test can tell a second end report from the
            // first.
            ++run.reports;
            run.succeeded = wParam != 0;
            run.errorText = text.length() > 0 ? static_cast<const wchar_t*>(text) : L"";
        }
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// ---- BoardConsole ----

BoardConsole::BoardConsole()
    : m_com(COINIT_APARTMENTTHREADED), m_savedFolder(currentFolder()),
      m_data(std::make_unique<Console::TerminalData>()), m_view(*m_data, m_sink.handle())
{
    // The server compiles the chip database of the folder it inherits; one already running has another.
    writeChipDatabase(m_appData.file("Repository"));
    // Set before anything starts the server, since a process gets its environment when it is
    // created.
    SetEnvironmentVariableA("KAVREL_APPDATA_FOLDER", m_appData.path().c_str());
    servertest::waitUntilNoServerRuns();
    // The board has to run before the features are built: chipFeatures needs its data port.
    m_board = std::make_unique<boardsim::BoardSimProcess>();
    m_board->query("chip add 37");
    m_board->query("chip serial-one 37 on");
    m_board->query("chip set 37 100 12 34");

    m_chip = serverchip::serverProject(L"TCP_PLUGIN-CONNECTOR-UID-0", L"bus-tcp");
    IKV_PropertiesPtr(m_chip.project)->SetProperty(_bstr_t(L"ProjectName"), _bstr_t(L"ConsoleBench"));
    const IKV_MutableDatabaseObjectPtr description(entry(L"console-chip", nullptr, {{L"Name", L"ConsoleChip"}}));
    serverchip::connectComponent(m_chip, description, chipFeatures(m_board->dataPort()));

    // The model gets its project and component before the task group exists, so no line can be
    // executed against an empty model.
    m_data->setCurrentProject(m_chip.project);
    m_data->setCurrentComponent(m_chip.component);
    m_group = std::make_unique<Console::ExecuteCommandTaskGroup>(&m_view);
    // Relative names of typed lines are the test folder's.
    SetCurrentDirectoryA(m_folder.path().c_str());
}

BoardConsole::~BoardConsole()
{
    // Taken down in the reverse order of use: the group works through the view, and the view
    // refers to m_data. The chip's and the model's references must both be gone before the wait at
    // the end, as they can keep the server running.
    m_group.reset();
    if (m_chip.project)
        m_chip.project->Disconnect();
    m_chip = serverchip::ServerChip();
    m_data.reset();
    // Windows does not remove a folder that is a process's current one, so the test folder is left
    // before its member is destroyed.
    SetCurrentDirectoryA(m_savedFolder.c_str());
    // The repository folder goes once the server that maps its database has left.
    servertest::waitUntilNoServerRuns();
}

ztk::auto_ptr<Console::ExecuteCommandTask> BoardConsole::queue(const std::string& line)
{
    return Console::queueCommandTask(*m_group, line, &m_view);
}

LineRun BoardConsole::run(const std::string& line)
{
    // Cleared before queueing, or the previous line's report would end the wait at once. Lines
    // given to queue() earlier should have ended by now, since their messages would land in this
    // record too. After a timeout the expectation fails and whatever has arrived is returned.
    SinkWindow::received() = LineRun();
    queue(line);
    // The worker's SendMessageW returns only after this thread has handled the message, so the
    // wait must keep handling messages.
    EXPECT_TRUE(handleMessagesUntil([] { return SinkWindow::received().reported; })) << line;
    return SinkWindow::received();
}

std::vector<unsigned char> BoardConsole::imageBytes(unsigned long count)
{
    std::vector<unsigned char> bytes;
    // Byte 0 is 03 and byte 1 is 0a; byte 36 is 255, and byte 37 wraps from 262 to 06. The pattern
    // repeats after 256 bytes.
    for (unsigned long i = 0; i < count; ++i)
        bytes.push_back(static_cast<unsigned char>((i * 7 + 3) & 0xFF));
    return bytes;
}

void BoardConsole::writeImage(const std::string& path, unsigned long address, unsigned long count)
{
    IKV_BufferPtr buffer;
    if (FAILED(buffer.CreateInstance(L"CKavrelHelper7.BufferAccessor")))
        throw std::runtime_error("no BufferAccessor");
    kcl::detail::NewVariantArray values(static_cast<long>(count));
    const std::vector<unsigned char> bytes = imageBytes(count);
    for (unsigned long i = 0; i < count; ++i) {
        V_VT(&values.elements()[i]) = VT_UI1;
        V_UI1(&values.elements()[i]) = bytes[i];
    }
    // Ownership moves from the builder to `held`, so the array is destroyed on the throwing path
    // as well. The elements are filled before this point.
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> held(values.release());
    if (FAILED(buffer->SetMem(static_cast<long>(address), static_cast<long>(count), held.get())) ||
        FAILED(buffer->Save(_bstr_t(path.c_str()))))
        throw std::runtime_error("cannot write " + path);
}

// Failures come back as text in parentheses instead of an exception, so a failed comparison shows
// the reason. A file without bytes gives an empty string.
std::string BoardConsole::fileBytes(const std::string& path)
{
    IKV_BufferPtr buffer;
    if (FAILED(buffer.CreateInstance(L"CKavrelHelper7.BufferAccessor")) || FAILED(buffer->Load(_bstr_t(path.c_str()))))
        return "(no file)";
    SAFEARRAY* data = nullptr;
    if (FAILED(buffer->get_Data(&data)))
        return "(no data)";
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> held(data);
    void* raw = nullptr;
    SafeArrayAccessData(data, &raw);
    std::string text;
    for (ULONG i = 0; i < data->rgsabound[0].cElements; ++i) {
        // Room for two hex digits and the terminator; bytes 3 and 10 become "03 0a".
        char part[4];
        std::snprintf(part, sizeof part, "%02x", kcl::detail::toByte(static_cast<VARIANT*>(raw)[i]));
        text += (text.empty() ? "" : " ") + std::string(part);
    }
    // Unlocked before `held` goes out of scope, because SafeArrayDestroy refuses a locked array.
    SafeArrayUnaccessData(data);
    return text;
}

void BoardConsole::writeText(const std::string& path, const std::string& text)
{
    // Binary mode keeps line ends as the test gives them; text mode would turn "\n" into "\r\n".
    std::ofstream(path, std::ios::binary) << text;
}

long BoardConsole::openTransactions()
{
    SAFEARRAY* transactions = nullptr;
    // A failed call or a missing array gives -1, which keeps it apart from 0 for no open
    // transactions.
    if (FAILED(IKV_TransactionManagerPtr(m_chip.project)->GetTransactions(&transactions)) || !transactions)
        return -1;
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> held(transactions);
    return static_cast<long>(transactions->rgsabound[0].cElements);
}

} // namespace consoletest
