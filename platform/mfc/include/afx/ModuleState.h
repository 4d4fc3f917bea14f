#pragma once

#include <afx/AfxApi.h>
#include <afx/String.h>

class CDynLinkLibrary;

// The state of one module that carries MFC state of its own: the program, or a regular DLL.
// Extension DLLs join the chain of the module state that is current when they attach. The
// state current on a thread is the program's unless AFX_MANAGE_STATE switched it.
class AFX_API AFX_MODULE_STATE
{
public:
    explicit AFX_MODULE_STATE(BOOL bDLL);
    ~AFX_MODULE_STATE();
    AFX_MODULE_STATE(const AFX_MODULE_STATE&) = delete;
    AFX_MODULE_STATE& operator=(const AFX_MODULE_STATE&) = delete;

    HINSTANCE m_hCurrentInstanceHandle;
    HINSTANCE m_hCurrentResourceHandle;
    LPCSTR m_lpszCurrentAppName;
    CWinApp* m_pCurrentWinApp;
    BOOL m_bDLL;
    // Objects and locks that keep a regular DLL loaded (AfxOleLockApp).
    LONG m_nObjectCount;
    // The extension libraries that joined this state, in the order they joined.
    CDynLinkLibrary* m_pFirstLibrary;
    // The name when no application object gives one: the module's file title.
    CString m_strModuleTitle;
};

AFX_API AFX_MODULE_STATE* AFXAPI AfxGetModuleState();
AFX_API AFX_MODULE_STATE* AFXAPI AfxGetAppModuleState();
// Makes pNewState current on this thread (null: the program's) and returns the previous one.
AFX_API AFX_MODULE_STATE* AFXAPI AfxSetModuleState(AFX_MODULE_STATE* pNewState);

// The calling regular DLL's own module state (defined by the regular-DLL entry library).
AFX_MODULE_STATE* AFXAPI AfxGetStaticModuleState();

// Keeps a module state current for a scope.
class AFX_API AFX_MAINTAIN_STATE2
{
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pNewState);
    ~AFX_MAINTAIN_STATE2();
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
    AFX_MODULE_STATE* m_pPrevModuleState;
};

#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _afxManageState(p);

AFX_API HINSTANCE AFXAPI AfxGetInstanceHandle();
AFX_API HINSTANCE AFXAPI AfxGetResourceHandle();
AFX_API void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource);
// The module that holds the resource: the current resource module, then the libraries of the
// current module state in order; the current resource module when none has it.
AFX_API HINSTANCE AFXAPI AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType);
// The module whose string table has that id, or null.
AFX_API HINSTANCE AFXAPI AfxFindStringResourceHandle(UINT nID);

AFX_API CWinApp* AFXAPI AfxGetApp();
AFX_API LPCSTR AFXAPI AfxGetAppName();

AFX_API void AFXAPI AfxOleLockApp();
AFX_API void AFXAPI AfxOleUnlockApp();

// Called by a regular DLL's entry point with its own module state.
AFX_API BOOL AFXAPI AfxRegularModuleAttach(AFX_MODULE_STATE* pState, HINSTANCE hInstance);
AFX_API void AFXAPI AfxRegularModuleDetach(AFX_MODULE_STATE* pState);
// S_OK when the calling regular DLL holds no objects or locks, else S_FALSE.
STDAPI AfxDllCanUnloadNow();
