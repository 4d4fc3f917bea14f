// Entry of a regular DLL: its own module state, its application's InitInstance at process
// attach and ExitInstance at process detach. Linked into each regular DLL.
#include <afxwin.h>

AFX_MODULE_STATE* AFXAPI AfxGetStaticModuleState()
{
    static AFX_MODULE_STATE state(TRUE);
    return &state;
}

STDAPI AfxDllCanUnloadNow() { return AfxGetStaticModuleState()->m_nObjectCount == 0 ? S_OK : S_FALSE; }

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    switch (dwReason)
    {
    case DLL_PROCESS_ATTACH:
        return AfxRegularModuleAttach(AfxGetStaticModuleState(), hInstance);
    case DLL_PROCESS_DETACH:
        AfxRegularModuleDetach(AfxGetStaticModuleState());
        break;
    default:
        break;
    }
    return TRUE;
}
