// A component module that lets a program outside AppKavrel.exe see what the user sees where the
// window holds no readable text of its own. It adds nothing to the program: its hidden window
// "KavrelGuiProbe" answers WM_COPYDATA requests with lines appended to the file that
// KV_GUI_PROBE_LOG names, each answer between "<kind> begin" and "<kind> end":
//   "panel <frame>"  the workspace task panel of the main frame (a decimal handle): "group
//                    <id>|<caption>", then "item <id>|<caption>|<x>,<y>" for each of its items, the
//                    item's centre in the panel's client area;
//   "ids <name>..."  "id <name> <value>" for each command id bound by that name;
//   "grid <window>"  the rows of the register grid in that tree-list window: "row <depth>|<Name
//                    cell>|<Value cell>|<left>,<top>,<right>,<bottom> of the Name cell's text", an
//                    open row's children after it;
//   "menubar <frame>" the buttons of the main frame's menu bar: "button <index>|<kind>|<text>|
//                    <hidden>" with kind menu, icon (a maximised child's system menu), caption (its
//                    minimise, restore and close) or other;
//   "popup"          the menu that the program shows as a popup now (its "#32768" window):
//                    "entry <id>|<text>|<checked>|<grayed>", a separator as "entry 0|-|0|0".
#include <afxwin.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <sstream>
#include <string>

#include "Zcm/Component.h"
#include "Zfw/Msg.h"
#include "grid/RegistersCtrl.h"
#include <stingray.h>
#include "taskpanel.h"
#include "zfw/ctrl/TreeCtrl.h"

namespace {

constexpr UINT kPanelId = 1234;
constexpr const char* kWindowClass = "KavrelGuiProbe";

using Zfw::Ctrl::Object;

void log(const std::string& line)
{
    const char* path = std::getenv("KV_GUI_PROBE_LOG");
    if (!path || !*path)
        return;
    if (std::FILE* stream = std::fopen(path, "a")) {
        std::fprintf(stream, "%s\n", line.c_str());
        std::fclose(stream);
    }
}

HWND handleOf(const std::string& text)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(text)));
}

std::string narrow(const std::wstring& wide)
{
    std::string out;
    for (const wchar_t c : wide)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

BOOL CALLBACK findPanel(HWND window, LPARAM found)
{
    if (::GetDlgCtrlID(window) != static_cast<int>(kPanelId))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

void logPanel(HWND frame)
{
    HWND window = nullptr;
    ::EnumChildWindows(frame, findPanel, reinterpret_cast<LPARAM>(&window));
    auto* panel = dynamic_cast<CXTPTaskPanel*>(CWnd::FromHandlePermanent(window));
    if (!panel)
        return;
    panel->Reposition(FALSE);
    CXTPTaskPanelItems* groups = panel->GetGroups();
    for (int g = 0; g < groups->GetCount(); ++g) {
        auto* group = static_cast<CXTPTaskPanelGroup*>(groups->GetAt(g));
        log("group " + std::to_string(group->GetID()) + "|" + static_cast<LPCSTR>(group->GetCaption()));
        CXTPTaskPanelItems* items = group->GetItems();
        for (int i = 0; i < items->GetCount(); ++i) {
            CXTPTaskPanelItem* item = items->GetAt(i);
            const CPoint centre = panel->GetClientItemRect(item).CenterPoint();
            log("item " + std::to_string(item->GetID()) + "|" + static_cast<LPCSTR>(item->GetCaption()) + "|" +
                std::to_string(centre.x) + "," + std::to_string(centre.y));
        }
    }
}

void logIds(const std::string& names)
{
    std::istringstream words(names);
    for (std::string name; words >> name;)
        log("id " + name + " " + std::to_string(Zfw::Msg::requestExistingWindowMessage(name.c_str())));
}

int columnOf(const KavrelCtrls::RegistersCtrl& grid, const char* name)
{
    for (const auto& header : grid.getHeaders())
        if (header->name == name)
            return header->columnId;
    return -1;
}

std::string cellText(KavrelCtrls::RegistersCtrl& grid, const Object& row, int column)
{
    if (column < 0)
        return "";
    Zfw::Ctrl::MainSubitemParameters params;
    grid.onGetMainSubitemParameters(row, static_cast<unsigned long>(column), Zfw::Ctrl::SubitemQueryText, params);
    return narrow(params.text.convertToWide());
}

void logRows(KavrelCtrls::RegistersCtrl& grid, const std::list<Object>& rows, int depth)
{
    Zfw::Ctrl::TreeCtrl& tree = grid.getTreeCtrl();
    const int name = columnOf(grid, "Name");
    const int value = columnOf(grid, "Value");
    for (const Object& row : rows) {
        RECT cell{};
        tree.getLabelRect(cell, row, name < 0 ? 0 : name);
        char place[64];
        std::snprintf(place, sizeof place, "%ld,%ld,%ld,%ld", cell.left, cell.top, cell.right, cell.bottom);
        log("row " + std::to_string(depth) + "|" + cellText(grid, row, name) + "|" + cellText(grid, row, value) + "|" +
            place);
        if (tree.isEntryOpen(row)) {
            std::list<Object> children;
            tree.getChildren(row, children);
            logRows(grid, children, depth + 1);
        }
    }
}

void logGrid(HWND window)
{
    auto* tree = dynamic_cast<Zfw::Ctrl::TreeCtrl*>(CWnd::FromHandlePermanent(window));
    auto* grid = tree ? dynamic_cast<KavrelCtrls::RegistersCtrl*>(tree->getController()) : nullptr;
    if (!grid)
        return;
    Zfw::Ctrl::MainEntryParameters top;
    grid->onGetMainEntryParameters(Object(), Zfw::Ctrl::EntryQueryChildren, top);
    logRows(*grid, top.children, 0);
}

void logMenuBar(HWND frame)
{
    auto* workbook = dynamic_cast<SECWorkbookWnd*>(CWnd::FromHandlePermanent(frame));
    SECMenuBar* bar = workbook ? workbook->GetMenuBar() : nullptr;
    if (!bar)
        return;
    for (int index = 0; index < bar->GetBtnCount(); ++index) {
        SECStdBtn* button = bar->GetBtn(index);
        std::string kind = "other";
        std::string text;
        if (auto* menu = dynamic_cast<SECMenuBtn*>(button)) {
            kind = "menu";
            text = static_cast<LPCSTR>(menu->m_strText);
        } else if (dynamic_cast<SECCapMenuBtn*>(button)) {
            kind = "icon";
        } else if (dynamic_cast<SECBtnCaption*>(button)) {
            kind = "caption";
        }
        log("button " + std::to_string(index) + "|" + kind + "|" + text + "|" + (button->IsHidden() ? "1" : "0"));
    }
}

BOOL CALLBACK findPopup(HWND window, LPARAM found)
{
    char name[16] = {};
    ::GetClassNameA(window, name, sizeof name);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process != ::GetCurrentProcessId() || std::string(name) != "#32768" || !::IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

void logPopup()
{
    HWND window = nullptr;
    ::EnumWindows(findPopup, reinterpret_cast<LPARAM>(&window));
    const HMENU menu = window ? reinterpret_cast<HMENU>(::SendMessageA(window, MN_GETHMENU, 0, 0)) : nullptr;
    if (!menu)
        return;
    for (int index = 0; index < ::GetMenuItemCount(menu); ++index) {
        char text[256] = {};
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text;
        if (!::GetMenuItemInfoA(menu, static_cast<UINT>(index), TRUE, &info))
            continue;
        if (info.fType & MFT_SEPARATOR) {
            log("entry 0|-|0|0");
            continue;
        }
        log("entry " + std::to_string(info.wID) + "|" + text + "|" + ((info.fState & MFS_CHECKED) ? "1" : "0") + "|" +
            ((info.fState & MFS_GRAYED) ? "1" : "0"));
    }
}

void answer(const std::string& request)
{
    const std::string kind = request.substr(0, request.find(' '));
    const std::string argument = request.size() > kind.size() ? request.substr(kind.size() + 1) : std::string();
    log(kind + " begin");
    try {
        if (kind == "panel")
            logPanel(handleOf(argument));
        else if (kind == "ids")
            logIds(argument);
        else if (kind == "grid")
            logGrid(handleOf(argument));
        else if (kind == "menubar")
            logMenuBar(handleOf(argument));
        else if (kind == "popup")
            logPopup();
        else
            log("unknown request");
    } catch (...) {
        log("failed");
    }
    log(kind + " end");
}

LRESULT CALLBACK probeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COPYDATA)
        return ::DefWindowProcA(window, message, wParam, lParam);
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    answer(std::string(static_cast<const char*>(data->lpData), data->cbData));
    return TRUE;
}

void createProbeWindow()
{
    static bool created = false;
    if (created)
        return;
    created = true;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = probeProc;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassA(&windowClass);
    ::CreateWindowExA(0, kWindowClass, "Kavrel GUI probe", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                      windowClass.hInstance, nullptr);
}

// Serves nothing: the probe is its window.
class ProbeFactory : public Zcm::ClassFactory {
public:
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long) override { return {}; }
};

} // namespace

extern "C" __declspec(dllexport) ztk::auto_ptr<Zcm::ClassFactory>
CreateComponentInstance(ztk::auto_ptr<Zcm::CompMgrImp>)
{
    createProbeWindow();
    return ztk::auto_ptr<Zcm::ClassFactory>(new ProbeFactory);
}
