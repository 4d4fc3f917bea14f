// The in-process server of the Intel graphics object over the simulated outputs of this
// process, and the stand-in's control entry.
#include "CUIExternal.h"
#include "SimulatedIgfx.h"
#include "igfxext_sim.h"

namespace {

BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_CUIExternal, CUIExternal)
END_OBJECT_MAP()

class IgfxExtModule : public ATL::CAtlDllModuleT<IgfxExtModule> {
public:
    IgfxExtModule() : CAtlDllModuleT({ObjectMap, nullptr, nullptr}) {}
};

IgfxExtModule _AtlModule;

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    return _AtlModule.DllMain(reason, reserved);
}

STDAPI DllCanUnloadNow()
{
    return _AtlModule.DllCanUnloadNow();
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    return _AtlModule.DllGetClassObject(clsid, iid, out);
}

STDAPI DllRegisterServer()
{
    return _AtlModule.DllRegisterServer();
}

STDAPI DllUnregisterServer()
{
    return _AtlModule.DllUnregisterServer();
}

extern "C" __declspec(dllexport) int WINAPI BoardSim_Control(const char* command, char* reply, int capacity)
{
    SimulatedIgfx::instance();   // its own commands are known before the first one runs
    return boardsim::copyControlReply(boardsim::SimulatedDisplays::instance().control(command != nullptr ? command : ""),
                                      reply, capacity);
}
