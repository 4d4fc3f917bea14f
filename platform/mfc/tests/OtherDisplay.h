// An X display of the test's own beside its slot's: an Xvfb the test starts, where the programs
// it starts there show their windows and its shell lines (xdotool, ImageMagick) act, while the
// Wine session's desktop process (explorer.exe) stays on the slot's display. Under Wine a Unix
// program gets the environment CreateProcess hands it, DISPLAY too; a Windows program keeps its
// parent's Unix environment, whatever its Windows one says, so it is started from a shell.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace displaytest {

class OtherDisplay
{
public:
    // Starts the Xvfb and waits for it; name() is empty when it did not come up.
    OtherDisplay();
    ~OtherDisplay();
    OtherDisplay(const OtherDisplay&) = delete;
    OtherDisplay& operator=(const OtherDisplay&) = delete;

    const std::string& name() const { return display; }  // ":<n>"

    // Runs the shell line (no double quotes in it) on this display and waits, at most 20 s, for
    // its end; true when it ended with status 0. The output gets what it wrote (end of line cut).
    bool run(const std::string& line, std::string* output = nullptr) const;
    // The X ids of the viewable (mapped) windows whose name matches the regular expression.
    std::vector<std::uintptr_t> viewableWindows(const std::string& nameExpression) const;
    // The whole display as <build>/artifacts/<name>.png (kvtest::takeScreenshot); its path or "".
    std::string screenshot(const std::string& name) const;

    // The X clients connected to the server now (its sockets but the listening ones); -1 when
    // that is not known.
    int clients() const;
    // Connects idle X clients (xdotool sleep) one after the other until it holds the count of
    // them: the server hands a new client the lowest free client index, so on a display without
    // other clients they hold the indices 1 to count. True once all of them are connected.
    bool holdClients(unsigned count);
    // Ends the held client that came last and waits until the server has closed its connection:
    // its index is the lowest free one again. True once that is so.
    bool releaseLastClient();

    // Starts the Windows program with the arguments (no quotes in them) on this display, in the
    // background, through Wine's loader: a Wine process started by a Wine process keeps its
    // parent's Unix environment, whatever DISPLAY its Windows one names. True when it was started.
    bool start(const std::string& program, const std::string& arguments) const;

private:
    std::string environment() const;  // the process's own, DISPLAY replaced
    int serverSockets() const;         // -1 when not known

    std::string scratch;  // a folder of the prefix's temporary folder (Windows path)
    std::string scratchUnix;
    std::string display;
    std::string serverPid;
    int listening = 0;                // the server's sockets before any client
    std::vector<std::string> held;    // process ids of the held clients
    mutable unsigned runs = 0;
};

// The program of a top-level window, asked to close when this goes (WM_CLOSE to its top-level
// windows), else ended after 10 s.
class Program
{
public:
    explicit Program(HWND window);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

private:
    DWORD id = 0;
    HANDLE process = nullptr;
};

// The client index in an X id, for a server of the default 256 clients (bits 21 to 28).
unsigned clientIndexOf(std::uintptr_t xId);
// The X window of a top-level window (the X11 driver's property), 0 when it has none.
std::uintptr_t xWindowOf(HWND window);
// The X id of the clip window of the session's desktop process, through which the X11 driver of
// every process clips the cursor (ClipCursor), 0 when there is none.
std::uintptr_t desktopClipWindow();

} // namespace displaytest
