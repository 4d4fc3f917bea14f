// The kit's DLL joins the resource chain, so its customisation pages find their templates.
#include <afxdllx.h>

namespace {

AFX_EXTENSION_MODULE kitModule = {FALSE, nullptr, nullptr};

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH)
    {
        if (!AfxInitExtensionModule(kitModule, hInstance))
            return FALSE;
        new CDynLinkLibrary(kitModule);
    }
    else if (dwReason == DLL_PROCESS_DETACH)
    {
        AfxTermExtensionModule(kitModule);
    }
    return TRUE;
}
