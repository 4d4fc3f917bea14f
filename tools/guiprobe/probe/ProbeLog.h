// What the probe's reports share: the answer lines appended to the probe's log file, window
// handles as the driver writes them, texts narrowed for the log.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace Zcm {
class CompMgrImp;
}

namespace guiprobe {

// Appends the line to the file KV_GUI_PROBE_LOG names (nothing without one).
void log(const std::string& line);
// The failure line of a call that returned the HRESULT: "failed 0x8001010d".
std::string failure(HRESULT hr);

// A window handle written in decimal.
inline HWND handleOf(const std::string& text)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(text)));
}

// Characters outside ASCII as '?'.
inline std::string narrow(const std::wstring& wide)
{
    std::string out;
    for (const wchar_t c : wide)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

inline std::string placeText(const RECT& rect)
{
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom);
}

// The program's component manager; not counted: it outlives the modules it loads, and a module
// that held it would let it go only while the manager unloads that module.
Zcm::CompMgrImp& components();

// The reports on the program's windows (WindowReports.cpp).
void logPanel(HWND frame);
void logGrid(HWND window);
void logList(HWND window);
void logCombo(HWND combo);
void logMenuBar(HWND frame);
void logPopup();

// The reports on the program's state through its components (ProgramReports.cpp).
void logIds(const std::string& names);
void logMemory(const std::string& runCaption);
void logTransactions();
void logNewDocument();
void logDocuments();
void logOpen(const std::string& path);

} // namespace guiprobe
