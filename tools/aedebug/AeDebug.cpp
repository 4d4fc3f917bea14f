// The automatic debugger of our Wine prefixes (AeDebug "Debugger"): a crashed process starts it
// as "kvaedebug <pid> <event>", and it runs Wine's "winedbg --auto <pid> <event>" with no console
// and the crashed process's output, then waits for it. Started by a process without a console
// (a windowed program, a COM server), winedbg would get a console of its own: a window titled
// "Wine Debugger" on the process's display, which takes the report away from the output.
// This program has no console either (a windowed program that shows no window).
#include <windows.h>

#include <string>

namespace {

// The command line after the program's own name, with its leading blank.
const wchar_t* arguments()
{
    const wchar_t* line = GetCommandLineW();
    for (bool quoted = false; *line && (quoted || (*line != L' ' && *line != L'\t')); ++line)
        if (*line == L'"')
            quoted = !quoted;
    return line;
}

bool usable(HANDLE handle)
{
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Where the crashed process writes its errors (Wine's crash line goes beside them), else its output.
HANDLE reportHandle()
{
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    return usable(errors) ? errors : GetStdHandle(STD_OUTPUT_HANDLE);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    std::wstring command = std::wstring(L"winedbg.exe --auto") + arguments();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = startup.hStdError = reportHandle();
    PROCESS_INFORMATION debugger{};
    // The handles inherited: the crashed process's event, which winedbg signals once attached.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr, &startup,
                        &debugger))
        return 1;
    CloseHandle(debugger.hThread);
    // The crashed process waits for winedbg's signal or this program's end: ending first would
    // let it end before winedbg has attached.
    WaitForSingleObject(debugger.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(debugger.hProcess, &code);
    CloseHandle(debugger.hProcess);
    return static_cast<int>(code);
}
