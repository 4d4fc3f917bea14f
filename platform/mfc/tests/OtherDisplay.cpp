/*
 * Starts an Xvfb server, runs Unix shell lines and Windows programs on it, and counts its clients
 * through the server's open sockets. The link between the Windows process and the Unix side is a
 * scratch folder known by both its Windows and its Unix path: shell lines write their output and
 * status there, and the waiting code polls for those files while it handles messages. The
 * constructor must have found the display number before programs can be started, and the socket
 * count it takes then is the base for later client counts.
 */
#include "OtherDisplay.h"

#include "HandleMessages.h"
#include "Screenshot.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace displaytest {

namespace {

bool fileExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string contentOf(const std::string& path)
{
    std::string text;
    // Sharing read, write and delete lets the file be opened while a shell or the server still has
    // it open for writing.
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return text;
    char buffer[4096];
    DWORD read = 0;
    // At the end of the file ReadFile succeeds with zero bytes, so the count has to end the loop
    // too.
    while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read)
        text.append(buffer, read);
    ::CloseHandle(file);
    return text;
}

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Wine's path of the Windows path on the Unix side.
std::string unixPathOf(const std::string& windowsPath)
{
    using ToUnix = char*(CDECL*)(const WCHAR*);
    // Wine's kernel32 exports this function; where the lookup gives null the path stays empty, and
    // the constructor then starts no server.
    auto toUnix = reinterpret_cast<ToUnix>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name"));
    std::wstring wide(windowsPath.begin(), windowsPath.end());
    char* unix = toUnix ? toUnix(wide.c_str()) : nullptr;
    std::string path = unix ? unix : "";
    if (unix)
        ::HeapFree(::GetProcessHeap(), 0, unix);
    return path;
}

// The folder and the files in it.
void removeFolder(const std::string& folder)
{
    // An empty folder would turn the pattern into "\*", the root of the current drive, and its
    // files would be deleted.
    if (folder.empty())
        return;
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA((folder + "\\*").c_str(), &found);
    for (bool more = search != INVALID_HANDLE_VALUE; more; more = ::FindNextFileA(search, &found))
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ::DeleteFileA((folder + "\\" + found.cFileName).c_str());
    if (search != INVALID_HANDLE_VALUE)
        ::FindClose(search);
    ::RemoveDirectoryA(folder.c_str());
}

// A new folder in the prefix's temporary folder: one per test process and display.
std::string newScratchFolder()
{
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    // CreateDirectory fails on a name that exists, so a second display in the same process moves
    // on from "-0" to "-1".
    for (unsigned n = 0; n < 1000; ++n)
    {
        std::ostringstream name;
        name << temp << "kv-display-" << ::GetCurrentProcessId() << "-" << n;
        if (::CreateDirectoryA(name.str().c_str(), nullptr))
            return name.str();
    }
    return {};
}

// Starts the Unix program; Wine gives no handle of it.
bool startUnixProgram(const char* program, std::string commandLine, const std::string& environment)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(program, commandLine.data(), nullptr, nullptr, FALSE, 0, const_cast<char*>(environment.c_str()),
                          nullptr, &startup, &process))
        return false;
    // Either handle may be null for a Unix program, hence the check before closing.
    for (HANDLE handle : {process.hThread, process.hProcess})
        if (handle)
            ::CloseHandle(handle);
    return true;
}

// DISPLAY of this process set to the display while it lives (for helpers that start programs
// with the process's own environment).
class DisplayVariable
{
public:
    explicit DisplayVariable(const std::string& display)
    {
        char value[256] = {};
        had = ::GetEnvironmentVariableA("DISPLAY", value, sizeof value) > 0;
        previous = value;
        ::SetEnvironmentVariableA("DISPLAY", display.c_str());
    }
    // A null value removes the variable, which restores the state where DISPLAY was unset.
    ~DisplayVariable() { ::SetEnvironmentVariableA("DISPLAY", had ? previous.c_str() : nullptr); }

private:
    bool had;
    std::string previous;
};

} // namespace

// The initialisers depend on the members' declaration order: scratch is made before its Unix path
// is asked for.
OtherDisplay::OtherDisplay() : scratch(newScratchFolder()), scratchUnix(unixPathOf(scratch))
{
    if (scratch.empty() || scratchUnix.empty())
        return;
    // -terminate: once its last client has gone the server ends by itself, also after a crash.
    const std::string number = scratchUnix + "/display";
    // The server writes its chosen number to descriptor 3, which the shell sends to the file; echo
    // $! gives the background server's process id as the line's output.
    if (!run("Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -terminate 3>'" + number +
             "' </dev/null >/dev/null 2>&1 & echo $!", &serverPid))
        return;
    std::string found;
    // The shell creates the file before the server writes to it, so the wait is for content, not
    // for existence. A content of "7" and a line end becomes ":7".
    if (!kvtest::handleMessagesUntil([&] { return !(found = trimmed(contentOf(scratch + "\\display"))).empty(); }, 10000))
        return;
    display = ":" + found;
    listening = serverSockets();
}

OtherDisplay::~OtherDisplay()
{
    // The kills go through run, which needs the scratch folder for its files, so the folder is
    // removed last.
    for (const std::string& client : held)
        run("kill " + client);
    if (!serverPid.empty())
        run("kill " + serverPid);
    removeFolder(scratch);
}

std::string OtherDisplay::environment() const
{
    std::string block;
    char* own = ::GetEnvironmentStringsA();
    // The block is a row of null-terminated entries closed by an empty one. Comparing eight
    // characters includes the equals sign, so a name that merely begins with DISPLAY is kept.
    for (const char* entry = own; *entry; entry += std::strlen(entry) + 1)
        if (_strnicmp(entry, "DISPLAY=", 8) != 0)
            block.append(entry).push_back('\0');
    ::FreeEnvironmentStringsA(own);
    if (!display.empty())
        block.append("DISPLAY=" + display).push_back('\0');
    block.push_back('\0');
    return block;
}

bool OtherDisplay::run(const std::string& line, std::string* output) const
{
    // A new number for each run keeps an earlier run's status file from ending this wait.
    const std::string name = "run" + std::to_string(++runs);
    const std::string out = scratchUnix + "/" + name + ".out";
    const std::string status = scratchUnix + "/" + name + ".status";
    // Nothing of the line keeps the test's own output open; the status file appears whole.
    const std::string command = "/bin/sh -c \"exec </dev/null >'" + out + "' 2>/dev/null; " + line + "; echo $? >'" +
                                status + ".tmp'; mv '" + status + ".tmp' '" + status + "'\"";
    if (!startUnixProgram("/bin/sh", command, environment()))
        return false;  // the status file tells the end
    const std::string statusFile = scratch + "\\" + name + ".status";
    if (!kvtest::handleMessagesUntil([&] { return fileExists(statusFile); }, 20000))
        return false;
    if (output)
        *output = trimmed(contentOf(scratch + "\\" + name + ".out"));
    // The status is that of the line's last command: for a line ending in "& echo $!" it tells
    // that echo worked, not that the background program did.
    return trimmed(contentOf(statusFile)) == "0";
}

std::vector<std::uintptr_t> OtherDisplay::viewableWindows(const std::string& nameExpression) const
{
    std::string output;
    run("xdotool search --onlyvisible --name '" + nameExpression + "'", &output);
    std::vector<std::uintptr_t> windows;
    std::istringstream lines(output);
    for (unsigned long long id = 0; lines >> id;)
        windows.push_back(static_cast<std::uintptr_t>(id));
    return windows;
}

int OtherDisplay::serverSockets() const
{
    std::string count;
    // Each socket shows as one "socket:" link in the server's /proc folder. grep ends with status
    // 1 when it counts none, so that case gives -1 as well.
    if (serverPid.empty() || !run("ls -l /proc/" + serverPid + "/fd | grep -c socket", &count) || count.empty())
        return -1;
    return std::atoi(count.c_str());
}

int OtherDisplay::clients() const
{
    const int sockets = serverSockets();
    // With 2 sockets at the start and 5 now, 3 clients are connected.
    return sockets < 0 ? -1 : sockets - listening;
}

bool OtherDisplay::holdClients(unsigned count)
{
    while (held.size() < count)
    {
        const int before = clients();
        std::string pid;
        if (before < 0 || !run("xdotool sleep 3600 </dev/null >/dev/null 2>&1 & echo $!", &pid) || pid.empty())
            return false;
        // Recorded before the wait, so that the destructor also ends a client whose connection was
        // not seen in time.
        held.push_back(pid);
        if (!kvtest::handleMessagesUntil([&] { return clients() == before + 1; }, 10000))
            return false;
    }
    return true;
}

bool OtherDisplay::releaseLastClient()
{
    const int before = clients();
    // The lower bound of 1 covers the unknown count, -1, too.
    if (held.empty() || before < 1 || !run("kill " + held.back()))
        return false;
    held.pop_back();
    return kvtest::handleMessagesUntil([&] { return clients() == before - 1; }, 10000);
}

std::string OtherDisplay::screenshot(const std::string& name) const
{
    // Lives until the screenshot has been taken, then puts the process's DISPLAY back.
    DisplayVariable onThisDisplay(display);
    return kvtest::takeScreenshot(nullptr, name);
}

bool OtherDisplay::start(const std::string& program, const std::string& arguments) const
{
    char loader[MAX_PATH] = {};
    if (display.empty() || !::GetEnvironmentVariableA("WINELOADER", loader, MAX_PATH))
        return false;
    // The subshell puts the program in the background, so run returns without waiting for its end;
    // true does not tell that its window came up.
    return run("(" + std::string(loader) + " '" + unixPathOf(program) + "' " + arguments + " </dev/null >/dev/null 2>&1 &)");
}

Program::Program(HWND window)
{
    ::GetWindowThreadProcessId(window, &id);
    // The destructor waits on this handle and may terminate through it, hence the two rights.
    process = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id);
}

Program::~Program()
{
    if (!process)
        return;
    ::EnumWindows(
        [](HWND window, LPARAM processId) {
            // The lambda captures nothing, as a Windows callback requires, so the process id
            // travels in the LPARAM. WM_CLOSE is posted, so a hung program cannot block the loop.
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == static_cast<DWORD>(processId))
                ::PostMessageA(window, WM_CLOSE, 0, 0);
            return TRUE;
        },
        static_cast<LPARAM>(id));
    if (::WaitForSingleObject(process, 10000) != WAIT_OBJECT_0)
        ::TerminateProcess(process, 1);
    ::CloseHandle(process);
}

// The low 21 bits number the client's own resources: 0x600003 shifted by 21 gives client 3.
unsigned clientIndexOf(std::uintptr_t xId) { return static_cast<unsigned>(xId >> 21) & 0xFF; }

std::uintptr_t xWindowOf(HWND window) { return reinterpret_cast<std::uintptr_t>(::GetPropA(window, "__wine_x11_whole_window")); }

std::uintptr_t desktopClipWindow()
{
    return reinterpret_cast<std::uintptr_t>(::GetPropA(::GetDesktopWindow(), "__wine_x11_clip_window"));
}

} // namespace displaytest
