// The script runner module's entry points: the MFC extension library's attach and detach, the
// registered command id it shares with the script editor, and CreateComponentInstance.
#include <afxwin.h>
#include <afxdllx.h>

#include "ClassFactory.h"
#include "Zcm/Component.h"
#include "Zfw/Msg.h"

namespace {

AFX_EXTENSION_MODULE g_extensionModule = {FALSE, nullptr, nullptr};
const unsigned int MID_EXECUTE_SCRIPT = Zfw::Msg::requestWindowMessage("MID_EXECUTE_SCRIPT");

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
    return ScriptRunner::createComponentInstance(componentManager);
}
