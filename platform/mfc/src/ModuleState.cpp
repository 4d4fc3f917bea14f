/*
 * Keeps track of which module, the program or a DLL, is current on each thread, and answers
 * questions about instance, resources and application object from that module's state. A thread
 * without a state of its own uses the program's. A DLL's entry points switch the state for the
 * length of a scope, and attach and detach do so around InitInstance and ExitInstance.
 */
#include "Registry.h"

namespace {

thread_local AFX_MODULE_STATE* t_pModuleState = nullptr;

// Whether the string table of the module has a non-empty string of that id.
bool hasString(HMODULE module, UINT nID)
{
    // Strings are stored in blocks of 16, numbered from 1: id 57345 lies in block 3585, as 57345 /
    // 16 is 3584.
    if (!FindResourceA(module, MAKEINTRESOURCEA((nID >> 4) + 1), reinterpret_cast<LPCSTR>(RT_STRING)))
        return false;
    LPCWSTR text = nullptr;
    // With a buffer size of 0, LoadStringW returns a pointer into the resource and the length. A
    // block can exist while this string in it is empty, so the length decides.
    return LoadStringW(module, nID, reinterpret_cast<LPWSTR>(&text), 0) > 0;
}

} // namespace

AFX_MODULE_STATE::AFX_MODULE_STATE(BOOL bDLL)
    : m_hCurrentInstanceHandle(nullptr), m_hCurrentResourceHandle(nullptr), m_lpszCurrentAppName(nullptr),
      m_pCurrentWinApp(nullptr), m_bDLL(bDLL), m_nObjectCount(0), m_pFirstLibrary(nullptr)
{
    mfc_internal::addModuleState(this);
}

AFX_MODULE_STATE::~AFX_MODULE_STATE()
{
    mfc_internal::removeModuleState(this);
    // Keeps this thread from going on with a destroyed state; it falls back to the program's.
    if (t_pModuleState == this)
        t_pModuleState = nullptr;
}

AFX_MODULE_STATE* AFXAPI AfxGetAppModuleState()
{
    // Never freed: extension DLLs may detach from it during process exit.
    static AFX_MODULE_STATE* state = [] {
        auto* s = new AFX_MODULE_STATE(FALSE);
        s->m_hCurrentInstanceHandle = s->m_hCurrentResourceHandle = GetModuleHandleA(nullptr);
        s->m_strModuleTitle = mfc_internal::moduleTitle(s->m_hCurrentInstanceHandle);
        // The name points into m_strModuleTitle's text, so the title has to be set first and stay
        // unchanged while the name is in use.
        s->m_lpszCurrentAppName = s->m_strModuleTitle;
        return s;
    }();
    return state;
}

AFX_MODULE_STATE* AFXAPI AfxGetModuleState() { return t_pModuleState ? t_pModuleState : AfxGetAppModuleState(); }

// Returns the raw previous pointer, which may be null. Passing that null back later restores the
// fallback to the program's state.
AFX_MODULE_STATE* AFXAPI AfxSetModuleState(AFX_MODULE_STATE* pNewState)
{
    AFX_MODULE_STATE* previous = t_pModuleState;
    t_pModuleState = pNewState;
    return previous;
}

// Holds the previous state for one scope. Nested scopes unwind in reverse order, also when an
// exception leaves them.
AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pNewState) : m_pPrevModuleState(AfxSetModuleState(pNewState)) {}
AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() { AfxSetModuleState(m_pPrevModuleState); }

HINSTANCE AFXAPI AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }
HINSTANCE AFXAPI AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }
void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource) { AfxGetModuleState()->m_hCurrentResourceHandle = hInstResource; }

HINSTANCE AFXAPI AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType)
{
    const AFX_MODULE_STATE* state = AfxGetModuleState();
    HMODULE found = nullptr;
    mfc_internal::forEachSearchModule(state, [&](HMODULE module) {
        if (!FindResourceA(module, lpszName, lpszType))
            return false;
        found = module;
        return true;
    });
    // With no match the caller gets the current resource module, so its load fails there in the
    // normal way. The string search below returns null instead.
    return found ? found : state->m_hCurrentResourceHandle;
}

HINSTANCE AFXAPI AfxFindStringResourceHandle(UINT nID)
{
    HMODULE found = nullptr;
    mfc_internal::forEachSearchModule(AfxGetModuleState(), [&](HMODULE module) {
        if (!hasString(module, nID))
            return false;
        found = module;
        return true;
    });
    return found;
}

CWinApp* AFXAPI AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }
LPCSTR AFXAPI AfxGetAppName() { return AfxGetModuleState()->m_lpszCurrentAppName; }

void AFXAPI AfxOleLockApp() { InterlockedIncrement(&AfxGetModuleState()->m_nObjectCount); }
void AFXAPI AfxOleUnlockApp() { InterlockedDecrement(&AfxGetModuleState()->m_nObjectCount); }

// Fills in the DLL's state, then starts its application object if it has one. Returns TRUE without
// an application object, and FALSE if InitInstance refuses or throws; no exception gets out to the
// loader.
BOOL AFXAPI AfxRegularModuleAttach(AFX_MODULE_STATE* pState, HINSTANCE hInstance)
{
    pState->m_bDLL = TRUE;
    pState->m_hCurrentInstanceHandle = pState->m_hCurrentResourceHandle = hInstance;
    pState->m_strModuleTitle = mfc_internal::moduleTitle(hInstance);
    pState->m_lpszCurrentAppName = pState->m_strModuleTitle;
    CWinApp* app = mfc_internal::takeAppOf(hInstance);
    if (!app)
        return TRUE;
    pState->m_pCurrentWinApp = app;
    app->attachModule(hInstance);
    pState->m_lpszCurrentAppName = app->m_pszAppName;

    // From here AfxGetApp and the resource lookups inside InitInstance refer to this DLL and not
    // to the program that loads it.
    AFX_MANAGE_STATE(pState);
    try
    {
        if (app->InitInstance())
            return TRUE;
    }
    catch (CException* e)
    {
        e->Delete();
    }
    catch (...)
    {
    }
    pState->m_pCurrentWinApp = nullptr;  // not initialised: no ExitInstance at detach
    pState->m_lpszCurrentAppName = pState->m_strModuleTitle;
    return FALSE;
}

// Does nothing without an application object, which includes one whose start failed. Clearing the
// pointer at the end keeps a second call from running ExitInstance again.
void AFXAPI AfxRegularModuleDetach(AFX_MODULE_STATE* pState)
{
    CWinApp* app = pState->m_pCurrentWinApp;
    if (!app)
        return;
    AFX_MANAGE_STATE(pState);
    try
    {
        app->ExitInstance();
    }
    catch (CException* e)
    {
        e->Delete();
    }
    catch (...)
    {
    }
    pState->m_pCurrentWinApp = nullptr;
}
