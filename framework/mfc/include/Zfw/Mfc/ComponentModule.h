// The entry points of a component module that is an MFC extension library, which the module's
// source defines with one line:
//
//   ZFW_MFC_COMPONENT_MODULE(Dump::createComponentInstance, kcl::WindowsDebuggerLog)
//
// DllMain joins the library to the application's chain of MFC libraries at attach, so that its
// classes and resources are found from there too, and takes it out at detach; the optional
// second argument is a class of which the module keeps one object from attach to detach.
// CreateComponentInstance hands the component manager to the module's own creation.
#pragma once

#include <afxwin.h>
#include <afxdllx.h>

#include "Zcm/Component.h"

#include <optional>

namespace Zfw {
namespace Mfc {

struct NothingKept {};

// Inline: compiled into the module, whose extension module it keeps.
template <class Kept = NothingKept>
BOOL componentModuleMain(HINSTANCE instance, DWORD reason)
{
    static AFX_EXTENSION_MODULE extensionModule = {FALSE, nullptr, nullptr};
    static std::optional<Kept> kept;
    if (reason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(extensionModule, instance))
            return FALSE;
        new CDynLinkLibrary(extensionModule);
        kept.emplace();
    } else if (reason == DLL_PROCESS_DETACH) {
        kept.reset();
        AfxTermExtensionModule(extensionModule);
    }
    return TRUE;
}

} // namespace Mfc
} // namespace Zfw

#define ZFW_MFC_COMPONENT_MODULE(createInstance, ...)                                                   \
    extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)                            \
    {                                                                                                   \
        return ::Zfw::Mfc::componentModuleMain<__VA_ARGS__>(instance, reason);                          \
    }                                                                                                   \
    extern "C" __declspec(dllexport) ztk::auto_ptr<Zcm::ClassFactory> CreateComponentInstance(          \
        ztk::auto_ptr<Zcm::CompMgrImp> componentManager)                                                \
    {                                                                                                   \
        return createInstance(componentManager);                                                        \
    }
