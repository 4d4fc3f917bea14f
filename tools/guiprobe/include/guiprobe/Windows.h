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
// The visible top-level windows of the process.
std::vector<HWND> processWindows(DWORD process);
// The first window below the parent (at any depth) with the control id (0: any) and text (null: any).
HWND descendant(HWND parent, int id, const char* text = nullptr);
// The first window below the parent (at any depth) that matches.
HWND descendantWhere(HWND parent, const std::function<bool(HWND)>& matches);
HWND descendantOfClass(HWND parent, const char* className);
// The MDI client's child windows.
std::vector<HWND> mdiChildren(HWND frame);
// The MDI client's child windows whose title is the title, or ends with the suffix.
std::vector<HWND> worksheetsTitled(HWND frame, const std::string& title);
std::vector<HWND> worksheetsEndingWith(HWND frame, const std::string& suffix);
// The active MDI child; null without one.
HWND activeWorksheet(HWND frame);
// The MDI child maximised, as its maximise button does it (posted).
void maximiseWorksheet(HWND frame, HWND worksheet);
// The window that has the keyboard focus in the thread of the window.
HWND focusOf(HWND window);

// The window's title and class, read without sending it a message.
std::string titleOf(HWND window);
std::string classOf(HWND window);
bool endsWith(const std::string& text, const std::string& suffix);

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
// The clipboard's data of the registered format, as text; empty when it holds none.
std::string clipboardText(const char* format);
// The text on the clipboard; what else it holds emptied first, unless kept.
void putClipboardText(const std::string& text, bool keepOthers = false);

// What a key that copies puts on the clipboard: made before the key, it opens the clipboard only
// once the program has begun to change it (the clipboard's sequence number moved on). A reader
// that opens the clipboard while an edit box of the program copies keeps that copy out (the edit
// control does not retry) or leaves the plain text of an earlier copy behind.
class ClipboardChange {
public:
    ClipboardChange();
    bool seen() const;
    // Empty until the change is seen.
    std::string text() const;
    std::string text(const char* format) const;

private:
    unsigned long sequence;
};

// A list view of another process, read and changed through memory in that process (a message's
// structure cannot cross the process boundary otherwise).
class RemoteList {
public:
    explicit RemoteList(HWND list);
    ~RemoteList();
    RemoteList(const RemoteList&) = delete;
    RemoteList& operator=(const RemoteList&) = delete;

    bool ready() const { return memory != nullptr; }
    int count() const;
    std::string text(int row) const;
    // The row's check box (the state image) is ticked.
    bool checked(int row) const;
    void setChecked(int row, bool on) const;

private:
    HWND list;
    HANDLE process = nullptr;
    char* memory = nullptr;
};

// The text's lines without their line ends.
std::vector<std::string> linesOf(const std::string& text);

} // namespace guiprobe
