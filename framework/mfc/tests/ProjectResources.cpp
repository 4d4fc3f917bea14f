// An extension module holding a project kind's resources, so that they are found in the
// resource chain rather than in the module that asks.
#include <afxext.h>

static AFX_EXTENSION_MODULE projectResources = {FALSE, nullptr, nullptr};

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(projectResources, instance))
            return FALSE;
        new CDynLinkLibrary(projectResources);
    } else if (reason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(projectResources);
    }
    return TRUE;
}
