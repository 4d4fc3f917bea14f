// Driving another process's windows as a user does: finding them, reading their text, clicks,
// commands and the clipboard.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace guiprobe {

// Polls the condition every 50 ms until it holds or the time is up; the last answer.
bool waitFor(const std::function<bool()>& condition, int seconds = 60);

// A visible top-level window of the process with the class and title (null: any).
HWND processWindow(DWORD process, const char* className, const char* title);
// The first window below the parent (at any depth) with the control id (0: any) and text (null: any).
HWND descendant(HWND parent, int id, const char* text = nullptr);
// The MDI client's child windows.
std::vector<HWND> mdiChildren(HWND frame);

// The whole text, asked with WM_GETTEXT (answered by the window's own thread).
std::string textOf(HWND window);
void setText(HWND window, const std::string& text);
// A click of the left button at the point of the window's client area.
void click(HWND window, POINT at);
void postCommand(HWND window, unsigned id);
// Sent: the command has run when this returns.
void sendCommand(HWND window, unsigned id);
// Characters posted to the window as typed, then the Enter key when asked.
void type(HWND window, const std::string& text, bool enter);
std::string clipboardText();

// The text's lines without their line ends.
std::vector<std::string> linesOf(const std::string& text);

} // namespace guiprobe
