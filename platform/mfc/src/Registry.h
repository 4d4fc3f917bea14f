#pragma once

// Process-wide bookkeeping of the layer: the lock, the class list, the live module states and
// the application objects waiting for their module.
#include <afxext.h>
#include <mutex>
#include <vector>

namespace mfc_internal {

std::recursive_mutex& registryLock();

// The module whose image holds the address, or null (heap, stack).
HMODULE moduleOf(const void* address);
HMODULE layerModule();
CString moduleTitle(HMODULE module);

void addClass(CRuntimeClass* pClass);
void removeClass(CRuntimeClass* pClass);
CRuntimeClass* findClass(HMODULE module, LPCSTR name);

void addModuleState(AFX_MODULE_STATE* pState);
void removeModuleState(AFX_MODULE_STATE* pState);
// The live module states; read under registryLock().
const std::vector<AFX_MODULE_STATE*>& moduleStates();

void registerApp(CWinApp* pApp);
void unregisterApp(CWinApp* pApp);
CWinApp* takeAppOf(HMODULE module);

// The modules a lookup goes through for the state: its resource module, its libraries in
// order, then its own module; unique, in that order.
template <class F>
bool forEachSearchModule(const AFX_MODULE_STATE* pState, F f)
{
    std::lock_guard<std::recursive_mutex> guard(registryLock());
    HMODULE seen[64];
    int count = 0;
    auto visit = [&](HMODULE module) {
        if (!module)
            return false;
        for (int i = 0; i < count; ++i)
            if (seen[i] == module)
                return false;
        if (count < 64)
            seen[count++] = module;
        return f(module);
    };
    if (visit(pState->m_hCurrentResourceHandle))
        return true;
    for (CDynLinkLibrary* lib = pState->m_pFirstLibrary; lib; lib = lib->m_pNextDLL)
        if (visit(lib->m_hResource) || visit(lib->m_hModule))
            return true;
    return visit(pState->m_hCurrentInstanceHandle);
}

} // namespace mfc_internal
