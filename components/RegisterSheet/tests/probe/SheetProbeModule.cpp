// A component module of the register document's end-to-end test, loaded into AppKavrel.exe beside
// the MDI shell, the document manager and RegisterSheet.zcm. Its hidden window "RegisterSheetProbe"
// answers WM_COPYDATA requests with lines appended to the file KV_REGISTERSHEET_PROBE_LOG names:
//   "ids"  "id <name> <value>" for the command ids the register documents bind by name, "ids end";
//   "new"  a new document of the ".csv" template, created and opened as the New sheet would do it
//          ("new <answer>");
//   "documents" each document of that template: "documents begin", "document <path>|<modified 0/1>",
//          "documents end".
#include <afxwin.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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
                             "MID_REGISTER_EXPORT_DOCUMENT", "MID_REGISTER_READ_ALL", "MID_REGISTER_DUMP"})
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
