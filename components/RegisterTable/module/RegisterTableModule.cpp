// The listing module's entry points: the MFC extension library's attach and detach (with the
// process's debugger log), and the component manager's CreateComponentInstance.
#include <afxwin.h>
#include <afxdllx.h>

#include "ClassFactory.h"
#include "Zcm/Component.h"
#include "kcl/Log.h"

namespace {

AFX_EXTENSION_MODULE g_extensionModule = {FALSE, nullptr, nullptr};
kcl::WindowsDebuggerLog* g_log = nullptr;

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(g_extensionModule, instance))
            return FALSE;
        new CDynLinkLibrary(g_extensionModule);
        g_log = new kcl::WindowsDebuggerLog;
    } else if (reason == DLL_PROCESS_DETACH) {
        delete g_log;
        g_log = nullptr;
        AfxTermExtensionModule(g_extensionModule);
    }
    return TRUE;
}

extern "C" __declspec(dllexport) ztk::auto_ptr<Zcm::ClassFactory>
CreateComponentInstance(ztk::auto_ptr<Zcm::CompMgrImp> componentManager)
{
    return RegisterTable::createComponentInstance(componentManager);
}
