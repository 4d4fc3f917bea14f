/*
 * Keeps the process-wide lists of runtime classes, module states and application objects behind
 * one recursive lock. Classes and applications are tied to the module whose image holds them,
 * which moduleOf finds from their address. An application object of the program itself goes
 * straight into the current module state, while one inside a DLL waits in a map until takeAppOf
 * hands it over.
 */
#include "Registry.h"

#include <cstring>
#include <map>

namespace mfc_internal {
namespace {

struct ClassEntry
{
    HMODULE module;
    CRuntimeClass* pClass;
};

// Heap objects that are never freed: modules unload in any order at process exit.
std::vector<ClassEntry>& classes()
{
    // Built on first use, so constructors of global objects can register here whatever the order
    // in which source files are initialised.
    static auto* list = new std::vector<ClassEntry>;
    return *list;
}

std::vector<AFX_MODULE_STATE*>& states()
{
    static auto* list = new std::vector<AFX_MODULE_STATE*>;
    return *list;
}

std::map<HMODULE, CWinApp*>& pendingApps()
{
    static auto* apps = new std::map<HMODULE, CWinApp*>;
    return *apps;
}

} // namespace

std::recursive_mutex& registryLock()
{
    // Recursive, because code that holds the lock may call functions that take it again;
    // forEachSearchModule, for one, runs its callback under the lock.
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

HMODULE moduleOf(const void* address)
{
    HMODULE module = nullptr;
    // The reference count stays unchanged, so the handle is only borrowed: it must not be freed
    // and does not keep the module loaded.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(address), &module))
        return nullptr;
    return module;
}

HMODULE layerModule()
{
    // The function's own address lies in the module that contains this code, be that the program
    // or a DLL.
    static HMODULE module = moduleOf(reinterpret_cast<const void*>(&layerModule));
    return module;
}

CString moduleTitle(HMODULE module)
{
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    CString title(path, static_cast<int>(length));
    // Only the folder and the last extension go: C:\Apps\Demo.Tool.exe gives Demo.Tool. A name
    // that begins with its only dot is kept whole.
    int slash = title.ReverseFind('\\');
    if (slash >= 0)
        title = title.Mid(slash + 1);
    int dot = title.ReverseFind('.');
    if (dot > 0)
        title = title.Left(dot);
    return title;
}

void addClass(CRuntimeClass* pClass)
{
    std::lock_guard<std::recursive_mutex> guard(registryLock());
    classes().push_back({moduleOf(pClass), pClass});
}

void removeClass(CRuntimeClass* pClass)
{
    std::lock_guard<std::recursive_mutex> guard(registryLock());
    auto& list = classes();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->pClass == pClass)
        {
            // Erasing invalidates the iterator, so the loop must end here.
            list.erase(it);
            return;
        }
}

CRuntimeClass* findClass(HMODULE module, LPCSTR name)
{
    std::lock_guard<std::recursive_mutex> guard(registryLock());
    // Different modules may have classes of the same name, so the module must match as well.
    for (const ClassEntry& entry : classes())
        if (entry.module == module && std::strcmp(entry.pClass->m_lpszClassName, name) == 0)
            return entry.pClass;
    return nullptr;
}

void addModuleState(AFX_MODULE_STATE* pState)
{
    std::lock_guard<std::recursive_mutex> guard(registryLock());
    states().push_back(pState);
}

void removeModuleState(AFX_MODULE_STATE* pState)
{
    std::lock_guard<std::recursive_mutex> guard(registryLock());
    auto& list = states();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == pState)
        {
            list.erase(it);
            return;
        }
}

const std::vector<AFX_MODULE_STATE*>& moduleStates() { return states(); }

void registerApp(CWinApp* pApp)
{
    HMODULE module = moduleOf(pApp);
    std::lock_guard<std::recursive_mutex> guard(registryLock());
    if (!module || module == GetModuleHandleA(nullptr))
    {
        // The program's application, or one made on the heap: the current state takes it.
        AFX_MODULE_STATE* state = AfxGetModuleState();
        state->m_pCurrentWinApp = pApp;
        pApp->attachModule(state->m_hCurrentInstanceHandle);
        state->m_lpszCurrentAppName = pApp->m_pszAppName;
        return;
    }
    pendingApps()[module] = pApp;  // a regular DLL's: taken when the DLL attaches
}

void unregisterApp(CWinApp* pApp)
{
    std::lock_guard<std::recursive_mutex> guard(registryLock());
    auto& apps = pendingApps();
    // The application may still be waiting for its module or already be in a state, so both places
    // are searched.
    for (auto it = apps.begin(); it != apps.end(); ++it)
        if (it->second == pApp)
        {
            apps.erase(it);
            break;
        }
    for (AFX_MODULE_STATE* state : states())
        if (state->m_pCurrentWinApp == pApp)
        {
            state->m_pCurrentWinApp = nullptr;
            // The name pointed to the application's own text, so it is switched to the title the
            // state holds itself before the application goes.
            state->m_lpszCurrentAppName = state->m_strModuleTitle;
        }
}

CWinApp* takeAppOf(HMODULE module)
{
    std::lock_guard<std::recursive_mutex> guard(registryLock());
    auto& apps = pendingApps();
    auto it = apps.find(module);
    if (it == apps.end())
        return nullptr;
    CWinApp* app = it->second;
    // The entry is removed, so a second call for the same module gives null.
    apps.erase(it);
    return app;
}

} // namespace mfc_internal
