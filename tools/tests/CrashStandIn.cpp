// Crashing stand-ins for the crash report test (crash-report), and the watch over one of them.
//   harness_crash[_gui] crash       a page fault at once (harness_crash_gui: a windowed program,
//                                   which starts without a console and shows no window)
//   harness_crash watch <program> detached|console
//                                   starts the program beside this one with this one's output,
//                                   without a console (as a windowed program starts from a shell
//                                   and COM starts a server) or in this one's; says every window
//                                   that shows on the desktop until it ends; exit code 1 when it
//                                   still runs after 60 s (then ended)
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

namespace {

constexpr DWORD kPatienceMs = 60000;

// A write outside any process's space (a write to address 0 does not always fault under Wine).
void crash()
{
    volatile int* nowhere = reinterpret_cast<volatile int*>(std::uintptr_t{0xdead} << 48);
    *nowhere = 1;
}

std::string folderOfThisProgram()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

std::set<HWND> shown;

BOOL CALLBACK noteShown(HWND window, LPARAM)
{
    if (!IsWindowVisible(window) || !shown.insert(window).second)
        return TRUE;
    char title[256] = "";
    char className[256] = "";
    GetWindowTextA(window, title, sizeof title);
    GetClassNameA(window, className, sizeof className);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    std::printf("window '%s' (%s) of process %lu\n", title, className, process);
    std::fflush(stdout);
    return TRUE;
}

int watch(const std::string& program, bool detached)
{
    EnumWindows(noteShown, 0);
    const size_t before = shown.size();
    std::string command = "\"" + folderOfThisProgram() + program + "\" crash";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, detached ? DETACHED_PROCESS : 0, nullptr,
                        nullptr, &startup, &child)) {
        std::printf("%s did not start (error %lu)\n", program.c_str(), GetLastError());
        return 1;
    }
    CloseHandle(child.hThread);
    // Polled often: winedbg's console window lives about a second.
    const DWORD start = GetTickCount();
    while (WaitForSingleObject(child.hProcess, 5) == WAIT_TIMEOUT && GetTickCount() - start < kPatienceMs)
        EnumWindows(noteShown, 0);
    const bool ended = WaitForSingleObject(child.hProcess, 0) == WAIT_OBJECT_0;
    if (!ended)
        TerminateProcess(child.hProcess, 1);
    CloseHandle(child.hProcess);
    std::printf("%s %s after %lu ms; windows shown: %zu\n", program.c_str(), ended ? "ended" : "still ran, ended",
                GetTickCount() - start, shown.size() - before);
    return ended ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "crash") {
        std::printf("crashing\n");
        std::fflush(stdout);
        crash();
    }
    if (mode == "watch" && argc == 4)
        return watch(argv[2], std::string(argv[3]) == "detached");
    std::fprintf(stderr, "usage: harness_crash crash | harness_crash watch <program> detached|console\n");
    return 2;
}
