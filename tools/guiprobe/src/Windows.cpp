/*
 * Finds, reads and drives windows that may belong to another process. Searches walk the top-level
 * windows or a window's descendants, and waitFor polls until a condition holds. Input is posted
 * and returns at once, while most text and command calls are sent with a time limit, so a hung
 * window cannot block them for good. RemoteList keeps its message buffers in the list's own
 * process, and ClipboardChange reads the clipboard only if it has changed since the object was
 * made.
 */
#include "guiprobe/Windows.h"

#include <commctrl.h>

#include <cstring>
#include <sstream>

namespace guiprobe {
namespace {

// An id of 0 or a null text leaves that test out; match fills found with the first window that
// passes both.
struct Search {
    int id;
    const char* text;
    HWND found = nullptr;
};

// Returning TRUE goes on to the next window, FALSE ends the enumeration.
BOOL CALLBACK match(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<Search*>(param);
    if (search->id && GetDlgCtrlID(window) != search->id)
        return TRUE;
    if (search->text) {
        char text[256] = {};
        GetWindowTextA(window, text, sizeof text);
        if (lstrcmpA(text, search->text) != 0)
            return TRUE;
    }
    search->found = window;
    return FALSE;
}

} // namespace

// The condition is tested once more after the time is up, so 0 seconds still gives one look. The
// unsigned subtraction holds across a wrap of the tick count: from 0xFFFFFF00 to 0x100 is 0x200,
// or 512 ms.
bool waitFor(const std::function<bool()>& condition, int seconds)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < DWORD(seconds) * 1000;) {
        if (condition())
            return true;
        Sleep(50);
    }
    return condition();
}

HWND processWindow(DWORD process, const char* className, const char* title)
{
    // Passing the last window found makes FindWindowExA go on after it; a null class name or title
    // matches any.
    for (HWND found = nullptr; (found = FindWindowExA(nullptr, found, className, title)) != nullptr;) {
        DWORD owner = 0;
        GetWindowThreadProcessId(found, &owner);
        if (owner == process && IsWindowVisible(found))
            return found;
    }
    return nullptr;
}

std::vector<HWND> processWindows(DWORD process)
{
    std::vector<HWND> windows;
    for (HWND found = nullptr; (found = FindWindowExA(nullptr, found, nullptr, nullptr)) != nullptr;) {
        DWORD owner = 0;
        GetWindowThreadProcessId(found, &owner);
        if (owner == process && IsWindowVisible(found))
            windows.push_back(found);
    }
    return windows;
}

// EnumChildWindows also visits children of children, so the control may lie at any depth.
HWND descendant(HWND parent, int id, const char* text)
{
    Search search{id, text};
    EnumChildWindows(parent, match, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND descendantWhere(HWND parent, const std::function<bool(HWND)>& matches)
{
    // A lambda with captures cannot serve as a Windows callback, so the state travels through the
    // LPARAM. The enumeration ends before this function returns, which keeps the local walk alive
    // for it.
    struct Walk {
        const std::function<bool(HWND)>& matches;
        HWND found = nullptr;
    } walk{matches};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM param) -> BOOL {
            auto* w = reinterpret_cast<Walk*>(param);
            if (!w->matches(child))
                return TRUE;
            w->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&walk));
    return walk.found;
}

HWND descendantOfClass(HWND parent, const char* className)
{
    return descendantWhere(parent, [&](HWND child) { return classOf(child) == className; });
}

// Takes the direct children of the MDIClient window, in Z order; a frame without one gives an
// empty list.
std::vector<HWND> mdiChildren(HWND frame)
{
    std::vector<HWND> children;
    HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
    for (HWND child = client ? GetWindow(client, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

std::vector<HWND> worksheetsTitled(HWND frame, const std::string& title)
{
    std::vector<HWND> found;
    for (HWND child : mdiChildren(frame))
        if (titleOf(child) == title)
            found.push_back(child);
    return found;
}

std::vector<HWND> worksheetsEndingWith(HWND frame, const std::string& suffix)
{
    std::vector<HWND> found;
    for (HWND child : mdiChildren(frame))
        if (endsWith(titleOf(child), suffix))
            found.push_back(child);
    return found;
}

HWND activeWorksheet(HWND frame)
{
    HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
    return client ? reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)) : nullptr;
}

void maximiseWorksheet(HWND frame, HWND worksheet)
{
    PostMessageA(FindWindowExA(frame, nullptr, "MDIClient", nullptr), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(worksheet), 0);
}

// GetFocus sees only the calling thread's own input queue, so the focus is asked of the thread
// that owns the window. GetGUIThreadInfo fails unless cbSize is set.
HWND focusOf(HWND window)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

// Cut at 255 characters. For a control in another process GetWindowTextA does not fetch the text;
// textOf does, by message.
std::string titleOf(HWND window)
{
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string classOf(HWND window)
{
    char name[128] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string textOf(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 10000, &length))
        return {};
    // One more than the length, for the terminator WM_GETTEXT writes: a length of 5 needs 6 bytes.
    std::string text(length + 1, '\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                        10000, &copied);
    // The count copied leaves out the terminator and also fits a text that shrank between the two
    // messages.
    text.resize(copied);
    return text;
}

void setText(HWND window, const std::string& text)
{
    SendMessageTimeoutA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 10000,
                        nullptr);
}

void click(HWND window, POINT at)
{
    const LPARAM where = MAKELPARAM(at.x, at.y);
    PostMessageA(window, WM_MOUSEMOVE, 0, where);
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageA(window, WM_LBUTTONUP, 0, where);
}

// Returns before the command is handled, so one that opens a modal dialog does not hold the
// caller.
void postCommand(HWND window, unsigned id)
{
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// Waits until the command has been handled, for up to 20 seconds, so its result can be read next.
void sendCommand(HWND window, unsigned id)
{
    SendMessageTimeoutA(window, WM_COMMAND, MAKEWPARAM(id, 0), 0, SMTO_ABORTIFHUNG, 20000, nullptr);
}

void type(HWND window, const std::string& text, bool enter)
{
    // Without the cast a char of 0xE9 would be sign-extended to 0xFFFFFFE9 where char is signed.
    // The 1 is the repeat count.
    for (const char c : text)
        PostMessageA(window, WM_CHAR, static_cast<unsigned char>(c), 1);
    if (enter)
        PostMessageA(window, WM_KEYDOWN, VK_RETURN, 1);
}

std::string clipboardText()
{
    std::string text;
    if (!OpenClipboard(nullptr))
        return text;
    // The handle stays the clipboard's property: it is copied from before closing, and not freed.
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* chars = static_cast<const char*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

std::string clipboardText(const char* format)
{
    std::string text;
    // Registering a name already in use returns its existing id.
    const UINT id = RegisterClipboardFormatA(format);
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE data = GetClipboardData(id)) {
        if (const char* chars = static_cast<const char*>(GlobalLock(data))) {
            // Data in a registered format need not end in a null, so the block's size bounds the
            // scan.
            text.assign(chars, strnlen(chars, GlobalSize(data)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void putClipboardText(const std::string& text, bool keepOthers)
{
    if (!OpenClipboard(nullptr))
        return;
    if (!keepOthers)
        EmptyClipboard();
    // SetClipboardData needs movable memory, and after it succeeds the system owns the block, so
    // it is not freed here.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
}

// Takes both line endings: "a\r\nb\n" gives "a" and "b", with no empty line after the last
// newline.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The system does not carry the structs of list view messages across processes, so they must lie
// in the memory of the list's process. One block serves them: the item at its start, the text at
// offset 1024. If the process cannot be opened, memory is null and the calls that need it do
// nothing.
RemoteList::RemoteList(HWND list) : list(list)
{
    DWORD id = 0;
    GetWindowThreadProcessId(list, &id);
    process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
    memory = process ? static_cast<char*>(VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE)) : nullptr;
}

RemoteList::~RemoteList()
{
    if (memory)
        VirtualFreeEx(process, memory, 0, MEM_RELEASE);
    if (process)
        CloseHandle(process);
}

int RemoteList::count() const
{
    return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
}

// The zeroed item asks for column 0. The list fills the remote text buffer, which is then read
// back; the struct has this program's layout, so both processes need the same pointer size.
std::string RemoteList::text(int row) const
{
    if (!memory)
        return {};
    LVITEMA item{};
    item.pszText = memory + 1024;
    item.cchTextMax = 256;
    WriteProcessMemory(process, memory, &item, sizeof item, nullptr);
    SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(memory));
    char text[256] = {};
    // One byte less than the buffer is read, so the last stays zero and ends the text.
    ReadProcessMemory(process, memory + 1024, text, sizeof text - 1, nullptr);
    return text;
}

// A list view check box is a state image: 1 is unchecked, 2 is checked.
bool RemoteList::checked(int row) const
{
    return (SendMessageA(list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) ==
           INDEXTOSTATEIMAGEMASK(2);
}

void RemoteList::setChecked(int row, bool on) const
{
    if (!memory)
        return;
    LVITEMA item{};
    // The mask confines the change to the check box, leaving selection and focus as they are.
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(on ? 2 : 1);
    WriteProcessMemory(process, memory, &item, sizeof item, nullptr);
    SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(memory));
}

// Create this before the action that should fill the clipboard; a later one would already hold the
// new number.
ClipboardChange::ClipboardChange() : sequence(GetClipboardSequenceNumber()) {}

bool ClipboardChange::seen() const
{
    return GetClipboardSequenceNumber() != sequence;
}

// Empty while nothing has changed, so older clipboard text is not taken for the result.
std::string ClipboardChange::text() const
{
    return seen() ? clipboardText() : std::string();
}

std::string ClipboardChange::text(const char* format) const
{
    return seen() ? clipboardText(format) : std::string();
}

} // namespace guiprobe
