// The listing module's entry points: the MFC extension library's attach and detach (with the
// process's debugger log), and the component manager's CreateComponentInstance.
#include "Zfw/Mfc/ComponentModule.h"

#include "ClassFactory.h"
#include "kcl/Log.h"

ZFW_MFC_COMPONENT_MODULE(RegisterTable::createComponentInstance, kcl::WindowsDebuggerLog)
