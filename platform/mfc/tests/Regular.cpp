// Test regular DLL: its own application object and module state, used by a client that has
// no MFC of its own. InitInstance fails when KV_MFC_TEST_FAIL_INIT is set.
#include <afxwin.h>

#include <cstdio>
#include "TestIds.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

typedef void (*ExitCallback)(const char*);
static ExitCallback g_exitCallback = nullptr;

class CRegularTestApp : public CWinApp
{
public:
    BOOL InitInstance() override
    {
        char value[8];
        if (GetEnvironmentVariableA("KV_MFC_TEST_FAIL_INIT", value, sizeof value) > 0)
            return FALSE;
        m_bInitialised = AfxGetApp() == this;
        return TRUE;
    }
    int ExitInstance() override
    {
        if (g_exitCallback)
            g_exitCallback(AfxGetApp() == this ? "exit under own state" : "exit under another state");
        return 0;
    }
    BOOL m_bInitialised = FALSE;
};

static CRegularTestApp theApp;

// What the library sees under its own state and outside it, as "key=value" lines.
extern "C" __declspec(dllexport) void RegularProbe(char* out, int capacity)
{
    HINSTANCE outsideResource = AfxGetResourceHandle();
    bool outsideApp = AfxGetApp() != nullptr;
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CString text;
    text.LoadString(IDS_REGULAR_TEXT);
    HINSTANCE self = reinterpret_cast<HINSTANCE>(&__ImageBase);
    snprintf(out, static_cast<size_t>(capacity),
             "initialised=%d\nown_app=%d\nown_resources=%d\nown_instance=%d\ntext=%s\nname=%s\n"
             "outside_app=%d\noutside_resources_own=%d\n",
             theApp.m_bInitialised, AfxGetApp() == &theApp, AfxGetResourceHandle() == self,
             AfxGetInstanceHandle() == self, text.GetString(), AfxGetAppName(), outsideApp, outsideResource == self);
}

extern "C" __declspec(dllexport) void RegularLock(int lock)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (lock)
        AfxOleLockApp();
    else
        AfxOleUnlockApp();
}

extern "C" __declspec(dllexport) void RegularSetExitCallback(ExitCallback callback) { g_exitCallback = callback; }

STDAPI DllCanUnloadNow() { return AfxDllCanUnloadNow(); }
