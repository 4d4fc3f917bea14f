// A component module that lets a program outside AppKavrel.exe see what the user sees where the
// window holds no readable text of its own, and reach what the components hold. It adds nothing
// to the program: its hidden window "KavrelGuiProbe" answers WM_COPYDATA requests with lines
// appended to the file that KV_GUI_PROBE_LOG names, each answer between "<kind> begin" and
// "<kind> end" ("failed" before the end when the report threw):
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
//                     the probe replies before it asks the core (a thread answering a message
//                     sent from another thread may call no other apartment until it has replied),
//                     so the answer is complete once its end line is logged;
//   "new"             a new document of the ".csv" register template, created and opened as the
//                     New sheet does it: "new <answer>";
//   "documents"       each document of that template: "document <path>|<modified 0/1>";
//   "open <path>"     the file opened through the document manager: "opened <answer 0/1>
//                     <template name of the active document> <its path>".
#include <afxwin.h>

#include <cstdio>
#include <cstdlib>

#include "ProbeLog.h"
#include "Zcm/CompMgrImp.h"
#include "Zcm/Component.h"

namespace guiprobe {

namespace {

constexpr const char* kWindowClass = "KavrelGuiProbe";

Zcm::CompMgrImp* g_manager = nullptr;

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
    const std::string request(static_cast<const char*>(data->lpData), data->cbData);
    if (request == "transactions")
        ::ReplyMessage(TRUE);
    answer(request);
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
