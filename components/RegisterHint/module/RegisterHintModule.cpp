// The help module's entry points: the MFC extension library's attach and detach, and the
// component manager's CreateComponentInstance.
#include <afxwin.h>
#include <afxdllx.h>

#include "ClassFactory.h"
#include "ModuleState.h"
#include "Zcm/Component.h"

namespace {

AFX_EXTENSION_MODULE g_extensionModule = {FALSE, nullptr, nullptr};

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(g_extensionModule, instance))
            return FALSE;
        new CDynLinkLibrary(g_extensionModule);
    } else if (reason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(g_extensionModule);
    }
    return TRUE;
}

extern "C" __declspec(dllexport) ztk::auto_ptr<Zcm::ClassFactory>
CreateComponentInstance(ztk::auto_ptr<Zcm::CompMgrImp> componentManager)
{
    return RegisterHint::createComponentInstance(componentManager);
}
