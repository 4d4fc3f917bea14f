// A component module that lets a program outside AppKavrel.exe see what the user sees where the
// window holds no readable text of its own, and reach what the components hold. It adds nothing
// to the program: its hidden window "KavrelGuiProbe" answers WM_COPYDATA requests with lines
// appended to the file that KV_GUI_PROBE_LOG names, each answer between "<kind> begin" and
// "<kind> end" ("failed <reason>" before the end when the report threw or a call failed, an
// HRESULT as 0x%08x where there is one). The requests that call the core ("memory", "run",
// "transactions", "new", "open") are answered from a message the probe posts itself once the
// sender's SendMessage has returned: a sent message reaches the GUI thread also while it waits on
// a call of its own (the status bar asking the shown transaction's name), and Wine refuses a call
// made while that message is dispatched, replied or not (RPC_E_CANTCALLOUT_ININPUTSYNCCALL). A
// COM wait dispatches no posted message of this window, so they run after the program's call:
//   "panel <frame>"   the workspace task panel of the main frame (a decimal handle): "group
//                     <id>|<caption>", then "item <id>|<caption>|<x>,<y>" for each of its items, the
//                     item's centre in the panel's client area;
//   "ids <name>..."   "id <name> <value>" for each command id bound by that name;
//   "grid <window>"   the rows of the register grid in that tree-list window: "row <depth>|<Name
//                     cell>|<Value cell>|<selected, a cell or all: 0/1>|<left>,<top>,<right>,<bottom>
//                     of the Name cell's text|<SavedValue cell>", an open row's children after it;
//   "list <window>"   the rows of any tree-list window: "entry <column 0 text>|<left>,<top>,<right>,
//                     <bottom> of its column 1 cell's text>";
//   "combo <window>"  the items of that combo box, read in the program: "item <text>|<item data>"
//                     each, then "selected <index>";
//   "menubar <frame>" the buttons of the main frame's menu bar: "button <index>|<kind>|<text>|
//                     <hidden>" with kind menu, icon (a maximised child's system menu), caption (its
//                     minimise, restore and close) or other;
//   "popup"           the menu that the program shows as a popup now (its "#32768" window):
//                     "entry <id>|<text>|<checked>|<grayed>", a separator as "entry 0|-|0|0";
//   "memory"          for each component of the shell's project, each memory accessor it has
//                     ("accessor <Connected>") and each command the shell lists for it ("command
//                     <caption>");
//   "run <caption>"   the same, and the command of that caption run through the shell project as
//                     a click on its task-panel item runs it ("ran <answer>");
//   "transactions"    the shell project's transactions in the core: "transaction <status> <name>";
//   "new"             a new document of the ".csv" register template, created and opened as the
//                     New sheet does it: "new <answer>";
//   "documents"       each document of that template: "document <path>|<modified 0/1>";
//   "open <path>"     the file opened through the document manager: "opened <answer 0/1>
//                     <template name of the active document> <its path>".
#include <afxwin.h>
#include <comdef.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>

#include "ProbeLog.h"
#include "Zcm/CompMgrImp.h"
#include "Zcm/Component.h"

namespace guiprobe {

namespace {

constexpr const char* kWindowClass = "KavrelGuiProbe";
// Posted to the probe's window: answer the oldest queued request.
constexpr UINT kAnswerQueued = WM_APP + 1;

Zcm::CompMgrImp* g_manager = nullptr;
// The requests waiting for their posted message (GUI thread only).
std::deque<std::string> g_queued;

std::string kindOf(const std::string& request)
{
    return request.substr(0, request.find(' '));
}

bool callsTheCore(const std::string& kind)
{
    return kind == "memory" || kind == "run" || kind == "transactions" || kind == "new" || kind == "open";
}

void answer(const std::string& request)
{
    const std::string kind = kindOf(request);
    const std::string argument = request.size() > kind.size() ? request.substr(kind.size() + 1) : std::string();
    log(kind + " begin");
    try {
        if (kind == "panel")
            logPanel(handleOf(argument));
        else if (kind == "ids")
            logIds(argument);
        else if (kind == "grid")
            logGrid(handleOf(argument));
        else if (kind == "list")
            logList(handleOf(argument));
        else if (kind == "combo")
            logCombo(handleOf(argument));
        else if (kind == "menubar")
            logMenuBar(handleOf(argument));
        else if (kind == "popup")
            logPopup();
        else if (kind == "memory" || kind == "run")
            logMemory(argument);
        else if (kind == "transactions")
            logTransactions();
        else if (kind == "new")
            logNewDocument();
        else if (kind == "documents")
            logDocuments();
        else if (kind == "open")
            logOpen(argument);
        else
            log("unknown request");
    } catch (const _com_error& error) {
        log(failure(error.Error()));
    } catch (const std::exception& error) {
        log(std::string("failed ") + error.what());
    } catch (...) {
        log("failed");
    }
    log(kind + " end");
}

LRESULT CALLBACK probeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kAnswerQueued) {
        if (!g_queued.empty()) {
            const std::string request = g_queued.front();
            g_queued.pop_front();
            answer(request);
        }
        return 0;
    }
    if (message != WM_COPYDATA)
        return ::DefWindowProcA(window, message, wParam, lParam);
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const std::string request(static_cast<const char*>(data->lpData), data->cbData);
    if (!callsTheCore(kindOf(request))) {
        answer(request);
        return TRUE;
    }
    g_queued.push_back(request);
    if (!::PostMessageA(window, kAnswerQueued, 0, 0)) {
        // A full message queue: answered here, where a refused call reports its failure.
        g_queued.pop_back();
        answer(request);
    }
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

std::string failure(HRESULT hr)
{
    char text[32];
    std::snprintf(text, sizeof text, "failed 0x%08lx", static_cast<unsigned long>(hr));
    return text;
}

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

Zcm::CompMgrImp& components()
{
    return *g_manager;
}

} // namespace guiprobe

extern "C" __declspec(dllexport) ztk::auto_ptr<Zcm::ClassFactory>
CreateComponentInstance(ztk::auto_ptr<Zcm::CompMgrImp> manager)
{
    guiprobe::g_manager = manager.get();
    guiprobe::createProbeWindow();
    return ztk::auto_ptr<Zcm::ClassFactory>(new guiprobe::ProbeFactory);
}
