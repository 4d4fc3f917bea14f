// A console against the core: CKavrel.exe (out of process) with a chip component whose features
// reach the test's own boardsim.exe over serial-one on "TcpIn", its registers named by a chip
// database written into the server's repository; a model current on that chip, and a command
// worker whose output and end reports go to a sink window of the test thread.
#pragma once

#include "ExecuteCommandTask.h"
#include "TestObjects.h"

#include "boardsim/BoardSimProcess.h"
#include "boardsim/ServerChip.h"
#include "cmn/testing/TempFolder.h"
#include "kcl/ScopedCoInitialize.h"

#include <memory>
#include <string>
#include <vector>

namespace consoletest {

// What the sink window was sent.
struct LineRun {
    std::string output;
    bool reported = false;
    int reports = 0;
    bool succeeded = false;
    std::wstring errorText;
};

// A message-only window that takes the console's two messages as the console view does.
class SinkWindow {
public:
    SinkWindow();
    ~SinkWindow();
    HWND handle() const { return m_handle; }

    static LineRun& received();

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND m_handle;
};

// The sink window as the console view, with a fixed line width.
class SinkView : public Console::WindowCommandView {
public:
    SinkView(Console::TerminalData& data, HWND window) : WindowCommandView(data, window, nullptr) {}
    int lineWidth() override { return 80; }
};

class BoardConsole {
public:
    // Register REG_A at 0x100 holds 0x1234 on the board; REG_B is at 0x102.
    BoardConsole();
    ~BoardConsole();

    // Runs the line on the worker and waits for its end report.
    LineRun run(const std::string& line);
    // Queues the line and returns at once.
    ztk::auto_ptr<Console::ExecuteCommandTask> queue(const std::string& line);

    // The board's bytes from its control channel ("chip get", "ram-get"), as "12 34".
    std::string board(const std::string& command) { return m_board->query(command); }
    // A file of the test's own folder.
    std::string file(const std::string& name) const { return m_folder.file(name); }
    const std::string& folder() const { return m_folder.path(); }
    // An Intel HEX image of `count` bytes from `address` (byte i is (i * 7 + 3) & 0xFF).
    void writeImage(const std::string& path, unsigned long address, unsigned long count);
    static std::vector<unsigned char> imageBytes(unsigned long count);
    // The bytes of a HEX or binary file, as "12 34".
    static std::string fileBytes(const std::string& path);
    void writeText(const std::string& path, const std::string& text);

    serverchip::ServerChip& chip() { return m_chip; }
    Console::TerminalData& data() { return *m_data; }
    Console::ExecuteCommandTaskGroup& group() { return *m_group; }
    // The project's open transactions.
    long openTransactions();

private:
    kcl::ScopedCoInitialize m_com;
    cmn::testing::TempFolder m_appData;
    cmn::testing::TempFolder m_folder;
    std::string m_savedFolder;
    std::unique_ptr<boardsim::BoardSimProcess> m_board;
    serverchip::ServerChip m_chip;
    // Goes before the fixture waits for the server to leave, with what it holds of the core.
    std::unique_ptr<Console::TerminalData> m_data;
    SinkWindow m_sink;
    SinkView m_view;
    std::unique_ptr<Console::ExecuteCommandTaskGroup> m_group;
};

} // namespace consoletest
