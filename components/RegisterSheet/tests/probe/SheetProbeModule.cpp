// A component module of the register document's end-to-end test, loaded into AppKavrel.exe beside
// the MDI shell, the document manager and RegisterSheet.zcm. Its hidden window "RegisterSheetProbe"
// answers WM_COPYDATA requests with lines appended to the file KV_REGISTERSHEET_PROBE_LOG names:
//   "ids"  "id <name> <value>" for the command ids the register documents bind by name, "ids end";
//   "new"  a new document of the ".csv" template, created and opened as the New sheet would do it
//          ("new <answer>");
//   "documents" each document of that template: "documents begin", "document <path>|<modified 0/1>",
//          "documents end".
//   "grid <window>" the rows that the register grid in that tree window (a decimal handle) shows,
//          the open rows' children after them: "grid begin", "row <depth>|<Name cell>|<Value cell>|
//          <selected, a cell or all: 0/1>|<left>,<top>,<right>,<bottom> of the Name cell's text|
//          <SavedValue cell>", "grid end" (only the two lines when the window holds no register
//          grid).
//   "list <window>" the rows of any tree-list window (a decimal handle): "list begin", "entry
//          <column 0 text>|<left>,<top>,<right>,<bottom> of its column 1 cell text>" each,
//          "list end".
//   "combo <window>" the items of that combo box (a decimal handle), read in the program:
//          "combo begin", "item <text>|<item data>" each, "selected <index>", "combo end".
#include <afxwin.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <list>
#include <string>

#include "grid/RegistersCtrl.h"
#include "zfw/ctrl/TreeCtrl.h"

#include "Zcm/Component.h"
#include "Zcm/Interfaces.h"
#include "Zfw/DocumentTemplate.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Msg.h"

namespace {

// Not counted: the manager outlives the modules it loads.
Zcm::CompMgrImp* g_manager = nullptr;

void log(const std::string& line)
{
    const char* path = std::getenv("KV_REGISTERSHEET_PROBE_LOG");
    if (!path || !*path)
        return;
    if (std::FILE* stream = std::fopen(path, "a")) {
        std::fprintf(stream, "%s\n", line.c_str());
        std::fclose(stream);
    }
}

void logIds()
{
    for (const char* name : {"MID_REGISTER_GROUP_CATEGORIES", "MID_HIGHLIGHT_DIFFERENCE", "MID_REGISTER_IMPORT_DOCUMENT",
                             "MID_REGISTER_EXPORT_DOCUMENT", "MID_REGISTER_READ_ALL", "MID_REGISTER_DUMP",
                             "MID_SHOW_REGISTERS_IN_CATEGORY", "MID_REGISTER_SAVE_ALL", "MID_FILE_SAVE", "MID_FILE_SAVE_AS",
                             "MID_FILE_OPEN", "MID_REGISTER_ARRANGE_COLUMNS"})
        log(std::string("id ") + name + " " + std::to_string(Zfw::Msg::requestExistingWindowMessage(name)));
    log("ids end");
}

ztk::auto_ptr<Zfw::DocumentTemplate> csvTemplate()
{
    const ztk::auto_ptr<Zcm::Interface> found = g_manager->createInterface(Zfw::ITemplateContainer::ID);
    auto* templates = dynamic_cast<Zfw::ITemplateContainer*>(found.get());
    return templates ? templates->findDocTemplate("new.csv") : ztk::auto_ptr<Zfw::DocumentTemplate>();
}

void newDocument()
{
    bool opened = false;
    try {
        if (const ztk::auto_ptr<Zfw::DocumentTemplate> csv = csvTemplate()) {
            const ztk::auto_ptr<Zfw::Document> document = csv->createDocument("");
            opened = document && document->create(false) && document->open();
        }
    } catch (...) {
        opened = false;
    }
    log(std::string("new ") + (opened ? "true" : "false"));
}

void logDocuments()
{
    log("documents begin");
    if (const ztk::auto_ptr<Zfw::DocumentTemplate> csv = csvTemplate())
        for (unsigned long index = 0; index < csv->getDocumentsNumber(); ++index) {
            const ztk::auto_ptr<Zfw::Document> document = csv->getDocument(index);
            log(std::string("document ") + document->getPath().c_str() + "|" + (document->getModifiedFlag() ? "1" : "0"));
        }
    log("documents end");
}

using Zfw::Ctrl::Object;

std::string narrow(const Zfw::Ctrl::string& text)
{
    const std::wstring wide = text.convertToWide();
    std::string out;
    for (const wchar_t c : wide)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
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
    return narrow(params.text);
}

void logRows(KavrelCtrls::RegistersCtrl& grid, const std::list<Object>& rows, int depth)
{
    Zfw::Ctrl::TreeCtrl& tree = grid.getTreeCtrl();
    const int name = columnOf(grid, "Name");
    for (const Object& row : rows) {
        RECT cell{};
        tree.getLabelRect(cell, row, name < 0 ? 0 : name);
        char place[64];
        std::snprintf(place, sizeof place, "%ld,%ld,%ld,%ld", cell.left, cell.top, cell.right, cell.bottom);
        log("row " + std::to_string(depth) + "|" + cellText(grid, row, name) + "|" +
            cellText(grid, row, columnOf(grid, "Value")) + "|" + (tree.isEntrySelected(row) || tree.isEntryPartlySelected(row) ? "1" : "0") + "|" + place +
            "|" + cellText(grid, row, columnOf(grid, "SavedValue")));
        if (tree.isEntryOpen(row)) {
            std::list<Object> children;
            tree.getChildren(row, children);
            logRows(grid, children, depth + 1);
        }
    }
}

void logGrid(const std::string& window)
{
    log("grid begin");
    try {
        HWND handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(window)));
        auto* tree = dynamic_cast<Zfw::Ctrl::TreeCtrl*>(CWnd::FromHandlePermanent(handle));
        auto* grid = tree ? dynamic_cast<KavrelCtrls::RegistersCtrl*>(tree->getController()) : nullptr;
        if (grid) {
            Zfw::Ctrl::MainEntryParameters top;
            grid->onGetMainEntryParameters(Object(), Zfw::Ctrl::EntryQueryChildren, top);
            logRows(*grid, top.children, 0);
        }
    } catch (...) {
        log("grid failed");
    }
    log("grid end");
}

void logList(const std::string& window)
{
    log("list begin");
    try {
        HWND handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(window)));
        auto* tree = dynamic_cast<Zfw::Ctrl::TreeCtrl*>(CWnd::FromHandlePermanent(handle));
        Zfw::Ctrl::TreeCtrlController* list = tree ? tree->getController() : nullptr;
        if (list) {
            Zfw::Ctrl::MainEntryParameters top;
            list->onGetMainEntryParameters(Object(), Zfw::Ctrl::EntryQueryChildren, top);
            for (const Object& row : top.children) {
                Zfw::Ctrl::MainSubitemParameters params;
                list->onGetMainSubitemParameters(row, 0, Zfw::Ctrl::SubitemQueryText, params);
                RECT cell{};
                tree->getLabelRect(cell, row, 1);
                char place[64];
                std::snprintf(place, sizeof place, "%ld,%ld,%ld,%ld", cell.left, cell.top, cell.right, cell.bottom);
                log("entry " + narrow(params.text) + "|" + place);
            }
        }
    } catch (...) {
        log("list failed");
    }
    log("list end");
}

std::string narrow(const std::wstring& wide)
{
    std::string out;
    for (const wchar_t c : wide)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

void logCombo(const std::string& window)
{
    log("combo begin");
    try {
        HWND combo = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(window)));
        const LRESULT count = ::IsWindow(combo) ? ::SendMessageW(combo, CB_GETCOUNT, 0, 0) : 0;
        for (LRESULT item = 0; item < count; ++item) {
            const LRESULT length = ::SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
            std::wstring text(length < 0 ? 0 : static_cast<size_t>(length) + 1, L'\0');
            if (length >= 0)
                ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text.data()));
            text.resize(text.empty() ? 0 : std::wcslen(text.c_str()));
            const LRESULT data = ::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(item), 0);
            log("item " + narrow(text) + "|" + std::to_string(static_cast<long long>(data)));
        }
        if (::IsWindow(combo))
            log("selected " + std::to_string(static_cast<long long>(::SendMessageW(combo, CB_GETCURSEL, 0, 0))));
    } catch (...) {
        log("combo failed");
    }
    log("combo end");
}

LRESULT CALLBACK probeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        const std::string request(static_cast<const char*>(data->lpData), data->cbData);
        if (request == "ids")
            logIds();
        else if (request == "new")
            newDocument();
        else if (request == "documents")
            logDocuments();
        else if (request.rfind("grid ", 0) == 0)
            logGrid(request.substr(5));
        else if (request.rfind("list ", 0) == 0)
            logList(request.substr(5));
        else if (request.rfind("combo ", 0) == 0)
            logCombo(request.substr(6));
        return TRUE;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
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
    windowClass.lpszClassName = "RegisterSheetProbe";
    ::RegisterClassA(&windowClass);
    ::CreateWindowExA(0, "RegisterSheetProbe", "RegisterSheet probe", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                      windowClass.hInstance, nullptr);
}

// Serves nothing: the probe is its window.
class ProbeFactory : public Zcm::ClassFactory {
public:
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long) override { return {}; }
};

} // namespace

extern "C" __declspec(dllexport) ztk::auto_ptr<Zcm::ClassFactory>
CreateComponentInstance(ztk::auto_ptr<Zcm::CompMgrImp> manager)
{
    g_manager = manager.get();
    createProbeWindow();
    return ztk::auto_ptr<Zcm::ClassFactory>(new ProbeFactory);
}
