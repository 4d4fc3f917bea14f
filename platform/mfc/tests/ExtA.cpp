/*
 * Adds an extension DLL to the MFC module chain on load, takes it out on unload, and hands out ids
 * by name. The exported id is requested by a static initializer, which runs before DllMain sees
 * the attach.
 */
#define MFC_TEST_EXT_A_BUILDING
#include "ExtA.h"

#include <map>
#include <string>

IMPLEMENT_DYNCREATE(CExtAObject, CObject)

static AFX_EXTENSION_MODULE extensionA = {FALSE, nullptr, nullptr};

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH)
    {
        if (!AfxInitExtensionModule(extensionA, hInstance))
            return FALSE;
        new CDynLinkLibrary(extensionA);
    }
    else if (dwReason == DLL_PROCESS_DETACH)
        AfxTermExtensionModule(extensionA);
    return TRUE;
}

UINT ExtARequestId(const char* name)
{
    // Ids that no constant would match, handed out in request order.
    static std::map<std::string, UINT> ids;
    auto it = ids.find(name);
    if (it != ids.end())
        return it->second;
    // The first three names get 0x7A31, 0x7A38 and 0x7A3F.
    UINT id = 0x7A31 + static_cast<UINT>(ids.size()) * 7;
    ids.emplace(name, id);
    return id;
}

UINT MID_TEST_FIRE = ExtARequestId("MID_TEST_FIRE");
