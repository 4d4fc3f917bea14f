// The dump module's entry points: the MFC extension library's attach and detach, the module's
// ATL module (its listeners' lock count; nothing is registered) and the component manager's
// CreateComponentInstance.
#include <afxwin.h>
#include <afxdllx.h>

#include <atlbase.h>

#include "ClassFactory.h"
#include "Zcm/Component.h"
#include "kcl/Log.h"

namespace {

class DumpAtlModule : public ATL::CAtlModuleT<DumpAtlModule> {
};

AFX_EXTENSION_MODULE g_extensionModule = {FALSE, nullptr, nullptr};
DumpAtlModule g_atlModule;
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
    return Dump::createComponentInstance(componentManager);
}
