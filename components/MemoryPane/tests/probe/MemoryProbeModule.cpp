// A component module of the memory viewer's end-to-end test, loaded into AppKavrel.exe beside
// the MDI shell and the memory viewer. Its hidden window "MemoryPane probe" answers WM_COPYDATA
// requests with lines appended to the file that KV_MEMORYPANE_PROBE_LOG names:
//   "panel" (wParam: the main frame) the workspace task panel: "panel begin", "group <id>|<caption>",
//           "item <id>|<caption>|<x>,<y>" with the item's centre in the panel's client area, "panel end";
//   "ids"   "id <name> <value>" for the command ids the memory viewer binds by name.
#include <afxwin.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Zcm/Component.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Msg.h"
#include "taskpanel.h"

namespace {

constexpr UINT kPanelId = 1234;

void log(const std::string& line)
{
    const char* path = std::getenv("KV_MEMORYPANE_PROBE_LOG");
    if (!path || !*path)
        return;
    if (std::FILE* stream = std::fopen(path, "a")) {
        std::fprintf(stream, "%s\n", line.c_str());
        std::fclose(stream);
    }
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
    log("panel begin");
    if (panel) {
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
    log("panel end");
}

void logIds()
{
    for (const char* name : {"MID_MEMORY_UPLOAD", "MID_MEMORY_DOWNLOAD", "MID_ACTIVE_TASK_CANCEL_CANCEL"})
        log(std::string("id ") + name + " " + std::to_string(Zfw::Msg::requestExistingWindowMessage(name)));
    log("ids end");
}

LRESULT CALLBACK probeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        const std::string request(static_cast<const char*>(data->lpData), data->cbData);
        if (request == "panel")
            logPanel(reinterpret_cast<HWND>(wParam));
        else if (request == "ids")
            logIds();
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
    windowClass.lpszClassName = "MemoryPaneProbe";
    ::RegisterClassA(&windowClass);
    ::CreateWindowExA(0, "MemoryPaneProbe", "MemoryPane probe", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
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
