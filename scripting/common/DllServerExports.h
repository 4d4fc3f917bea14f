// The five entry points of an in-process server, forwarding to its dll module object.
//   CMyModule _AtlModule;
//   SCRIPTING_DLL_SERVER_EXPORTS(_AtlModule)
#pragma once

#include <atlcom.h>

// Expands to complete function definitions, so use it in a single source file of a DLL, after the
// module object. The argument is named anew in each body and has to be an object that lives as
// long as the DLL, not a temporary. The instance handle is not passed on. No semicolon is needed
// after it, as the text ends with a function body.
#define SCRIPTING_DLL_SERVER_EXPORTS(module)                                                     \
    extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)                     \
    {                                                                                            \
        return (module).DllMain(reason, reserved);                                               \
    }                                                                                            \
    STDAPI DllCanUnloadNow() { return (module).DllCanUnloadNow(); }                              \
    STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)                            \
    {                                                                                            \
        return (module).DllGetClassObject(clsid, iid, out);                                      \
    }                                                                                            \
    STDAPI DllRegisterServer() { return (module).DllRegisterServer(); }                          \
    STDAPI DllUnregisterServer() { return (module).DllUnregisterServer(); }
