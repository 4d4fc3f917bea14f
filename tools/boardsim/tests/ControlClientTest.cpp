// The control channel's console client, as a script runs it.
#include "boardsim/BoardSimProcess.h"

#include <gtest/gtest.h>

#include <string>

using namespace boardsim;

namespace {

// Runs boardsimctl.exe against a live BoardSimProcess and checks what a script would see: the
// printed replies and the exit code. runClient starts the program with a pipe as its output,
// drains the pipe, waits for the exit and returns both in a ClientRun. The test then asks the
// board directly through query, so the commands' effect is checked apart from the client's own
// report.
struct ClientRun {
    DWORD exitCode;
    std::string output;
};

// boardsimctl.exe with the arguments (each quoted), its standard output and exit code.
ClientRun runClient(const std::string& arguments)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    EXPECT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    OwnedHandle output(readEnd);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    std::wstring line = L"\"" + programFolder() + L"boardsimctl.exe\" " + std::wstring(arguments.begin(), arguments.end());
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &startup, &process);
    // The child now has its own copy. While this one stayed open, ReadFile below would find a
    // writer left and block instead of reporting the end of the pipe.
    CloseHandle(writeEnd);
    EXPECT_TRUE(started);
    ClientRun run{~0u, {}};
    if (!started)
        return run;
    OwnedHandle thread(process.hThread);
    OwnedHandle child(process.hProcess);
    char buffer[4096];
    DWORD count = 0;
    // Drain before waiting: a child that filled the pipe would block in its write and not exit.
    while (ReadFile(output.get(), buffer, sizeof buffer, &count, nullptr) && count > 0)
        run.output.append(buffer, count);
    EXPECT_EQ(WaitForSingleObject(child.get(), 10000), WAIT_OBJECT_0);
    GetExitCodeProcess(child.get(), &run.exitCode);
    std::string::size_type at;
    while ((at = run.output.find('\r')) != std::string::npos)
        run.output.erase(at, 1);
    return run;
}

} // namespace

TEST(ControlClient, RunsEachCommandAndStopsAtTheFirstError)
{
    BoardSimProcess board;
    const std::string port = std::to_string(board.controlPort());
    const ClientRun good = runClient(port + " \"i2c add registers 40\" \"i2c set 40 10 aa 55\" \"i2c get 40 10 2\"");
    EXPECT_EQ(good.exitCode, 0u);
    EXPECT_EQ(good.output, "ok\nok\nok aa 55\n");
    EXPECT_EQ(board.query("i2c get 40 11 1"), "55");

    const ClientRun bad = runClient(port + " \"pipe nonsense\" \"i2c set 40 10 00\"");
    EXPECT_EQ(bad.exitCode, 1u);
    EXPECT_EQ(bad.output.rfind("error", 0), 0u) << bad.output;
    // The set after the failed command did not take effect, or register 10 would read 00.
    EXPECT_EQ(board.query("i2c get 40 10 1"), "aa");

    EXPECT_EQ(runClient("0 \"pipe connected\"").exitCode, 2u);
    EXPECT_EQ(runClient(port).exitCode, 2u);
}
