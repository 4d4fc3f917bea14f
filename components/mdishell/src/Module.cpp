// The module's entry points: the extension-module attach and CreateComponentInstance.
#include <afxdllx.h>

#include "ShellModule.h"
#include "Zcm/Component.h"

namespace {

AFX_EXTENSION_MODULE shellModule = {FALSE, nullptr, nullptr};

} // namespace

// The module joins the application's resource chain, so its resources are found from there too.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(shellModule, instance))
            return FALSE;
        new CDynLinkLibrary(shellModule);
    } else if (reason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(shellModule);
    }
    return TRUE;
}

ztk::auto_ptr<Zcm::ClassFactory> CreateComponentInstance(ztk::auto_ptr<Zcm::CompMgrImp> componentManager)
{
    return Mdx::ShellModule::createComponentInstance(componentManager);
}
