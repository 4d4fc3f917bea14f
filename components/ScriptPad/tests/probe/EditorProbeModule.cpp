// A component module of the editors' end-to-end test, loaded into AppKavrel.exe beside the MDI
// shell, the document manager and the editors. Its hidden window "EditorProbe" answers
// WM_COPYDATA requests with lines appended to the file that KV_EDITOR_PROBE_LOG names:
//   "open <path>"  opens the file through the document manager (1397): "opened <answer>
//                  <template name of the active document> <its path>";
//   "ids"          "id <name> <value>" for the command ids the script editor binds by name.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Zcm/Component.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Document.h"
#include "Zfw/DocumentTemplate.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Msg.h"

namespace {

// Not counted: the manager outlives the modules it loads.
Zcm::CompMgrImp* g_manager = nullptr;

void log(const std::string& line)
{
    const char* path = std::getenv("KV_EDITOR_PROBE_LOG");
    if (!path || !*path)
        return;
    if (std::FILE* stream = std::fopen(path, "a")) {
        std::fprintf(stream, "%s\n", line.c_str());
        std::fclose(stream);
    }
}

void open(const std::string& path)
{
    const ztk::auto_ptr<Zcm::Interface> found = g_manager->createInterface(Zfw::IDocManager::ID);
    auto* documents = dynamic_cast<Zfw::IDocManager*>(found.get());
    if (!documents) {
        log("opened none");
        return;
    }
    const bool opened = documents->openDocument(path.c_str(), false);
    const ztk::auto_ptr<Zfw::Document> active = documents->getActiveDocument();
    log(std::string("opened ") + (opened ? "1 " : "0 ") + (active ? active->getTemplate().getName().c_str() : "-") +
        " " + (active ? active->getPath().c_str() : "-"));
}

LRESULT CALLBACK probeWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COPYDATA)
        return DefWindowProcA(window, message, wParam, lParam);
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const std::string request(static_cast<const char*>(data->lpData), data->cbData);
    if (request.rfind("open ", 0) == 0)
        open(request.substr(5));
    else if (request == "ids")
        for (const char* name : {"MID_EXECUTE_SCRIPT", "MID_FIND_NEXT"})
            log(std::string("id ") + name + " " + std::to_string(Zfw::Msg::requestWindowMessage(name)));
    log("done");
    return 1;
}

// Serves nothing: the probe is its window.
class ProbeFactory : public Zcm::ClassFactory {
public:
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long) override { return {}; }
};

} // namespace

extern "C" __declspec(dllexport) ztk::auto_ptr<Zcm::ClassFactory>
CreateComponentInstance(ztk::auto_ptr<Zcm::CompMgrImp> componentManager)
{
    g_manager = componentManager.get();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = probeWindow;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "EditorProbe";
    ::RegisterClassA(&windowClass);
    ::CreateWindowExA(0, "EditorProbe", "EditorProbe", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, windowClass.hInstance,
                      nullptr);
    return ztk::auto_ptr<Zcm::ClassFactory>(new ProbeFactory);
}
