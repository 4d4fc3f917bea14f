/*
 * Keeps, for each module state, a linked chain of the extension libraries attached to it. A
 * CDynLinkLibrary appends itself to the current module state's chain when constructed and unlinks
 * itself when destroyed. AfxInitExtensionModule records the module handle, and
 * AfxTermExtensionModule deletes the libraries that carry it. Chain changes happen under the
 * registry lock.
 */
#include "Registry.h"

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CCmdTarget)

namespace {

// Walks to the final null link and appends there, so the chain keeps construction order. Using the
// address of the link makes an empty chain no special case.
void joinChain(CDynLinkLibrary* lib)
{
    std::lock_guard<std::recursive_mutex> guard(mfc_internal::registryLock());
    CDynLinkLibrary** link = &lib->m_pModuleState->m_pFirstLibrary;
    while (*link)
        link = &(*link)->m_pNextDLL;
    *link = lib;
}

} // namespace

// Copies the handles out of state, so AfxInitExtensionModule must have filled them beforehand.
CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(bSystem),
      m_pModuleState(AfxGetModuleState()), m_pNextDLL(nullptr)
{
    joinChain(this);
}

CDynLinkLibrary::CDynLinkLibrary(HINSTANCE hModule, HINSTANCE hResource)
    : m_hModule(hModule), m_hResource(hResource), m_bSystem(FALSE), m_pModuleState(AfxGetModuleState()),
      m_pNextDLL(nullptr)
{
    joinChain(this);
}

CDynLinkLibrary::~CDynLinkLibrary()
{
    std::lock_guard<std::recursive_mutex> guard(mfc_internal::registryLock());
    // Searches the chains of the registered module states rather than just m_pModuleState, and
    // stops at the first match.
    for (AFX_MODULE_STATE* state : mfc_internal::moduleStates())
        for (CDynLinkLibrary** link = &state->m_pFirstLibrary; *link; link = &(*link)->m_pNextDLL)
            if (*link == this)
            {
                *link = m_pNextDLL;
                return;
            }
}

BOOL AFXAPI AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule)
{
    // Repeated calls succeed without changing the handles recorded first.
    if (state.bInitialized)
        return TRUE;
    state.hModule = hModule;
    state.hResource = hModule;
    state.bInitialized = TRUE;
    return TRUE;
}

void AFXAPI AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL /*bAll*/)
{
    if (!state.bInitialized)
        return;
    // The destructor run by delete below takes this lock again on the same thread, which works
    // only because the mutex is recursive.
    std::lock_guard<std::recursive_mutex> guard(mfc_internal::registryLock());
    for (AFX_MODULE_STATE* moduleState : mfc_internal::moduleStates())
    {
        CDynLinkLibrary* lib = moduleState->m_pFirstLibrary;
        while (lib)
        {
            // Read before the delete, as lib and its link are gone afterwards.
            CDynLinkLibrary* next = lib->m_pNextDLL;
            if (lib->m_hModule == state.hModule)
                delete lib;  // unlinks itself
            lib = next;
        }
    }
    state.bInitialized = FALSE;
}
