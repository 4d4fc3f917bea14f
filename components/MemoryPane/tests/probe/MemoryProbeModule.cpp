// A component module of the memory viewer's end-to-end test, loaded into AppKavrel.exe beside
// the MDI shell and the memory viewer. Its hidden window "MemoryPane probe" answers WM_COPYDATA
// requests with lines appended to the file that KV_MEMORYPANE_PROBE_LOG names:
//   "panel" (wParam: the main frame) the workspace task panel: "panel begin", "group <id>|<caption>",
//           "item <id>|<caption>|<x>,<y>" with the item's centre in the panel's client area, "panel end";
//   "ids"   "id <name> <value>" for the command ids the memory viewer binds by name;
//   "memory" for each component of the shell's project, each memory accessor it has
//           ("accessor <Connected>") and each command the shell lists for it ("command <caption>");
//   "run <caption>" runs the command of that caption through the shell project, as a click on
//           its task-panel item does ("ran <answer>");
//   "transactions" the shell project's transactions in the core: "transactions begin",
//           "transaction <status> <name>" each, "transactions end".
#include <afxwin.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "CKavrel7Pointers.h"
#include "FrameCommon/Commands.h"
#include "FrameCommon/Project.h"
#include "Zcm/Component.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Msg.h"
#include "kcl/VariantArray.h"
#include "taskpanel.h"

namespace {

constexpr UINT kPanelId = 1234;

// Not counted: the manager outlives the modules it loads, and a module that held it would let
// it go only while the manager unloads that module.
Zcm::CompMgrImp* g_manager = nullptr;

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

using ArrayHolder = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

SAFEARRAY* texts(std::initializer_list<const wchar_t*> values)
{
    kcl::detail::NewVariantArray array(static_cast<long>(values.size()));
    long index = 0;
    for (const wchar_t* value : values) {
        V_VT(&array.elements()[index]) = VT_BSTR;
        V_BSTR(&array.elements()[index++]) = SysAllocString(value);
    }
    return array.release();
}

// The objects of an array that a call returned.
std::vector<IUnknown*> objectsOf(SAFEARRAY* array)
{
    std::vector<IUnknown*> objects;
    if (!array)
        return objects;
    const kcl::detail::VariantArrayReader reader(array);
    for (long i = 0; i < reader.count(); ++i)
        if (V_VT(&reader.at(i)) == VT_DISPATCH || V_VT(&reader.at(i)) == VT_UNKNOWN)
            objects.push_back(V_UNKNOWN(&reader.at(i)));
    return objects;
}

// Logs the memory accessors and the listed commands; with a caption, runs that command.
void logMemory(const std::string& caption = {})
{
    log("memory begin");
    try {
        const ztk::auto_ptr<Zcm::Interface> found = g_manager->createInterface(FrameCommon::IProject::ID);
        auto* project = dynamic_cast<FrameCommon::IProject*>(found.get());
        const IKV_ProjectPtr core = project ? project->getCoreProject() : nullptr;
        if (!core) {
            log("no project");
        } else {
            const ArrayHolder all(texts({}));
            SAFEARRAY* components = nullptr;
            core->FindElectronicComponents(all.get(), &components);
            const ArrayHolder heldComponents(components);
            for (IUnknown* object : objectsOf(components)) {
                const IKV_ElectronicComponentPtr component(object);
                const ArrayHolder filter(texts({L"FeatureType", L"MemoryAccessor"}));
                SAFEARRAY* features = nullptr;
                component->FindFeatures(filter.get(), &features);
                const ArrayHolder heldFeatures(features);
                for (IUnknown* feature : objectsOf(features)) {
                    BSTR connected = nullptr;
                    IKV_PropertiesPtr(feature)->GetProperty(_bstr_t(L"Connected"), &connected);
                    log(std::string("accessor ") + static_cast<const char*>(_bstr_t(connected, false)));
                }
                FrameCommon::CommandDescriptors commands;
                project->getCommands(new FrameCommon::CommandTargetGIT(component), commands);
                for (const auto& command : commands) {
                    log("command " + command->getText());
                    if (!caption.empty() && command->getText() == caption)
                        log(std::string("ran ") + (project->executeCommand(command) ? "true" : "false"));
                }
            }
        }
    } catch (...) {
        log("failed");
    }
    log("memory end");
}

IKV_ProjectPtr shellCoreProject()
{
    const ztk::auto_ptr<Zcm::Interface> found = g_manager->createInterface(FrameCommon::IProject::ID);
    auto* project = dynamic_cast<FrameCommon::IProject*>(found.get());
    return project ? project->getCoreProject() : nullptr;
}

void logTransactions()
{
    log("transactions begin");
    try {
        const IKV_TransactionManagerPtr manager(shellCoreProject());
        SAFEARRAY* all = nullptr;
        if (manager && SUCCEEDED(manager->GetTransactions(&all))) {
            const ArrayHolder held(all);
            for (IUnknown* object : objectsOf(all)) {
                const IKV_TransactionPtr transaction(object);
                long status = -1;
                BSTR name = nullptr;
                if (!transaction || FAILED(transaction->get_Status(&status)) || FAILED(transaction->get_Name(&name)))
                    continue;
                log("transaction " + std::to_string(status) + " " + static_cast<const char*>(_bstr_t(name, false)));
            }
        } else {
            log("failed");
        }
    } catch (...) {
        log("failed");
    }
    log("transactions end");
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
        else if (request == "memory")
            logMemory();
        else if (request.rfind("run ", 0) == 0)
            logMemory(request.substr(4));
        else if (request == "transactions") {
            // A thread answering a message sent from another thread may call no other apartment
            // until it has replied: the sender reads the answer once its end line is logged.
            ReplyMessage(TRUE);
            logTransactions();
        }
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
CreateComponentInstance(ztk::auto_ptr<Zcm::CompMgrImp> manager)
{
    g_manager = manager.get();
    createProbeWindow();
    return ztk::auto_ptr<Zcm::ClassFactory>(new ProbeFactory);
}
