// The dump module's entry points: the MFC extension library's attach and detach, the module's
// ATL module (its listeners' lock count; nothing is registered) and the component manager's
// CreateComponentInstance.
#include "Zfw/Mfc/ComponentModule.h"

#include <atlbase.h>

#include "ClassFactory.h"
#include "kcl/Log.h"

namespace {

class DumpAtlModule : public ATL::CAtlModuleT<DumpAtlModule> {
};

DumpAtlModule g_atlModule;

} // namespace

ZFW_MFC_COMPONENT_MODULE(Dump::createComponentInstance, kcl::WindowsDebuggerLog)
