// Test extension DLL B: a command target whose map names an id that DLL A requested by name at
// load, and a function that makes A's class by name.
#include "ExtA.h"

static AFX_EXTENSION_MODULE extensionB = {FALSE, nullptr, nullptr};
static int g_fired = 0;
static int g_updated = 0;

class CExtBTarget : public CCmdTarget
{
    DECLARE_DYNCREATE(CExtBTarget)
    DECLARE_MESSAGE_MAP()
    afx_msg void OnFire() { ++g_fired; }
    afx_msg void OnUpdateFire(CCmdUI* pCmdUI)
    {
        ++g_updated;
        pCmdUI->Enable(FALSE);
    }
};

IMPLEMENT_DYNCREATE(CExtBTarget, CCmdTarget)

BEGIN_MESSAGE_MAP(CExtBTarget, CCmdTarget)
    ON_COMMAND(MID_TEST_FIRE, OnFire)
    ON_UPDATE_COMMAND_UI(MID_TEST_FIRE, OnUpdateFire)
END_MESSAGE_MAP()

extern "C" __declspec(dllexport) int ExtBFiredCount() { return g_fired; }
extern "C" __declspec(dllexport) int ExtBUpdateCount() { return g_updated; }

// An object of a class found by name (A's, from here), or null.
extern "C" __declspec(dllexport) CObject* ExtBCreateByName(const char* className)
{
    return CRuntimeClass::CreateObject(className);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH)
    {
        if (!AfxInitExtensionModule(extensionB, hInstance))
            return FALSE;
        new CDynLinkLibrary(extensionB);
    }
    else if (dwReason == DLL_PROCESS_DETACH)
        AfxTermExtensionModule(extensionB);
    return TRUE;
}
