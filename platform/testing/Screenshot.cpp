/*
 * Takes a picture of the display from a Windows test program running under Wine, with a Unix shell
 * command doing the capture. takeScreenshot brings the window forward, starts the command and then
 * watches for the finished file. pumpFor keeps the window painting during both waits, and
 * windowsPath lets the Win32 file calls see the Unix path.
 */
#include "Screenshot.h"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace kvtest {

namespace {

// Wine's Z: drive stands for the Unix root, so /tmp/a.png becomes Z:\tmp\a.png. Each byte becomes
// one character, which suits ASCII paths.
std::wstring windowsPath(const std::string& unixPath)
{
    std::wstring path = L"Z:";
    for (char c : unixPath)
        path += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return path;
}

void pumpFor(DWORD milliseconds)
{
    DWORD start = GetTickCount();
    MSG msg;
    // The unsigned difference stays right when the tick count wraps to zero.
    while (GetTickCount() - start < milliseconds)
    {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

} // namespace

std::string takeScreenshot(void* hWnd, const std::string& name)
{
    const char* build = std::getenv("KV_BUILD_DIR");
    if (!build || !*build)
        return {};
    const std::string folder = std::string(build) + "/artifacts";
    const std::string target = folder + "/" + name + ".png";
    HWND window = static_cast<HWND>(hWnd);
    if (window)
    {
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        SetForegroundWindow(window);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    pumpFor(300);
    // A picture left by an earlier run would end the wait below at once and be returned as the new
    // one.
    DeleteFileW(windowsPath(target).c_str());
    // Written under a temporary name and renamed when complete: the file appears whole.
    // A name with slashes lands in a sub-folder of artifacts.
    const std::string targetFolder = target.substr(0, target.rfind('/'));
    // The steps are joined by &&, so a failed capture is never renamed and the wait runs out.
    std::string command = "/bin/sh -c \"mkdir -p '" + targetFolder + "' && import -window root '" + target +
                          ".tmp.png' && mv '" + target + ".tmp.png' '" + target + "'\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA("/bin/sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return {};
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Wine's handle of a Unix process tells nothing: wait for the file, keeping the window painted.
    for (int i = 0; i < 200; ++i)
    {
        if (GetFileAttributesW(windowsPath(target).c_str()) != INVALID_FILE_ATTRIBUTES)
            break;
        pumpFor(100);
    }
    if (window)
        SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return GetFileAttributesW(windowsPath(target).c_str()) != INVALID_FILE_ATTRIBUTES ? target : std::string();
}

} // namespace kvtest
