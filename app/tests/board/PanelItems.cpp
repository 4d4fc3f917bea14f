#include "PanelItems.h"

#include <commctrl.h>

#include <string>

#include "ProgramHarness.h"

namespace appkavreltest {
namespace {

constexpr int kPanelId = 1234;
constexpr UINT kToolId = 1;     // the panel's one tool, moved over the hot item
constexpr int kScanStep = 3;    // px: below the height of an item's line
constexpr SIZE_T kTextAt = 512; // the tool's text in the buffer, after its TOOLINFOA
constexpr SIZE_T kBufferSize = 4096;
const char* const kGroupTooltip = "Available actions for ";

// A buffer in the panel's process for the tooltip's answers.
class RemoteBuffer {
public:
    explicit RemoteBuffer(HWND window)
    {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
        address = process ? static_cast<char*>(VirtualAllocEx(process, nullptr, kBufferSize, MEM_COMMIT, PAGE_READWRITE))
                          : nullptr;
    }
    ~RemoteBuffer()
    {
        if (address)
            VirtualFreeEx(process, address, 0, MEM_RELEASE);
        if (process)
            CloseHandle(process);
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    bool usable() const { return address != nullptr; }
    char* at(SIZE_T offset) const { return address + offset; }
    bool write(SIZE_T offset, const void* data, SIZE_T size) const
    {
        return WriteProcessMemory(process, address + offset, data, size, nullptr) != FALSE;
    }
    bool read(SIZE_T offset, void* data, SIZE_T size) const
    {
        return ReadProcessMemory(process, address + offset, data, size, nullptr) != FALSE;
    }

private:
    HANDLE process = nullptr;
    char* address = nullptr;
};

void sendMouseMove(HWND panel, POINT at)
{
    POINT screen = at;
    ClientToScreen(panel, &screen);
    SetCursorPos(screen.x, screen.y);
    SendMessageTimeoutA(panel, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y), SMTO_ABORTIFHUNG, 10000, nullptr);
}

// The panel's tool: its text and rectangle; false when the tooltip has no such tool.
bool toolOf(HWND tooltip, HWND panel, const RemoteBuffer& buffer, std::string& text, RECT& rect)
{
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = panel;
    tool.uId = kToolId;
    tool.lpszText = buffer.at(kTextAt);
    const char nothing = 0;
    if (!buffer.write(0, &tool, sizeof tool) || !buffer.write(kTextAt, &nothing, 1))
        return false;
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(tooltip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(buffer.at(0)), SMTO_ABORTIFHUNG,
                             10000, &answer) ||
        !answer)
        return false;
    char shown[1024] = {};
    if (!buffer.read(0, &tool, sizeof tool) || !buffer.read(kTextAt, shown, sizeof shown - 1))
        return false;
    text = shown;
    rect = tool.rect;
    return true;
}

// The item under the mouse, after it moved there: the tool's text and rectangle; false when the
// tool is empty (no item there, or one without a tooltip).
bool hotItem(HWND tooltip, HWND panel, const RemoteBuffer& buffer, std::string& text, RECT& rect)
{
    return toolOf(tooltip, panel, buffer, text, rect) && !text.empty() && rect.bottom > rect.top;
}

// The panel's tooltip: among the tooltip windows of the panel's thread (owned by its frame, as
// popups are), the one that knows the panel's tool.
HWND tooltipOf(HWND panel, const RemoteBuffer& buffer)
{
    struct Search {
        std::vector<HWND> tooltips;
    } search;
    DWORD processId = 0;
    const DWORD thread = GetWindowThreadProcessId(panel, &processId);
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM parameter) {
            char name[64] = {};
            GetClassNameA(window, name, sizeof name);
            if (lstrcmpiA(name, TOOLTIPS_CLASSA) == 0)
                reinterpret_cast<Search*>(parameter)->tooltips.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    for (HWND tooltip : search.tooltips) {
        std::string text;
        RECT rect{};
        if (toolOf(tooltip, panel, buffer, text, rect))
            return tooltip;
    }
    return nullptr;
}

} // namespace

HWND workspacePanel(HWND frame)
{
    HWND found = nullptr;
    EnumChildWindows(
        frame,
        [](HWND window, LPARAM parameter) {
            if (GetDlgCtrlID(window) != kPanelId)
                return TRUE;
            *reinterpret_cast<HWND*>(parameter) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::vector<PanelItem> panelItems(HWND panel)
{
    std::vector<PanelItem> items;
    if (!panel)
        return items;
    const RemoteBuffer buffer(panel);
    const HWND tooltip = buffer.usable() ? tooltipOf(panel, buffer) : nullptr;
    if (!tooltip)
        return items;
    RECT client{};
    GetClientRect(panel, &client);
    const LONG x = (client.left + client.right) / 2;
    std::string group;
    LONG groupLeft = -1; // the groups' captions lead, their items are indented
    for (LONG y = client.top + 1; y < client.bottom;) {
        sendMouseMove(panel, {x, y});
        std::string text;
        RECT rect{};
        if (!hotItem(tooltip, panel, buffer, text, rect) || rect.top > y || rect.bottom <= y) {
            y += kScanStep;
            continue;
        }
        if (groupLeft < 0)
            groupLeft = rect.left;
        if (rect.left == groupLeft)
            group = text.rfind(kGroupTooltip, 0) == 0 ? text.substr(std::char_traits<char>::length(kGroupTooltip))
                                                      : std::string();
        else
            items.push_back({group, text, rect});
        y = rect.bottom + 1;
    }
    // The mouse leaves the panel, as after a user's look.
    sendMouseMove(panel, {client.right + 50, client.bottom + 50});
    return items;
}

bool findPanelItem(HWND panel, const std::string& tooltip, PanelItem& found, const std::string& group)
{
    for (const PanelItem& item : panelItems(panel))
        if (item.tooltip == tooltip && (group.empty() || item.group == group)) {
            found = item;
            return true;
        }
    return false;
}

bool panelItemShown(HWND panel, const std::string& tooltip, int seconds, const std::string& group)
{
    PanelItem shown;
    return waitFor([&] { return findPanelItem(panel, tooltip, shown, group); }, seconds);
}

void clickPanelItem(HWND panel, const PanelItem& item)
{
    const POINT at = item.centre();
    POINT screen = at;
    ClientToScreen(panel, &screen);
    SetCursorPos(screen.x, screen.y);
    const LPARAM where = MAKELPARAM(at.x, at.y);
    PostMessageA(panel, WM_MOUSEMOVE, 0, where);
    PostMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageA(panel, WM_LBUTTONUP, 0, where);
}

bool clickPanelItemWhenShown(HWND panel, const std::string& tooltip, int seconds, const std::string& group)
{
    // The panel may change between the look and the click (a group's items made again as the
    // project connects): the item must be where it was at the previous look, and under the
    // mouse right before the click.
    RECT previous{};
    return waitFor(
        [&] {
            PanelItem item;
            if (!findPanelItem(panel, tooltip, item, group))
                return false;
            const bool settled = EqualRect(&previous, &item.rect) != FALSE;
            previous = item.rect;
            if (!settled)
                return false;
            const RemoteBuffer buffer(panel);
            const HWND tooltipWindow = buffer.usable() ? tooltipOf(panel, buffer) : nullptr;
            sendMouseMove(panel, item.centre());
            std::string hot;
            RECT rect{};
            if (!tooltipWindow || !hotItem(tooltipWindow, panel, buffer, hot, rect) || hot != tooltip)
                return false;
            clickPanelItem(panel, item);
            return true;
        },
        seconds);
}

std::string describedPanel(HWND panel)
{
    std::string text;
    for (const PanelItem& item : panelItems(panel))
        text += item.group + "/" + item.tooltip + "; ";
    if (text.empty())
        text = "(no items) ";
    // Where the items end against what the panel shows: an item below the view is not found.
    RECT client{};
    GetClientRect(panel, &client);
    SCROLLINFO scroll{sizeof scroll, SIF_ALL};
    const bool scrolls = GetScrollInfo(panel, SB_VERT, &scroll) != FALSE;
    text += "(client " + std::to_string(client.right) + "x" + std::to_string(client.bottom);
    if (scrolls)
        text += ", scrolled " + std::to_string(scroll.nPos) + " of " + std::to_string(scroll.nMin) + ".." +
                std::to_string(scroll.nMax) + " by pages of " + std::to_string(scroll.nPage);
    return text + ")";
}

} // namespace appkavreltest
