// The library's entry: it joins MFC as an extension module (its classes and resources on the
// process's search chain) and keeps a debugger log while it is loaded.
#include <afxdllx.h>

#include "Messages.h"
#include "kcl/Log.h"

namespace {

AFX_EXTENSION_MODULE controlsModule = {FALSE, nullptr, nullptr};
kcl::WindowsDebuggerLog* debuggerLog = nullptr;

// Requested here so that every private id exists once the library is loaded, whichever unit
// uses it first.
[[maybe_unused]] const unsigned int requestedAtLoad[] = {
    KavrelCtrls::MID_SHOW_REGISTERS_IN_CATEGORY, KavrelCtrls::MSG_ENDLABELEDIT,
    KavrelCtrls::MSG_REFRESHENTRIES,             KavrelCtrls::MID_INLINEBITFIELD_DESTROY,
    KavrelCtrls::MID_EDITVALUE_CHANGE,           KavrelCtrls::MID_INLINECOMBOBOX_DESTROY,
    KavrelCtrls::MID_INLINECOMBOBOX_END_EDIT,    KavrelCtrls::MID_INLINEBITSDLG_DESTROY};

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(controlsModule, instance))
            return FALSE;
        new CDynLinkLibrary(controlsModule);
        debuggerLog = new kcl::WindowsDebuggerLog;
    } else if (reason == DLL_PROCESS_DETACH) {
        delete debuggerLog;
        debuggerLog = nullptr;
        AfxTermExtensionModule(controlsModule);
    }
    return TRUE;
}
